// The game menu's controls: the state buttons (load, save, new start, quit,
// volume), the two option buttons, the resume button, the central panel with
// the nine saved-game slots or the two volume bars, the yes, no and cancel
// boxes, the status line, the two rows of lights and the typing of a save
// description.
//
// The menu is a small state machine in the byte kMenuState:
//   0 idle, 1 load: choose a slot, 2 load: chosen (the panel's redraw loads),
//   3 save: choose a slot and type, 4 volume bars, 5 new start: confirm,
//   6 quit: confirm.
// Every handler is called by the dialog loop with (control, its handler
// entry, the event record); a result of 0 or more closes the menu with it.
#pragma once

#include <cstdint>

#include "game/shell/game_menu.h"
#include "game/records/sound_entry.h"

// The menu's globals besides those of the menu screen.
inline constexpr std::uint32_t kMenuSwitchButton = kMenuControlGroups[0];
inline constexpr std::uint32_t kMenuLevelButton = kMenuControlGroups[1];
inline constexpr std::uint32_t kMenuResumeButton = kMenuControlGroups[2];  // 0 without it
inline constexpr std::uint32_t kMenuPanel = 0x58954C;
inline constexpr std::uint32_t kMenuLightsControl = 0x589550;

// The menu states.
inline constexpr std::uint8_t kMenuIdle = 0;
inline constexpr std::uint8_t kMenuChoosingLoad = 1;
inline constexpr std::uint8_t kMenuLoadChosen = 2;
inline constexpr std::uint8_t kMenuSaving = 3;
inline constexpr std::uint8_t kMenuVolume = 4;
inline constexpr std::uint8_t kMenuConfirmRestart = 5;
inline constexpr std::uint8_t kMenuConfirmQuit = 6;

// Settings the menu changes (variables of the settings file), beside the
// music volume of the sound layer: the sound-effects volume (0 to 32767), a
// switch and a level (0, 1 or 2) shown on the option buttons, and the byte
// that the sound bar switches on.
inline constexpr std::uint32_t kMenuSwitchSetting = 0x502ABC;
inline constexpr std::uint32_t kMenuLevelSetting = 0x58955C;
inline constexpr std::uint32_t kVoicesSetting = 0x58955A;

// Game functions (arguments and results as the guest sees them).

// Hangs the menu's controls under its sprite `parent`; with_save 0 leaves
// out the save and resume buttons. A control that cannot be allocated is
// left out and its global stays 0.
void build_game_menu_controls(std::uint32_t parent, std::uint32_t with_save);

// The state buttons.
std::int32_t menu_load_button(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
std::int32_t menu_save_button(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
std::int32_t menu_restart_button(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
std::int32_t menu_quit_button(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
std::int32_t menu_volume_button(std::uint32_t control, std::uint32_t entry, std::uint32_t event);

// The option buttons step their setting and show it; the resume button
// closes the menu with 0.
std::int32_t menu_switch_option_button(std::uint32_t control, std::uint32_t entry,
                                       std::uint32_t event);
std::int32_t menu_level_option_button(std::uint32_t control, std::uint32_t entry,
                                      std::uint32_t event);
std::int32_t menu_resume_button(std::uint32_t control, std::uint32_t entry, std::uint32_t event);

// Mouse events on the panel and on the cancel box, by state: choosing a
// slot, setting a volume, the yes and no boxes.
std::int32_t menu_panel_click(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
// Shows the pressed box `item` at x0, y0, puts the descriptions of the slot
// directory back over the typed ones and returns the sprite to idle.
void menu_cancel_choice(std::uint32_t item, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                        std::int32_t y1);

// Redraws: the panel (whose redraw in state 2 loads the chosen slot), the
// status line and the lights.
std::int32_t menu_panel_draw(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
std::int32_t menu_status_draw(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
std::int32_t menu_lights_draw(std::uint32_t control, std::uint32_t entry, std::uint32_t event);

// On the menu's sprite: a step of the lights every 20 clock units, and the
// keys (Escape closes; in state 3 they edit the chosen description and
// Enter saves it).
std::int32_t menu_lights_tick(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
std::int32_t menu_key_input(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
