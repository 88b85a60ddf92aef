/*
 * Turns JSON text into a tree of Values by recursive descent, and looks up members in that tree.
 * Parse runs a Reader over the text: Document reads one value, and ReadValue picks the routine for
 * it by its first characters, coming back to itself through arrays and objects. The routines share
 * one read position and leave it just past what they accepted. The first failure fills the error
 * string and ends the parse, because callers hand the false straight up.
 */
#include "engine/audio/mini_json.h"

#include <cstdlib>

namespace tinwing::minijson {

// A linear search in file order, so the first of several members with the same key wins. The
// pointer refers into `members` and may dangle once that vector changes.
const Value* Value::Find(std::string_view key) const {
  if (kind != Kind::Object) return nullptr;
  for (const auto& [k, v] : members)
    if (k == key) return &v;
  return nullptr;
}

const char* Value::KindName() const {
  switch (kind) {
    case Kind::Null: return "null";
    case Kind::Bool: return "a boolean";
    case Kind::Number: return "a number";
    case Kind::String: return "a string";
    case Kind::Array: return "an array";
    case Kind::Object: return "an object";
  }
  return "a value";
}

namespace {

// Nesting costs call stack, and this bounds it. The outermost value has depth 0, so a number
// inside 64 arrays has depth 64 and passes, while one inside 65 is refused. The message in
// ReadValue spells out the 64 and has to change with it.
constexpr int kMaxDepth = 64;

class Reader {
 public:
  explicit Reader(std::string_view t) : text_(t) {}

  bool Document(Value& out) {
    SkipSpace();
    if (!ReadValue(out, 0)) return false;
    SkipSpace();
    if (pos_ != text_.size()) return Fail("end of file after the value");
    return true;
  }
  std::string error;

 private:
  bool Fail(const std::string& expected) {
    int line = 1, column = 1;
    for (std::size_t i = 0; i < pos_ && i < text_.size(); ++i) {
      if (text_[i] == '\n') { ++line; column = 1; } else { ++column; }
    }
    error = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": expected " + expected;
    return false;
  }
  void SkipSpace() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r'))
      ++pos_;
  }
  // Moves on only after a full match, so ReadValue can try one word after another. What follows
  // the word is left to the caller: "truex" reads as true, then fails at the x.
  bool Literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }
  bool ReadValue(Value& out, int depth) {
    if (depth > kMaxDepth) return Fail("less nesting (at most 64 levels)");
    if (pos_ >= text_.size()) return Fail("a value");
    char c = text_[pos_];
    if (c == '{') return ReadObject(out, depth);
    if (c == '[') return ReadArray(out, depth);
    if (c == '"') { out.kind = Value::Kind::String; return ReadString(out.text); }
    if (Literal("true")) { out.kind = Value::Kind::Bool; out.boolean = true; return true; }
    if (Literal("false")) { out.kind = Value::Kind::Bool; out.boolean = false; return true; }
    if (Literal("null")) { out.kind = Value::Kind::Null; return true; }
    if (c == '-' || (c >= '0' && c <= '9')) return ReadNumber(out);
    return Fail("a value");
  }
  bool ReadNumber(Value& out) {
    std::size_t start = pos_;
    if (text_[pos_] == '-') ++pos_;
    auto digits = [&] {
      std::size_t s = pos_;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
      return pos_ > s;
    };
    if (!digits()) return Fail("a digit");
    if (pos_ < text_.size() && text_[pos_] == '.') { ++pos_; if (!digits()) return Fail("a digit after '.'"); }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      if (!digits()) return Fail("a digit in the exponent");
    }
    // strtod needs a terminated string, which a view into the text does not promise, hence the
    // copy.
    std::string number(text_.substr(start, pos_ - start));
    out.kind = Value::Kind::Number;
    out.number = std::strtod(number.c_str(), nullptr);
    return true;
  }
  bool ReadString(std::string& out) {
    ++pos_;  // opening quote
    out.clear();
    while (pos_ < text_.size()) {
      char c = text_[pos_++];
      if (c == '"') return true;
      // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and be
      // refused here. The step back makes the error point at the character itself.
      if (static_cast<unsigned char>(c) < 0x20) { --pos_; return Fail("a closing '\"' (control character in string)"); }
      if (c != '\\') { out += c; continue; }
      if (pos_ >= text_.size()) break;
      char e = text_[pos_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          if (pos_ + 4 > text_.size()) return Fail("four hex digits");
          unsigned code = 0;
          for (int i = 0; i < 4; ++i) {
            char h = text_[pos_++];
            code <<= 4;
            if (h >= '0' && h <= '9') code |= h - '0';
            else if (h >= 'a' && h <= 'f') code |= h - 'a' + 10;
            else if (h >= 'A' && h <= 'F') code |= h - 'A' + 10;
            else { --pos_; return Fail("a hex digit"); }
          }
          // Names in mixer files are plain text; code points outside one UTF-8 unit of three
          // bytes (surrogates) are kept as '?' rather than decoded.
          if (code < 0x80) out += static_cast<char>(code);
          else if (code < 0x800) { out += static_cast<char>(0xC0 | (code >> 6)); out += static_cast<char>(0x80 | (code & 0x3F)); }
          else if (code >= 0xD800 && code <= 0xDFFF) out += '?';
          else {
            // Splits the code into 4, 6 and 6 bits: 0x20AC becomes E2 82 AC.
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
          }
          break;
        }
        default: --pos_; return Fail("a valid escape after '\\'");
      }
    }
    return Fail("a closing '\"'");
  }
  bool ReadArray(Value& out, int depth) {
    out.kind = Value::Kind::Array;
    ++pos_;
    SkipSpace();
    if (pos_ < text_.size() && text_[pos_] == ']') { ++pos_; return true; }
    while (true) {
      SkipSpace();
      // The element is appended first and filled in place. After a comma the loop demands another
      // value, so "[1,]" fails at the bracket.
      out.items.emplace_back();
      if (!ReadValue(out.items.back(), depth + 1)) return false;
      SkipSpace();
      if (pos_ >= text_.size()) return Fail("',' or ']'");
      if (text_[pos_] == ',') { ++pos_; continue; }
      if (text_[pos_] == ']') { ++pos_; return true; }
      return Fail("',' or ']'");
    }
  }
  bool ReadObject(Value& out, int depth) {
    out.kind = Value::Kind::Object;
    ++pos_;
    SkipSpace();
    if (pos_ < text_.size() && text_[pos_] == '}') { ++pos_; return true; }
    while (true) {
      SkipSpace();
      if (pos_ >= text_.size() || text_[pos_] != '"') return Fail("a member name in quotes");
      std::string key;
      if (!ReadString(key)) return false;
      SkipSpace();
      if (pos_ >= text_.size() || text_[pos_] != ':') return Fail("':'");
      ++pos_;
      SkipSpace();
      Value v;
      if (!ReadValue(v, depth + 1)) return false;
      // Repeated keys are all kept, in file order.
      out.members.emplace_back(std::move(key), std::move(v));
      SkipSpace();
      if (pos_ >= text_.size()) return Fail("',' or '}'");
      if (text_[pos_] == ',') { ++pos_; continue; }
      if (text_[pos_] == '}') { ++pos_; return true; }
      return Fail("',' or '}'");
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

bool Parse(std::string_view text, Value& out, std::string& error) {
  Reader r(text);
  // Drops whatever an earlier use left in `out`. After a failure it holds the part read so far.
  out = Value();
  if (!r.Document(out)) {
    error = r.error;
    return false;
  }
  return true;
}

}  // namespace tinwing::minijson
