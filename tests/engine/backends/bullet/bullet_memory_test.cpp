// Bullet's memory: small blocks Bullet gives back are kept by size for its next ones, and every
// block goes back to the heap it came from, also after the heap is changed.
#include "engine/backends/bullet/bullet_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/backends/bullet/simulation_access.h"

namespace tinwing::physics_detail {
namespace {

int taken = 0, given = 0;
void* CountingTake(std::size_t n) {
  ++taken;
  return std::malloc(n);
}
void CountingGive(void* p) {
  ++given;
  std::free(p);
}

bool AlignedTo(const void* p, std::size_t a) {
  return reinterpret_cast<std::uintptr_t>(p) % a == 0;
}

class BulletMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!BulletMemoryInstalled()) GTEST_SKIP() << "Bullet's own allocator under AddressSanitizer";
  }
  void TearDown() override { SetBulletMemory(&std::malloc, &std::free); }
};

TEST_F(BulletMemoryTest, ASmallBlockGivenBackIsTheNextOfItsSize) {
  void* node = TakeBulletBlock(48, 16);
  ASSERT_NE(node, nullptr);
  std::memset(node, 0xab, 48);
  GiveBulletBlock(node);
  void* other = TakeBulletBlock(100, 16);  // another size does not get it
  EXPECT_NE(other, node);
  void* again = TakeBulletBlock(40, 16);  // the same size class (33 to 48 bytes) does
  EXPECT_EQ(again, node);
  for (void* p : {other, again}) EXPECT_TRUE(AlignedTo(p, 16));
  GiveBulletBlock(other);
  GiveBulletBlock(again);
  GiveBulletBlock(nullptr);
}

TEST_F(BulletMemoryTest, BlocksGoBackToTheHeapTheyCameFrom) {
  void* small = TakeBulletBlock(kKeptBlockBytes, 16);  // a kept one, or one from the heap
  SetBulletMemory(&CountingTake, &CountingGive);
  taken = given = 0;
  void* large = TakeBulletBlock(kKeptBlockBytes + 1, 16);
  void* wide = TakeBulletBlock(100, 64);  // an alignment above 16 is never kept
  ASSERT_TRUE(small && large && wide);
  EXPECT_TRUE(AlignedTo(wide, 64));
  std::memset(large, 0xcd, kKeptBlockBytes + 1);
  std::memset(wide, 0xcd, 100);
  EXPECT_EQ(taken, 2);

  SetBulletMemory(&std::malloc, &std::free);
  const std::size_t keptBefore = KeptBulletBlocks();
  GiveBulletBlock(small);  // kept, not given to any heap
  EXPECT_EQ(KeptBulletBlocks(), keptBefore + 1);
  EXPECT_EQ(given, 0);
  GiveBulletBlock(large);
  GiveBulletBlock(wide);
  EXPECT_EQ(given, 2) << "blocks that are not kept go back to the heap that gave them";
  EXPECT_EQ(taken, 2);
}

}  // namespace
}  // namespace tinwing::physics_detail
