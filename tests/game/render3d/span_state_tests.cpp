#include <gtest/gtest.h>

#include <cstdint>

#include "game/records/render_object_records.h"
#include "game/render3d/span_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/render3d/render3d_test.h"

namespace {

using SpanRoutineChoice = Render3dTest;

// A code address that names its table and entry.
constexpr std::uint32_t routine_at(std::uint32_t table, std::uint32_t entry) {
  return 0x00400000 + 0x100 * table + entry;
}

}  // namespace

TEST_F(SpanRoutineChoice, TheTableFollowsDepthDetailAndBlendAndTheEntryTheModeAndItsVariations) {
  for (std::uint32_t table = 0; table < 8; ++table) {
    for (std::uint32_t entry = 0; entry < kSpanRoutineTableEntries; ++entry)
      wr32(kSpanRoutineTables + kSpanRoutineTableBytes * table + 4 * entry, routine_at(table, entry));
  }
  struct Case {
    DepthTest depth;
    std::int32_t level;
    std::uint32_t mode_word;
    bool light_varies, fog_varies;
    std::uint32_t routine;
  };
  const DepthTest tested = DepthTest::tested;
  const DepthTest untested = DepthTest::untested;
  const Case cases[] = {
      // Tables: doubled at level 1 only, the blend bit first.
      {tested, 1, 0x20 | 3, false, false, routine_at(0, 12)},
      {tested, 1, 3, false, false, routine_at(1, 12)},
      {tested, 0, 0x20 | 3, false, false, routine_at(2, 12)},
      {tested, 2, 3, false, false, routine_at(3, 12)},
      {tested, 3, 3, false, false, routine_at(3, 12)},
      {untested, 1, 0x20, false, false, routine_at(4, 0)},
      {untested, 1, 0, false, false, routine_at(5, 0)},
      {untested, 0, 0x20, false, false, routine_at(6, 0)},
      {untested, 0, 0, false, false, routine_at(7, 0)},
      // Entries: the light and fog variations of the modes that step them.
      {tested, 0, 1, true, true, routine_at(3, 7)},
      {tested, 0, 3, true, false, routine_at(3, 14)},
      {tested, 0, 3, false, true, routine_at(3, 13)},
      {tested, 0, 7, true, true, routine_at(3, 30)},
      {tested, 0, 9, true, true, routine_at(3, 37)},
      {tested, 0, 11, true, true, routine_at(3, 44)},
      // Mode 4 steps nothing along a row, whatever an earlier triangle left.
      {tested, 0, 4, false, false, routine_at(3, 16)},
      {tested, 0, 4, true, true, routine_at(3, 16)},
      // The material's flags and the orientation bit above the mode are not
      // part of the choice.
      {tested, 0, 0xFFFF0040 | 6, true, false, routine_at(3, 26)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(span_routine(c.depth, c.level, c.mode_word, c.light_varies, c.fog_varies), c.routine)
        << "level " << c.level << ", mode word " << std::hex << c.mode_word;
  }
}

TEST_F(SpanRoutineChoice, AModeBeyondTheTablesHasNoRoutine) {
  for (std::uint32_t address = kSpanRoutineTables;
       address < kSpanRoutineTables + 9 * kSpanRoutineTableBytes; address += 4) {
    wr32(address, 0x00412345);
  }
  for (const std::uint32_t mode : {12u, 20u, 31u})
    EXPECT_EQ(span_routine(DepthTest::untested, 0, mode, true, true), 0u) << mode;
}
