/*
 * Checks the game's allocation and freeing entries against the real guest heap. The fixture puts
 * two logging functions over the sound service and free; the one for free still frees the block,
 * so a test can check both the order of calls and the effect on the heap. The tests rely on the
 * heap giving a freed block back to the next request of the same size: getting the same address
 * again shows that the block was freed.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/heap.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/support/guest_machine_test.h"

namespace {

// Global because game functions are bound as plain function pointers, which cannot capture a
// fixture. SetUp empties the list for each test.
std::vector<std::string> g_calls;
std::uint32_t g_block_seen_by_sound = 0;

// The sound service notes whether the block is still allocated when it runs.
void note_sound_service() {
  g_calls.push_back("sound_service");
  // The test stores the block's address at guest address 0x40000 before the call.
  g_block_seen_by_sound = crt_block_capacity(rd32(0x40000));
}

void note_free(std::uint32_t block) {
  g_calls.push_back("free");
  crt_free(block);
}

class GameMemory : public GuestMachineTest {
 protected:
  void SetUp() override {
    GuestMachineTest::SetUp();
    g_calls.clear();
    // Over the bound ones.
    sound_.emplace(GameFn::sound_service, &game_function<&note_sound_service>);
    free_.emplace(GameFn::free, &game_function<&note_free>);
  }
  void TearDown() override {
    free_.reset();
    sound_.reset();
    GuestMachineTest::TearDown();
  }
  std::optional<ScopedGameFunction> sound_;
  std::optional<ScopedGameFunction> free_;
};

// A block that held data, freed so that the next allocation reuses it.
std::uint32_t dirty_freed_block(std::uint32_t size) {
  const std::uint32_t block = crt_malloc(size);
  // Fills the whole capacity, not just the size asked for, so a test can also see where the
  // clearing stops.
  for (std::uint32_t i = 0; i < crt_block_capacity(block); ++i) wr8(block + i, 0xEE);
  crt_free(block);
  return block;
}

}  // namespace

TEST_F(GameMemory, EveryAllocationEntryGivesZeroedBytesAndReadsOnlyTheSize) {
  constexpr std::uint32_t kSize = 100;
  for (const GameFn entry : {GameFn::mem_alloc, GameFn::mem_alloc_2, GameFn::mem_alloc_3}) {
    const std::uint32_t reused = dirty_freed_block(kSize);
    std::uint32_t block = 0;
    if (entry == GameFn::mem_alloc) {
      // The arguments after the size are junk on purpose: they must not change the result.
      block = game_call<GameFn::mem_alloc>(kSize, 0xDEAD0001u, 0xDEAD0002u, 77u);
    } else if (entry == GameFn::mem_alloc_2) {
      block = game_call<GameFn::mem_alloc_2>(kSize, 0xDEAD0002u, 78u);
    } else {
      block = game_call<GameFn::mem_alloc_3>(kSize, 0xDEAD0002u, 79u);
    }
    // Without the same block back, the zero bytes below could simply be memory that was never
    // written.
    EXPECT_EQ(block, reused);
    for (std::uint32_t i = 0; i < kSize; ++i) ASSERT_EQ(rd8(block + i), 0u) << i;
    EXPECT_EQ(rd8(block + kSize), 0xEEu) << "only the size asked for is cleared";
    crt_free(block);
  }
}

TEST_F(GameMemory, AnAllocationTheHeapCannotGiveIsZeroAndChangesNothing) {
  const std::uint32_t kept = crt_malloc(16);
  wr32(kept, 0x5A5A5A5A);
  EXPECT_EQ(game_call<GameFn::mem_alloc>(0xF0000000u, 0u, 0u, 0u), 0u);
  // The largest size there is: rounding it up or adding a header would wrap around to a small
  // number.
  EXPECT_EQ(game_call<GameFn::mem_alloc_3>(0xFFFFFFFFu, 0u, 0u), 0u);
  EXPECT_EQ(rd32(kept), 0x5A5A5A5Au);
  EXPECT_EQ(crt_malloc(16), kept + 24);  // right after it: the heap is as it was
}

TEST_F(GameMemory, MemFreeRunsTheSoundServiceBeforeFreeingAndAnswersOne) {
  const std::uint32_t block = crt_malloc(40);
  wr32(0x40000, block);
  // Cleared first so that the 1 cannot be left over from earlier. The answer is a byte, so just
  // the low byte is compared.
  g_cpu.eax = 0;
  const std::uint32_t eax = game_call<GameFn::mem_free>(block, 0xDEAD0002u, 12u);
  EXPECT_EQ(eax & 0xFF, 1u);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"sound_service", "free"}));
  EXPECT_GE(g_block_seen_by_sound, 40u);
  EXPECT_EQ(crt_malloc(40), block);  // freed

  g_calls.clear();
  game_call<GameFn::mem_free>(block);  // as a list's element callback: the block alone
  EXPECT_EQ(g_calls, (std::vector<std::string>{"sound_service", "free"}));
}

TEST_F(GameMemory, MemReleaseFreesWithoutTheSoundService) {
  const std::uint32_t block = game_call<GameFn::mem_alloc_2>(24u, 0u, 0u);
  for (int i = 0; i < 3; ++i) {
    game_call<GameFn::mem_release>(block);
    EXPECT_EQ(crt_malloc(24), block);
  }
  // A zero block is still passed on to free, which makes the fourth entry in the list.
  game_call<GameFn::mem_release>(0u);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"free", "free", "free", "free"}));
}
