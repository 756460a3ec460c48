// The decoded movie frame on the screen: the per-frame step that applies a
// new palette, decodes the frame and draws it, and the drawing itself through
// the 64 KB VGA window. The frame's place on the screen is split into banks;
// whole rows of 4 x 4 blocks go straight into the window through the pixel
// routine, and a block row that crosses a bank boundary is drawn into a
// staging buffer and copied on either side of the bank switch. Only blocks
// whose state says they changed are drawn, unless a full redraw is due.
#pragma once

#include <cstdint>

#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_record.h"

namespace screen_output_globals {
inline constexpr std::uint32_t kScreenOffset = 0x57129C;  // u32: y x pitch + x x bytes per pixel
inline constexpr std::uint32_t kBankCount = 0x5712A0;     // u16
inline constexpr std::uint32_t kBlockRowsLeft = 0x5712A4;  // u16, while splitting
inline constexpr std::uint32_t kWindowLeft = 0x5712A6;     // u16, after the last whole row
inline constexpr std::uint32_t kBanksLeft = 0x5712A8;      // u16, while drawing
inline constexpr std::uint32_t kBankNumber = 0x57130C;     // byte
inline constexpr std::uint32_t kStagingRead = 0x571298;    // u32
// One block row at the movie's own row length: at most 4 rows of 960 bytes.
inline constexpr std::uint32_t kStaging = 0x56D298;
inline constexpr std::uint32_t kStagingBytes = 4 * 960;
}  // namespace screen_output_globals

// `BankSplitEntry` (12 bytes): how the frame's block rows fall into one bank.
class BankSplitEntry : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 12;
  using GuestRecord::GuestRecord;

  // Whole block rows drawn straight into this bank.
  constexpr GuestField<std::uint16_t> block_rows() const { return field<std::uint16_t>(0); }
  // Rows of the next block row (the split one) that fit whole into this bank.
  constexpr GuestField<std::uint16_t> split_rows() const { return field<std::uint16_t>(2); }
  // Bytes of the first row that does not fit that still lie in this bank.
  constexpr GuestField<std::uint16_t> head_bytes() const { return field<std::uint16_t>(4); }
  // With no head bytes: where in the next bank that row starts.
  constexpr GuestField<std::uint16_t> next_row_start() const { return field<std::uint16_t>(6); }
  // The rest of the row cut by the bank end, at the next bank's start.
  constexpr GuestField<std::uint16_t> tail_bytes() const { return field<std::uint16_t>(8); }
  // Rows of the split block row that follow in the next bank.
  constexpr GuestField<std::uint16_t> tail_rows() const { return field<std::uint16_t>(10); }
};

// The split table: room for seven banks, enough for a 24-bit frame on a
// 640-pixel screen. The six bytes before it read as an entry -1 whose
// next_row_start is the frame's start offset in its first bank.
inline constexpr std::uint32_t kBankSplitTable = 0x5712B2;
inline constexpr std::uint32_t kBankSplitCapacity = 7;
inline constexpr BankSplitEntry bank_split_entry(std::int32_t index) {
  return BankSplitEntry(static_cast<std::uint32_t>(kBankSplitTable + BankSplitEntry::kBytes * index));
}

// The state byte of a block that did not change.
inline constexpr std::uint8_t kBlockUnchanged = 15;

// Applies a new palette (8-bit colour movies), decodes the frame of `record`
// (sixteen times for a key frame), stores the record's buffer_pair() at
// `range_out` and draws the frame unless the record asks for decoding only.
std::uint32_t movie_output_frame(std::uint32_t record, std::uint32_t range_out);
std::uint32_t output_frame_to_screen();
// edi = the `MovieOutput`: fills the split table from the screen offset.
void compute_bank_splits(GuestCpuState& cpu);
// esi = the luma plane, ebp = the chroma plane, edi = the frame's place in
// the window (0xA0000 + the screen offset's low 16 bits).
void draw_frame_blocks(GuestCpuState& cpu);
