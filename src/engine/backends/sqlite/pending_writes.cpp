/*
 * Folds writes into at most one change per key, so a replay needs no order between keys, only the
 * delete-all first. A set or removal replaces the key's change; an addition is computed at once
 * when the value is known, and queued when the stored one is still needed. Append joins two
 * batches through the same merging, and Read lays the result over a stored value.
 */
#include "engine/backends/sqlite/pending_writes.h"

namespace tinwing {

// Each step clamps before the next, so additions cannot be summed: from 5 within 0 to 8, +10 then
// -3 gives 8, then 5, while a single +7 gives 8.
int ApplyAdditions(int start, const std::vector<PendingWrites::Addition>& additions) {
  int value = start;
  for (const PendingWrites::Addition& a : additions)
    value = ClampedAdd(value, a.delta, a.min, a.max);
  return value;
}

void PendingWrites::Set(std::string_view key, StoredValue value) {
  Change& c = changes_[std::string(key)];
  c.kind = Change::Kind::Set;
  c.value = std::move(value);
  c.additions.clear();
}

void PendingWrites::Remove(std::string_view key) {
  Change& c = changes_[std::string(key)];
  c.kind = Change::Kind::Remove;
  c.additions.clear();
}

void PendingWrites::Add(std::string_view key, Addition addition) {
  const auto it = changes_.find(key);
  if (it == changes_.end()) {
    // Nothing known here yet: after a delete-all the key starts from 0, else from the file.
    if (cleared_) {
      Set(key, ApplyAdditions(0, {addition}));
    } else {
      Change& c = changes_[std::string(key)];
      c.kind = Change::Kind::Add;
      c.additions.push_back(addition);
    }
    return;
  }
  Change& c = it->second;
  switch (c.kind) {
    case Change::Kind::Set: {
      const int* i = std::get_if<int>(&c.value);
      c.value = ApplyAdditions(i ? *i : 0, {addition});
      break;
    }
    case Change::Kind::Remove:
      // Becomes a set, since an addition would land on the row still in the file: stored 7,
      // removed, then +2 must give 2, not 9.
      c.kind = Change::Kind::Set;
      c.value = ApplyAdditions(0, {addition});
      break;
    case Change::Kind::Add:
      c.additions.push_back(addition);
      break;
  }
}

void PendingWrites::RemoveAll() {
  changes_.clear();
  cleared_ = true;
}

void PendingWrites::Clear() {
  changes_.clear();
  cleared_ = false;
}

void PendingWrites::Append(const PendingWrites& later) {
  // Comes first because the changes in `later` were made after its delete-all, which would
  // otherwise wipe them.
  if (later.cleared_) RemoveAll();
  for (const auto& [key, change] : later.changes_) {
    switch (change.kind) {
      case Change::Kind::Set:
        Set(key, change.value);
        break;
      case Change::Kind::Remove:
        Remove(key);
        break;
      case Change::Kind::Add:
        for (const Addition& a : change.additions) Add(key, a);
        break;
    }
  }
}

bool PendingWrites::NeedsStored(std::string_view key) const {
  const auto it = changes_.find(key);
  if (it == changes_.end()) return !cleared_;
  return it->second.kind == Change::Kind::Add;
}

std::optional<StoredValue> PendingWrites::Read(std::string_view key,
                                               const std::optional<StoredValue>& stored) const {
  const auto it = changes_.find(key);
  if (it == changes_.end()) {
    if (cleared_) return std::nullopt;
    return stored;
  }
  const Change& c = it->second;
  switch (c.kind) {
    case Change::Kind::Set:
      return c.value;
    case Change::Kind::Remove:
      return std::nullopt;
    case Change::Kind::Add: {
      // A missing or non-integer value counts as 0, so a key with queued additions always reads as
      // existing.
      const int* i = stored ? std::get_if<int>(&*stored) : nullptr;
      return StoredValue(ApplyAdditions(i ? *i : 0, c.additions));
    }
  }
  return std::nullopt;
}

}  // namespace tinwing
