// A guest machine for the world's texts and bodies: the object world's fakes
// (allocation, fatal error, resources by name), the world text buffer and
// the place flag words in place, and the guest addresses of the world's
// texts and tables that the tests poke.
#pragma once

#include <cstdint>

#include "tests/game/support/world_test.h"

class WorldTextTest : public WorldTest {
 protected:
  void SetUp() override;

  static constexpr std::uint32_t kPlaceFlagWords = 0x00200000;
  static constexpr std::uint32_t kWorldTextBuffer = 0x00210000;
  // Where tests place records of their own.
  static constexpr std::uint32_t kRecords = 0x00300000;

  static void set_place_flags(std::int16_t place, std::uint16_t flags);
  // The text that the world text buffer holds.
  static std::string world_text();
};
