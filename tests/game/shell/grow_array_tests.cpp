/*
 * Exercises the routine that enlarges a guest array through a pointer word and a capacity word
 * owned by its caller. The tests follow one growth from the computed capacity through the new
 * block and the copy to the release of the old block, then the cases where nothing may change or
 * no growth is possible. The fake heap lists allocations and releases, which shows both their
 * arguments and their absence.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/shell/shell_test_fixture.h"

namespace {

// The pointer and the capacity lie side by side, so one `poke_words` sets both.
constexpr std::uint32_t kBlockPointer = 0x9000;
constexpr std::uint32_t kCapacity = 0x9004;
constexpr std::uint32_t kKind = 0x4F1234;

class GrowArray : public ShellTest {
 protected:
  // The need comes first and the element size second, whereas `Case` below lists the size first.
  std::uint32_t grow(std::int32_t needed, std::int32_t size) {
    return game_call<GameFn::grow_array>(kBlockPointer, kCapacity, needed, size, kKind);
  }
  std::uint32_t block() const { return rd32(kBlockPointer); }
  std::int32_t capacity() const { return rds32(kCapacity); }
};

}  // namespace

// One step is 511 / size elements, rounded down, and the result must be greater than the need, not
// equal to it. With 4-byte elements a step is 127: a need of 126 gives 127, a need of 127 gives
// 254. With 511-byte elements a step is 1, so a need of 5 gives 6.
TEST_F(GrowArray, GrowsBy511BytesAtATimeUntilTheCapacityExceedsTheNeed) {
  struct Case {
    std::int32_t size, needed, capacity;
  };
  for (const Case& c : {Case{4, 0, 127}, Case{4, 126, 127}, Case{4, 127, 254},
                        Case{4, 200, 254}, Case{1, 0, 511}, Case{1, 511, 1022},
                        Case{1, 2000, 2044}, Case{3, 170, 340}, Case{511, 5, 6}}) {
    poke_words(kBlockPointer, {0, 0});
    g_shell_fakes.allocs.clear();
    // Read before the call, because the fake heap places the next block here.
    const std::uint32_t next_block = g_shell_fakes.heap_top;
    EXPECT_EQ(grow(c.needed, c.size), 1u);
    EXPECT_EQ(capacity(), c.capacity) << c.size << " " << c.needed;
    EXPECT_EQ(block(), next_block);
    // A single allocation, even where several steps are needed, as for 2000 bytes: 4 * 511 = 2044.
    EXPECT_EQ(g_shell_fakes.allocs,
              (std::vector<AllocCall>{{static_cast<std::uint32_t>(c.capacity * c.size), kKind,
                                       0x4F0C15, 238}}));
  }
  EXPECT_TRUE(g_shell_fakes.frees.empty());  // no old block to free
}

TEST_F(GrowArray, KeepsTheOldContentsAndFreesTheOldBlock) {
  grow(0, 4);
  const std::uint32_t old_block = block();
  for (std::uint32_t i = 0; i < 127; ++i) wr32(old_block + 4 * i, 1000 + i);

  EXPECT_EQ(grow(200, 4), 1u);
  EXPECT_EQ(capacity(), 254);
  const std::uint32_t new_block = block();
  EXPECT_NE(new_block, old_block);
  for (std::uint32_t i = 0; i < 127; ++i) ASSERT_EQ(rd32(new_block + 4 * i), 1000 + i) << i;
  // The added elements must read as zero.
  for (std::uint32_t i = 127; i < 254; ++i) ASSERT_EQ(rd32(new_block + 4 * i), 0u) << i;
  EXPECT_EQ(g_shell_fakes.frees, (std::vector<FreeCall>{{old_block, 0x4F0C35, 249}}));
}

TEST_F(GrowArray, ANeedBelowTheCapacityChangesNothing) {
  // No block was allocated at this address. The need of 99 is the largest that a capacity of 100
  // still covers.
  poke_words(kBlockPointer, {0x123450, 100});
  for (const std::int32_t size : {4, 0}) {  // no division: a size of 0 does no harm here
    EXPECT_EQ(grow(99, size), 1u);
    EXPECT_EQ(block(), 0x123450u);
    EXPECT_EQ(capacity(), 100);
  }
  EXPECT_TRUE(g_shell_fakes.allocs.empty());
  EXPECT_TRUE(g_shell_fakes.frees.empty());
}

TEST_F(GrowArray, ABlockThatCannotBeHadEndsTheGame) {
  // A need equal to the capacity already forces growth.
  poke_words(kBlockPointer, {0x123450, 10});
  g_shell_fakes.alloc_fails = true;
  EXPECT_THROW(grow(10, 4), GuestProgramExit);
  EXPECT_EQ(g_service_fakes.fatals, (std::vector<FatalCall>{{1, 0x4F0C29, 0xFFFFFFFF}}));
  // Pointer and capacity keep their old values, so they may change only once the new block is
  // there.
  EXPECT_EQ(block(), 0x123450u);
  EXPECT_EQ(capacity(), 10);
  EXPECT_TRUE(g_shell_fakes.frees.empty());
}

// Each call runs in a child process, since it ends the process; the reason is then read from the
// log. A size of 0 divides by zero, 511 / 600 gives a step of 0, and no signed 32-bit capacity
// exceeds 0x7FFFFFFF.
TEST_F(GrowArray, SizesThatCannotGrowStopTheRuntime) {
  EXPECT_EXIT(grow(0, 0), ::testing::ExitedWithCode(1), "");
  EXPECT_NE(log_text().find("FATAL: divide error at 00414ae8"), std::string::npos);
  // Above 511 bytes, or past the 32-bit range, the capacity stands still.
  EXPECT_EXIT(grow(0, 600), ::testing::ExitedWithCode(1), "");
  EXPECT_NE(log_text().find("FATAL: grow_array: 600-byte elements cannot grow past 0"),
            std::string::npos);
  EXPECT_EXIT(grow(0x7FFFFFFF, 1), ::testing::ExitedWithCode(1), "");
  EXPECT_NE(log_text().find("FATAL: grow_array: 1-byte elements cannot grow past 2147483647"),
            std::string::npos);
}
