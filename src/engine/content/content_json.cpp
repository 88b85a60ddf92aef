#include "engine/content/content_json.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

namespace tinwing::content {

std::string ContentFailure::Text() const {
  std::string out = file;
  out += pointer.empty() ? ": " : " at " + pointer + ": ";
  out += what;
  return out;
}

void Fail(const std::string& file, const std::string& pointer, const std::string& what) {
  throw ContentFailure{file, pointer, what};
}

std::string PointerJoin(const std::string& base, std::string_view key) {
  std::string out = base;
  out += '/';
  for (char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

std::string PointerJoin(const std::string& base, std::size_t index) {
  return base + "/" + std::to_string(index);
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

}  // namespace

Json ParseJsonText(const std::string& text, const std::string& file) {
  Json parsed = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_discarded()) return parsed;

  PointerTracker tracker;
  Json::sax_parse(text, &tracker);
  std::size_t at = std::min(tracker.failureByte, text.size());
  int line = 1, column = 1;
  for (std::size_t i = 0; i < at; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  std::string what = "JSON syntax error at line " + std::to_string(line) + ", column " +
                     std::to_string(column) + ": " +
                     (tracker.failureMessage.empty() ? "unreadable JSON" : tracker.failureMessage);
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
    case Json::value_t::string: {
      std::string s = value.dump();
      if (s.size() > 40) s = s.substr(0, 37) + "...";
      return "the string " + s;
    }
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
