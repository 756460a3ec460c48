/*
 * Checks the fixed tables of the game function registry against each other: the address map, the
 * function records and the hook table. Lookups by address and by name rely on what holds here,
 * namely ascending addresses, unique names and a null name at the end of the hooks.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "game/registry/registry.h"

TEST(Registry, MapIsSortedUniqueAndInsideTheGameCode) {
  // An empty or cut table would otherwise let the loop pass without checking much.
  ASSERT_GT(kGuestMapCount, 2000u);
  for (std::size_t i = 0; i < kGuestMapCount; ++i) {
    const std::uint32_t address = kGuestMap[i].guest_address;
    EXPECT_GE(address, 0x410003u);
    EXPECT_LE(address, 0x4E8859u);
    // Strictly less covers both order and uniqueness.
    if (i > 0) {
      EXPECT_LT(kGuestMap[i - 1].guest_address, address) << "entry " << i;
    }
    // The map and the function's own record must agree on the address.
    EXPECT_EQ(game_function_info(kGuestMap[i].function).guest_address, address);
  }
}

TEST(Registry, NamesAreUnique) {
  std::set<std::string> names;
  for (const GameFunctionInfo& info : kGameFunctions) EXPECT_TRUE(names.insert(info.name).second) << info.name;
}

TEST(Registry, HookTableHoldsTheEightNamedEntryPointsAndEndsWithNull) {
  const std::pair<const char*, std::uint32_t> expected[] = {
      {"N_movie_play", 0x41A1C6}, {"N_hr_flush", 0x42769F},   {"N_hr_end", 0x486FAC},
      {"N_dbg_warp", 0x48E8C1},   {"N_dbg_warp2", 0x48EF28},  {"N_dbg_camera", 0x48F7CC},
      {"N_dbg_msg", 0x492BC8},    {"N_hr_begin", 0x4BCD34}};
  std::size_t i = 0;
  for (const auto& [name, address] : expected) {
    EXPECT_STREQ(kHookTable[i].name, name);
    EXPECT_EQ(kHookTable[i].guest_address, address);
    EXPECT_TRUE(is_hooked_game_function(kHookTable[i].function));
    ++i;
  }
  EXPECT_EQ(kHookTable[i].name, nullptr);
}

TEST(Registry, MapBindsTheRuntimeReplacementAtANamedEntryPoint) {
  for (std::size_t i = 0; i < kGuestMapCount; ++i) {
    if (kGuestMap[i].guest_address != 0x42769F) continue;
    // The hook table gives this same address to N_hr_flush, yet the map leads to the replacement.
    EXPECT_STREQ(game_function_info(kGuestMap[i].function).name, "rt_hook_hr_flush");
    return;
  }
  FAIL() << "0x42769F is not in the map";
}

TEST(Registry, LibraryRoutinesWithoutAGuestAddressStayOutOfTheMap) {
  // Address 0 means that none is known.
  EXPECT_EQ(game_function_info(GameFn::malloc).guest_address, 0u);
  for (std::size_t i = 0; i < kGuestMapCount; ++i)
    EXPECT_NE(kGuestMap[i].function, GameFn::malloc);
  EXPECT_EQ(game_function_info(GameFn::memmove).guest_address, 0x4B6F4Fu);
}
