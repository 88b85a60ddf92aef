#include "engine/content/content_json.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

namespace tinwing::content {

namespace {

// Length of the well-formed UTF-8 sequence at the start of `s`, or 0 when it is not one
// (overlong forms, surrogates and code points past U+10FFFF included).
std::size_t Utf8SequenceLength(std::string_view s) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b = byte(0);
  std::size_t n;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (s.size() < n) return 0;
  if (byte(1) < lo || byte(1) > hi) return 0;
  for (std::size_t i = 2; i < n; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return n;
}

// Long enough for any message the loader writes; input quoted in it is cut far shorter.
constexpr std::size_t kMessageBytes = 2000;

}  // namespace

std::string EchoText(std::string_view input, std::size_t maxBytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(std::min(input.size(), maxBytes) + 8);
  std::size_t i = 0;
  while (i < input.size()) {
    std::size_t n = Utf8SequenceLength(input.substr(i));
    const auto first = static_cast<unsigned char>(input[i]);
    // C0 controls, DEL and the C1 controls (U+0080..U+009F, written C2 80..C2 9F) are escaped too.
    const bool control =
        (n == 1 && (first < 0x20 || first == 0x7F)) ||
        (n == 2 && first == 0xC2 && static_cast<unsigned char>(input[i + 1]) < 0xA0);
    std::string piece;
    if (n == 0 || control) {
      const std::size_t escaped = n == 0 ? 1 : n;
      for (std::size_t k = 0; k < escaped; ++k) {
        const auto b = static_cast<unsigned char>(input[i + k]);
        piece += {'\\', 'x', kHex[b >> 4], kHex[b & 15]};
      }
      n = escaped;
    } else {
      piece.assign(input.substr(i, n));
    }
    if (out.size() + piece.size() > maxBytes) {
      out += "\u2026";
      break;
    }
    out += piece;
    i += n;
  }
  return out;
}

std::string ContentFailure::Text() const {
  std::string out = EchoText(file);
  out += pointer.empty() ? ": " : " at " + EchoText(pointer) + ": ";
  out += EchoText(what, kMessageBytes);
  return out;
}

void Fail(const std::string& file, const std::string& pointer, const std::string& what) {
  throw ContentFailure{file, pointer, what};
}

namespace {
void AppendKey(std::string& out, std::string_view key) {
  out += '/';
  for (char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
}
}  // namespace

std::string PointerJoin(const std::string& base, std::string_view key) {
  std::string out = base;
  AppendKey(out, key);
  return out;
}

std::string PointerJoin(const std::string& base, std::size_t index) {
  return base + "/" + std::to_string(index);
}

struct Place::Step {
  std::shared_ptr<const Step> up;
  std::string key;
  std::size_t index = 0;
  bool isIndex = false;
  std::size_t depth = 1;
};

Place Place::operator/(std::string_view key) const {
  auto step = std::make_shared<Step>();
  step->up = step_;
  step->key = key;
  step->depth = step_ ? step_->depth + 1 : 1;
  return Place(std::move(step));
}

Place Place::operator/(std::size_t index) const {
  auto step = std::make_shared<Step>();
  step->up = step_;
  step->index = index;
  step->isIndex = true;
  step->depth = step_ ? step_->depth + 1 : 1;
  return Place(std::move(step));
}

std::string Place::Pointer() const {
  std::vector<const Step*> steps(step_ ? step_->depth : 0);
  std::size_t i = steps.size();
  for (const Step* s = step_.get(); s; s = s->up.get()) steps[--i] = s;
  std::string out;
  for (const Step* s : steps) {
    if (s->isIndex)
      out += "/" + std::to_string(s->index);
    else
      AppendKey(out, s->key);
  }
  return out;
}

void Fail(const std::string& file, const Place& place, const std::string& what) {
  throw ContentFailure{file, place.Pointer(), what};
}

namespace {

// Follows the parser through the document so that a syntax error can be reported with the place
// it happened in. Used only after a failed parse, so the happy path pays nothing for it.
class PointerTracker : public nlohmann::json_sax<Json> {
 public:
  std::string failurePointer;
  std::string failureMessage;
  std::size_t failureByte = 0;

  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override {
    frames_.push_back({false, 0, {}, false});
    return true;
  }
  bool key(string_t& k) override {
    frames_.back().key = k;
    frames_.back().hasKey = true;
    return true;
  }
  bool end_object() override {
    frames_.pop_back();
    return Value();
  }
  bool start_array(std::size_t) override {
    frames_.push_back({true, 0, {}, false});
    return true;
  }
  bool end_array() override {
    frames_.pop_back();
    return Value();
  }
  bool parse_error(std::size_t position, const std::string& lastToken,
                   const nlohmann::detail::exception& ex) override {
    // `position` is just past the offending token; report where the token starts.
    failureByte = position >= lastToken.size() ? position - lastToken.size() : 0;
    for (const Frame& f : frames_) {
      if (f.isArray)
        failurePointer = PointerJoin(failurePointer, f.index);
      else if (f.hasKey)
        failurePointer = PointerJoin(failurePointer, f.key);
    }
    // The library's text reads "[json.exception.parse_error.101] parse error at line 3, column 5:
    // syntax error while parsing ..."; keep what follows the position.
    std::string what = ex.what();
    std::size_t col = what.find("column ");
    std::size_t colon = col == std::string::npos ? std::string::npos : what.find(": ", col);
    failureMessage = colon == std::string::npos ? what : what.substr(colon + 2);
    return false;
  }

 private:
  struct Frame {
    bool isArray;
    std::size_t index;
    std::string key;
    bool hasKey;
  };
  // A complete value was read: the enclosing array moves to its next element.
  bool Value() {
    if (!frames_.empty() && frames_.back().isArray) ++frames_.back().index;
    return true;
  }
  std::vector<Frame> frames_;
};

// Deepest nesting of arrays and objects a content file may have. Real content stays far below it;
// an object tree takes two levels per generation (the object and its "children").
constexpr int kMaxJsonDepth = 1000;

// Byte offset of the bracket that first nests deeper than `limit`, or npos. Checked before parsing
// so that no later pass over the document (all of them recursive) can run out of stack.
std::size_t FindTooDeep(const std::string& text, int limit) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string::npos;
}

std::string LineAndColumn(const std::string& text, std::size_t at) {
  at = std::min(at, text.size());
  int line = 1, column = 1;
  for (std::size_t i = 0; i < at; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

Json ParseJsonText(const std::string& text, const std::string& file) {
  const std::size_t tooDeep = FindTooDeep(text, kMaxJsonDepth);
  if (tooDeep != std::string::npos)
    Fail(file, "",
         "arrays and objects nested deeper than " + std::to_string(kMaxJsonDepth) + " levels (at " +
             LineAndColumn(text, tooDeep) + ")");

  Json parsed = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_discarded()) return parsed;

  PointerTracker tracker;
  Json::sax_parse(text, &tracker);
  // The parser's message quotes the bytes it read last, which may end inside a character.
  std::string what =
      "JSON syntax error at " + LineAndColumn(text, tracker.failureByte) + ": " +
      (tracker.failureMessage.empty() ? "unreadable JSON" : EchoText(tracker.failureMessage));
  Fail(file, tracker.failurePointer, what);
}

Json ReadJsonFile(const std::string& absolutePath, const std::string& file) {
  std::ifstream in(absolutePath, std::ios::binary);
  if (!in) Fail(file, "", "file not found or unreadable");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) Fail(file, "", "file could not be read");
  return ParseJsonText(text.str(), file);
}

std::string DescribeJson(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return value.get<bool>() ? "true" : "false";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return "the number " + value.dump();
    case Json::value_t::string:
      return "the string \"" + EchoText(value.get_ref<const std::string&>(), 40) + "\"";
    case Json::value_t::array:
      return "an array of " + std::to_string(value.size());
    case Json::value_t::object:
      return "an object";
    default:
      return "an unsupported value";
  }
}

bool IsSafeRelativePath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos)
    return false;
  if (path.find('\0') != std::string_view::npos) return false;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view segment = path.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace tinwing::content
