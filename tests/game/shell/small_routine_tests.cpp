/*
 * Calls small game routines by guest address or by name and checks their answers and what they
 * leave in guest memory and the stack pointer.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "tests/support/guest_machine_test.h"

namespace {

using SmallRoutines = GuestMachineTest;

}  // namespace

TEST_F(SmallRoutines, ConstantsAndAccessorsAnswerThroughTheMap) {
  constexpr std::uint32_t kSprite = 0x9000;
  wr32(0x502AC4, 0x5A5A);           // the sound-effects volume
  wr32(kSprite + 56, 4);            // flag word: sequence finished
  wr32(kSprite + 68, 0x00612345);   // script position
  struct Case {
    std::uint32_t address, result;
  };
  const Case cases[] = {
      {0x413AB4, 0xFFFFFFFF}, {0x413AD4, 0xFFFFFFFF}, {0x413AF4, 0xFFFFFFFF},
      {0x413B14, 0xFFFFFFFF}, {0x413B34, 0xFFFFFFFF}, {0x413B54, 0xFFFFFFFF},
      {0x413B74, 0x5A5A},     {0x413B94, 0},          {0x413BB4, 0},
      {0x412E60, 0xFFFFFFFF},  // return_minus_one
      {0x4124DC, 0x5A5A},      // get_sound_volume
      {0x4142A8, 0x00612345}, {0x4142C8, 4},
  };
  for (const Case& c : cases) {
    // A value that no case expects, so a routine that leaves eax alone fails.
    g_cpu.eax = 0x77777777;
    EXPECT_EQ(game_call_address(c.address, kSprite), c.result) << std::hex << c.address;
    EXPECT_EQ(g_cpu.esp, kTestStackTop);
  }
}

TEST_F(SmallRoutines, SettingALayerStoresItAndAsksForTheControlTableToBeSortedAgain) {
  constexpr std::uint32_t kControl = 0x9000;
  constexpr std::uint32_t kUiStateFlags = 0x58AA59;
  wr32(kControl + 16, 7);
  wr32(kControl + 20, 0x1234);
  wr8(kUiStateFlags, 0x81);
  // The layer comes back in eax as unsigned: 2^32 - 2000 = 0xFFFFF830. The field behind it, at
  // +20, must stay as it was.
  EXPECT_EQ(game_call<GameFn::control_set_layer>(kControl, -2000), 0xFFFFF830u);
  EXPECT_EQ(rds32(kControl + 16), -2000);
  EXPECT_EQ(rd32(kControl + 20), 0x1234u);
  // Only bit 0x40 is added: 0x81 | 0x40 = 0xC1, so the flags already set survive.
  EXPECT_EQ(rd8(kUiStateFlags), 0xC1);
}
