// The persistent preference store: text keys to 32-bit integers, floats and texts.
// Implemented by engine/backends/sqlite/sqlite_store.cpp and
// engine/backends/headless/memory_store.cpp. A missing key reads as 0, 0.0 or "". A write is seen
// by every read at once and reaches the disk moments later without holding up the caller; at each
// safe point everything written is on disk, unless the store reports that it cannot write (see
// saveProblem): it then keeps the session's values in memory and writes them when it can again.
// Reading a key stored with another kind converts (int <-> float); a text read as a number is 0.
#pragma once

#include <climits>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tinwing {

// One stored value, of the kind it was written with.
using StoredValue = std::variant<int, float, std::string>;

// A key and its value, as Entries lists them.
struct StoredEntry {
  std::string key;
  StoredValue value;
  bool operator==(const StoredEntry&) const = default;
};

// Moments when the game's state is consistent and a little disk work does not disturb play.
enum class SafePoint { SceneStart, LevelEnd, Pause, Background, Quit };

class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;
  virtual int GetInt(std::string_view key, int fallback = 0) = 0;
  virtual float GetFloat(std::string_view key, float fallback = 0) = 0;
  virtual std::string GetString(std::string_view key, std::string_view fallback = {}) = 0;
  virtual void SetInt(std::string_view key, int value) = 0;
  virtual void SetFloat(std::string_view key, float value) = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;
  // Adds `delta` to the integer under `key` (missing or not an integer: 0) in one step that no
  // other writer can interleave with, holding the sum inside [min, max]; returns the new value.
  virtual int AddInt(std::string_view key, int delta, int min = INT_MIN, int max = INT_MAX) = 0;
  virtual bool HasKey(std::string_view key) = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;
  // Every key the store holds now with its value, ordered by key (what a recorded run starts
  // from, so that its replay can start from the same).
  virtual std::vector<StoredEntry> Entries() = 0;
  // Tells the store that the game is at a safe point: it may sync its journal, take a backup
  // (at a scene start) and retry writes that failed.
  virtual void AtSafePoint(SafePoint /*point*/) {}
  // Empty while writes reach the disk; otherwise why they do not, in a few words for the player
  // ("the disk is full"). The session's values are kept until they can be written.
  virtual std::string saveProblem() const { return {}; }
};

}  // namespace tinwing
