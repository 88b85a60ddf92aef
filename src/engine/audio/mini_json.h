// A small JSON reader for the audio subsystem's own files (the mixer description). The content
// loader owns the general JSON library; this one only needs to read a few kilobytes of numbers,
// strings, arrays and objects, and to say where a file is broken.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tinwing::minijson {

struct Value {
  enum class Kind { Null, Bool, Number, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<Value> items;                            // Array
  std::vector<std::pair<std::string, Value>> members;  // Object, file order

  bool IsObject() const { return kind == Kind::Object; }
  bool IsArray() const { return kind == Kind::Array; }
  bool IsString() const { return kind == Kind::String; }
  bool IsNumber() const { return kind == Kind::Number; }
  // Member by key, or nullptr (also for non-objects).
  const Value* Find(std::string_view key) const;
  // "an object", "a number", ... for messages.
  const char* KindName() const;
};

// Parses `text` as one JSON value. On a syntax error returns false and sets `error` to
// "line L, column C: what was expected". Nesting deeper than 64 levels is refused.
bool Parse(std::string_view text, Value& out, std::string& error);

}  // namespace tinwing::minijson
