// Lists shared between copies: a copy reads the same elements until either side changes them,
// and a change never shows in the other.
#include "platform/shared_list.h"

#include <gtest/gtest.h>

#include <string>

namespace tinwing {
namespace {

TEST(SharedList, CopiesShareUntilEitherSideChanges) {
  SharedList<std::string> original = {"spin", "bob"};
  SharedList<std::string> copy = original;
  EXPECT_TRUE(copy.SharesWith(original));
  ASSERT_EQ(copy.size(), 2u);
  EXPECT_EQ(copy[1], "bob");

  // The copy changes: the original keeps what it had.
  copy.Edit()[0] = "turn";
  EXPECT_FALSE(copy.SharesWith(original));
  EXPECT_EQ(original[0], "spin");
  EXPECT_EQ(copy[0], "turn");

  // The original changes while another copy reads it: that copy keeps the old elements.
  SharedList<std::string> second = original;
  original.Edit().push_back("hop");
  EXPECT_EQ(original.size(), 3u);
  EXPECT_EQ(second.size(), 2u);

  // A list that shares with nobody is changed in place.
  const std::string* first = &original[0];
  original.Edit()[0] = "roll";
  EXPECT_EQ(&original[0], first);
  EXPECT_EQ(second[0], "spin");
}

TEST(SharedList, EmptyListsReadAndGrowLikeVectors) {
  SharedList<int> none;
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(none.begin(), none.end());
  SharedList<int> copy = none;
  EXPECT_FALSE(copy.SharesWith(none)) << "nothing to share";
  copy.Edit().resize(3);
  EXPECT_EQ(copy.size(), 3u);
  EXPECT_TRUE(none.empty());
  copy = std::vector<int>{};
  EXPECT_TRUE(copy.empty());
  int sum = 0;
  for (int v : SharedList<int>{1, 2, 3}) sum += v;
  EXPECT_EQ(sum, 6);
}

}  // namespace
}  // namespace tinwing
