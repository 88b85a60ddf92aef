/*
 * Turns the frames of a run into a compact, checksummed byte stream and back. When recording, Open
 * writes the header, Add lets EncodeFrame append a frame's differences to a pending chunk, and
 * Finish flushes that chunk and writes the end mark. When loading, LoadReplayFile passes the whole
 * file to ParseReplay, where a Reader walks the bytes and ReadFrame rebuilds each frame on top of
 * the one before. Both sides start from a default ReplayFrame and carry it across chunk borders,
 * so chunks decode only in file order. EncodeFrame and ReadFrame must agree on field order and
 * widths, since nothing in a payload names its fields.
 */
#include "engine/core/replay_file.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/checksum.h"

namespace tinwing {

namespace {

// Four bytes without a terminating zero, so it is compared and copied by its size, not as a C
// string.
constexpr char kMagic[4] = {'T', 'W', 'R', 'P'};
constexpr uint8_t kChunkTag = 'F';
constexpr uint8_t kEndTag = 'E';
// Ten seconds at 60 frames per second: a damaged chunk loses little, a chunk costs 13 bytes.
constexpr uint32_t kChunkFrames = 600;
// Sanity bounds a real run stays far inside; anything beyond is damage.
constexpr uint32_t kMaxChunkBytes = 64u << 20;
// Checked before the touch list is sized, so a damaged count cannot ask for a huge allocation.
constexpr uint64_t kMaxTouches = 64;
constexpr uint32_t kMaxStoredEntries = 1u << 20;

// The kind byte of a stored value in the header.
constexpr uint8_t kStoredInt = 1;
constexpr uint8_t kStoredFloat = 2;
constexpr uint8_t kStoredText = 3;

// The fields of a frame, one mask bit each, stored in this order when they changed.
constexpr uint32_t kFieldDt = 1u << 0;    // f32 unscaled seconds
constexpr uint32_t kFieldKeys = 1u << 1;  // varint n, n x (u8 key, u8 held|pressed|released)
constexpr uint32_t kFieldPointerButton = 1u << 2;    // u8 held|pressed|released
constexpr uint32_t kFieldPointerPosition = 1u << 3;  // 2 x f32 pixels
constexpr uint32_t kFieldTouches = 1u << 4;          // varint n, n x (zigzag id, u8 phase, 4 x f32)
constexpr uint32_t kFieldTilt = 1u << 5;             // 3 x f32 g, u8 from a sensor
constexpr uint32_t kFieldPad = 1u << 6;              // 2 x f32
constexpr uint32_t kFieldVirtual = 1u << 7;          // 2 x f32
constexpr uint32_t kFieldScreen = 1u << 8;           // varint width, varint height, f32 dpi
// No payload: set in each frame in which the player looked away (the window lost focus).
constexpr uint32_t kFieldFocusLost = 1u << 9;
// All ten field bits, 0 to 9. A new field needs the next bit, a wider mask here and matching code
// at the same place in EncodeFrame and ReadFrame; older readers refuse the unknown bit.
constexpr uint32_t kAllFields = (1u << 10) - 1;

// --- Writing ---

void PutU8(std::vector<uint8_t>& out, uint8_t v) { out.push_back(v); }
// Shifts rather than a memory copy, so the bytes come out low end first on any host: 0x1234 is
// stored as 34 12.
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  for (int i = 0; i < 2; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutU64(std::vector<uint8_t>& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Stores the exact bit pattern, not a rounded value, so the float read back is identical: 1.0 is
// 0x3f800000, stored as 00 00 80 3f.
void PutF32(std::vector<uint8_t>& out, float v) { PutU32(out, std::bit_cast<uint32_t>(v)); }
// Seven bits per byte, lowest first, with the high bit set while more follow. 300 is 0x12c: the
// first byte is ac (low seven bits 2c plus 80), then 300 >> 7 leaves 02. Values under 128 take one
// byte, a full 64-bit value ten.
void PutVarint(std::vector<uint8_t>& out, uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<uint8_t>(v));
}
void PutText(std::vector<uint8_t>& out, const std::string& text) {
  // The length field has 16 bits, so a longer text is cut to its first 65535 bytes; length and
  // bytes both use the cut size and stay in step.
  const std::size_t n = std::min<std::size_t>(text.size(), 0xffff);
  PutU16(out, static_cast<uint16_t>(n));
  out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
}

// A text of any length: u32 length and its bytes (stored keys and values are not cut).
void PutLongText(std::vector<uint8_t>& out, const std::string& text) {
  PutU32(out, static_cast<uint32_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

// Key, kind byte, then the value in the width that kind implies. Reader::Stored depends on the
// kind coming first to know how much to read.
void PutStoredEntry(std::vector<uint8_t>& out, const StoredEntry& entry) {
  PutLongText(out, entry.key);
  if (const int* i = std::get_if<int>(&entry.value)) {
    PutU8(out, kStoredInt);
    PutU32(out, static_cast<uint32_t>(*i));
  } else if (const float* f = std::get_if<float>(&entry.value)) {
    PutU8(out, kStoredFloat);
    PutF32(out, *f);
  } else {
    PutU8(out, kStoredText);
    PutLongText(out, std::get<std::string>(entry.value));
  }
}

// Packs a button's three states into one byte: held and pressed in the same frame gives 1 + 2 = 3,
// released alone gives 4. Valid values are therefore 0 to 7, which ReadFrame checks.
uint8_t EdgeBits(bool held, bool pressed, bool released) {
  return static_cast<uint8_t>((held ? 1 : 0) | (pressed ? 2 : 0) | (released ? 4 : 0));
}

// Bitwise equality, so that -0 and 0 (or two NaNs) count as the change they are.
bool Same(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
bool Same(Vec2 a, Vec2 b) { return Same(a.x, b.x) && Same(a.y, b.y); }

// Compares by position in the list, so the same touches in another order count as a change and the
// list is stored again.
bool SameTouches(const std::vector<Touch>& a, const std::vector<Touch>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].id != b[i].id || a[i].phase != b[i].phase || !Same(a[i].position, b[i].position) ||
        !Same(a[i].deltaPosition, b[i].deltaPosition))
      return false;
  return true;
}

// --- Reading ---

// Reads from `bytes`; every failure throws the message with the absolute offset.
class Reader {
 public:
  // Covers the bytes from begin up to, not including, end. The vector is borrowed and must outlive
  // the reader, and begin must not lie past end, because Need subtracts the two.
  Reader(const std::vector<uint8_t>& bytes, std::size_t begin, std::size_t end)
      : bytes_(&bytes), at_(begin), end_(end) {}
  std::size_t at() const { return at_; }
  bool done() const { return at_ >= end_; }
  [[noreturn]] void Fail(std::size_t offset, const std::string& why) const {
    throw "byte " + std::to_string(offset) + ": " + why;
  }
  // Compares against the bytes left instead of adding n to the position, so a huge n from a
  // damaged length cannot wrap around and pass. The wording tells a file that was cut short from a
  // frame that overruns its chunk.
  void Need(std::size_t n, const char* what) const {
    if (end_ - at_ < n)
      Fail(at_, std::string(end_ == bytes_->size() ? "the file ends inside "
                                                   : "the chunk ends inside ") +
                    what);
  }
  uint8_t U8(const char* what) {
    Need(1, what);
    return (*bytes_)[at_++];
  }
  // Checks the whole width once, then assembles the bytes low end first. Each byte is widened to
  // 64 bits before the shift, which reaches 56 for the last byte of a u64.
  uint64_t Fixed(int size, const char* what) {
    Need(static_cast<std::size_t>(size), what);
    uint64_t v = 0;
    for (int i = 0; i < size; ++i) v |= static_cast<uint64_t>((*bytes_)[at_++]) << (8 * i);
    return v;
  }
  uint16_t U16(const char* what) { return static_cast<uint16_t>(Fixed(2, what)); }
  uint32_t U32(const char* what) { return static_cast<uint32_t>(Fixed(4, what)); }
  uint64_t U64(const char* what) { return Fixed(8, what); }
  float F32(const char* what) {
    // Taken before the read moves on, so the message points at the number itself and not at the
    // byte after it.
    const std::size_t offset = at_;
    const float v = std::bit_cast<float>(U32(what));
    if (!std::isfinite(v)) Fail(offset, std::string(what) + " is not a finite number");
    return v;
  }
  uint64_t Varint(const char* what) {
    const std::size_t offset = at_;
    uint64_t v = 0;
    // The shifts 0, 7, ... 63 allow ten bytes at most; if the tenth still has its high bit set,
    // the loop ends and the number is refused. ac 02 gives 0x2c + (2 << 7) = 300.
    for (int shift = 0; shift < 64; shift += 7) {
      const uint8_t b = U8(what);
      v |= static_cast<uint64_t>(b & 0x7f) << shift;
      if ((b & 0x80) == 0) return v;
    }
    Fail(offset, std::string(what) + " is a number longer than 64 bits");
  }
  std::string Text(const char* what) { return Bytes(U16(what), what); }
  std::string LongText(const char* what) { return Bytes(U32(what), what); }
  // A stored value; infinities are values a store can hold, NaN is not.
  StoredValue Stored(const char* what) {
    const std::size_t kindAt = at_;
    switch (U8(what)) {
      case kStoredInt:
        // The cast undoes the one in PutStoredEntry: -1 is stored as ff ff ff ff and comes back as
        // -1.
        return static_cast<int>(U32(what));
      case kStoredFloat: {
        const std::size_t offset = at_;
        const float v = std::bit_cast<float>(U32(what));
        if (std::isnan(v)) Fail(offset, std::string(what) + " is not a number");
        return v;
      }
      case kStoredText:
        return LongText(what);
      default:
        Fail(kindAt, std::string(what) + " is of no known kind");
    }
  }

 private:
  std::string Bytes(std::size_t n, const char* what) {
    // Checked before the string is built, so a damaged 32-bit length fails here instead of
    // allocating up to 4 GiB.
    Need(n, what);
    std::string s(reinterpret_cast<const char*>(bytes_->data() + at_), n);
    at_ += n;
    return s;
  }

  // A pointer rather than a reference keeps the class assignable; ParseReplay moves past a chunk
  // by assigning a new Reader.
  const std::vector<uint8_t>* bytes_;
  std::size_t at_;
  std::size_t end_;
};

// Updates f in place. The caller passes the previous frame, and what the mask does not name keeps
// its old value, focusLost aside. Fields are read in mask-bit order, exactly as EncodeFrame wrote
// them.
void ReadFrame(Reader& r, ReplayFrame& f) {
  const std::size_t maskAt = r.at();
  const uint64_t mask = r.Varint("a frame's change mask");
  // An unknown field has an unknown length, so nothing after it could be located; the frame is
  // refused rather than skipped over.
  if ((mask & ~static_cast<uint64_t>(kAllFields)) != 0)
    r.Fail(maskAt, "a frame's change mask names fields this format does not have");
  // An edge of its own frame, not a change carried over from the frame before.
  f.input.focusLost = (mask & kFieldFocusLost) != 0;
  if (mask & kFieldDt) {
    const std::size_t at = r.at();
    f.dt = r.F32("the frame time");
    if (f.dt < 0 || f.dt > 1) r.Fail(at, "the frame time is outside 0..1 s");
  }
  if (mask & kFieldKeys) {
    const uint64_t n = r.Varint("the count of changed keys");
    if (n > static_cast<uint64_t>(Key::Count)) r.Fail(r.at(), "more changed keys than keys");
    for (uint64_t i = 0; i < n; ++i) {
      const std::size_t at = r.at();
      const uint8_t key = r.U8("a key");
      // The key becomes an array index below, so its range is settled first. Key 0 is refused
      // because EncodeFrame starts its scan at 1.
      if (key == 0 || key >= static_cast<uint8_t>(Key::Count)) r.Fail(at, "not a key");
      const uint8_t bits = r.U8("a key's state");
      if (bits > 7) r.Fail(at + 1, "not a key state");
      // All three states are overwritten together, so a key that was pressed in the last frame and
      // is now merely held (bits 1) loses its pressed flag here.
      f.input.held[key] = (bits & 1) != 0;
      f.input.pressed[key] = (bits & 2) != 0;
      f.input.released[key] = (bits & 4) != 0;
    }
  }
  if (mask & kFieldPointerButton) {
    const std::size_t at = r.at();
    const uint8_t bits = r.U8("the pointer button");
    if (bits > 7) r.Fail(at, "not a pointer button state");
    f.input.pointerHeld = (bits & 1) != 0;
    f.input.pointerPressed = (bits & 2) != 0;
    f.input.pointerReleased = (bits & 4) != 0;
  }
  if (mask & kFieldPointerPosition) {
    f.input.pointerPosition.x = r.F32("the pointer position");
    f.input.pointerPosition.y = r.F32("the pointer position");
  }
  if (mask & kFieldTouches) {
    const uint64_t n = r.Varint("the count of touches");
    if (n > kMaxTouches) r.Fail(r.at(), "more than 64 touches");
    // The list is stored whole, not as changes per touch, so the old one is replaced; a count of 0
    // clears it.
    f.input.touches.assign(n, Touch{});
    for (Touch& t : f.input.touches) {
      const uint64_t zig = r.Varint("a touch id");
      // Undoes the zigzag: 5 becomes 2 ^ -1 = -3, and 6 becomes 3 ^ 0 = 3.
      const int64_t id = static_cast<int64_t>(zig >> 1) ^ -static_cast<int64_t>(zig & 1);
      t.id = static_cast<int>(id);
      const std::size_t at = r.at();
      const uint8_t phase = r.U8("a touch phase");
      if (phase > static_cast<uint8_t>(TouchPhase::Canceled)) r.Fail(at, "not a touch phase");
      t.phase = static_cast<TouchPhase>(phase);
      t.position.x = r.F32("a touch position");
      t.position.y = r.F32("a touch position");
      t.deltaPosition.x = r.F32("a touch movement");
      t.deltaPosition.y = r.F32("a touch movement");
    }
  }
  if (mask & kFieldTilt) {
    f.input.acceleration.x = r.F32("the acceleration");
    f.input.acceleration.y = r.F32("the acceleration");
    f.input.acceleration.z = r.F32("the acceleration");
    const std::size_t at = r.at();
    const uint8_t sensor = r.U8("the acceleration's source");
    if (sensor > 1) r.Fail(at, "not an acceleration source");
    f.input.hasAccelerometer = sensor == 1;
  }
  if (mask & kFieldPad) {
    f.input.padH = r.F32("the controller axes");
    f.input.padV = r.F32("the controller axes");
  }
  if (mask & kFieldVirtual) {
    f.input.virtualH = r.F32("the on-screen axes");
    f.input.virtualV = r.F32("the on-screen axes");
  }
  if (mask & kFieldScreen) {
    const std::size_t at = r.at();
    const uint64_t w = r.Varint("the screen width");
    const uint64_t h = r.Varint("the screen height");
    // The upper limit also guarantees that both values fit the int casts below.
    if (w == 0 || h == 0 || w > 65535 || h > 65535) r.Fail(at, "not a screen size");
    f.screenWidth = static_cast<int>(w);
    f.screenHeight = static_cast<int>(h);
    const std::size_t dpiAt = r.at();
    f.screenDpi = r.F32("the screen dpi");
    if (!(f.screenDpi > 0)) r.Fail(dpiAt, "not a screen dpi");
  }
}

}  // namespace

// A frame with no changes costs one byte, a mask of 0. If only the frame time changed and key 5
// went down, the bytes are mask 3, the f32, count 1, key 5, state 3: eight bytes in all. On the
// next frame the pressed flag drops, which is a change again: mask 2, count 1, key 5, state 1.
void EncodeFrame(const ReplayFrame& previous, const ReplayFrame& frame, std::vector<uint8_t>& out) {
  const Input::DeviceState& a = previous.input;
  const Input::DeviceState& b = frame.input;
  // Changed keys are gathered apart because their count and the mask must be written before them.
  std::vector<uint8_t> keys;
  uint64_t changedKeys = 0;
  for (std::size_t k = 1; k < b.held.size(); ++k) {
    const uint8_t before = EdgeBits(a.held[k], a.pressed[k], a.released[k]);
    const uint8_t now = EdgeBits(b.held[k], b.pressed[k], b.released[k]);
    if (before == now) continue;
    keys.push_back(static_cast<uint8_t>(k));
    keys.push_back(now);
    ++changedKeys;
  }
  uint32_t mask = 0;
  if (!Same(previous.dt, frame.dt)) mask |= kFieldDt;
  if (changedKeys > 0) mask |= kFieldKeys;
  if (EdgeBits(a.pointerHeld, a.pointerPressed, a.pointerReleased) !=
      EdgeBits(b.pointerHeld, b.pointerPressed, b.pointerReleased))
    mask |= kFieldPointerButton;
  if (!Same(a.pointerPosition, b.pointerPosition)) mask |= kFieldPointerPosition;
  if (!SameTouches(a.touches, b.touches)) mask |= kFieldTouches;
  if (!Same(a.acceleration.x, b.acceleration.x) || !Same(a.acceleration.y, b.acceleration.y) ||
      !Same(a.acceleration.z, b.acceleration.z) || a.hasAccelerometer != b.hasAccelerometer)
    mask |= kFieldTilt;
  if (!Same(a.padH, b.padH) || !Same(a.padV, b.padV)) mask |= kFieldPad;
  if (!Same(a.virtualH, b.virtualH) || !Same(a.virtualV, b.virtualV)) mask |= kFieldVirtual;
  if (previous.screenWidth != frame.screenWidth || previous.screenHeight != frame.screenHeight ||
      !Same(previous.screenDpi, frame.screenDpi))
    mask |= kFieldScreen;
  // Set from this frame alone, without comparing with the previous one, because ReadFrame does not
  // carry the flag over: two such frames in a row both set the bit.
  if (b.focusLost) mask |= kFieldFocusLost;

  // Masks below 128 take one byte; a change in the virtual axes or the screen, or a lost focus,
  // sets a higher bit and makes it two.
  PutVarint(out, mask);
  if (mask & kFieldDt) PutF32(out, frame.dt);
  if (mask & kFieldKeys) {
    PutVarint(out, changedKeys);
    out.insert(out.end(), keys.begin(), keys.end());
  }
  if (mask & kFieldPointerButton)
    PutU8(out, EdgeBits(b.pointerHeld, b.pointerPressed, b.pointerReleased));
  if (mask & kFieldPointerPosition) {
    PutF32(out, b.pointerPosition.x);
    PutF32(out, b.pointerPosition.y);
  }
  if (mask & kFieldTouches) {
    PutVarint(out, b.touches.size());
    for (const Touch& t : b.touches) {
      const int64_t id = t.id;
      // Zigzag keeps small negative ids short: -3 gives -6 ^ -1 = 5 and 3 gives 6. Written as
      // plain two's complement, a negative id would take ten bytes.
      PutVarint(out, static_cast<uint64_t>((id << 1) ^ (id >> 63)));
      PutU8(out, static_cast<uint8_t>(t.phase));
      PutF32(out, t.position.x);
      PutF32(out, t.position.y);
      PutF32(out, t.deltaPosition.x);
      PutF32(out, t.deltaPosition.y);
    }
  }
  if (mask & kFieldTilt) {
    PutF32(out, b.acceleration.x);
    PutF32(out, b.acceleration.y);
    PutF32(out, b.acceleration.z);
    PutU8(out, b.hasAccelerometer ? 1 : 0);
  }
  if (mask & kFieldPad) {
    PutF32(out, b.padH);
    PutF32(out, b.padV);
  }
  if (mask & kFieldVirtual) {
    PutF32(out, b.virtualH);
    PutF32(out, b.virtualV);
  }
  if (mask & kFieldScreen) {
    PutVarint(out, static_cast<uint64_t>(frame.screenWidth));
    PutVarint(out, static_cast<uint64_t>(frame.screenHeight));
    PutF32(out, frame.screenDpi);
  }
}

// --- ReplayWriter ---

ReplayWriter::~ReplayWriter() {
  if (file_ != nullptr) std::fclose(file_);
}

bool ReplayWriter::Open(const std::string& path, const ReplayHeader& header, std::string& error) {
  // An existing file at this path is emptied at once, before any frame is recorded.
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) {
    error = "cannot write the replay " + path + ": " + std::strerror(errno);
    return false;
  }
  std::vector<uint8_t> out(std::begin(kMagic), std::end(kMagic));
  PutU16(out, kReplayFormat);
  PutText(out, header.buildVersion);
  PutU64(out, header.contentHash);
  PutU64(out, header.seed);
  PutU8(out, header.autopilot ? 1 : 0);
  PutText(out, header.scene);
  PutText(out, CalendarDateText(header.date));
  PutU32(out, static_cast<uint32_t>(header.store.size()));
  for (const StoredEntry& entry : header.store) PutStoredEntry(out, entry);
  // The checksum is computed before PutU32 appends it, so it covers everything from the file type
  // on but not itself.
  PutU32(out, Fnv1a32(out.data(), out.size()));
  // A failed write does not fail Open; it is remembered here and reported by Finish.
  writeFailed_ = std::fwrite(out.data(), 1, out.size(), file_) != out.size();
  bytes_ += out.size();
  return true;
}

void ReplayWriter::Add(const ReplayFrame& frame) {
  if (file_ == nullptr) return;
  // Encoded against the old last_ before the next line replaces it; in the other order every frame
  // would look unchanged. The first frame is compared with a default ReplayFrame, the state
  // ParseReplay also starts from.
  EncodeFrame(last_, frame, chunk_);
  last_ = frame;
  ++chunkFrames_;
  ++frames_;
  if (chunkFrames_ >= kChunkFrames) WriteChunk();
}

void ReplayWriter::WriteChunk() {
  // ParseReplay refuses a chunk of no frames, so none is written when Finish finds nothing
  // pending, as after exactly 600 or 1200 frames.
  if (chunkFrames_ == 0) return;
  std::vector<uint8_t> out;
  PutU8(out, kChunkTag);
  PutU32(out, static_cast<uint32_t>(chunk_.size()));
  PutU32(out, chunkFrames_);
  out.insert(out.end(), chunk_.begin(), chunk_.end());
  // Covers the payload only, not the tag, size and frame count before it; ParseReplay checks those
  // by range.
  PutU32(out, Fnv1a32(chunk_.data(), chunk_.size()));
  if (std::fwrite(out.data(), 1, out.size(), file_) != out.size()) writeFailed_ = true;
  bytes_ += out.size();
  // Only the bytes and the chunk's count start over. last_ stays, so the next chunk's first frame
  // is still stored as changes from this chunk's last.
  chunk_.clear();
  chunkFrames_ = 0;
}

// A run of 1250 frames has already written two chunks of 600; this adds one of 50 and an end mark
// that says 1250.
bool ReplayWriter::Finish(std::string& error) {
  if (file_ == nullptr) return true;
  WriteChunk();
  std::vector<uint8_t> out;
  PutU8(out, kEndTag);
  PutU32(out, frames_);
  if (std::fwrite(out.data(), 1, out.size(), file_) != out.size()) writeFailed_ = true;
  bytes_ += out.size();
  // Closing flushes what the C library still buffers, so a full disk may show up only here; that
  // is why its result counts as well as those of the writes.
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (writeFailed_ || !closed) {
    error = "the replay could not be written in full";
    return false;
  }
  return true;
}

// --- Reading ---

bool ParseReplay(const std::vector<uint8_t>& bytes, Replay& replay, std::string& error) {
  replay = Replay{};
  try {
    Reader r(bytes, 0, bytes.size());
    // memcmp below reads four bytes straight from the vector, so they must be known to exist
    // first.
    r.Need(sizeof kMagic, "the file type");
    if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) r.Fail(0, "not a Tinwing replay");
    // memcmp did not move the reader; this steps past the four bytes and drops their value.
    r.Fixed(sizeof kMagic, "the file type");
    const std::size_t formatAt = r.at();
    const uint16_t format = r.U16("the format number");
    if (format != kReplayFormat)
      r.Fail(formatAt, "replay format " + std::to_string(format) + ", this build reads format " +
                           std::to_string(kReplayFormat));
    ReplayHeader& h = replay.header;
    h.buildVersion = r.Text("the build version");
    h.contentHash = r.U64("the content hash");
    h.seed = r.U64("the seed");
    const std::size_t flagsAt = r.at();
    const uint8_t flags = r.U8("the flags");
    if (flags > 1) r.Fail(flagsAt, "unknown flags");
    h.autopilot = (flags & 1) != 0;
    h.scene = r.Text("the scene");
    const std::size_t dateAt = r.at();
    if (!ParseCalendarDate(r.Text("the date"), h.date)) r.Fail(dateAt, "not a date (YYYY-MM-DD)");
    const std::size_t countAt = r.at();
    const uint32_t entries = r.U32("the stored values' count");
    if (entries > kMaxStoredEntries) r.Fail(countAt, "not a count of stored values");
    for (uint32_t i = 0; i < entries; ++i) {
      const std::size_t keyAt = r.at();
      StoredEntry entry{r.LongText("a stored key"), 0};
      // Strictly rising keys rule out duplicates and wrong order in one comparison with the last
      // entry kept.
      if (!h.store.empty() && !(h.store.back().key < entry.key))
        r.Fail(keyAt, "the stored keys are not in order, or one is there twice");
      entry.value = r.Stored("a stored value");
      h.store.push_back(std::move(entry));
    }
    // Remembered before the checksum is read, because the sum covers the bytes up to this point.
    // The fields above are parsed first, so a damaged header may already have failed one of their
    // own checks.
    const std::size_t headerEnd = r.at();
    if (r.U32("the header checksum") != Fnv1a32(bytes.data(), headerEnd))
      r.Fail(headerEnd, "the header is damaged (its checksum does not match)");

    // Declared outside the loop on purpose: it carries the state from frame to frame and from
    // chunk to chunk, matching last_ in ReplayWriter.
    ReplayFrame frame;
    for (;;) {
      const std::size_t tagAt = r.at();
      // A recording that stopped on a chunk border has no byte left here, so the name passed in
      // doubles as the explanation in the error message.
      const uint8_t tag = r.U8("the next chunk (no end mark: the recording stopped early)");
      if (tag == kEndTag) {
        const std::size_t countAt = r.at();
        const uint32_t total = r.U32("the frame count");
        // Chunks do not carry frame numbers, so this total is what reveals a whole chunk missing
        // from the file.
        if (total != replay.frames.size())
          r.Fail(countAt, "the end says " + std::to_string(total) + " frames, the chunks hold " +
                              std::to_string(replay.frames.size()));
        if (!r.done()) r.Fail(r.at(), "data after the end mark");
        return true;
      }
      if (tag != kChunkTag) r.Fail(tagAt, "not a chunk");
      const std::size_t sizeAt = r.at();
      const uint32_t size = r.U32("a chunk's size");
      const uint32_t count = r.U32("a chunk's frame count");
      // Each frame takes at least one byte for its mask, so more frames than bytes cannot be
      // right.
      if (size > kMaxChunkBytes || count == 0 || count > size)
        r.Fail(sizeAt, "not a chunk size and frame count");
      const std::size_t payload = r.at();
      // Payload and checksum are confirmed together, which makes the direct use of the bytes below
      // and the bounds of both new readers valid.
      r.Need(static_cast<std::size_t>(size) + 4, "a chunk");
      // Ends at the payload, so a bad frame cannot run on into the checksum or the next chunk.
      Reader chunk(bytes, payload, payload + size);
      const uint32_t sum = static_cast<uint32_t>(
          Reader(bytes, payload + size, payload + size + 4).U32("a chunk's checksum"));
      // Compared before any frame is decoded, so damage is reported as such and not as some odd
      // field value. With 600 frames read and 50 in this chunk, the message says 601..650.
      if (sum != Fnv1a32(bytes.data() + payload, size))
        r.Fail(payload, "the chunk of frames " + std::to_string(replay.frames.size() + 1) + ".." +
                            std::to_string(replay.frames.size() + count) +
                            " is damaged (its checksum does not match)");
      for (uint32_t i = 0; i < count; ++i) {
        ReadFrame(chunk, frame);
        replay.frames.push_back(frame);
      }
      if (!chunk.done()) chunk.Fail(chunk.at(), "the chunk holds more than its frames");
      // The frames were read through a separate reader, so r still stands at the payload; it
      // restarts just after the checksum, at the next tag.
      r = Reader(bytes, payload + size + 4, bytes.size());
    }
  } catch (const std::string& why) {
    error = why;
    // Frames decoded before the failure are thrown away, so the caller gets either a complete
    // replay or an empty one.
    replay = Replay{};
    return false;
  }
}

bool LoadReplayFile(const std::string& path, Replay& replay, std::string& error) {
  // Binary mode keeps platforms that translate line endings from altering the bytes, which would
  // break offsets and checksums.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "replay " + path + ": cannot be read";
    return false;
  }
  // The extra parentheses around the first iterator matter: without them the line would declare a
  // function instead of a vector.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  if (!ParseReplay(bytes, replay, error)) {
    // Puts the path before the parser's message, giving "replay <path>: byte 812: ...".
    error = "replay " + path + ": " + error;
    return false;
  }
  return true;
}

}  // namespace tinwing
