/*
 * Checks the string duplicate, the random range and the empty debug routines by calling them on
 * the guest machine. The duplicate runs over an allocator that records sizes and can be made to
 * fail. The random range is checked twice: with a fixed rand for exact rounding cases, and with
 * the library's own rand against a generator computed here. The globals that steer the fakes
 * outlive a test, so each test sets those it depends on.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/random_numbers.h"
#include "game/shell/memory.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/debug/debug_test.h"

namespace {

using GeneralRoutines = DebugTest;

// What the allocator was asked for; it fails while `alloc_fails` is set.
std::vector<std::uint32_t> g_alloc_sizes;
bool g_alloc_fails = false;

// The size is recorded even when the request fails, so the failure test can check it too.
// Otherwise the real allocator serves the request, and the copy lands in a real block.
std::uint32_t recording_mem_alloc(std::uint32_t size) {
  g_alloc_sizes.push_back(size);
  return g_alloc_fails ? 0 : mem_alloc(size);
}

std::int32_t g_rand_value = 0;
std::int32_t fixed_rand() { return g_rand_value; }

// The library's generator, step by step, as the program's documents give it.
class ReferenceRand {
 public:
  explicit ReferenceRand(std::uint32_t seed) : seed_(seed) {}
  std::uint32_t next() {
    // Unsigned arithmetic wraps modulo 2^32. Seed 0 gives the state 12345, whose upper half is 0,
    // so the first value is 0; seed 1 gives 1103527590 and the value 16838.
    seed_ = seed_ * 1103515245u + 12345u;
    return (seed_ >> 16) & 0x7FFF;
  }

 private:
  std::uint32_t seed_;
};

}  // namespace

TEST_F(GeneralRoutines, AStringDuplicateIsAFreshBlockOfTheTextAndItsZero) {
  const ScopedGameFunction alloc(GameFn::mem_alloc, &game_function<&recording_mem_alloc>);
  g_alloc_fails = false;
  std::string thousand;
  for (int i = 0; i < 1000; ++i) thousand += static_cast<char>('A' + i % 23);
  // The empty text must still get a block of one byte for its zero, and the long one a block of
  // 1001.
  for (const std::string& text : {std::string(), thousand}) {
    SCOPED_TRACE(text.size());
    g_alloc_sizes.clear();
    const std::uint32_t original = guest_text(text);
    const std::uint32_t copy = game_call<GameFn::string_duplicate>(original);
    ASSERT_NE(copy, 0u);
    EXPECT_NE(copy, original);
    EXPECT_EQ(g_alloc_sizes, (std::vector<std::uint32_t>{static_cast<std::uint32_t>(text.size()) + 1}));
    EXPECT_EQ(peek_text(copy), text);
    EXPECT_EQ(rd8(copy + static_cast<std::uint32_t>(text.size())), 0);
    EXPECT_EQ(peek_text(original), text);
  }
}

TEST_F(GeneralRoutines, AStringDuplicateWhoseBlockCannotBeHadIsZero) {
  const ScopedGameFunction alloc(GameFn::mem_alloc, &game_function<&recording_mem_alloc>);
  g_alloc_sizes.clear();
  g_alloc_fails = true;
  EXPECT_EQ(game_call<GameFn::string_duplicate>(guest_text("lost")), 0u);
  // Four characters and the zero; the single entry also shows that a failed request is not
  // repeated.
  EXPECT_EQ(g_alloc_sizes, (std::vector<std::uint32_t>{5}));
}

TEST_F(GeneralRoutines, ARandomRangeScalesTheLowByteOfRandAndRoundsInWrappingArithmetic) {
  const ScopedGameFunction rand(GameFn::rand, &game_function<&fixed_rand>);
  struct Case {
    std::int32_t rand;
    std::uint32_t n, expected;
  };
  // Each result is ((rand & 0xFF) x n + 128) >> 8 in 32 bits. In the last row 255 x 0xFFFFFFFF
  // wraps to -255, adding 128 gives 0xFFFFFF81, and the unsigned shift leaves 0xFFFFFF.
  const Case cases[] = {
      {0x7FFF, 0, 0},
      {0x007F, 1, 0},
      {0x0080, 1, 1},
      {0x7F00, 255, 0},        // only the low byte counts
      {0x01FF, 255, 254},      // (255 x 255 + 128) >> 8
      {0x0040, 255, 64},       // (64 x 255 + 128) >> 8 = 16448 >> 8
      {0x0002, 1u << 24, 0x20000},
      {0x00FF, 1u << 24, 0xFF0000},
      {0x0001, 0xFFFFFFFF, 0},  // 0xFFFFFFFF + 128 wraps to 127
      {0x0080, 0xFFFFFFFF, 0},  // 128 x 0xFFFFFFFF wraps to -128
      {0x00FF, 0xFFFFFFFF, 0xFFFFFF},
  };
  for (const Case& c : cases) {
    g_rand_value = c.rand;
    EXPECT_EQ(game_call<GameFn::random_range>(c.n), c.expected)
        << std::hex << "rand " << c.rand << ", n " << c.n;
  }
}

TEST_F(GeneralRoutines, ARandomRangeDrawsOnceFromTheLibrarysRandAndNeverExceedsN) {
  for (const std::uint32_t n : {0u, 1u, 255u, 1u << 24, 0xFFFFFFFFu}) {
    for (std::uint32_t seed = 0; seed < 2000; seed += 7) {
      crt_srand(seed);
      ReferenceRand reference(seed);
      for (int draw = 0; draw < 3; ++draw) {
        // The reference advances once per call, so a routine that drew twice, or not at all for n
        // = 0, would fall out of step with it in the later draws.
        const std::uint32_t expected = ((reference.next() & 0xFF) * n + 128) >> 8;
        const std::uint32_t value = game_call<GameFn::random_range>(n);
        ASSERT_EQ(value, expected) << "n " << n << ", seed " << seed << ", draw " << draw;
        ASSERT_LE(value, n);
      }
    }
  }
}

TEST_F(GeneralRoutines, TheEmptyRoutinesReturnWithEaxAndTheStackAsTheyWere) {
  constexpr std::uint32_t kEax = 0x5EED1234;
  // The routines take no part in setting EAX, so the marker put here has to come back from all
  // three calls in a row.
  g_cpu.eax = kEax;
  EXPECT_EQ(game_call<GameFn::debug_command_stub>(), kEax);
  EXPECT_EQ(game_call<GameFn::debug_noop_alt>(), kEax);
  EXPECT_EQ(game_call<GameFn::debug_noop>(), kEax);
  EXPECT_EQ(g_cpu.esp, kTestStackTop);
}
