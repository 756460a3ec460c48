/*
 * Brings the display up through the driver table and takes it down again. Set-up comes first
 * because it answers the pitch and height from which the frame tables are laid out; the mode set
 * and the memory locks follow. Shutting down releases the locks, sets text mode and then calls the
 * driver.
 */
#include "game/screen/video_startup.h"

#include "game/binding/game_function.h"
#include "game/binding/kept_registers.h"
#include "game/screen/frame_globals.h"
#include "game/screen/pc_interrupts.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kFailed = 0xFFFFFFFF;
constexpr std::uint32_t kStarted = 0xFFFFFFFF;
constexpr std::uint16_t kTextMode = 0x0003;

// Calls a slot of the driver table; true when it came back with carry clear.
bool driver_succeeds(std::uint32_t slot) {
  game_call_address(rd32(slot));
  return g_cpu.CF == 0;
}

void describe_frame(std::uint32_t pitch, std::uint32_t height) {
  wr32(kScreenPitch, pitch);
  wr32(kScreenHeight, height);
  wr32(kScreenSize, pitch * height);
  const std::uint32_t frame = rd32(kScreenFrame);
  const std::uint32_t rows = frame_table_rows();
  for (std::uint32_t y = 0; y < rows; ++y) {
    wr32(kRowStartTable + 4 * y, frame + y * pitch);
    wr32(kDirtyLow + 4 * y, kEmptyLow);
    wr32(kDirtyEnd + 4 * y, kEmptyEnd);
  }
}

}  // namespace

std::uint32_t video_startup() {
  const KeptRegisters kept;
  if (!driver_succeeds(kDriverSetUp)) return kFailed;
  // Set-up left the pitch in eax and the height in edx; they must be used before another call
  // overwrites them.
  describe_frame(g_cpu.eax, g_cpu.edx);
  if (!driver_succeeds(kDriverSetMode)) {
    // Set-up has already succeeded and must be undone. The regions are not locked yet, so they
    // need no release.
    game_call_address(rd32(kDriverShutDown));
    return kFailed;
  }
  game_call<GameFn::lock_code_region>(kLockedVideoCode, kLockedVideoCodeBytes);
  game_call<GameFn::lock_data_region>(kLockedVideoData, kLockedVideoDataBytes);
  wr32(kVideoStarted, kStarted);
  return 0;
}

std::uint32_t video_shutdown() {
  const KeptRegisters kept;
  if (rd32(kVideoStarted) == 0) return 0;
  game_call<GameFn::unlock_data_region>(kLockedVideoData, kLockedVideoDataBytes);
  game_call<GameFn::unlock_code_region>(kLockedVideoCode, kLockedVideoCodeBytes);
  g_cpu.eax = kTextMode;
  raise_video_interrupt();
  return driver_succeeds(kDriverShutDown) ? 0 : kFailed;
}
