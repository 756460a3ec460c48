/*
 * Dispatches movie frame output through a stored guest address and sets edi back to one of two
 * output starts.
 */
#include "game/screen/movie_output_calls.h"

#include "game/binding/game_function.h"
#include "game/screen/vesa_window.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kSecondOutputOffset = 0x20000;

}  // namespace

void call_frame_output_routine() { game_call_address(rd32(kFrameOutputRoutine)); }

void reset_output_pointer() {
  // Tested before edi is overwritten, since the old value also decides ZF.
  const bool at_vga_window = g_cpu.edi == kVgaWindowStart;
  g_cpu.edi = rd32(kMovieOutputBase);
  if (!at_vga_window) g_cpu.edi += kSecondOutputOffset;
  g_cpu.ZF = at_vga_window ? 1 : 0;
}
