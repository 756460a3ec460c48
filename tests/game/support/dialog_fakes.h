// The neighbours of the control system and the dialog loop faked as the
// shell, the sprite layer, the sound layer, the location screen and the input
// routines promise them, for the tests of controls and of every dialog:
//
// - `wait_tenths` moves the game clock on by the wait instead of waiting;
// - `scene_update`, `sound_service` and `service_sound_and_ui` only log;
// - `push_pop_cursor` keeps only the cursor stack's depth (a push at depth
//   20 is a fatal error);
// - `mouse_input_read` fills the record from a script of mouse records, and
//   once the script is used up leaves the pointer where it was with nothing
//   queued; `mouse_wait_released` logs;
// - `key_poll_record` fills the static key record from a script of keys, one
//   per poll, and zeroes it once the script is used up;
// - the runtime's replacement of `N_hr_flush` copies the dirty rows to video
//   memory through `flush_dirty_rows` and logs;
// - `key_poll_char` hands out the codes of the same key script, then 0;
// - `mouse_input_hide_cursor` and `mouse_input_show_cursor` only log;
// - `sprites_shift_timers` logs the sprite list and the span.
//
// What they did goes, in order, into one log of short lines ("scene 1",
// "redraw", "flush", "sound", "service 1", "wait 1", "push", "pop",
// "mouse", "released", "key", "char", "hide", "show", "shift 6355472 29").
// A loop that reads the mouse more often than kMaxMouseReads times is taken
// to hang and is stopped by an exception.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "runtime/machine/function_table.h"
#include "tests/game/support/game_function_fakes.h"
#include "tools/synthetic_install/image_tables.h"

struct ScriptedMouse {
  std::int32_t x = 0, y = 0;
  std::int32_t buttons_held = 0;
  std::int32_t left_presses = 0, left_releases = 0;
  std::int32_t right_presses = 0, right_releases = 0;
};

struct ScriptedKey {
  std::int32_t code = 0;
  std::uint32_t scan = 0;
};

struct DialogFakes {
  std::vector<std::string> log;
  std::deque<ScriptedMouse> mouse;
  std::deque<ScriptedKey> keys;
  // Runs after each mouse read, with the number of reads so far.
  std::function<void(unsigned reads)> after_mouse_read;
  unsigned mouse_reads = 0;
};

extern DialogFakes g_dialog_fakes;

inline constexpr unsigned kMaxMouseReads = 1000;

std::span<const GameBinding> dialog_fake_bindings();

// Starts the fakes afresh (an empty log and scripts, cursor depth 0) and
// installs them.
void install_dialog_fakes(GameFunctionFakes& fakes);
