/*
 * Turns the VBE mode information into tables that give each screen row a window address and a
 * bank, then splits byte runs of a row along those banks. build_vesa_row_tables has to run first,
 * because locate_run reads the tables and the bank step it leaves in guest memory. A caller walks
 * the parts of a run, switching to each part's bank before touching its bytes. kCurrentBank
 * records the bank last switched to.
 */
#include "game/screen/vesa_window.h"

#include <algorithm>

#include "game/screen/frame_globals.h"
#include "game/screen/pc_interrupts.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Offsets in the VBE mode information block.
constexpr std::uint32_t kWindowGranularity = 4;  // KB
constexpr std::uint32_t kWindowSizeKb = 6;
constexpr std::uint32_t kWindowASegment = 8;
constexpr std::uint32_t kWindowBSegment = 10;
constexpr std::uint32_t kBytesPerScanLine = 16;

constexpr std::uint16_t kDefaultGranularity = 64;
constexpr std::uint32_t kWindowSpan = kVgaWindowEnd - kVgaWindowStart;
constexpr std::uint16_t kVesaWindowControl = 0x4F05;

std::uint32_t bank_step_of(std::uint16_t size, std::uint16_t granularity) {
  // Banks are counted in granularity units, so a 64 KB window with 4 KB granularity advances 16
  // per window. A window smaller than its granularity still advances 1. The granularity must not
  // be 0 here, since it divides.
  return std::max(1u, std::uint32_t{size} / granularity);
}

// Places `kVideoRows` rows `pitch` bytes apart from the window start on, a
// row that reaches the window end moving the next one into the next bank.
void fill_row_table(std::uint32_t addresses, std::uint32_t banks, std::uint32_t window_start,
                    std::uint32_t pitch) {
  const std::uint32_t step = rd32(kBankStep);
  const std::uint32_t window_size = rd32(kWindowSize);
  const std::uint32_t window_end = rd32(kWindowEnd);
  std::uint32_t address = window_start;
  std::uint32_t bank = 0;
  for (std::uint32_t row = 0; row < kVideoRows; ++row) {
    wr32(addresses + 4 * row, address);
    wr32(banks + 4 * row, bank);
    const std::uint32_t next = address + pitch;
    if (static_cast<std::int32_t>(next) < static_cast<std::int32_t>(window_end)) {
      address = next;
      continue;
    }
    // A row that ends exactly at the window end is whole and gets no mark. With 640 bytes per row
    // and a 64 KB window, row 102 starts at offset 65280 and ends at 65920, so it is marked and
    // row 103 starts at offset 384 of the next bank.
    if (next != window_end) wr32(banks + 4 * row, bank | kRowCrossesWindowEnd);
    address = next - window_size;
    bank += step;
  }
}

// Clips in 64 bits so that address plus length cannot wrap. A part of 0x20 bytes at 0x9FFF0
// becomes 0x10 bytes at 0xA0000 with offset 0x10; the end address still counts the clipped bytes,
// and a part wholly outside is not added.
void add_part(WindowRun& run, std::uint32_t bank, std::uint32_t address, std::uint32_t offset,
              std::uint32_t length) {
  const std::uint64_t start = address;
  const std::uint64_t end = start + length;
  const std::uint64_t inside_start = std::max<std::uint64_t>(start, kVgaWindowStart);
  const std::uint64_t inside_end = std::min<std::uint64_t>(end, kVgaWindowEnd);
  run.end_address = address + length;
  if (inside_start >= inside_end) return;
  run.parts[run.count++] = {bank, static_cast<std::uint32_t>(inside_start),
                            offset + static_cast<std::uint32_t>(inside_start - start),
                            static_cast<std::uint32_t>(inside_end - inside_start)};
}

void select_window_position(std::uint32_t window_word, std::uint32_t bank) {
  set_low_word(g_cpu.eax, kVesaWindowControl);
  // The whole of bx is written: a window number of 0 or 1 leaves bh at 0, the VBE request to set
  // the position rather than read it.
  set_low_word(g_cpu.ebx, rd16(window_word));
  set_low_word(g_cpu.edx, static_cast<std::uint16_t>(bank));
  raise_video_interrupt();
}

}  // namespace

void build_vesa_row_tables(std::uint32_t mode_information) {
  std::uint16_t granularity = rd16(mode_information + kWindowGranularity);
  if (granularity == 0) granularity = kDefaultGranularity;
  const std::uint32_t step = bank_step_of(rd16(mode_information + kWindowSizeKb), granularity);
  wr32(kBankStep, step);
  wr32(kBankStepCopy, step);
  const std::uint32_t window_size = step * granularity * 1024;
  wr32(kWindowSize, window_size);
  const std::uint32_t segment =
      rd16(mode_information + (rd16(kWriteWindow) == kWindowB ? kWindowBSegment : kWindowASegment));
  const std::uint32_t window_start = segment * 16;
  wr32(kWindowEnd, window_start + window_size);

  const std::uint32_t pitch = rd16(mode_information + kBytesPerScanLine);
  fill_row_table(kRowAddresses, kRowBanks, window_start, pitch);
  fill_row_table(kWideRowAddresses, kWideRowBanks, window_start, 2 * pitch);
}

WindowRun locate_run(RowTable table, std::uint32_t row, std::uint32_t x, std::uint32_t length) {
  WindowRun run;
  if (row >= kVideoRows) return run;
  const bool wide = table == RowTable::double_pitch;
  const std::uint32_t address = rd32((wide ? kWideRowAddresses : kRowAddresses) + 4 * row) + x;
  const std::uint32_t bank = rd32((wide ? kWideRowBanks : kRowBanks) + 4 * row);
  if ((bank & kRowCrossesWindowEnd) == 0) {
    add_part(run, bank, address, 0, length);
    return run;
  }
  const std::uint32_t this_bank = bank & ~kRowCrossesWindowEnd;
  const std::uint32_t next_bank = this_bank + rd32(kBankStep);
  // Here x alone carries the run past the window end, so all of it lies in the next bank: in a row
  // at 0xAFF00, x = 300 gives 0xB002C, which is 0xA002C there.
  if (address >= kVgaWindowEnd) {
    add_part(run, next_bank, address - kWindowSpan, 0, length);
    return run;
  }
  const std::uint32_t before_end = std::min(length, kVgaWindowEnd - address);
  add_part(run, this_bank, address, 0, before_end);
  if (length > before_end)
    add_part(run, next_bank, kVgaWindowStart, before_end, length - before_end);
  return run;
}

void switch_bank(std::uint32_t bank, Windows windows) {
  wr32(kCurrentBank, bank);
  select_window_position(kWriteWindow, bank);
  if (windows == Windows::write_and_read) select_window_position(kReadWindow, bank);
}

void switch_bank_if_changed(std::uint32_t bank, Windows windows) {
  if (bank != rd32(kCurrentBank)) switch_bank(bank, windows);
}
