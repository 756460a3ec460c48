/*
 * Clears and fills the frame, one byte a pixel, through the game's own memset, and hands clip
 * bounds to the 2D primitives. The frame's address is read from guest memory on each call.
 */
#include "game/shell/screen_routines.h"

#include "game/binding/game_function.h"
#include "game/screen/frame_globals.h"
#include "runtime/machine/guest_memory.h"

void clear_screen(std::uint8_t colour) {
  game_call<GameFn::memset>(rd32(kScreenFrame), std::uint32_t{colour}, kFrameBytes);
  game_call<GameFn::mark_rect_dirty>(0u, 0u, kFrameWidth - 1, kFrameHeight - 1);
  game_call_named_entry<GameFn::N_hr_flush>();
}

void fill_screen_rect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                      std::uint8_t value) {
  // The row length in the guest's 32-bit arithmetic.
  const auto length = static_cast<std::int32_t>(static_cast<std::uint32_t>(x2) -
                                                static_cast<std::uint32_t>(x1) + 1);
  // Without this return a negative length would reach memset as a huge unsigned count; x1 = x2
  // gives 1 and goes on.
  if (length <= 0) return;
  const std::uint32_t frame = rd32(kScreenFrame);
  const std::uint32_t pitch = rd32(kScreenPitch);
  // The 64-bit counter can pass y2 even at the largest 32-bit value, so the loop ends.
  for (std::int64_t y = y1; y <= y2; ++y) {
    const std::uint32_t row = frame + static_cast<std::uint32_t>(y) * pitch;
    game_call<GameFn::memset>(row + static_cast<std::uint32_t>(x1), std::uint32_t{value},
                              static_cast<std::uint32_t>(length));
  }
}

void set_clip_bounds(std::uint32_t x1, std::uint32_t y1, std::uint32_t x2, std::uint32_t y2) {
  wr32(kClipBounds + 0, x1);
  wr32(kClipBounds + 4, y1);
  wr32(kClipBounds + 8, x2);
  wr32(kClipBounds + 12, y2);
  // The bounds are stored first because the call gets only their address.
  game_call<GameFn::set_clip_rect>(kClipBounds);
}
