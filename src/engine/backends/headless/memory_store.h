// A preference store held in memory: the same reading rules as the SQLite store, nothing kept
// after the process ends. For tests, and as the fallback when no store file can be opened.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include "engine/services/stored_value.h"
#include "platform/store.h"

namespace tinwing {

class MemoryPreferenceStore final : public PreferenceStore {
 public:
  int GetInt(std::string_view key, int fallback = 0) override;
  float GetFloat(std::string_view key, float fallback = 0) override;
  std::string GetString(std::string_view key, std::string_view fallback = {}) override;
  void SetInt(std::string_view key, int value) override;
  // NaN is refused (logged) and the stored value kept, as in the SQLite store.
  void SetFloat(std::string_view key, float value) override;
  void SetString(std::string_view key, std::string_view value) override;
  int AddInt(std::string_view key, int delta, int min = INT_MIN, int max = INT_MAX) override;
  bool HasKey(std::string_view key) override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  std::vector<StoredEntry> Entries() override;

 private:
  const StoredValue* Find(std::string_view key) const;

  std::mutex mutex_;
  std::map<std::string, StoredValue, std::less<>> values_;
};

}  // namespace tinwing
