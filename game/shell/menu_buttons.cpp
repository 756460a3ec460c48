/*
 * Answers clicks on the menu's state, option and resume buttons. A state button is a constant
 * record that `enter_state` carries out: sound, status text, sprite sequence and the state byte,
 * by which `menu_key_input` decides whether keys edit a description. An option button stores its
 * new setting and then has `show_option` change the pictures to match. The handlers ignore their
 * arguments and work on the menu's globals alone.
 */
#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/shell/menu_control_parts.h"
#include "game/shell/menu_controls.h"
#include "game/shell/saved_games.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Status texts of the game's data.
constexpr std::uint32_t kLoadStatusText = 0x4F01DE;
constexpr std::uint32_t kSaveStatusText = 0x4F01F2;
constexpr std::uint32_t kRestartStatusText = 0x4F01A5;
constexpr std::uint32_t kQuitStatusText = 0x4F01B4;
constexpr std::uint32_t kVolumeStatusText = 0x4F01BE;
constexpr std::uint32_t kVolumeClosedStatusText = 0x4F01D2;

// What a state button does: the status text, the sprite's sequence, the new
// state and the result; the save button also has the panel redrawn.
struct StateButton {
  std::uint32_t status_text;
  std::uint32_t sequence;
  std::uint8_t state;
  // Negative in every record here, since 0 or more would close the menu.
  std::int32_t result;
  bool redraws_panel;
};

constexpr StateButton kLoadState{kLoadStatusText, 1, kMenuChoosingLoad, kEventPassesOn, false};
constexpr StateButton kSaveState{kSaveStatusText, 2, kMenuSaving, kEventConsumed, true};
constexpr StateButton kRestartState{kRestartStatusText, 3, kMenuConfirmRestart, kEventPassesOn,
                                    false};
constexpr StateButton kQuitState{kQuitStatusText, 4, kMenuConfirmQuit, kEventPassesOn, false};
constexpr StateButton kVolumeState{kVolumeStatusText, 5, kMenuVolume, kEventPassesOn, false};
// Sequence 0 and the idle state undo what `kVolumeState` set, with a status text of its own.
constexpr StateButton kVolumeClosedState{kVolumeClosedStatusText, 0, kMenuIdle, kEventPassesOn,
                                         false};

// Any state gives way at once: a save being typed is abandoned.
std::int32_t enter_state(const StateButton& button) {
  play_menu_click(kStateClick);
  wr32(kMenuStatusText, button.status_text);
  set_menu_sequence(button.sequence);
  wr8(kMenuState, button.state);
  // This only marks the panel, and the new state is already stored when the panel is drawn.
  if (button.redraws_panel) redraw_menu_control(kMenuPanel);
  return button.result;
}

// Gives the option button whose global is `button_global` the pictures
// `first_picture` and the one after it, in exchange for its old ones.
void show_option(std::uint32_t button_global, std::uint32_t first_picture) {
  // Two guest words, because the call takes the pictures by address.
  GuestFrame pictures(8);
  wr32(pictures.address(), menu_picture(first_picture));
  wr32(pictures.address() + 4, menu_picture(first_picture + 1));
  // The old pictures come back in the same two words and are dropped with the frame.
  game_call<GameFn::control_get_values>(rd32(button_global), pictures.address(),
                                        pictures.address() + 4, 0u);
  // Set here, so that both option buttons record the change.
  wr8(kMenuSettingsChanged, 1);
}

}  // namespace

std::int32_t menu_load_button(std::uint32_t, std::uint32_t, std::uint32_t) {
  return enter_state(kLoadState);
}

std::int32_t menu_save_button(std::uint32_t, std::uint32_t, std::uint32_t) {
  return enter_state(kSaveState);
}

std::int32_t menu_restart_button(std::uint32_t, std::uint32_t, std::uint32_t) {
  return enter_state(kRestartState);
}

std::int32_t menu_quit_button(std::uint32_t, std::uint32_t, std::uint32_t) {
  return enter_state(kQuitState);
}

std::int32_t menu_volume_button(std::uint32_t, std::uint32_t, std::uint32_t) {
  // A second click closes the volume bars: from state 4 it goes to 0, from any other state to 4.
  return enter_state(rd8(kMenuState) == kMenuVolume ? kVolumeClosedState : kVolumeState);
}

std::int32_t menu_switch_option_button(std::uint32_t, std::uint32_t, std::uint32_t) {
  play_menu_click(kOptionClick);
  // Any value but 0 counts as on, so a stored 7 turns to 0 and shows pictures 12 and 13.
  const std::uint8_t value = rd8(kMenuSwitchSetting) == 0 ? 1 : 0;
  wr8(kMenuSwitchSetting, value);
  show_option(kMenuSwitchButton, kSwitchPictures[value]);
  return kEventConsumed;
}

std::int32_t menu_level_option_button(std::uint32_t, std::uint32_t, std::uint32_t) {
  play_menu_click(kOptionClick);
  // Steps 0, 1, 2 and back to 0. The remainder also brings a stray value into the picture table's
  // range: 7 becomes 8 % 3 = 2.
  const std::uint32_t level = (rd32(kMenuLevelSetting) + 1) % 3;
  wr32(kMenuLevelSetting, level);
  show_option(kMenuLevelButton, kLevelPictures[level]);
  return kEventConsumed;
}

std::int32_t menu_resume_button(std::uint32_t, std::uint32_t, std::uint32_t) {
  play_menu_click(kOptionClick);
  // Unlike the other buttons' results, 0 ends the dialog loop.
  return 0;
}
