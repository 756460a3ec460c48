// The library screen of game mode 5: the index list of the library on the
// left, the page of the selected record on the right, the scroll buttons
// under both and three buttons that leave the screen. The library's data and
// the page view are the entry library's.
// Game functions (arguments and results as the guest sees them).
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// The four scroll buttons, kept after a run (the controls go with the root).
inline constexpr GuestField<std::uint32_t> kLibraryListUpButton{0x6107E0};
inline constexpr GuestField<std::uint32_t> kLibraryListDownButton{0x6107E4};
inline constexpr GuestField<std::uint32_t> kLibraryPageUpButton{0x6107E8};
inline constexpr GuestField<std::uint32_t> kLibraryPageDownButton{0x6107EC};

// The runner and what it alone calls.
std::uint32_t mode5_screen_run(std::uint32_t state, std::uint32_t open_flag, std::uint32_t entry);
void library_screen_build_controls(std::uint32_t root);
void library_pictures_load(std::uint32_t state);
void library_pictures_free(std::uint32_t state);
void library_sounds_load(std::uint32_t state);
void library_sounds_free(std::uint32_t state);

// The index list.
void library_list_draw(std::uint32_t state);
void library_row_draw_label(std::uint32_t state, std::int16_t row, std::uint32_t text,
                            std::uint32_t slot);
void library_row_draw_bar(std::uint32_t state, std::int16_t row, std::uint8_t highlighted);
std::int32_t library_folder_visible_count(std::uint32_t state, std::uint32_t folder);
void library_row_select(std::uint32_t state, std::int16_t row);
void library_list_refill(std::uint32_t state);

// The handlers, called as (control, handler entry, event).
std::int32_t library_on_exit_button_1(std::uint32_t control, std::uint32_t entry,
                                      std::uint32_t event);
std::int32_t library_on_place_button(std::uint32_t control, std::uint32_t entry,
                                     std::uint32_t event);
std::int32_t library_on_exit_button_3(std::uint32_t control, std::uint32_t entry,
                                      std::uint32_t event);
std::int32_t library_on_list_up(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
std::int32_t library_on_list_down(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
std::int32_t library_on_page_up(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
std::int32_t library_on_page_down(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
std::int32_t library_on_row_click(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
std::int32_t library_on_draw(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
std::int32_t library_on_pass(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
// The spoken status of the ship's library systems, once per run.
void library_play_status_messages(std::uint32_t state);
