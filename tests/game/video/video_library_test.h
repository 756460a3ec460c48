// A guest machine for the video library: the flat code and data selectors
// loaded, and the register blocks it passes written and read in guest memory.
#pragma once

#include <cstdint>

#include "game/video/register_blocks.h"
#include "tests/support/guest_machine_test.h"

inline constexpr std::uint16_t kVideoTestCodeSelector = 0x10;
inline constexpr std::uint16_t kVideoTestDataSelector = 0x18;

// Blocks in the data segment that the tests hand to the library.
inline constexpr std::uint32_t kTestRegsIn = 0x500000;
inline constexpr std::uint32_t kTestRegsOut = 0x500040;
inline constexpr std::uint32_t kTestSegments = 0x500080;
inline constexpr std::uint32_t kTestOut = 0x5000C0;

class VideoLibraryTest : public GuestMachineTest {
 protected:
  void SetUp() override;
};

// A SegRegs block in guest memory.
struct TestSegments {
  std::uint16_t es = 0, cs = 0, ss = 0, ds = 0, fs = 0, gs = 0;
  friend bool operator==(const TestSegments&, const TestSegments&) = default;
};
void poke_segments(std::uint32_t at, const TestSegments& segments);
TestSegments peek_segments(std::uint32_t at);
// The segment registers as they stand.
TestSegments current_segments();
