// Changes kept while the store cannot write: reads see the file's value through them, and the
// additions stay additions until they land on whatever the file holds.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <optional>

#include "engine/backends/sqlite/pending_writes.h"

namespace tinwing {
namespace {

// Each case replays its changes on a fresh PendingWrites, then checks what key "k" reads as over a
// given file value.
TEST(PendingWrites, ReadsSeeTheStoredValueThroughTheKeptChanges) {
  const std::optional<StoredValue> stored40 = StoredValue(40);
  const std::optional<StoredValue> storedText = StoredValue(std::string("t"));
  const std::optional<StoredValue> missing;
  struct Case {
    const char* name;
    std::function<void(PendingWrites&)> changes;
    // An empty optional means the file has no such key.
    std::optional<StoredValue> stored;
    std::optional<StoredValue> read;  // of key "k"
    // True while the result still depends on the file; a set, a removal or a delete-all makes it
    // false, and later additions do not turn it back.
    bool needsStored;
  } cases[] = {
      {"nothing kept", [](PendingWrites&) {}, stored40, StoredValue(40), true},
      {"additions land on the file's value",
       [](PendingWrites& p) {
         // The INT_MIN and INT_MAX limits leave these sums unclamped: 40 + 5 - 2 = 43.
         p.Add("k", {5, INT_MIN, INT_MAX});
         p.Add("k", {-2, INT_MIN, INT_MAX});
       },
       stored40, StoredValue(43), true},
      {"additions to a missing key start from 0",
       [](PendingWrites& p) {
         p.Add("k", {5, INT_MIN, INT_MAX});
       },
       missing, StoredValue(5), true},
      {"additions to a text start from 0",
       [](PendingWrites& p) {
         p.Add("k", {5, INT_MIN, INT_MAX});
       },
       storedText, StoredValue(5), true},
      {"each addition keeps its own limits",
       [](PendingWrites& p) {
         // Order matters: 40 + 100 is clamped to 50, then 50 - 10 gives 40. Merging the two into a
         // single +90 would end at 50 instead.
         p.Add("k", {100, 0, 50});
         p.Add("k", {-10, 0, 50});
       },
       stored40, StoredValue(40), true},
      {"a set hides the file",
       [](PendingWrites& p) {
         p.Add("k", {5, INT_MIN, INT_MAX});
         // The set discards the +5 kept before it, and the later +1 lands on the 7, giving 8.
         p.Set("k", 7);
         p.Add("k", {1, INT_MIN, INT_MAX});
       },
       stored40, StoredValue(8), false},
      {"a removal hides the file", [](PendingWrites& p) { p.Remove("k"); }, stored40, std::nullopt,
       false},
      {"an addition after a removal starts from 0",
       [](PendingWrites& p) {
         p.Remove("k");
         p.Add("k", {3, INT_MIN, INT_MAX});
       },
       stored40, StoredValue(3), false},
      {"after delete-all the file is hidden", [](PendingWrites& p) { p.RemoveAll(); }, stored40,
       std::nullopt, false},
      {"after delete-all an addition starts from 0",
       [](PendingWrites& p) {
         // Nothing names "k" before the addition, so the delete-all must also hide keys that have
         // no change of their own.
         p.RemoveAll();
         p.Add("k", {3, INT_MIN, INT_MAX});
       },
       stored40, StoredValue(3), false},
      {"other keys do not matter", [](PendingWrites& p) { p.Set("other", 1); }, stored40,
       StoredValue(40), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PendingWrites pending;
    c.changes(pending);
    // The stored value is passed to Read even where needsStored is false, which proves that a
    // hidden 40 does not leak into the result.
    EXPECT_EQ(pending.NeedsStored("k"), c.needsStored);
    EXPECT_EQ(pending.Read("k", c.stored), c.read);
  }
}

TEST(PendingWrites, EmptyOnlyWithNoChangeAndNoDeleteAll) {
  PendingWrites pending;
  EXPECT_TRUE(pending.empty());
  pending.RemoveAll();
  EXPECT_FALSE(pending.empty());  // a delete-all alone still has to reach the file
  // Clear must forget the delete-all as well as the changes to single keys.
  pending.Clear();
  EXPECT_TRUE(pending.empty());
  pending.Set("a", 1.5f);
  EXPECT_FALSE(pending.empty());
}

}  // namespace
}  // namespace tinwing
