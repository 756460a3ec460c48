/*
 * Picks a movie mode by index, sets it through the video interrupt and answers its bytes per row.
 * Mode 13h has a fixed answer; a VESA mode is set first and its row length is asked of the BIOS
 * afterwards, so a failure in either step ends in mode 13h. restore_video_mode calls the same
 * driver slot with which video_startup sets its mode.
 */
#include "game/screen/video_modes.h"

#include <optional>

#include "game/binding/game_function.h"
#include "game/binding/kept_registers.h"
#include "game/screen/frame_globals.h"
#include "game/screen/pc_interrupts.h"
#include "game/screen/vesa_driver.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint16_t kMode13 = 0x0013;
constexpr std::uint32_t kMode13Width = 320;
constexpr std::uint16_t kVbeDone = 0x004F;
constexpr std::uint32_t kModeBytesPerScanLine = 16;  // in the mode information

std::uint32_t set_mode_13h() {
  const KeptRegisters kept;
  set_low_word(g_cpu.eax, kMode13);
  raise_video_interrupt();
  return kMode13Width;
}

// The mode's bytes per scan line from its VBE mode information; none when the
// driver has no DOS block or the BIOS gave no information.
std::optional<std::uint32_t> bytes_per_scan_line(std::uint16_t mode) {
  if (rd16(kDosBlockSelector) == 0) return std::nullopt;
  // The request is laid out in the real-mode call record and the status is read back from it. An
  // edi of 0 puts the information at the start of the DOS block, where it is read below.
  wr32(kRealModeCallEax, kVbeModeInformation);
  wr32(kRealModeCallEcx, mode);
  wr32(kRealModeCallEdi, 0);
  wr16(kRealModeCallSp, 0);
  wr16(kRealModeCallSs, 0);
  run_real_mode_video_bios();
  if (rd16(kRealModeCallEax) != kVbeDone) return std::nullopt;
  return rd16(vesa_dos_block() + kModeBytesPerScanLine);
}

std::optional<std::uint32_t> try_vesa_mode(std::uint16_t mode) {
  const KeptRegisters kept;
  set_low_word(g_cpu.eax, kVbeSetMode);
  set_low_word(g_cpu.ebx, mode);
  raise_video_interrupt();
  if (low_word(g_cpu.eax) != kVbeDone) return std::nullopt;
  return bytes_per_scan_line(mode);
}

// A mode that cannot be had leaves mode 13h set and answers 0.
std::uint32_t set_vesa_mode(std::uint16_t mode) {
  if (const std::optional<std::uint32_t> bytes = try_vesa_mode(mode)) return *bytes;
  set_mode_13h();
  return 0;
}

}  // namespace

std::uint32_t set_video_mode(std::uint32_t index) {
  std::uint32_t result = 0;
  const auto vesa = [&result](std::uint16_t mode) {
    // The inner lambda copies the mode, since the outer parameter is gone once the lambda is
    // returned, and writes the answer through the reference.
    return [&result, mode] { result = set_vesa_mode(mode); };
  };
  const auto& cases = kVideoModeCaseAddresses;
  // The case is chosen by the address found in the table, not by the index: index 2 reading
  // 0x434345 matches the third case and sets mode 10Dh.
  guest_switch(rd32(kVideoModeCases + 4 * index),
               guest_case(cases[0], [&result] { result = set_mode_13h(); }),
               guest_case(cases[1], vesa(0x101)), guest_case(cases[2], vesa(0x10D)),
               guest_case(cases[3], vesa(0x110)), guest_case(cases[4], vesa(0x10E)),
               guest_case(cases[5], vesa(0x111)), guest_case(cases[6], vesa(0x10F)),
               guest_case(cases[7], vesa(0x112)));
  return result;
}

void restore_video_mode() {
  const KeptRegisters kept;
  game_call_address(rd32(kDriverSetMode));
}
