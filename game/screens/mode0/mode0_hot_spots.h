// The hot spots of the mode-0 screen: the label strip and pointer shape while
// the pointer is over an area, and the action a click on it performs. Some
// actions end the screen with their own code; the others open a menu of a
// location group's objects, play a scene sprite's animation around a menu,
// show the recorded dialogue texts or act on an object, and the screen goes
// on.
#pragma once

#include <cstdint>

// A menu dialog over the screen: opened at (x, y) with `count` 8-byte
// `MenuEntry` records at `entries`, run until the player chooses or cancels,
// then closed and freed. The chosen entry's value; -3 when cancelled, also
// when no dialog record could be had.
std::int32_t run_mode0_menu(std::int32_t x, std::int32_t y, std::uint32_t entries,
                            std::int32_t count);

// Game functions (arguments and results as the guest sees them).

// The handler of the pointer entering an area (caller value: its
// `HotSpotRecord`) and of leaving it (0): shows the label centred in the
// strip with the pointing cursor, or clears the strip and gives the cursor
// back. Answers -1.
std::int32_t mode0_hotspot_hover(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
// The click handler (caller value: the `HotSpotRecord`): performs the
// area's action code; the code itself for the codes that end the screen,
// the chosen value for the menus that do, else -2.
std::int32_t mode0_hotspot_click(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
// A menu of the objects of group `group` of location `location` that may be
// offered (with `filter` set, only those whose word +14 is not -1), at most
// ten of them; `empty_text` is said when there is none. The chosen object's
// id goes to the screen's chosen object, and the answer is `code`; -2 when
// nothing was chosen. Objects loaded only for the menu leave again.
std::int32_t choose_object_from_group(std::int32_t location, std::int32_t group,
                                      std::int32_t code, std::uint32_t empty_text,
                                      std::int32_t x, std::int32_t y, std::int32_t filter,
                                      std::int32_t voice_code, std::int16_t voice_1,
                                      std::int32_t voice_2);
// A menu of the recorded dialogue texts, newest first, and the chosen one
// shown in a choice list; a fixed text when there is none.
void show_dialogue_history();
