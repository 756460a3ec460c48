/*
 * Inverts pixels by reading bytes of banked video memory and writing back their complement.
 * draw_xor_frame holds the busy flag and passes its lines through registers to xor_hline and
 * xor_vline, which turn a signed length into a start and a count and let locate_run find the bank.
 * Both select the earlier bank again at the end.
 */
#include "game/screen/xor_outline.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/binding/kept_registers.h"
#include "game/screen/driver_bank.h"
#include "game/screen/frame_globals.h"
#include "game/screen/vesa_window.h"
#include "runtime/machine/guest_memory.h"

namespace {

// From where a line of signed length `length` starts, and how many pixels it
// has: |length| + 1.
struct Line {
  std::int64_t first;
  std::int64_t pixels;
};

// A length of -3 from 10 gives first 7 and 4 pixels, 7 to 10; a length of 0 is one pixel. The
// 64-bit sums keep extreme lengths from overflowing.
Line line_of(std::uint32_t from, std::uint32_t length) {
  const auto signed_length = static_cast<std::int32_t>(length);
  const std::int64_t start = static_cast<std::int32_t>(from);
  if (signed_length < 0) return {start + signed_length, std::int64_t{1} - signed_length};
  return {start, std::int64_t{signed_length} + 1};
}

void invert_part(const WindowPart& part) {
  for (std::uint32_t at = 0; at < part.length; ++at)
    wr8(part.address + at, static_cast<std::uint8_t>(~rd8(part.address + at)));
}

template <GameFn Routine>
void call_line(std::uint32_t x, std::uint32_t row, std::uint32_t length) {
  g_cpu.eax = x;
  g_cpu.ebx = row;
  g_cpu.ecx = length;
  game_call<Routine>();
}

}  // namespace

void xor_hline() {
  const KeptRegisters kept;
  const RoutineRegisters& in = kept.entry();
  const Line line = line_of(in.eax, in.ecx);
  const std::uint32_t saved_bank = rd32(kCurrentBank);
  const std::uint32_t pixels =
      static_cast<std::uint32_t>(std::min<std::int64_t>(line.pixels, 0xFFFFFFFF));
  const WindowRun run =
      locate_run(RowTable::single_pitch, in.ebx, static_cast<std::uint32_t>(line.first), pixels);
  for (std::size_t i = 0; i < run.count; ++i) {
    // Inverting reads a byte before writing it, so both windows have to show the same bank.
    switch_bank(run.parts[i].bank, Windows::write_and_read);
    invert_part(run.parts[i]);
  }
  select_bank_through_slot(saved_bank);
}

void xor_vline() {
  const KeptRegisters kept;
  const RoutineRegisters& in = kept.entry();
  const Line line = line_of(in.ebx, in.ecx);
  const std::uint32_t saved_bank = forget_current_bank();
  // Rows are clipped to the table: row -5 with length 10 inverts rows 0 to 5.
  const std::int64_t first = std::max<std::int64_t>(line.first, 0);
  const std::int64_t end = std::min<std::int64_t>(line.first + line.pixels, kVideoRows);
  for (std::int64_t row = first; row < end; ++row) {
    const WindowRun run =
        locate_run(RowTable::single_pitch, static_cast<std::uint32_t>(row), in.eax, 1);
    for (std::size_t i = 0; i < run.count; ++i) {
      switch_bank_if_changed(run.parts[i].bank, Windows::write_and_read);
      invert_part(run.parts[i]);
    }
  }
  select_bank_through_slot(saved_bank);
}

void draw_xor_frame(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  const KeptRegisters kept;
  const auto left = static_cast<std::uint32_t>(x1);
  const auto top = static_cast<std::uint32_t>(y1);
  const auto right = static_cast<std::uint32_t>(x2);
  const auto bottom = static_cast<std::uint32_t>(y2);
  wr32(kVideoBusy, 1);
  // Each line takes one corner and leaves its other end to a neighbour, since a corner inverted
  // twice would look untouched. From (10, 20) to (30, 40) they cover column 10 rows 21 to 40, row
  // 40 columns 11 to 30, column 30 rows 39 up to 20, and row 20 columns 29 back to 10.
  if (y2 > y1) call_line<GameFn::xor_vline>(left, top + 1, bottom - top - 1);
  if (x2 > x1) call_line<GameFn::xor_hline>(left + 1, bottom, right - left - 1);
  if (y2 > y1) call_line<GameFn::xor_vline>(right, bottom - 1, top - bottom + 1);
  if (x2 > x1) call_line<GameFn::xor_hline>(right - 1, top, left - right + 1);
  wr32(kVideoBusy, 0);
}
