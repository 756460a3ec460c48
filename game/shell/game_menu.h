// The in-game menu screen around the modal dialog loop, the conversation
// that leads into it, and the runner of game mode 254, which shows either a
// closing text screen or the menu.
//
// While the menu is open its root sprite is at kMenuSprite and its pictures
// at kMenuPictures; the menu's controls find the menu through them. Time and
// music stand still while it is open.
#pragma once

#include <cstdint>

// The menu's globals.
inline constexpr std::uint32_t kMenuSprite = 0x589538;    // the root sprite, 0 while closed
inline constexpr std::uint32_t kMenuPictures = 0x589548;  // a `ResourceBundle`
inline constexpr std::uint32_t kMenuStatusText = 0x589530;
// Byte: an option handler changed a setting; the settings file is written
// when the menu closes.
inline constexpr std::uint32_t kMenuSettingsChanged = 0x589535;
inline constexpr std::uint32_t kMenuSelectedSlot = 0x58952C;
// The game-clock time of the next step of the lights, and the level of each
// light of the top row (11) and of the bottom row (14).
inline constexpr std::uint32_t kMenuLightsTime = 0x5894E8;
inline constexpr std::uint32_t kMenuLightsTop = 0x5894EC;
inline constexpr std::uint32_t kMenuLightsTopCount = 11;
inline constexpr std::uint32_t kMenuLightsBottom = 0x5894F8;
inline constexpr std::uint32_t kMenuLightsBottomCount = 14;
// The three control groups that the menu's builder makes: the two option
// buttons and the resume button (0 where there is none).
inline constexpr std::uint32_t kMenuControlGroups[] = {0x58953C, 0x589540, 0x589544};

// While the menu is open, entry 0 of the description table points at the
// menu's block of texts: the nine slot descriptions and, behind them, room
// for a status text of its own where the game's data has none.
inline constexpr std::uint32_t kMenuOwnStatusBytes = 32;

// The second byte of the menu's result: non-zero when the menu leaves for
// the location screen.
constexpr std::uint32_t menu_result_parameter(std::uint32_t result) { return (result >> 8) & 0xFF; }

// Game functions (arguments and results as the guest sees them).

// Runs the menu; `value` goes to the builder of its controls (0: without
// the save and resume buttons). The dialog loop's result: its second byte
// non-zero leaves for the location screen, 254 in the low byte leaves the
// music off.
std::uint32_t run_game_menu(std::uint32_t value);
// Plays the conversation that leads into the menu (`value` is handed to it),
// then runs the menu until it answers 255 or a result with a second byte;
// that result.
std::uint32_t game_menu_loop(std::uint32_t value);
// Mode 254 with parameter n: 3 and 32 show a closing text screen and give
// 255; any other shows the menu scene for n (4 as 1) and gives what the
// menu loop gives.
std::uint32_t mode254_screen_run(std::uint32_t n);
