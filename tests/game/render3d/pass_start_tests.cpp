/*
 * Checks the start of a drawing pass, which zeroes one flag byte for each row of the camera's
 * buffer. The flags are the engine's own table, or the pass table while a high-resolution pass is
 * open. Each test fills the flags with a nonzero value and counts the leading zeros after the
 * call.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/render3d/camera.h"
#include "game/render3d/pass_start.h"
#include "game/render3d/span_state.h"
#include "runtime/host/hires_pass_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/support/guest_machine_test.h"

namespace {

constexpr std::uint8_t kUnclearedFlag = 0xFF;

class PassStart : public GuestMachineTest {
 protected:
  void TearDown() override {
    // This state lives in the host, outside guest memory, so an open pass would carry over into
    // later tests.
    g_hires_pass = HiresPass{};
    GuestMachineTest::TearDown();
  }

  // The game's call, which reaches the runtime's replacement first.
  static std::uint32_t begin_pass() {
    // A junk value in the result register shows that the 0 returned is really set by the call.
    g_cpu.eax = 0xDEADBEEF;
    return game_call_named_entry<GameFn::N_hr_begin>();
  }

  static void fill_flags(std::uint32_t base, std::uint32_t count) {
    poke_bytes(base, std::vector<std::uint8_t>(count, kUnclearedFlag));
  }

  // The number of flags from `base` on that are 0, up to `limit`.
  static std::uint32_t cleared_flags(std::uint32_t base, std::uint32_t limit) {
    std::uint32_t n = 0;
    while (n < limit && rd8(base + n) == 0) ++n;
    return n;
  }
};

}  // namespace

TEST_F(PassStart, ZeroesAFlagForEveryBufferRowAtTheEnginesFlagsAndReturnsZero) {
  // Sixteen bytes beyond the table are checked as well, to catch a clear that runs too far. Zero
  // or negative heights must clear nothing.
  constexpr std::uint32_t kChecked = RowFlags::kRows + 16;
  for (const std::int32_t rows : {300, 1024, 1, 0, -5}) {
    SCOPED_TRACE(rows);
    fill_flags(RowFlags::kBase, kChecked);
    kCamera.buffer_height().set(rows);
    EXPECT_EQ(begin_pass(), 0u);
    const std::uint32_t cleared = rows > 0 ? static_cast<std::uint32_t>(rows) : 0;
    EXPECT_EQ(cleared_flags(RowFlags::kBase, kChecked), cleared);
  }
}

TEST_F(PassStart, WithAHighResolutionPassOpenZeroesThePassFlagsAndLeavesTheEnginesAlone) {
  constexpr std::uint32_t kPassRows = 1920;
  fill_flags(RowFlags::kBase, RowFlags::kRows);
  fill_flags(hires::kPassRowTable, kPassRows + 16);
  g_hires_pass.open = true;
  kCamera.buffer_height().set(kPassRows);
  EXPECT_EQ(begin_pass(), 0u);
  EXPECT_EQ(cleared_flags(hires::kPassRowTable, kPassRows + 16), kPassRows);
  EXPECT_EQ(peek_bytes(RowFlags::kBase, RowFlags::kRows),
            std::vector<std::uint8_t>(RowFlags::kRows, kUnclearedFlag));
}
