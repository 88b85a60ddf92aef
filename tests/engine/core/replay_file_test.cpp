// The replay file: frames come back exactly as recorded (edges, touches, tilt, screen, looking
// away), frames that change nothing cost one byte, and every damaged or cut file is refused with
// the byte offset at fault instead of being played.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/replay_file.h"

namespace tinwing {
namespace {

namespace fs = std::filesystem;

// Each frame begins as a copy of the one before, so a state set once, such as the screen size at
// 400, must survive through every later frame, across chunk borders too. Chunks hold 600 frames,
// so 1300 frames make chunks of 600, 600 and 100.
std::vector<ReplayFrame> SampleFrames() {
  std::vector<ReplayFrame> frames(1300);  // more than two chunks
  for (std::size_t i = 0; i < frames.size(); ++i) {
    ReplayFrame& f = frames[i];
    if (i > 0) f = frames[i - 1];
    // Edges belong to a single frame, so they are cleared after the copy. Without this the Left
    // press of frame 5 would be repeated in every frame after it.
    f.input.pressed.fill(false);
    f.input.released.fill(false);
    f.input.pointerPressed = f.input.pointerReleased = false;
    // The frame time changes once, at frame 700, inside the second chunk; 0.0213 is no round
    // fraction, so a rounded encoding would show up.
    f.dt = i < 700 ? 1.0f / 60 : 0.0213f;
    if (i == 5)
      f.input.pressed[static_cast<int>(Key::Left)] = f.input.held[static_cast<int>(Key::Left)] =
          true;
    // Left is held in frames 5 to 8. Frame 9 has the release edge with the key already up.
    if (i == 9) {
      f.input.held[static_cast<int>(Key::Left)] = false;
      f.input.released[static_cast<int>(Key::Left)] = true;
    }
    // A key that went down and up inside one frame: edges with nothing held.
    if (i == 11)
      f.input.pressed[static_cast<int>(Key::Space)] =
          f.input.released[static_cast<int>(Key::Space)] = true;
    if (i == 20) f.input.pointerHeld = f.input.pointerPressed = true;
    // The pointer moves in every frame of the press, from x 120.5 at frame 20 to 129.5 at frame
    // 29, and then stays there.
    if (i >= 20 && i < 30) f.input.pointerPosition = Vec2(100.5f + static_cast<float>(i), 40);
    if (i == 30) {
      f.input.pointerHeld = false;
      f.input.pointerReleased = true;
    }
    // Touch ids need not be small or positive: -3 must come back with its sign. Frame 41 keeps
    // that finger and adds a second, so the list grows between frames.
    if (i == 40) f.input.touches = {Touch{-3, TouchPhase::Began, {10, 20}, {0, 0}}};
    if (i == 41)
      f.input.touches = {Touch{-3, TouchPhase::Moved, {12, 21}, {2, 1}},
                         Touch{7, TouchPhase::Began, {5, 5}, {}}};
    // Touches are carried on by the copy, so they need clearing here or both fingers would stay
    // down to the end.
    if (i == 42) f.input.touches.clear();
    // A new value in every frame, from -0.5 up to about 0.357, so neighbouring frames differ for
    // 800 frames. From 900 on it rests at the value of frame 899, 3/7 - 0.5.
    if (i >= 100 && i < 900) f.input.virtualH = static_cast<float>(i % 7) / 7 - 0.5f;
    // The comma joins both assignments into the one statement under the if; the next two lines do
    // the same.
    if (i == 200) f.input.acceleration = Vec3(0.1f, -0.4f, -0.9f), f.input.hasAccelerometer = true;
    if (i == 300) f.input.padH = -1, f.input.padV = 0.25f;
    if (i == 400) f.screenWidth = 800, f.screenHeight = 600, f.screenDpi = 144;
    // Looking away is an edge of its frame: two frames in a row, then one alone.
    f.input.focusLost = i == 500 || i == 501 || i == 650;
  }
  return frames;
}

// Runs the real writer through a file on disk and hands back the bytes, so tests can damage them
// in memory. An empty frame list is allowed and gives a header followed by the end mark. Failures
// are reported with EXPECT because gtest's ASSERT macros need a function that returns void.
std::vector<uint8_t> Write(const std::vector<ReplayFrame>& frames, const ReplayHeader& header) {
  // ctest runs each test in a process of its own, side by side: every process writes its own file.
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  const fs::path path =
      fs::path(testing::TempDir()) / ("replay_file_test_" + std::to_string(::getpid()) + "_" +
                                      (test != nullptr ? test->name() : "none") + ".twr");
  ReplayWriter w;
  std::string error;
  EXPECT_TRUE(w.Open(path.string(), header, error)) << error;
  for (const ReplayFrame& f : frames) w.Add(f);
  EXPECT_TRUE(w.Finish(error)) << error;
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being read as a function
  // declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  in.close();
  std::error_code ec;
  fs::remove(path, ec);
  // Checked after Finish, so the writer's own count has to include the end mark.
  EXPECT_EQ(bytes.size(), w.bytesWritten());
  return bytes;
}

// The stored values: each kind, a text with a zero byte in it, and an infinity (which a store
// can hold; NaN it cannot).
ReplayHeader SampleHeader() {
  // The seed is the largest 64-bit value and the bytes of the hash all differ, so a narrowed or
  // swapped field is noticed. The text is built with an explicit length of 6, since the plain
  // literal would stop at its zero byte. The stored keys must stay in ascending order or the
  // parser refuses the file.
  return {"0.1.0+abc",
          0x0123456789abcdefull,
          18446744073709551615ull,
          true,
          "S3_CityToy",
          {2024, 2, 29},
          {{"BestDistance", -1234},
           {"PlayerName", std::string("RO\0BIN", 6)},
           {"SdrMusicVal", -std::numeric_limits<float>::infinity()}}};
}

void ExpectSameFrame(const ReplayFrame& a, const ReplayFrame& b, std::size_t i) {
  SCOPED_TRACE("frame " + std::to_string(i));
  // Floats are compared for exact equality, here and below: a replay that is only close would
  // drift from the recorded run.
  EXPECT_EQ(a.dt, b.dt);
  EXPECT_EQ(a.screenWidth, b.screenWidth);
  EXPECT_EQ(a.screenHeight, b.screenHeight);
  EXPECT_EQ(a.screenDpi, b.screenDpi);
  EXPECT_EQ(a.input.held, b.input.held);
  EXPECT_EQ(a.input.pressed, b.input.pressed);
  EXPECT_EQ(a.input.released, b.input.released);
  EXPECT_EQ(a.input.pointerHeld, b.input.pointerHeld);
  EXPECT_EQ(a.input.pointerPressed, b.input.pointerPressed);
  EXPECT_EQ(a.input.pointerReleased, b.input.pointerReleased);
  EXPECT_EQ(a.input.pointerPosition, b.input.pointerPosition);
  // ASSERT leaves this helper before the loop could index past the shorter list; the calling test
  // goes on with its next frame.
  ASSERT_EQ(a.input.touches.size(), b.input.touches.size());
  for (std::size_t t = 0; t < a.input.touches.size(); ++t) {
    EXPECT_EQ(a.input.touches[t].id, b.input.touches[t].id);
    EXPECT_EQ(a.input.touches[t].phase, b.input.touches[t].phase);
    EXPECT_EQ(a.input.touches[t].position, b.input.touches[t].position);
    EXPECT_EQ(a.input.touches[t].deltaPosition, b.input.touches[t].deltaPosition);
  }
  EXPECT_EQ(a.input.acceleration.x, b.input.acceleration.x);
  EXPECT_EQ(a.input.acceleration.y, b.input.acceleration.y);
  EXPECT_EQ(a.input.acceleration.z, b.input.acceleration.z);
  EXPECT_EQ(a.input.hasAccelerometer, b.input.hasAccelerometer);
  EXPECT_EQ(a.input.padH, b.input.padH);
  EXPECT_EQ(a.input.padV, b.input.padV);
  EXPECT_EQ(a.input.virtualH, b.input.virtualH);
  EXPECT_EQ(a.input.virtualV, b.input.virtualV);
  EXPECT_EQ(a.input.focusLost, b.input.focusLost);
}

TEST(ReplayFile, FramesAndHeaderComeBackExactly) {
  const std::vector<ReplayFrame> frames = SampleFrames();
  const std::vector<uint8_t> bytes = Write(frames, SampleHeader());
  Replay replay;
  std::string error;
  ASSERT_TRUE(ParseReplay(bytes, replay, error)) << error;
  EXPECT_EQ(replay.header.buildVersion, "0.1.0+abc");
  EXPECT_EQ(replay.header.contentHash, 0x0123456789abcdefull);
  EXPECT_EQ(replay.header.seed, 18446744073709551615ull);
  EXPECT_TRUE(replay.header.autopilot);
  EXPECT_EQ(replay.header.scene, "S3_CityToy");
  // The parentheses are needed because the preprocessor would take the commas inside the braces as
  // separate macro arguments.
  EXPECT_EQ(replay.header.date, (CalendarDate{2024, 2, 29}));
  EXPECT_EQ(replay.header.store, SampleHeader().store);
  // Must stop the test on a mismatch, as the loop below indexes both lists by the same number.
  ASSERT_EQ(replay.frames.size(), frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) ExpectSameFrame(frames[i], replay.frames[i], i);
}

TEST(ReplayFile, AFrameThatChangesNothingCostsOneByte) {
  ReplayFrame f;
  f.dt = 1.0f / 60;
  std::vector<uint8_t> out;
  // Both frames are the same object, so nothing differs and only the leading byte that says which
  // fields follow is left.
  EncodeFrame(f, f, out);
  EXPECT_EQ(out.size(), 1u);
}

// Each damage names the byte where reading stopped, and the file is refused.
TEST(ReplayFile, DamagedFilesAreRefusedWithTheOffset) {
  const std::vector<uint8_t> good = Write(SampleFrames(), SampleHeader());
  // Magic, format, build, hash, seed, flags, scene, date, count, three stored values, checksum.
  const std::size_t dateAt = 4 + 2 + 2 + 9 + 8 + 8 + 1 + 2 + 10;
  // The date is a text of 10 characters after its two-byte length, so the count sits at byte 58.
  const std::size_t countAt = dateAt + 2 + 10;
  // Skips the four-byte count, then the first key's four-byte length and the 12 characters of
  // "BestDistance", which gives byte 78.
  const std::size_t firstKindAt = countAt + 4 + 4 + 12;
  // Past the count come a whole integer entry of 21 bytes, a whole text entry of 25, then the
  // third key's length, its 11 characters and its kind: 58 + 4 + 21 + 25 + 16 = 124.
  const std::size_t floatAt = countAt + 4 + (4 + 12 + 1 + 4) + (4 + 10 + 1 + 4 + 6) + 4 + 11 + 1;
  // The four-byte float and the four-byte header checksum end at byte 132.
  const std::size_t headerEnd = floatAt + 4 + 4;  // first chunk's tag
  // Guards the sums above: if the layout moves, the test stops here instead of damaging the wrong
  // bytes.
  ASSERT_EQ(good[headerEnd], 'F');
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    std::string expected;  // start of the message
  };
  // Cases that spoil a header field also break the header checksum, yet they expect the field's
  // own message, so the parser has to check fields as it reads them. In a chunk, the tag is
  // followed by a four-byte size, a four-byte frame count and the frame bytes, hence headerEnd +
  // 9. The end mark is a tag and a four-byte count, five bytes in all; flipping the lowest bit of
  // the count turns 1300 into 1301.
  const Case cases[] = {
      {"empty", [](auto& b) { b.clear(); }, "byte 0: the file ends inside the file type"},
      {"other file", [](auto& b) { b[0] = 'P'; }, "byte 0: not a Tinwing replay"},
      {"newer format", [](auto& b) { b[4] = 9; }, "byte 4: replay format 9"},
      {"cut in the header", [](auto& b) { b.resize(20); },
       "byte 17: the file ends inside the content hash"},
      {"not a date", [&](auto& b) { b[dateAt + 2 + 5] = '3'; },  // 2024-02-29 -> 2024-32-29
       "byte " + std::to_string(dateAt) + ": not a date"},
      {"stored value count", [&](auto& b) { b[countAt + 3] = 0x7f; },
       "byte " + std::to_string(countAt) + ": not a count of stored values"},
      {"stored kind", [&](auto& b) { b[firstKindAt] = 7; },
       "byte " + std::to_string(firstKindAt) + ": a stored value is of no known kind"},
      {"stored NaN",
       [&](auto& b) {
         // The float is stored low byte first. Minus infinity is 00 00 80 ff, and replacing the
         // upper two bytes gives 00 00 c0 7f, a NaN.
         b[floatAt + 2] = 0xc0;
         b[floatAt + 3] = 0x7f;
       },
       "byte " + std::to_string(floatAt) + ": a stored value is not a number"},
      {"stored values cut", [&](auto& b) { b.resize(floatAt + 2); },
       "byte " + std::to_string(floatAt) + ": the file ends inside a stored value"},
      {"header bit flipped", [](auto& b) { b[30] ^= 0x10; },
       "byte " + std::to_string(headerEnd - 4) + ": the header is damaged"},
      {"no chunk after the header", [&](auto& b) { b.resize(headerEnd); },
       "byte " + std::to_string(headerEnd) + ": the file ends inside the next chunk"},
      {"unknown chunk", [&](auto& b) { b[headerEnd] = 'X'; },
       "byte " + std::to_string(headerEnd) + ": not a chunk"},
      {"chunk size beyond the file", [&](auto& b) { b[headerEnd + 4] = 0x7f; },
       "byte " + std::to_string(headerEnd + 1) + ": not a chunk size"},
      {"frame bit flipped", [&](auto& b) { b[headerEnd + 40] ^= 0x01; },
       "byte " + std::to_string(headerEnd + 9) + ": the chunk of frames 1..600 is damaged"},
      {"cut in the middle", [&](auto& b) { b.resize(b.size() / 2); },
       "the file ends inside a chunk"},
      {"end mark cut off", [](auto& b) { b.resize(b.size() - 5); },
       "the file ends inside the next chunk (no end mark"},
      {"frame count cut", [](auto& b) { b.resize(b.size() - 2); },
       "the file ends inside the frame count"},
      {"wrong frame count", [](auto& b) { b[b.size() - 4] ^= 1; }, "the end says"},
      {"bytes after the end", [](auto& b) { b.push_back(0); }, "data after the end mark"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from a fresh copy, so damage does not add up.
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    Replay replay;
    std::string error;
    EXPECT_FALSE(ParseReplay(bytes, replay, error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    // Cases near the end leave the offset out of their expected text, because it depends on how
    // long the encoded frames are. This still demands that the message opens with one.
    EXPECT_EQ(error.rfind("byte ", 0), 0u) << error;
    // Holds even when the fault lies after the last chunk: frames already read must not be handed
    // out.
    EXPECT_TRUE(replay.frames.empty());
  }
}

// Damage that keeps the checksums right (a writer bug, or a forged file) is still caught by the
// frame reader, never read past its chunk.
TEST(ReplayFile, FramesThatMakeNoSenseAreRefusedInsideTheirChunk) {
  struct Case {
    const char* name;
    std::vector<uint8_t> frame;
    std::string expected;
  };
  const Case cases[] = {
      {"unknown field", {0x80, 0x08}, "names fields this format does not have"},
      {"not a key", {0x02, 0x01, 0x7f, 0x01}, "not a key"},
      {"frame time NaN", {0x01, 0x00, 0x00, 0xc0, 0x7f}, "the frame time is not a finite number"},
      {"frame time 5 s", {0x01, 0x00, 0x00, 0xa0, 0x40}, "the frame time is outside 0..1 s"},
      {"touch phase", {0x10, 0x01, 0x00, 0x09}, "not a touch phase"},
      {"zero screen", {0x80, 0x02, 0x00, 0x00}, "not a screen size"},
      {"field cut by the chunk end",
       {0x08, 0x00, 0x00},
       "the chunk ends inside the pointer position"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A valid file of one frame around the forged frame bytes, checksum recomputed.
    std::vector<uint8_t> bytes = Write({}, SampleHeader());
    // Takes off the end mark, leaving the bare header for the forged chunk to follow.
    bytes.resize(bytes.size() - 5);
    std::vector<uint8_t> chunk = {'F'};
    // Appends a number low byte first, as the file stores it: 1300 becomes 14 05 00 00.
    auto u32 = [](std::vector<uint8_t>& o, uint32_t v) {
      for (int i = 0; i < 4; ++i) o.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    u32(chunk, static_cast<uint32_t>(c.frame.size()));
    u32(chunk, 1);
    chunk.insert(chunk.end(), c.frame.begin(), c.frame.end());
    // The 32-bit FNV-1a hash, wrapping on overflow. It covers the frame bytes alone, not the tag,
    // size or count, and must match the writer's, or the file would be refused for its checksum
    // before the frame is read.
    uint32_t h = 2166136261u;
    for (uint8_t b : c.frame) h = (h ^ b) * 16777619u;
    u32(chunk, h);
    chunk.push_back('E');
    // The end mark repeats the total of one frame, so the forged frame is the only thing wrong
    // with the file.
    u32(chunk, 1);
    bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    Replay replay;
    std::string error;
    EXPECT_FALSE(ParseReplay(bytes, replay, error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

// The keys come in the order the store lists them, each once: anything else is damage.
TEST(ReplayFile, StoredKeysOutOfOrderOrTwiceAreRefused) {
  // The writer has to store the entries as given: Write expects it to succeed, and if it sorted
  // them the first case would parse.
  for (const std::vector<StoredEntry>& store : {std::vector<StoredEntry>{{"b", 1}, {"a", 2}},
                                                std::vector<StoredEntry>{{"a", 1}, {"a", 2}}}) {
    ReplayHeader header = SampleHeader();
    header.store = store;
    Replay replay;
    std::string error;
    EXPECT_FALSE(ParseReplay(Write({}, header), replay, error));
    EXPECT_NE(error.find("the stored keys are not in order, or one is there twice"),
              std::string::npos)
        << error;
  }
}

TEST(ReplayFile, AMissingFileIsNamed) {
  Replay replay;
  std::string error;
  // With no bytes to point at, the message carries the path in place of an offset, and it is
  // compared whole.
  EXPECT_FALSE(LoadReplayFile("/nonexistent/run.twr", replay, error));
  EXPECT_EQ(error, "replay /nonexistent/run.twr: cannot be read");
}

}  // namespace
}  // namespace tinwing
