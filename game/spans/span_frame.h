// The parts of a span routine's scanline loop that no span group or kind
// changes: the lazy clear of a depth row, the call of the edge-advance
// routine, and the row addresses and line count of `SpanState`.
#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/machine/cpu_state.h"
#include "runtime/machine/interrupts.h"

// Bytes of one depth-buffer entry: one per 3D pixel.
inline constexpr std::uint32_t kDepthEntryBytes = 4;

// On a depth row's first non-empty span in a 3D pass: sets the row's flag
// and clears its depth entries (the camera's buffer width of them, stopping
// at the end of guest memory), storing through ES like the game's string
// store. A row whose flag is set is left as it is.
void clear_depth_row_on_first_use();

// Fills `bytes` window bytes from `address` with `colour`, storing through
// ES upwards like the game's string store (whatever the direction flag);
// past the top of the address space the store goes on at 0.
void fill_window_bytes(std::uint32_t address, std::uint64_t bytes, std::uint8_t colour);

// Calls the triangle's edge-advance routine through the guest-to-host map
// from the call instruction before `return_address`; its result: 0 when the
// triangle is done.
std::uint32_t call_edge_advance(std::uint32_t return_address);

// After a scanline: the screen row, and in the depth-tested groups the depth
// row and its flag, move on to the next scanline.
void step_screen_row();
void step_depth_row();

// Counts a scanline off and says whether any remain. A count of 0 on entry
// wraps, so then only the edge-advance routine ends the triangle.
bool count_scanline();

// The poll point: one relaxed load of the poll flag, and the poll when it is
// set.
inline void serve_poll_if_asked() {
  if (g_poll_flag.load(std::memory_order_relaxed) != 0) rt_poll_timer_and_input();
}
