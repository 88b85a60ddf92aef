// A memory store that records the bank's additions, the keys set and the safe points, with a
// notice that a test can set: for tests of the store's callers.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/backends/headless/memory_store.h"
#include "engine/engine.h"

namespace tinwing {

class RecordingStore final : public PreferenceStore {
 public:
  int GetInt(std::string_view k, int f) override { return values.GetInt(k, f); }
  float GetFloat(std::string_view k, float f) override { return values.GetFloat(k, f); }
  std::string GetString(std::string_view k, std::string_view f) override {
    return values.GetString(k, f);
  }
  void SetInt(std::string_view k, int v) override {
    sets.emplace_back(k);
    values.SetInt(k, v);
  }
  void SetFloat(std::string_view k, float v) override { values.SetFloat(k, v); }
  void SetString(std::string_view k, std::string_view v) override { values.SetString(k, v); }
  int AddInt(std::string_view k, int d, int lo, int hi) override {
    additions.push_back(std::string(k) + " " + std::to_string(d));
    return values.AddInt(k, d, lo, hi);
  }
  bool HasKey(std::string_view k) override { return values.HasKey(k); }
  void DeleteKey(std::string_view k) override { values.DeleteKey(k); }
  void DeleteAll() override { values.DeleteAll(); }
  std::vector<StoredEntry> Entries() override { return values.Entries(); }
  void AtSafePoint(SafePoint p) override { safePoints.push_back(p); }
  std::string saveProblem() const override { return problem; }

  int Count(SafePoint p) const {
    return static_cast<int>(std::count(safePoints.begin(), safePoints.end(), p));
  }

  MemoryPreferenceStore values;
  std::vector<std::string> sets, additions;  // keys set; "key delta" per addition
  std::vector<SafePoint> safePoints;
  std::string problem;
};

// Puts a RecordingStore into `engine` and returns it (the engine owns it).
inline RecordingStore& UseRecordingStore(Engine& engine) {
  auto store = std::make_unique<RecordingStore>();
  RecordingStore& ref = *store;
  engine.SetStore(std::move(store));
  return ref;
}

}  // namespace tinwing
