// JSON reading for content files, the one error type every content failure is reported with, and
// the path rules for names written in content. Engine-internal (content/ only uses nlohmann-json).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

namespace tinwing::content {

// Keys keep their file order, so the first problem reported is the first one in the file.
using Json = nlohmann::ordered_json;

// A content error. Thrown inside the loader only; the service turns it into one message.
struct ContentFailure {
  std::string file;     // as shown to the author: relative to the content directory
  std::string pointer;  // JSON pointer of the place ("/objects/3/components/0"); empty: whole file
  std::string what;     // what was expected or what is wrong
  // "scenes/a.json at /objects/3/fields/Speed: expected a number (got a string)"
  std::string Text() const;
};
[[noreturn]] void Fail(const std::string& file, const std::string& pointer,
                       const std::string& what);

// A place in a content file, kept as the chain of steps down from the document root: the JSON
// pointer text is built only when a message asks for it, so each value read or kept costs one
// small step, however deep it lies. Cheap to copy; a step keeps the steps above it alive.
class Place {
 public:
  Place() = default;  // the whole document
  Place operator/(std::string_view key) const;
  Place operator/(std::size_t index) const;
  // "/objects/3/components/0" (keys escaped as the pointer syntax needs); "" for the document.
  std::string Pointer() const;

 private:
  struct Step;
  explicit Place(std::shared_ptr<const Step> step) : step_(std::move(step)) {}
  std::shared_ptr<const Step> step_;
};
[[noreturn]] void Fail(const std::string& file, const Place& place, const std::string& what);

// Input quoted in a message (a key, a name, a path, a parser's last read bytes), made fit to show:
// control characters and bytes that are not UTF-8 become \xNN, and text past `maxBytes` is cut on
// a character boundary and ends in "…". Every content message goes through this, so a message is
// always valid UTF-8 and a NUL in the input cannot end it early.
constexpr std::size_t kEchoBytes = 200;
std::string EchoText(std::string_view input, std::size_t maxBytes = kEchoBytes);

// JSON pointer of a member or an element below `base` (keys escaped as the pointer syntax needs).
std::string PointerJoin(const std::string& base, std::string_view key);
std::string PointerJoin(const std::string& base, std::size_t index);

// Parses `text`. A syntax error fails with the pointer of the value being read, the line and
// column, and the parser's expectation.
Json ParseJsonText(const std::string& text, const std::string& file);
// Reads and parses a file; a missing or unreadable file fails naming `file`.
Json ReadJsonFile(const std::string& absolutePath, const std::string& file);

// "a string", "a number", "null", ... for messages.
std::string DescribeJson(const Json& value);

// True for a relative path that stays inside its root: no leading '/', no '\', no "." or ".."
// segment, no empty segment. Every path written in content goes through this before use.
bool IsSafeRelativePath(std::string_view path);

}  // namespace tinwing::content
