/*
 * Demuxes and decodes one video stream with FFmpeg, converts each picture to packed RGBA and hands
 * it over by playback time. Open fills an Impl and leaves the first frame in the queue. After
 * Start the worker alone touches the FFmpeg objects, looping through Run, DecodeNext and Convert,
 * and the main thread meets it at the queue, the buffer pool and a few flags under one mutex.
 * Rewind raises a flag for the worker, or seeks directly when there is none. DecodeNow bypasses
 * the queue and works only without a worker.
 */
#include "engine/backends/ffmpeg/video_decoder.h"

#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/backends/ffmpeg/ffmpeg_util.h"

namespace tinwing {

namespace {
// Consecutive packets the decoder may refuse before the file counts as broken.
constexpr int kMaxBadPackets = 16;
}  // namespace

struct VideoDecoder::Impl {
  struct Frame {
    // Worked out from `seconds` and the frame rate, so pictures missing from the stream leave gaps
    // in the numbering.
    int64_t index = 0;
    double seconds = 0;
    std::vector<uint8_t> pixels;
  };

  // --- FFmpeg state: used by Open on the caller's thread, then only by the worker ---
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwsContext* sws = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int stream = -1;
  AVRational timeBase{1, 1};
  // Subtracted from each timestamp, so times count from 0 even when the stream's own stamps do
  // not.
  int64_t startPts = 0;
  // Set once the decoder has been told that no more packets follow; only SeekToStart clears it.
  bool draining = false;
  // Frames converted since the last seek; it supplies the time of a frame that carries no
  // timestamp.
  int64_t decodedCount = 0;
  VideoInfo info;

  // --- Shared with the main thread, under `mutex` ---
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Frame> queue;
  // Spare pixel buffers. Their old contents do not matter, as Convert overwrites them.
  std::vector<std::vector<uint8_t>> pool;
  bool stop = false;
  bool rewind = false;
  // This flag or `hasFailed` parks the worker until a rewind or stop.
  bool endOfFile = false;
  bool hasFailed = false;
  std::string errorText;
  std::thread worker;

  // The worker must be joined before anything is freed, since it may be in the middle of a decode.
  // Open's early returns also end here with some pointers still null, which these FFmpeg free
  // functions accept.
  ~Impl() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      // Set under the mutex, so the worker cannot test the old value and then sleep through the
      // notification.
      stop = true;
    }
    wake.notify_all();
    if (worker.joinable()) worker.join();
    Ffmpeg().sws_freeContext(sws);
    Ffmpeg().av_frame_free(&frame);
    Ffmpeg().av_packet_free(&packet);
    Ffmpeg().avcodec_free_context(&codec);
    Ffmpeg().avformat_close_input(&format);
  }

  // Decodes the next frame into `out`. 1: a frame, 0: end of file, -1: error (in `err`).
  int DecodeNext(Frame& out, std::string& err) {
    int badPackets = 0;
    while (true) {
      // Ask for a finished frame before feeding more: one packet may yield several frames, or none
      // until later packets arrive.
      int r = Ffmpeg().avcodec_receive_frame(codec, frame);
      if (r == 0) {
        bool ok = Convert(out, err);
        Ffmpeg().av_frame_unref(frame);
        return ok ? 1 : -1;
      }
      if (r == AVERROR_EOF) return 0;
      if (r != AVERROR(EAGAIN)) {
        err = "decoding failed: " + AvErrorText(r);
        return -1;
      }
      if (draining) return 0;
      r = Ffmpeg().av_read_frame(format, packet);
      if (r == AVERROR_EOF) {
        // A null packet starts draining: the decoder then gives out the frames it was holding back
        // for reordering, and the loop goes on collecting them until it reports the end.
        Ffmpeg().avcodec_send_packet(codec, nullptr);
        draining = true;
        continue;
      }
      if (r < 0) {
        err = "reading failed: " + AvErrorText(r);
        return -1;
      }
      if (packet->stream_index == stream) {
        int s = Ffmpeg().avcodec_send_packet(codec, packet);
        if (s < 0 && s != AVERROR(EAGAIN)) {
          // Damaged packets are skipped. An accepted one resets the count, so it takes 17 refusals
          // in a row within one call to fail.
          if (++badPackets > kMaxBadPackets) {
            Ffmpeg().av_packet_unref(packet);
            err = "too many undecodable packets: " + AvErrorText(s);
            return -1;
          }
        } else {
          badPackets = 0;
        }
      }
      Ffmpeg().av_packet_unref(packet);
    }
  }

  // Turns `frame` into RGBA in `out` and gives it a time and an index. The size must stay the one
  // Open reported, because callers rely on it for the buffer layout.
  bool Convert(Frame& out, std::string& err) {
    if (frame->width != info.width || frame->height != info.height) {
      err = "frame size changed mid-stream";
      return false;
    }
    // Returns the same context while the parameters match and otherwise frees it and makes
    // another, so the result must replace `sws`. A pixel format that changes mid-stream is handled
    // this way.
    sws = Ffmpeg().sws_getCachedContext(
        sws, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), info.width,
        info.height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws) {
      err = "cannot convert pixel format to RGBA";
      return false;
    }
    out.pixels.resize(static_cast<std::size_t>(info.width) * info.height * 4);
    uint8_t* dst[4] = {out.pixels.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {info.width * 4, 0, 0, 0};
    Ffmpeg().sws_scale(sws, frame->data, frame->linesize, 0, info.height, dst, dstStride);
    int64_t pts = frame->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) {
      out.seconds = decodedCount / info.frameRate;
    } else {
      out.seconds = std::max(0.0, (pts - startPts) * av_q2d(timeBase));
    }
    // With a time base of 1/1000, a start of 0 and 30 frames per second, a stamp of 67 gives 0.067
    // s, and 2.01 rounds to index 2.
    out.index = static_cast<int64_t>(std::llround(out.seconds * info.frameRate));
    ++decodedCount;
    return true;
  }

  // Seeks to the key frame at or before the start. The flush drops frames of the old position and
  // lets a drained decoder accept packets again.
  void SeekToStart() {
    Ffmpeg().av_seek_frame(format, stream, startPts, AVSEEK_FLAG_BACKWARD);
    Ffmpeg().avcodec_flush_buffers(codec);
    draining = false;
    decodedCount = 0;
  }

  void Run() {
    while (true) {
      Frame next;
      {
        std::unique_lock<std::mutex> lock(mutex);
        // Sleeps while the queue is full or decoding has ended. Only this thread adds frames once
        // it runs, so the queue stays within kQueueFrames.
        wake.wait(lock, [&] {
          return stop || rewind ||
                 (static_cast<int>(queue.size()) < kQueueFrames && !endOfFile && !hasFailed);
        });
        if (stop) return;
        bool seek = rewind;
        // Cleared before the seek, so a Rewind that arrives during it raises the flag again and
        // causes another seek.
        rewind = false;
        if (seek) {
          endOfFile = false;
          hasFailed = false;
          lock.unlock();
          SeekToStart();
          continue;
        }
        if (!pool.empty()) {
          next.pixels = std::move(pool.back());
          pool.pop_back();
        }
      }
      std::string err;
      // Decoding runs without the lock, so TakeFrame never waits for a whole frame to decode.
      int r = DecodeNext(next, err);
      std::lock_guard<std::mutex> lock(mutex);
      // Checked before the result is looked at, so an end or error from the old pass is dropped as
      // well.
      if (rewind) {
        // A rewind came while decoding: this frame belongs to the old pass.
        pool.push_back(std::move(next.pixels));
        continue;
      }
      if (r == 1)
        queue.push_back(std::move(next));
      else if (r == 0)
        endOfFile = true;
      else {
        hasFailed = true;
        errorText = err;
      }
      wake.notify_all();
    }
  }
};

VideoDecoder::VideoDecoder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because deleting through the unique_ptr needs the complete Impl.
VideoDecoder::~VideoDecoder() = default;

std::unique_ptr<VideoDecoder> VideoDecoder::Open(const std::string& absolutePath,
                                                 std::string& error) {
  if (LoadFfmpeg(error) == nullptr) return nullptr;
  auto impl = std::make_unique<Impl>();
  int r = Ffmpeg().avformat_open_input(&impl->format, absolutePath.c_str(), nullptr, nullptr);
  if (r < 0) {
    error = "cannot open as a video file: " + AvErrorText(r);
    return nullptr;
  }
  if ((r = Ffmpeg().avformat_find_stream_info(impl->format, nullptr)) < 0) {
    error = "cannot read the stream layout: " + AvErrorText(r);
    return nullptr;
  }
  const AVCodec* codec = nullptr;
  impl->stream = Ffmpeg().av_find_best_stream(impl->format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (impl->stream < 0 || !codec) {
    error = "not a video file (no video stream)";
    return nullptr;
  }
  AVStream* st = impl->format->streams[impl->stream];
  impl->codec = Ffmpeg().avcodec_alloc_context3(codec);
  if (!impl->codec || Ffmpeg().avcodec_parameters_to_context(impl->codec, st->codecpar) < 0) {
    error = "cannot set up the " + std::string(codec->name) + " decoder";
    return nullptr;
  }
  // Decoding runs on its own worker already; one thread per decoder keeps several players fair.
  impl->codec->thread_count = 1;
  if ((r = Ffmpeg().avcodec_open2(impl->codec, codec, nullptr)) < 0) {
    error = "cannot open the " + std::string(codec->name) + " decoder: " + AvErrorText(r);
    return nullptr;
  }
  VideoInfo& info = impl->info;
  info.width = impl->codec->width;
  info.height = impl->codec->height;
  if (info.width <= 0 || info.height <= 0 || info.width > kMaxSide || info.height > kMaxSide) {
    error = "unusable frame size " + std::to_string(info.width) + "x" + std::to_string(info.height);
    return nullptr;
  }
  // The average rate is preferred; the stream's base rate stands in when no average is known.
  AVRational rate = st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0 ? st->avg_frame_rate
                                                                             : st->r_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) {
    error = "no frame rate";
    return nullptr;
  }
  info.frameRate = av_q2d(rate);
  impl->timeBase = st->time_base;
  impl->startPts = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
  // Length: the stream's own duration; WebM keeps it only in the container.
  if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
    info.length = st->duration * av_q2d(st->time_base);
  else if (impl->format->duration != AV_NOPTS_VALUE && impl->format->duration > 0)
    info.length = impl->format->duration / static_cast<double>(AV_TIME_BASE);
  // Without a stored count it is estimated: 10 s at 29.97 frames per second gives 299.7, rounded
  // to 300.
  if (st->nb_frames > 0)
    info.frameCount = st->nb_frames;
  else
    info.frameCount = static_cast<int64_t>(std::llround(info.length * info.frameRate));
  if (info.length <= 0 && info.frameCount > 0) info.length = info.frameCount / info.frameRate;
  if (info.frameCount <= 0 || info.length <= 0) {
    error = "length unknown (no duration in the file)";
    return nullptr;
  }

  impl->packet = Ffmpeg().av_packet_alloc();
  impl->frame = Ffmpeg().av_frame_alloc();
  Impl::Frame first;
  std::string err;
  r = impl->DecodeNext(first, err);
  if (r <= 0) {
    error = r == 0 ? "no frame decodes (empty or damaged file)" : err;
    return nullptr;
  }
  // Kept rather than thrown away, so TakeFrame can show a picture before Start. No worker exists
  // yet, hence no lock.
  impl->queue.push_back(std::move(first));
  return std::unique_ptr<VideoDecoder>(new VideoDecoder(std::move(impl)));
}

// Needs no lock: the values are written only in Open, before any worker exists.
const VideoInfo& VideoDecoder::info() const { return impl_->info; }

void VideoDecoder::Start() {
  if (impl_->worker.joinable()) return;
  Impl* impl = impl_.get();
  impl->worker = std::thread([impl] { impl->Run(); });
}

// Relies on the queue being in time order. At 20 frames per second and `seconds` 0.08, `due` is
// 0.105: of frames at 0.05, 0.10 and 0.15 the second is returned and the first one's buffer goes
// to the pool.
bool VideoDecoder::TakeFrame(double seconds, std::vector<uint8_t>& pixels, int64_t& index) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  auto& q = impl_->queue;
  // Half a frame of slack, so a frame whose time rounds to the playback time counts as due.
  double due = seconds + 0.5 / impl_->info.frameRate;
  std::size_t take = 0;
  while (take < q.size() && q[take].seconds <= due) ++take;
  if (take == 0) return false;
  for (std::size_t i = 0; i + 1 < take; ++i) impl_->pool.push_back(std::move(q[i].pixels));
  Impl::Frame& f = q[take - 1];
  index = f.index;
  if (!pixels.empty()) impl_->pool.push_back(std::move(pixels));
  pixels = std::move(f.pixels);
  q.erase(q.begin(), q.begin() + static_cast<std::ptrdiff_t>(take));
  impl_->wake.notify_all();
  return true;
}

bool VideoDecoder::DecodeNow(std::vector<uint8_t>& pixels, int64_t& index) {
  // The worker owns the FFmpeg state once started. Before that, the frame Open decoded is still
  // queued, so the first call here yields the one after it unless Rewind came first.
  if (impl_->worker.joinable()) return false;
  Impl::Frame f;
  f.pixels = std::move(pixels);
  std::string err;
  int r = impl_->DecodeNext(f, err);
  pixels = std::move(f.pixels);
  index = f.index;
  if (r < 0) {
    impl_->hasFailed = true;
    impl_->errorText = err;
  }
  return r == 1;
}

void VideoDecoder::Rewind() {
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    for (auto& f : impl_->queue) impl_->pool.push_back(std::move(f.pixels));
    impl_->queue.clear();
    impl_->rewind = true;
  }
  if (!impl_->worker.joinable()) {
    // No worker yet: rewind here (nothing else touches the FFmpeg state).
    impl_->rewind = false;
    impl_->endOfFile = false;
    impl_->hasFailed = false;
    impl_->SeekToStart();
    return;
  }
  impl_->wake.notify_all();
}

bool VideoDecoder::failed() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->hasFailed;
}

std::string VideoDecoder::error() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->errorText;
}

// A decoding error does not count as drained, so a caller waiting for the end must check failed()
// too.
bool VideoDecoder::drained() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->endOfFile && impl_->queue.empty();
}

}  // namespace tinwing
