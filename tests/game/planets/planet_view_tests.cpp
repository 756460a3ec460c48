/*
 * Checks the small operations on a planet view record: construction, the picture block's life, the
 * globe's rotation from the game clock, the tally and a stub. Most work on the record at kTestView
 * and compare exact bytes or words, including those that must stay as they were. The picture tests
 * also read the shell fakes' logs of allocations, frees and fatal errors.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/planets/planet_test.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

constexpr std::uint32_t kViewRecordBytes = 780;
// A non-zero pattern, so that a byte cleared by mistake shows up as well as one that is set.
constexpr std::uint8_t kUntouchedViewByte = 0xAA;

class PlanetViewRecord : public PlanetTest {};

TEST_F(PlanetViewRecord, EveryBuiltFunctionIsBound) {
  const GameFn functions[] = {
      GameFn::planet_view_construct,    GameFn::planet_alloc_picture,
      GameFn::planet_free_picture,      GameFn::planet_globe_buffer,
      GameFn::globe_stamp_time,         GameFn::planet_add_tally,
      GameFn::planet_false_stub,        GameFn::planet_remap_surface,
      GameFn::remap_picture_to_palette, GameFn::generate_planet_surface,
      GameFn::planet_build_palette,     GameFn::planet_set_palette_entry,
      GameFn::height_map_generate,      GameFn::height_subdivide,
      GameFn::height_displace_point,
  };
  // Comparing with an empty list makes a failure print the names of the unbound functions.
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
}

TEST_F(PlanetViewRecord, ConstructionSetsTheFlagsAndClearsTheIdentityOnly) {
  poke_bytes(kTestView, std::vector<std::uint8_t>(kViewRecordBytes, kUntouchedViewByte));
  EXPECT_EQ(game_call<GameFn::planet_view_construct>(kTestView), kTestView);
  std::vector<std::uint8_t> expected(kViewRecordBytes, kUntouchedViewByte);
  // Byte 3 is left out on purpose: it must keep the pattern. Bytes 4 to 9 are the three 16-bit
  // words of the identity.
  expected[0] = 1;
  expected[1] = 1;
  expected[2] = 0;
  for (std::size_t i = 4; i < 10; ++i) expected[i] = 0;
  EXPECT_EQ(peek_bytes(kTestView, kViewRecordBytes), expected);
}

TEST_F(PlanetViewRecord, ThePictureIsAllocatedAndFreedTwice) {
  for (int round = 0; round < 2; ++round) {
    game_call<GameFn::planet_alloc_picture>(kTestView);
    const std::uint32_t block = view().picture().get();
    ASSERT_NE(block, 0u);
    EXPECT_EQ(g_shell_fakes.allocs.back().size, kPlanetPictureBlockBytes);
    EXPECT_EQ(rd16(block), 256);
    EXPECT_EQ(rd16(block + 2), 168);
    // The globe picture follows the surface in the same block: 4 header bytes + 256 * 168 pixels =
    // 43012.
    EXPECT_EQ(game_call<GameFn::planet_globe_buffer>(kTestView), block + 43012);

    game_call<GameFn::planet_free_picture>(kTestView);
    game_call<GameFn::planet_free_picture>(kTestView);
    ASSERT_EQ(g_shell_fakes.frees.size(), static_cast<std::size_t>(round + 1));
    EXPECT_EQ(g_shell_fakes.frees.back().block, block) << "the second free finds no block";
    EXPECT_EQ(view().picture().get(), 0u);
    // The offset is added without a test for null, so with no picture the result is the bare
    // offset and not 0.
    EXPECT_EQ(game_call<GameFn::planet_globe_buffer>(kTestView), 43012u);
  }
  EXPECT_EQ(g_shell_fakes.allocs.size(), 2u);
}

TEST_F(PlanetViewRecord, APictureBlockThatCannotBeHadEndsTheGame) {
  g_shell_fakes.alloc_fails = true;
  // Marks guest address 0, where the width and height would go if the header were written after a
  // failed allocation.
  poke_words(0, {0x11223344});
  expect_game_end([] { game_call<GameFn::planet_alloc_picture>(kTestView); });
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].code, 1u);
  EXPECT_EQ(peek_text(g_service_fakes.fatals[0].message), "Out of memory");
  EXPECT_EQ(g_service_fakes.prints.size(), 2u);
  EXPECT_EQ(rd32(0), 0x11223344u) << "nothing is written through the null block";
  EXPECT_EQ(view().picture().get(), 0u);
}

TEST_F(PlanetViewRecord, TheGlobeTurnsOneColumnEverySixteenClockUnits) {
  struct Case {
    std::uint32_t clock;
    std::int32_t turned;
    std::int16_t rotation;
  };
  // The clock is taken as signed and shifted right by 4, rounding down: 4111 gives 256, and
  // 0xFFFFFFFF gives -1 where a division would give 0. The rotation keeps the low word of that, so
  // 0x07FFFFFF is stored as -1.
  const Case cases[] = {
      {0, 0, 0},
      {4096, 256, 256},
      {4111, 256, 256},
      {0xFFFFFFFF, -1, -1},
      {0xFFFFF000, -256, -256},
      {0x7FFFFFFF, 0x07FFFFFF, -1},
      {0x80000000, static_cast<std::int32_t>(0xF8000000), 0},
  };
  for (const Case& c : cases) {
    wr32(kGameClock, c.clock);
    EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::globe_stamp_time>(kTestView)), c.turned)
        << c.clock;
    EXPECT_EQ(view().rotation().get(), c.rotation) << c.clock;
  }
}

TEST_F(PlanetViewRecord, TheTallyAddsTheLowWordOfTheAmountAndTheStubIsFalse) {
  // 0xFFFF + 2 wraps to 1 in the 16-bit tally, while the call returns the whole amount, high word
  // included.
  view().tally().set(0xFFFF);
  EXPECT_EQ(game_call<GameFn::planet_add_tally>(kTestView, 0x30002), 0x30002u);
  EXPECT_EQ(view().tally().get(), 1);

  // A known value in eax shows that the stub clears the low byte and leaves the upper 24 bits, so
  // a caller may test just that byte.
  g_cpu.eax = 0x12345678;
  EXPECT_EQ(game_call<GameFn::planet_false_stub>(), 0x12345600u) << "false in the low byte only";
}

}  // namespace
