// The screen of the banked VESA driver as seen through the 64 KB VGA window
// at 0xA0000: the row tables that place every screen row in a bank, the runs
// of bytes of one row split into their banks, and the bank switches.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr std::uint32_t kVgaWindowStart = 0xA0000;
inline constexpr std::uint32_t kVgaWindowEnd = 0xB0000;

// The VESA window numbers (the write window chosen is kept in kWriteWindow).
inline constexpr std::uint16_t kWindowA = 0;
inline constexpr std::uint16_t kWindowB = 1;

// Builds the bank step, the window size and end and both row tables from the
// VBE mode information block at `mode_information` and the write window
// chosen. A granularity of 0 counts as 64 KB.
void build_vesa_row_tables(std::uint32_t mode_information);

enum class RowTable { single_pitch, double_pitch };

// One piece of a run that lies in one bank: `length` bytes at window address
// `address`, the run's bytes from `offset` on.
struct WindowPart {
  std::uint32_t bank;
  std::uint32_t address;
  std::uint32_t offset;
  std::uint32_t length;
};

// A run of bytes of one row: at most two parts, each inside the window, and
// the window address just past the run.
struct WindowRun {
  std::array<WindowPart, 2> parts{};
  std::size_t count = 0;
  std::uint32_t end_address = 0;
};

// The run of `length` bytes from byte `x` of `row`. A row whose bank has bit
// 15 set continues at 0xB0000 - 0x10000 in the bank one step on; bytes that
// the tables place outside the window, and rows outside the table, are left
// out.
WindowRun locate_run(RowTable table, std::uint32_t row, std::uint32_t x, std::uint32_t length);

enum class Windows { write_only, write_and_read };

// Makes `bank` visible through the write window (and the read window) and
// records it as the current bank.
void switch_bank(std::uint32_t bank, Windows windows);
// The same, only when `bank` is not the current bank.
void switch_bank_if_changed(std::uint32_t bank, Windows windows);
