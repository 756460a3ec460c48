#include "game/interface/modal_dialog.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/debug/key_polling.h"
#include "game/debug/mouse_input.h"
#include "game/interface/control_events.h"
#include "game/interface/control_tree.h"
#include "game/records/game_clock.h"
#include "game/records/ui_control.h"
#include "game/screen/guest_runs.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"

namespace {

// A key that repeats the last key word within this many clock units is
// dropped.
constexpr std::int32_t kKeyRepeatUnits = 72;

// The scene update's state after a mode-1 loop that no handler stopped.
constexpr std::int32_t kSceneStateAfterRun = 2;

bool ends_loop(std::int32_t result) { return result >= 0 || result == kEventClose; }

bool frozen() { return rd32(kDialogFrozen) != 0; }

void update_scene(std::int32_t state) {
  game_call<GameFn::scene_update>(kDialogScene, static_cast<std::uint32_t>(state));
}

std::int32_t dispatch_from_root(std::uint8_t kind, std::uint32_t event) {
  return static_cast<std::int32_t>(game_call<GameFn::dispatch_control_event>(
      kScreenRoot, std::uint32_t{kind}, event, kDispatchTree));
}

// How a mode starts the loop and ends it.
struct ModeSetUp {
  std::int32_t loop_state;
  bool runs;         // otherwise run = 0: one refresh and back
  bool reads_mouse;  // waits for the buttons to be released, then reads
  bool unplaced;     // the first pass sees a pointer movement
  std::int32_t end_state;
  bool counts_as_mode_0;  // the end is that of mode 0: a redraw and a flush
  bool derives_only;      // a scene update and the rectangles, nothing more
};

constexpr std::array<ModeSetUp, 10> kModeSetUps = {{
    {1, false, false, false, 1, false, false},  // 0
    {0, true, true, true, 1, false, false},     // 1
    {1, true, true, false, 1, false, false},    // 2
    {1, false, false, false, 1, false, true},   // 3
    {3, false, false, false, 3, true, false},   // 4
    {1, false, false, false, 1, false, false},  // 5
    {0, true, true, true, 0, false, false},     // 6
    {4, false, false, false, 1, false, false},  // 7
    {0, false, false, false, 0, true, false},   // 8
    {6, false, false, false, 1, true, false},   // 9
}};

// One call of the loop: its locals that handlers reach live in guest memory
// (the result, and the run word that kind-10 events carry).
class DialogLoop {
 public:
  DialogLoop(std::uint32_t root, std::uint32_t mode)
      : root_(root), mode_(mode), locals_(8), caller_state_(rds32(kDialogLoopState)) {
    set_result(kEventPassesOn);
    wr32(run_word(), mode);
  }
  ~DialogLoop() { wr32(kDialogLoopState, static_cast<std::uint32_t>(caller_state_)); }
  DialogLoop(const DialogLoop&) = delete;
  DialogLoop& operator=(const DialogLoop&) = delete;

  std::int32_t run();

 private:
  std::uint32_t result_word() const { return locals_.address(); }
  std::uint32_t run_word() const { return locals_.address() + 4; }
  std::int32_t result() const { return rds32(result_word()); }
  void set_result(std::int32_t value) const {
    wr32(result_word(), static_cast<std::uint32_t>(value));
  }
  bool running() const { return rd32(run_word()) != 0; }

  // The mode's case, chosen through the game's table; null when the table
  // named no case and the loop was left through the jump dispatcher.
  const ModeSetUp* set_up() const;

  // One pass; true when it ends the loop.
  bool pass();
  bool refresh_top();
  bool left_button_events();
  bool right_button_events();
  void refresh_after_button();
  bool key_events();
  void finish();

  std::uint32_t root_;
  std::uint32_t mode_;
  GuestFrame locals_;
  std::int32_t caller_state_;
  std::int32_t loop_state_ = 0;
  std::int32_t end_state_ = 1;
  bool repeat_ = false;
};

const ModeSetUp* DialogLoop::set_up() const {
  std::size_t chosen = kModeSetUps.size();
  const auto mode_case = [&chosen](std::size_t mode) {
    return guest_case(kDialogModeCaseAddresses[mode], [&chosen, mode] { chosen = mode; });
  };
  guest_switch(rd32(kDialogModeCases + 4 * mode_), mode_case(0), mode_case(1), mode_case(2),
               mode_case(3), mode_case(4), mode_case(5), mode_case(6), mode_case(7), mode_case(8),
               mode_case(9));
  return chosen < kModeSetUps.size() ? &kModeSetUps[chosen] : nullptr;
}

std::int32_t DialogLoop::run() {
  // A mode of 10 or more runs the loop with the loop state as it is.
  constexpr ModeSetUp kBeyondTable{0, true, false, false, 1, false, false};
  const bool in_table = mode_ < kModeSetUps.size();
  const ModeSetUp* setup = in_table ? set_up() : &kBeyondTable;
  if (setup == nullptr) return kEventPassesOn;
  if (in_table) wr32(kDialogLoopState, static_cast<std::uint32_t>(setup->loop_state));
  loop_state_ = rds32(kDialogLoopState);
  end_state_ = setup->end_state;
  if (setup->derives_only) {
    update_scene(1);
    derive_all_rectangles();
    return kEventPassesOn;
  }
  if (!setup->runs) wr32(run_word(), 0);
  if (setup->counts_as_mode_0) mode_ = 0;
  if (setup->reads_mouse) {
    game_call<GameFn::mouse_wait_released>(kCurrentMouseInput);
    game_call<GameFn::mouse_input_read>(kCurrentMouseInput);
    if (setup->unplaced) {
      MouseInput(kCurrentMouseInput).x().set(-1);
      MouseInput(kCurrentMouseInput).y().set(-1);
    }
  }
  // The loop waits for input and the clock: a pass that finds nothing new
  // lets the host sleep until something comes.
  while (running()) {
    if (pass()) break;
    rt_poll_while_waiting();
  }
  finish();
  return result();
}

bool DialogLoop::refresh_top() {
  if (frozen()) return false;
  update_scene(loop_state_);
  game_call<GameFn::redraw_controls>(result_word());
  game_call_named_entry<GameFn::N_hr_flush>();
  const std::uint32_t callback = rd32(kDialogPassCallback);
  if (result() >= 0 || callback == 0) return false;
  set_result(static_cast<std::int32_t>(game_call_address(callback, root_, 0u, 0u)));
  return result() >= 0;
}

void DialogLoop::refresh_after_button() {
  if (!frozen()) update_scene(loop_state_);
  game_call<GameFn::redraw_controls>(result_word());
  game_call<GameFn::sound_service>();
}

bool DialogLoop::left_button_events() {
  const MouseInput mouse(kCurrentMouseInput);
  while (mouse.left_presses().get() > 0 || mouse.left_releases().get() > 0) {
    if (mouse.left_presses().get() > 0) {
      if (frozen()) {
        mouse.left_presses().set(0);
      } else {
        set_result(dispatch_from_root(kMouseEventHandler, kCurrentMouseInput));
        if (ends_loop(result())) return true;
        if (result() == kEventRepeatPress) repeat_ = true;
        if (result() == kEventDropPresses) {
          const std::int32_t dropped = mouse.left_presses().get() - 1;
          mouse.left_presses().set(mouse.left_presses().get() - dropped);
          mouse.left_releases().set(std::max(mouse.left_releases().get() - dropped, 0));
        }
        mouse.left_presses().set(mouse.left_presses().get() - 1);
      }
    }
    if (mouse.left_releases().get() > 0) {
      set_result(dispatch_from_root(kReleaseHandler, kCurrentMouseInput));
      if (ends_loop(result())) return true;
      mouse.left_releases().set(mouse.left_releases().get() - 1);
      repeat_ = false;
    }
    refresh_after_button();
  }
  return ends_loop(result());
}

bool DialogLoop::right_button_events() {
  const MouseInput mouse(kCurrentMouseInput);
  while (mouse.right_presses().get() > 0 || mouse.right_releases().get() > 0) {
    if (mouse.right_presses().get() > 0) {
      set_result(dispatch_from_root(kRightPressHandler, kCurrentMouseInput));
      if (ends_loop(result())) return true;
      mouse.right_presses().set(mouse.right_presses().get() - 1);
    }
    if (mouse.right_releases().get() > 0) {
      set_result(dispatch_from_root(kRightReleaseHandler, kCurrentMouseInput));
      if (ends_loop(result())) return true;
      mouse.right_releases().set(mouse.right_releases().get() - 1);
    }
    refresh_after_button();
  }
  return ends_loop(result());
}

bool DialogLoop::key_events() {
  if (frozen()) return false;
  const KeyEvent key(game_call<GameFn::key_poll_record>());
  const auto code = static_cast<std::int32_t>(key.character().get());
  if (code <= 0 && key.scan_word().get() == 0) {
    wr32(kLastKeyWord, 0);
    return false;
  }
  // The key code is compared with the clock of the last key, as the game
  // always did: a repeat is dropped only when the two happen to agree.
  const std::int32_t last = rds32(kLastKeyWord);
  const auto clock = static_cast<std::int32_t>(rd32(kGameClock));
  if (code == last && static_cast<std::int32_t>(game_call<GameFn::abs>(
                          static_cast<std::uint32_t>(last - clock))) <= kKeyRepeatUnits)
    return false;
  wr32(kLastKeyWord, static_cast<std::uint32_t>(clock));
  set_result(dispatch_from_root(kKeyHandler, key.address()));
  if (ends_loop(result())) return true;
  if (code != kEnterKey) return false;
  GuestFrame click(kMouseInputBytes);
  copy_guest_run(click.address(), kCurrentMouseInput, kMouseInputBytes);
  MouseInput(click.address()).buttons().set(0);
  for (const std::uint8_t kind : {kMouseEventHandler, kReleaseHandler}) {
    set_result(dispatch_from_root(kind, click.address()));
    if (ends_loop(result())) return true;
  }
  return false;
}

bool DialogLoop::pass() {
  if (refresh_top()) return true;
  game_call<GameFn::service_sound_and_ui>(1u);
  set_result(dispatch_from_root(kPassHandler, run_word()));
  if (ends_loop(result())) return true;

  copy_guest_run(kPreviousMouseInput, kCurrentMouseInput, kMouseInputBytes);
  game_call<GameFn::mouse_input_read>(kCurrentMouseInput);
  const MouseInput mouse(kCurrentMouseInput);
  if (repeat_) {
    repeat_ = false;
    if (mouse.left_releases().get() > 0)
      mouse.left_releases().set(mouse.left_releases().get() - 1);
    else
      mouse.left_presses().set(mouse.left_presses().get() + 1);
  }
  if (left_button_events() || right_button_events()) return true;

  const MouseInput previous(kPreviousMouseInput);
  if ((mouse.x().get() != previous.x().get() || mouse.y().get() != previous.y().get()) &&
      !frozen()) {
    dispatch_from_root(kLeaveHandler, kCurrentMouseInput);
    dispatch_from_root(kEnterHandler, kCurrentMouseInput);
  }
  set_result(dispatch_from_root(mouse.buttons().get() != 0 ? kMouseHeldHandler : kMouseFreeHandler,
                                kCurrentMouseInput));
  if (ends_loop(result())) return true;
  return key_events();
}

void DialogLoop::finish() {
  if (frozen()) return;
  update_scene(rd32(run_word()) == 1 ? kSceneStateAfterRun : end_state_);
  if (result() < 0 && (mode_ == 0 || mode_ == 1 || mode_ == 5)) {
    GuestFrame local(4);
    wr32(local.address(), static_cast<std::uint32_t>(kEventPassesOn));
    game_call<GameFn::redraw_controls>(local.address());
    if (const std::int32_t drawn = rds32(local.address()); drawn >= 0) set_result(drawn);
    if (mode_ != 5) game_call_named_entry<GameFn::N_hr_flush>();
  }
  game_call<GameFn::sound_service>();
}

}  // namespace

std::int32_t run_modal_dialog(std::uint32_t root, std::uint32_t mode) {
  DialogLoop loop(root, mode);
  return loop.run();
}
