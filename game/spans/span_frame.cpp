/*
 * Holds the steps that span routines share for each scanline, all of them working on the positions
 * and counters in `SpanState`. The depth row is cleared before its first use, pixels may be
 * filled, the edges are advanced by a guest call, and the row positions and the line count move
 * on. Screen and depth positions are stepped separately.
 */
#include "game/spans/span_frame.h"

#include <cstring>

#include "game/binding/game_function.h"
#include "game/render3d/camera.h"
#include "game/render3d/span_state.h"
#include "game/spans/span_entries.h"
#include "runtime/machine/guest_memory.h"

void clear_depth_row_on_first_use() {
  // The address of a byte that belongs to the current depth row; nonzero means the row was already
  // cleared.
  const std::uint32_t flag = SpanState::row_flag.get();
  if (rd8(flag) != 0) return;
  wr8(flag, 1);
  const std::uint32_t entries = static_cast<std::uint32_t>(kCamera.buffer_width().get());
  const std::uint32_t start = g_cpu.es_base + SpanState::depth_row.get();
  // Multiplied in 64 bits so that a large width cannot wrap the length before it is limited to
  // guest memory.
  const std::uint64_t bytes = std::uint64_t{kDepthEntryBytes} * entries;
  std::memset(guest_ptr(start), 0, guest_length_within(start, bytes));
}

void fill_window_bytes(std::uint32_t address, std::uint64_t bytes, std::uint8_t colour) {
  const std::uint32_t start = g_cpu.es_base + address;
  // A fill that passes the top of guest memory goes on at address 0. If 0x10 of 0x30 bytes fit
  // below the top, the other 0x20 are written from 0; if all fit, the second length is 0.
  const std::uint64_t below_top = guest_length_within(start, bytes);
  std::memset(guest_ptr(start), colour, below_top);
  std::memset(guest_ptr(0), colour, bytes - below_top);
}

std::uint32_t call_edge_advance(std::uint32_t return_address) {
  // The target address is read from `SpanState` at each call, so the routine installed at that
  // moment runs.
  return game_call_address_from(return_address - kEdgeAdvanceCallBytes, return_address,
                                SpanState::edge_advance.get());
}

void step_screen_row() {
  // Unsigned addition wraps, so a negative pitch works too: -640 is added as 0xFFFFFD80 and moves
  // the row back by 640 bytes.
  SpanState::screen_row.set(SpanState::screen_row.get() +
                            static_cast<std::uint32_t>(kCamera.line_pitch().get()));
}

void step_depth_row() {
  const auto depth_pitch = static_cast<std::uint32_t>(kCamera.depth_pitch().get());
  // The pitch counts entries while `depth_row` is a byte address, hence the factor.
  SpanState::depth_row.set(SpanState::depth_row.get() + kDepthEntryBytes * depth_pitch);
  // One flag byte per row, so it must move together with the depth row; otherwise the flag of
  // another row would decide about the clearing.
  SpanState::row_flag.set(SpanState::row_flag.get() + 1);
}

bool count_scanline() {
  // Counts down before the test: a budget of 3 becomes 2 and gives true, 1 becomes 0 and gives
  // false. The budget must be at least 1 on entry, since 0 would become -1 and count as lines
  // left.
  const std::uint32_t lines_left = static_cast<std::uint32_t>(SpanState::row_budget.get()) - 1;
  SpanState::row_budget.set(static_cast<std::int32_t>(lines_left));
  return lines_left != 0;
}
