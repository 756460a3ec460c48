/*
 * Walks the frame's rows and passes each non-empty dirty span to the video driver, with arguments
 * placed in the emulated registers. Each row first settles how the cursor is treated: taken away
 * and drawn at its new place when a move is pending, ignored when it is not drawn, or repaired
 * where the span covered it. The pending, drawn and busy flags in guest memory tie these steps to
 * the mouse handler.
 */
#include "game/screen/frame_flush.h"

#include <algorithm>
#include <cstdint>

#include "game/binding/game_function.h"
#include "game/binding/kept_registers.h"
#include "game/screen/driver_bank.h"
#include "game/screen/frame_globals.h"
#include "game/screen/mouse_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"

namespace {

// A dirty span of one row: columns low to high - 1.
struct Span {
  std::int32_t low;
  std::int32_t high;
  // Widened before subtracting, so no pair of 32-bit ends overflows. An emptied row (0xFFFF to 0)
  // gives -65535, which callers treat as nothing to copy.
  std::int64_t count() const { return std::int64_t{high} - low; }
};

// The copy slot takes the column in eax, the row in ebx, the byte count in ecx and the source
// address in esi. The count must be positive; flush_row checks that first.
void copy_span(std::uint32_t row, Span span) {
  g_cpu.eax = static_cast<std::uint32_t>(span.low);
  g_cpu.ebx = row;
  g_cpu.ecx = static_cast<std::uint32_t>(span.count());
  g_cpu.esi = rd32(kRowStartTable + 4 * row) + static_cast<std::uint32_t>(span.low);
  game_call_address(rd32(kDriverCopySpan));
}

void redraw_cursor(std::uint32_t row, std::int64_t first_column, std::int64_t columns) {
  g_cpu.ebx = row;
  g_cpu.ebp = static_cast<std::uint32_t>(first_column);
  g_cpu.edx = static_cast<std::uint32_t>(columns);
  game_call<GameFn::redraw_cursor_over_span>();
}

// A span copied under a drawn cursor: the cursor's columns that the span
// covered are drawn again.
void copy_span_keeping_cursor(std::uint32_t row, Span span) {
  const std::int64_t left = rds32(kCursorLeft);
  const std::int64_t top = rds32(kCursorTop);
  const std::int64_t width = rds32(kCursorVisibleWidth);
  const std::int64_t height = rds32(kCursorVisibleHeight);
  const std::int64_t y = row;
  const std::int64_t low = span.low;
  const std::int64_t high = span.high;
  copy_span(row, span);
  // With the cursor at columns 100 to 115, a span 96 to 108 redraws 8 columns from cursor column
  // 0, and a span 104 to 112 redraws 8 from cursor column 4. A span ending at 100 misses it, since
  // high is exclusive.
  if (y < top || y >= top + height || high <= left || low >= left + width) return;
  if (low <= left) {
    redraw_cursor(row, 0, std::min(high - left, width));
  } else {
    redraw_cursor(row, low - left, std::min(width - (low - left), high - low));
  }
}

void flush_row(std::uint32_t row) {
  const Span span{rds32(kDirtyLow + 4 * row), rds32(kDirtyEnd + 4 * row)};
  const bool move_pending = rd32(kCursorMovePending) != 0;
  if (span.count() <= 0) {
    // A clean row still completes a postponed move, so the cursor need not wait for a dirty one.
    if (move_pending) {
      game_call<GameFn::remove_cursor_if_move_pending>();
      game_call<GameFn::finish_pending_cursor_move>();
    }
    return;
  }
  if (move_pending) {
    // The order matters: the cursor leaves before the copy and returns after it, so the span
    // cannot overwrite the cursor at its new place.
    game_call<GameFn::remove_cursor_if_move_pending>();
    copy_span(row, span);
    game_call<GameFn::finish_pending_cursor_move>();
  } else if (rd32(kCursorDrawn) == 0) {
    copy_span(row, span);
  } else {
    copy_span_keeping_cursor(row, span);
  }
  wr32(kDirtyLow + 4 * row, kEmptyLow);
  wr32(kDirtyEnd + 4 * row, kEmptyEnd);
}

}  // namespace

void flush_dirty_rows() {
  const KeptRegisters kept;
  const std::uint32_t fade_state = rd32(kPaletteFadeState);
  wr32(kCursorMovePending, 0);
  wr32(kVideoBusy, 1);
  // During a fade the dirty spans stay as they are, ready for a later flush.
  if (fade_state == 0) {
    const std::uint32_t rows = frame_table_rows();
    for (std::uint32_t row = 0; row < rows; ++row) {
      flush_row(row);
      // Polled after each row, so a move recorded here is seen by the next row's check.
      rt_poll_if_requested();
    }
  }
  wr32(kVideoBusy, 0);
}

void remove_cursor_if_move_pending() {
  const KeptRegisters kept;
  if (rd32(kCursorMovePending) != 0) game_call<GameFn::remove_software_cursor>();
}

void finish_pending_cursor_move() {
  const KeptRegisters kept;
  // A cursor that is still drawn leaves the move pending.
  if (rd32(kCursorMovePending) == 0 || rd32(kCursorDrawn) != 0) return;
  wr32(kCursorMovePending, 0);
  wr32(kCursorX, rd32(kLastEventX));
  wr32(kCursorY, rd32(kLastEventY));
  if (rd32(kCursorHideCount) == 0) game_call<GameFn::draw_software_cursor>();
}

void redraw_cursor_over_span() {
  const KeptRegisters kept;
  const std::uint32_t row = kept.entry().ebx;
  const std::uint32_t first_column = kept.entry().ebp;
  const std::int32_t line = static_cast<std::int32_t>(row) - rds32(kCursorTop);
  if (line < 0 || line >= rds32(kCursorVisibleHeight)) return;

  const auto visible_line = static_cast<std::uint32_t>(line);
  const std::uint32_t shape_width = rd32(kCursorShapeWidth);
  const std::uint32_t saved_bank = forget_current_bank();
  g_cpu.eax = rd32(kCursorLeft) + first_column;
  g_cpu.ebx = row;
  g_cpu.ecx = kept.entry().edx;
  g_cpu.edi = kCursorSavedBackground + visible_line * shape_width + first_column;
  g_cpu.esi = rd32(kCursorFirstPixel) + 2 * first_column + visible_line * 2 * shape_width;
  game_call_address(rd32(kDriverDrawCursorRow));
  select_bank_through_slot(saved_bank);
}
