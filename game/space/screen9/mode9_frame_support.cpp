/*
 * Steps the mode-9 palette animation and ends a loop pass, sleeping when the game clock has not
 * moved since the pass before.
 */
#include "game/space/screen9/mode9_frame_support.h"

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "runtime/host/hires_pass.h"
#include "runtime/machine/interrupts.h"

namespace {

// Pairs of palette entries: the first entry's colour moves to the second's
// place.
struct PaletteRange {
  std::int32_t from, to;
};
// A range may run either way: {119, 127} goes up, {114, 104} goes down.
constexpr PaletteRange kMode9PaletteRanges[] = {{119, 127}, {114, 104}, {72, 82}};

}  // namespace

void rotate_mode9_palette_ranges() {
  for (const PaletteRange& range : kMode9PaletteRanges)
    game_call<GameFn::palette_rotate_range>(range.from, range.to);
}

Mode9PassEnd::Mode9PassEnd() : last_clock_(game_clock()) {}

void Mode9PassEnd::finish_pass() {
  rt_poll_timer_and_input();
  // Read after the poll, so a tick that arrives during it already counts.
  const std::uint32_t now = game_clock();
  if (now == last_clock_) rt_pacing_sleep();
  last_clock_ = now;
}
