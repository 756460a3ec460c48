/*
 * Answers a dialog's calls for input, time, sound and the cursor from one global state, so that a
 * test can script the input and read back what was called. install_dialog_fakes resets that state
 * and binds the functions; the test then queues mouse and key records, which the calls take front
 * first. Each call notes itself in the shared log, except a cursor call that neither pushes nor
 * pops.
 */
#include "tests/game/support/dialog_fakes.h"

#include <array>
#include <stdexcept>

#include "game/binding/game_function.h"
#include "game/debug/key_polling.h"
#include "game/debug/mouse_input.h"
#include "game/interface/control_events.h"
#include "game/interface/modal_dialog.h"
#include "game/records/cursor_shape_state.h"
#include "game/records/game_clock.h"
#include "runtime/machine/guest_memory.h"

// Global because the fakes are plain functions bound as template arguments and have no object of
// their own to keep state in.
DialogFakes g_dialog_fakes;

namespace {

constexpr std::uint32_t kClockUnitsPerTenth = 29;

void note(std::string line) { g_dialog_fakes.log.push_back(std::move(line)); }

void fake_wait_tenths(std::int16_t tenths) {
  note("wait " + std::to_string(tenths));
  // Code that measures time by the game clock sees the wait pass: 10 tenths add 290 units.
  wr32(kGameClock, rd32(kGameClock) + static_cast<std::uint32_t>(tenths) * kClockUnitsPerTenth);
}

void fake_scene_update(std::uint32_t, std::int32_t state) {
  note("scene " + std::to_string(state));
}
void fake_sound_service() { note("sound"); }
void fake_service_sound_and_ui(std::int32_t flag) { note("service " + std::to_string(flag)); }

// A positive n pushes one level, however large it is; 0 pops one level, or does nothing at depth
// 0; a negative n only returns the depth.
std::int32_t fake_push_pop_cursor(std::int32_t n) {
  std::int32_t depth = CursorShapeState::stack_depth.get();
  if (n > 0) {
    if (depth >= CursorShapeState::kStackLevels)
      game_call<GameFn::fatal_error>(1u, 0u, 0xFFFFFFFFu);
    note("push");
    ++depth;
  } else if (n == 0 && depth > 0) {
    note("pop");
    --depth;
  }
  CursorShapeState::stack_depth.set(depth);
  return depth;
}

void fake_mouse_input_read(std::uint32_t record) {
  note("mouse");
  // Counted before the comparison, so read 1000 still passes and read 1001 throws.
  if (++g_dialog_fakes.mouse_reads > kMaxMouseReads)
    throw std::runtime_error("the dialog loop read the mouse too often");
  const MouseInput input(record);
  // Starts from the position and held buttons already in the record, while the press and release
  // counts keep their default of 0, so a used-up script repeats no click.
  ScriptedMouse next{input.x().get(), input.y().get(),
                     static_cast<std::int32_t>(input.buttons().get())};
  if (!g_dialog_fakes.mouse.empty()) {
    next = g_dialog_fakes.mouse.front();
    g_dialog_fakes.mouse.pop_front();
  }
  input.x().set(next.x);
  input.y().set(next.y);
  input.buttons().set(static_cast<std::uint32_t>(next.buttons_held));
  input.left_presses().set(next.left_presses);
  input.left_releases().set(next.left_releases);
  input.right_presses().set(next.right_presses);
  input.right_releases().set(next.right_releases);
  // Runs last, so the callback finds the record filled and can still queue input for the next
  // read.
  if (g_dialog_fakes.after_mouse_read) g_dialog_fakes.after_mouse_read(g_dialog_fakes.mouse_reads);
}

void fake_mouse_wait_released(std::uint32_t) { note("released"); }

std::uint32_t fake_key_poll_record() {
  note("key");
  // Keeps code 0 and scan 0 when the script is empty, and these then overwrite the key of the poll
  // before.
  ScriptedKey next;
  if (!g_dialog_fakes.keys.empty()) {
    next = g_dialog_fakes.keys.front();
    g_dialog_fakes.keys.pop_front();
  }
  const KeyEvent key(kKeyEvent.address());
  key.character().set(static_cast<std::uint32_t>(next.code));
  key.scan_word().set(next.scan);
  return kKeyEvent.address();
}

// Hands out the scripted keys' codes, one per call, then 0.
std::uint32_t fake_key_poll_char() {
  note("char");
  if (g_dialog_fakes.keys.empty()) return 0;
  // The queue is shared with fake_key_poll_record, so a key taken here is gone for that function,
  // and its scan word is dropped.
  const ScriptedKey next = g_dialog_fakes.keys.front();
  g_dialog_fakes.keys.pop_front();
  return static_cast<std::uint32_t>(next.code);
}

void fake_mouse_input_hide_cursor(std::uint32_t) { note("hide"); }
void fake_mouse_input_show_cursor(std::uint32_t) { note("show"); }

void fake_sprites_shift_timers(std::uint32_t sprites, std::uint32_t elapsed) {
  note("shift " + std::to_string(sprites) + " " + std::to_string(elapsed));
}

void fake_hr_flush() {
  game_call<GameFn::flush_dirty_rows>();
  note("flush");
}

constexpr std::array kDialogFakes = {
    GameBinding{GameFn::wait_tenths, &game_function<&fake_wait_tenths>},
    GameBinding{GameFn::scene_update, &game_function<&fake_scene_update>},
    GameBinding{GameFn::sound_service, &game_function<&fake_sound_service>},
    GameBinding{GameFn::service_sound_and_ui, &game_function<&fake_service_sound_and_ui>},
    GameBinding{GameFn::push_pop_cursor, &game_function<&fake_push_pop_cursor>},
    GameBinding{GameFn::mouse_input_read, &game_function<&fake_mouse_input_read>},
    GameBinding{GameFn::mouse_wait_released, &game_function<&fake_mouse_wait_released>},
    GameBinding{GameFn::key_poll_record, &game_function<&fake_key_poll_record>},
    GameBinding{GameFn::rt_hook_hr_flush, &game_function<&fake_hr_flush>},
    GameBinding{GameFn::key_poll_char, &game_function<&fake_key_poll_char>},
    GameBinding{GameFn::mouse_input_hide_cursor, &game_function<&fake_mouse_input_hide_cursor>},
    GameBinding{GameFn::mouse_input_show_cursor, &game_function<&fake_mouse_input_show_cursor>},
    GameBinding{GameFn::sprites_shift_timers, &game_function<&fake_sprites_shift_timers>},
};

}  // namespace

std::span<const GameBinding> dialog_fake_bindings() { return kDialogFakes; }

void install_dialog_fakes(GameFunctionFakes& fakes) {
  // This also clears the read count and the callback, so scripts and callback have to be set after
  // the install.
  g_dialog_fakes = {};
  CursorShapeState::stack_depth.set(0);
  fakes.install(dialog_fake_bindings());
}
