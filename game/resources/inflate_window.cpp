/*
 * Loads the decoder's output position from guest memory and sends finished window contents to the
 * output routine.
 */
#include "game/resources/inflate_window.h"

#include "game/binding/game_function.h"
#include "runtime/machine/log.h"

void flush_window(std::uint32_t window, std::uint32_t count) {
  game_call<GameFn::zip_flush_output>(window, count, 0u);
}

InflateWindow::InflateWindow()
    : window_(rd32(kInflateWindow)), bytes_(guest_ptr(window_)), position_(rd32(kWindowPosition)) {
  // The position must be below the window size because put stores a byte before it compares.
  if (guest_length_within(window_, kInflateWindowSize) < kInflateWindowSize ||
      position_ >= kInflateWindowSize)
    rt_fatal("inflate window at %08x, position %u, lies outside guest memory", window_,
             position_);
}
