// The persistent preference store: text keys to 32-bit integers, floats and texts.
// Implemented by engine/backends/sqlite/sqlite_store.cpp and engine/services/memory_store.cpp.
// A missing key reads as 0, 0.0 or "". Every write is durable when it returns. Reading a key
// stored with another kind converts (int <-> float); a text read as a number is 0.
#pragma once

#include <string>
#include <string_view>

namespace tinwing {

class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;
  virtual int GetInt(std::string_view key, int fallback = 0) = 0;
  virtual float GetFloat(std::string_view key, float fallback = 0) = 0;
  virtual std::string GetString(std::string_view key, std::string_view fallback = {}) = 0;
  virtual void SetInt(std::string_view key, int value) = 0;
  virtual void SetFloat(std::string_view key, float value) = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;
  virtual bool HasKey(std::string_view key) = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;
};

}  // namespace tinwing
