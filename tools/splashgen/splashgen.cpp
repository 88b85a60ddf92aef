// splashgen: draws and encodes the splash clip (and short clips for tests) with FFmpeg's
// libraries: a sky gradient, a toy plane crossing it and the title "TINWING" fading in.
//
//   splashgen OUTPUT.(mp4|webm) WIDTH HEIGHT SECONDS FPS
//
// MP4 uses H.264 (libx264) when the installed FFmpeg has it, else MPEG-4 part 2; WebM uses VP8.
// Frames are yuv420p, the format every decoder converts quickly.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {

// A packed RGB picture, top row first, with no padding between rows, so a row is width * 3 bytes;
// main relies on that stride when converting. Shapes blend over what is already there, so callers
// draw from back to front.
struct Canvas {
  int width, height;
  std::vector<uint8_t> rgb;  // width * height * 3
  // Drops pixels outside the canvas, which lets ellipses and triangles hang over the edges.
  // Colours and `a` must lie in 0..1, or the cast back to a byte overflows. Example: a stored 100
  // with r = 1 and a = 0.5 becomes 100 + 155 * 0.5 = 177.
  void Put(int x, int y, float r, float g, float b, float a = 1) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    p[0] = static_cast<uint8_t>(p[0] + (r * 255 - p[0]) * a);
    p[1] = static_cast<uint8_t>(p[1] + (g * 255 - p[1]) * a);
    p[2] = static_cast<uint8_t>(p[2] + (b * 255 - p[2]) * a);
  }
  // The right and bottom edges are exclusive, so neighbouring title cells never share a pixel; a
  // shared one would be blended twice and show as a darker or brighter seam while translucent.
  void FillRect(int x0, int y0, int x1, int y1, float r, float g, float b, float a = 1) {
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(width, x1); ++x) Put(x, y, r, g, b, a);
  }
  // Both radii must be non-zero, since each offset is divided by its radius.
  void FillEllipse(float cx, float cy, float rx, float ry, float r, float g, float b, float a = 1) {
    for (int y = static_cast<int>(cy - ry); y <= static_cast<int>(cy + ry); ++y)
      for (int x = static_cast<int>(cx - rx); x <= static_cast<int>(cx + rx); ++x) {
        float dx = (x - cx) / rx, dy = (y - cy) / ry;
        if (dx * dx + dy * dy <= 1) Put(x, y, r, g, b, a);
      }
  }
  // Triangle by barycentric test over its bounding box.
  void FillTriangle(float ax, float ay, float bx, float by, float cx, float cy, float r, float g,
                    float b, float a = 1) {
    int x0 = static_cast<int>(std::floor(std::min({ax, bx, cx}))),
        x1 = static_cast<int>(std::ceil(std::max({ax, bx, cx})));
    int y0 = static_cast<int>(std::floor(std::min({ay, by, cy}))),
        y1 = static_cast<int>(std::ceil(std::max({ay, by, cy})));
    // Twice the signed area; its sign follows the winding. Dividing by it makes the weights
    // positive inside for either corner order, and slivers are skipped to avoid dividing by nearly
    // zero.
    float area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    if (std::fabs(area) < 1e-3f) return;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        // w0 is 1 at corner a and 0 along the edge b-c; w1 does the same for b. Points on an edge
        // count as inside.
        float w0 = ((bx - x) * (cy - y) - (by - y) * (cx - x)) / area;
        float w1 = ((cx - x) * (ay - y) - (cy - y) * (ax - x)) / area;
        float w2 = 1 - w0 - w1;
        if (w0 >= 0 && w1 >= 0 && w2 >= 0) Put(x, y, r, g, b, a);
      }
  }
};

// 5x7 block letters for the title.
const char* Glyph(char c) {
  // Each string is seven rows of five cells, read as row * 5 + col. Characters without a case come
  // out as a blank cell block, so new title text needs its letters added here.
  switch (c) {
    case 'T':
      return "#####..#....#....#....#....#....#..";
    case 'I':
      return "#####..#....#....#....#....#..#####";
    case 'N':
      return "#...###..##.#.##..###...##...##...#";
    case 'W':
      return "#...##...##...##.#.##.#.##.#.#.#.#.";
    case 'G':
      return ".###.#...##....#.####...##...#.###.";
    default:
      return "...................................";
  }
}

void DrawTitle(Canvas& c, const std::string& text, float alpha, float rise) {
  // Size of one letter cell in pixels. At 1280x720 it is 18, so seven letters span 7 * 108 - 18 =
  // 738 and start at x = 271.
  int scale = std::max(2, c.height / 40);
  // Five columns plus one blank; the blank after the last letter is taken off the total so the
  // text centres exactly.
  int advance = 6 * scale;
  int total = static_cast<int>(text.size()) * advance - scale;
  int x0 = (c.width - total) / 2;
  int y0 = static_cast<int>(c.height * 0.62f + rise * scale * 4);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char* g = Glyph(text[i]);
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 5; ++col)
        if (g[row * 5 + col] == '#') {
          int x = x0 + static_cast<int>(i) * advance + col * scale, y = y0 + row * scale;
          // The shadow goes down first. It spills only right and down, onto cells drawn later, so
          // at full alpha it never darkens a lit cell.
          c.FillRect(x + scale / 3, y + scale / 3, x + scale + scale / 3, y + scale + scale / 3,
                     0.1f, 0.1f, 0.2f, alpha * 0.5f);
          c.FillRect(x, y, x + scale, y + scale, 1.0f, 0.95f, 0.8f, alpha);
        }
  }
}

// A toy plane seen from the side, nose to the right, `size` pixels long.
void DrawPlane(Canvas& c, float x, float y, float size, float bank) {
  const float r = 0.85f, g = 0.2f, b = 0.15f;
  float h = size * 0.12f;
  c.FillEllipse(x, y, size * 0.5f, h, r, g, b);  // fuselage
  c.FillTriangle(x - size * 0.45f, y, x - size * 0.3f, y, x - size * 0.5f, y - size * 0.28f, r, g,
                 b);  // tail fin
  // `bank` moves just the first corner, by up to one fuselage half-height for values in -1..1,
  // which makes the wing appear to rock.
  c.FillTriangle(x - size * 0.05f, y - bank * h, x + size * 0.15f, y, x - size * 0.2f,
                 y + size * 0.3f, 0.7f, 0.15f, 0.1f);  // wing
  c.FillEllipse(x + size * 0.22f, y - h * 0.45f, size * 0.09f, h * 0.5f, 0.6f, 0.85f,
                1.0f);  // canopy
  c.FillRect(static_cast<int>(x + size * 0.5f), static_cast<int>(y - size * 0.15f),
             static_cast<int>(x + size * 0.52f), static_cast<int>(y + size * 0.15f), 0.2f, 0.2f,
             0.2f, 0.7f);  // propeller blur
}

// Paints a whole frame from its index alone. The sky overwrites every pixel, so the same canvas
// can be reused without clearing.
void DrawFrame(Canvas& c, int index, int count) {
  // Runs from 0 on the first frame to exactly 1 on the last; a single-frame clip stays at 0
  // instead of dividing by zero.
  float t = count > 1 ? static_cast<float>(index) / (count - 1) : 0;
  for (int y = 0; y < c.height; ++y) {
    float v = static_cast<float>(y) / c.height;
    float r = 0.20f + 0.75f * v * v, g = 0.45f + 0.4f * v, b = 0.85f - 0.25f * v;
    for (int x = 0; x < c.width; ++x) {
      uint8_t* p = &c.rgb[(static_cast<std::size_t>(y) * c.width + x) * 3];
      p[0] = static_cast<uint8_t>(std::min(1.0f, r) * 255);
      p[1] = static_cast<uint8_t>(std::min(1.0f, g) * 255);
      p[2] = static_cast<uint8_t>(std::min(1.0f, b) * 255);
    }
  }
  // Two drifting clouds.
  for (int k = 0; k < 2; ++k) {
    float cx = c.width * (0.25f + 0.5f * k) - t * c.width * 0.08f;
    float cy = c.height * (0.2f + 0.12f * k);
    for (int j = 0; j < 3; ++j)
      c.FillEllipse(cx + j * c.width * 0.04f, cy, c.width * 0.05f, c.height * 0.04f, 1, 1, 1,
                    0.85f);
  }
  // Travels from -0.15 to 1.15 widths. The plane reaches about 0.08 widths either side of its
  // centre, so it is fully out of view at both ends.
  float px = -0.15f * c.width + t * 1.3f * c.width;
  float py = c.height * (0.38f + 0.05f * std::sin(t * 6.28f));
  DrawPlane(c, px, py, c.width * 0.16f, std::sin(t * 12.0f));
  // Invisible until t = 0.15, half faded in at 0.325, solid from 0.5. The title starts four cells
  // low and settles as it appears.
  float alpha = std::clamp((t - 0.15f) / 0.35f, 0.0f, 1.0f);
  DrawTitle(c, "TINWING", alpha, 1.0f - alpha);
}

int Fail(const std::string& what) {
  std::fprintf(stderr, "splashgen: %s\n", what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: splashgen OUTPUT.(mp4|webm) WIDTH HEIGHT SECONDS FPS\n");
    return 2;
  }
  std::string path = argv[1];
  int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
  double seconds = std::atof(argv[4]);
  int fps = std::atoi(argv[5]);
  // Non-numeric arguments parse as 0 and are rejected here too. Sizes must be even because yuv420p
  // stores one chroma sample per 2x2 block.
  if (width < 16 || height < 16 || width % 2 || height % 2 || seconds <= 0 || fps <= 0)
    return Fail("bad size, length or rate");
  bool webm = path.size() > 5 && path.substr(path.size() - 5) == ".webm";

  const AVCodec* codec = nullptr;
  if (webm)
    codec = avcodec_find_encoder_by_name("libvpx");
  else {
    codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  }
  if (!codec) return Fail("no suitable video encoder in this FFmpeg");

  AVFormatContext* fmt = nullptr;
  if (avformat_alloc_output_context2(&fmt, nullptr, webm ? "webm" : "mp4", path.c_str()) < 0 ||
      !fmt)
    return Fail("cannot set up the container");
  AVStream* st = avformat_new_stream(fmt, nullptr);
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  ctx->width = width;
  ctx->height = height;
  // One tick per frame, so a frame's timestamp is simply its index.
  ctx->time_base = AVRational{1, fps};
  ctx->framerate = AVRational{fps, 1};
  ctx->pix_fmt = AV_PIX_FMT_YUV420P;
  ctx->gop_size = fps;
  ctx->max_b_frames = 0;
  ctx->bit_rate = static_cast<int64_t>(width) * height * 3;
  if (std::string(codec->name) == "libx264") {
    av_opt_set(ctx->priv_data, "preset", "veryfast", 0);
    av_opt_set(ctx->priv_data, "crf", "23", 0);
  }
  // Such containers keep the codec setup in their own header, so the flag must be set before the
  // encoder opens.
  if (fmt->oformat->flags & AVFMT_GLOBALHEADER) ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(ctx, codec, nullptr) < 0)
    return Fail(std::string("cannot open encoder ") + codec->name);
  // Copied only after opening, when the encoder has filled in its setup data.
  avcodec_parameters_from_context(st->codecpar, ctx);
  // Only a request: writing the header may choose another time base, which is why drain rescales
  // each packet.
  st->time_base = ctx->time_base;
  st->avg_frame_rate = ctx->framerate;
  if (avio_open(&fmt->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return Fail("cannot write " + path);
  if (avformat_write_header(fmt, nullptr) < 0) return Fail("cannot write the header");

  SwsContext* sws = sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height,
                                   AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
  AVFrame* frame = av_frame_alloc();
  frame->format = ctx->pix_fmt;
  frame->width = width;
  frame->height = height;
  if (!sws || av_frame_get_buffer(frame, 0) < 0) return Fail("out of memory");
  AVPacket* pkt = av_packet_alloc();
  // One frame may yield no packet or several, so this takes whatever is ready. The muxer takes
  // over the packet's data, leaving `pkt` blank for reuse.
  auto drain = [&]() {
    while (avcodec_receive_packet(ctx, pkt) == 0) {
      av_packet_rescale_ts(pkt, ctx->time_base, st->time_base);
      pkt->stream_index = st->index;
      av_interleaved_write_frame(fmt, pkt);
    }
  };

  Canvas canvas{width, height, std::vector<uint8_t>(static_cast<std::size_t>(width) * height * 3)};
  // Rounded because a product such as 0.29 * 100 lands just under 29 and would lose a frame if
  // truncated.
  int count = static_cast<int>(std::lround(seconds * fps));
  for (int i = 0; i < count; ++i) {
    DrawFrame(canvas, i, count);
    // The encoder may still hold the previous picture's buffer; this gives the frame its own
    // before it is overwritten.
    av_frame_make_writable(frame);
    const uint8_t* src[1] = {canvas.rgb.data()};
    int srcStride[1] = {width * 3};
    sws_scale(sws, src, srcStride, 0, height, frame->data, frame->linesize);
    frame->pts = i;
    if (avcodec_send_frame(ctx, frame) < 0) return Fail("encoding failed");
    drain();
  }
  // A null frame tells the encoder that input has ended, releasing packets it held back; they must
  // be written before the trailer.
  avcodec_send_frame(ctx, nullptr);
  drain();
  av_write_trailer(fmt);

  av_packet_free(&pkt);
  av_frame_free(&frame);
  sws_freeContext(sws);
  avcodec_free_context(&ctx);
  avio_closep(&fmt->pb);
  avformat_free_context(fmt);
  return 0;
}
