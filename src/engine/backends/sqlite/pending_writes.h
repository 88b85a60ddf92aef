// Writes that have not reached the database yet, in a form that can be replayed onto it later:
// a value set, a key removed, additions to an integer (kept as additions, so that they land on
// whatever the file holds when it can be read again), and whether everything was deleted first.
// Reads see the database's value through these changes.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/stored_value.h"

namespace tinwing {

class PendingWrites {
 public:
  struct Addition {
    int delta, min, max;
  };
  struct Change {
    enum class Kind { Set, Remove, Add } kind = Kind::Set;
    StoredValue value;                // Set
    std::vector<Addition> additions;  // Add: applied in order to the stored integer
  };

  bool empty() const { return changes_.empty() && !cleared_; }
  std::size_t size() const { return changes_.size(); }
  bool cleared() const { return cleared_; }
  const std::map<std::string, Change, std::less<>>& changes() const { return changes_; }

  void Set(std::string_view key, StoredValue value);
  void Remove(std::string_view key);
  void Add(std::string_view key, Addition addition);
  void RemoveAll();
  void Clear();
  // Makes these the changes of `this` followed by those of `later`.
  void Append(const PendingWrites& later);

  // Whether reading `key` needs the database's value at all.
  bool NeedsStored(std::string_view key) const;
  // The value of `key` given what the database holds (`stored`, empty when missing).
  std::optional<StoredValue> Read(std::string_view key,
                                  const std::optional<StoredValue>& stored) const;

 private:
  std::map<std::string, Change, std::less<>> changes_;
  bool cleared_ = false;  // every key was deleted before the changes above
};

// Applies additions in order to a starting integer.
int ApplyAdditions(int start, const std::vector<PendingWrites::Addition>& additions);

}  // namespace tinwing
