// A guest machine with drives C: and D: in a temporary game root and the
// library as its start-up leaves it, plus guest texts for the routines'
// arguments.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "tests/game/crt/guest_scratch.h"
#include "tests/machine/dos_path_test.h"

class CrtTest : public DosPathTest, protected GuestScratch {
 protected:
  CrtTest() : GuestScratch(kTextArea) {}
  void SetUp() override;

  // The bytes of a file below the game root.
  std::string host_file(std::string_view relative) const;

 private:
  static constexpr std::uint32_t kTextArea = 0x30000;
};

// A host time stamp as the library counts it: its local calendar time in
// seconds since 1970, seconds held to an even number when `dos_seconds`.
std::int32_t library_seconds(std::time_t stamp, bool dos_seconds = false);
