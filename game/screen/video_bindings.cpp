/*
 * Ties the GameFn identifiers of the screen code to the C++ functions that carry them out, in one
 * constant table that video_bindings hands out as a view. The screen code itself calls through
 * these identifiers: set_palette reaches dac_load_range by game_call, and draw_xor_frame reaches
 * its two line routines the same way. Renaming a function or an identifier therefore means
 * changing its row here as well as its callers.
 */
#include <array>

#include "game/binding/game_function.h"
#include "game/screen/dirty_rows.h"
#include "game/screen/frame_flush.h"
#include "game/screen/screen_bindings.h"
#include "game/screen/vesa_driver.h"
#include "game/screen/vesa_output.h"
#include "game/screen/vga_palette.h"
#include "game/screen/video_modes.h"
#include "game/screen/video_startup.h"
#include "game/screen/xor_outline.h"

namespace {

// Each row pairs an identifier with the function of the same name, and no identifier appears
// twice. Register routines, which take no parameters, and functions with ordinary parameters are
// listed alike, since the function is a template argument of game_function. The array's size
// follows from its rows, so a new row needs no count changed.
constexpr std::array kVideoBindings = {
    GameBinding{GameFn::mark_rect_dirty, &game_function<&mark_rect_dirty>},
    GameBinding{GameFn::mark_row_dirty, &game_function<&mark_row_dirty>},
    GameBinding{GameFn::flush_dirty_rows, &game_function<&flush_dirty_rows>},
    GameBinding{GameFn::remove_cursor_if_move_pending,
                &game_function<&remove_cursor_if_move_pending>},
    GameBinding{GameFn::finish_pending_cursor_move, &game_function<&finish_pending_cursor_move>},
    GameBinding{GameFn::redraw_cursor_over_span, &game_function<&redraw_cursor_over_span>},
    GameBinding{GameFn::video_startup, &game_function<&video_startup>},
    GameBinding{GameFn::video_shutdown, &game_function<&video_shutdown>},
    GameBinding{GameFn::vesa_setup, &game_function<&vesa_setup>},
    GameBinding{GameFn::vesa_shutdown, &game_function<&vesa_shutdown>},
    GameBinding{GameFn::vesa_set_mode, &game_function<&vesa_set_mode>},
    GameBinding{GameFn::vesa_select_bank, &game_function<&vesa_select_bank>},
    GameBinding{GameFn::vesa_read_bank, &game_function<&vesa_read_bank>},
    GameBinding{GameFn::vesa_copy_span, &game_function<&vesa_copy_span>},
    GameBinding{GameFn::vesa_copy_span_wide, &game_function<&vesa_copy_span_wide>},
    GameBinding{GameFn::vesa_draw_bitmap, &game_function<&vesa_draw_bitmap>},
    GameBinding{GameFn::vesa_draw_cursor_row, &game_function<&vesa_draw_cursor_row>},
    GameBinding{GameFn::vesa_restore_cursor_row, &game_function<&vesa_restore_cursor_row>},
    GameBinding{GameFn::draw_xor_frame, &game_function<&draw_xor_frame>},
    GameBinding{GameFn::xor_hline, &game_function<&xor_hline>},
    GameBinding{GameFn::xor_vline, &game_function<&xor_vline>},
    GameBinding{GameFn::set_video_mode, &game_function<&set_video_mode>},
    GameBinding{GameFn::restore_video_mode, &game_function<&restore_video_mode>},
    GameBinding{GameFn::wait_vertical_retrace, &game_function<&wait_vertical_retrace>},
    GameBinding{GameFn::dac_load_range, &game_function<&dac_load_range>},
    GameBinding{GameFn::set_palette, &game_function<&set_palette>},
    GameBinding{GameFn::load_palette_packets, &game_function<&load_palette_packets>},
    GameBinding{GameFn::load_dac_entries, &game_function<&load_dac_entries>},
    GameBinding{GameFn::dac_load_range_bios, &game_function<&dac_load_range_bios>},
    GameBinding{GameFn::set_palette_bios, &game_function<&set_palette_bios>},
    GameBinding{GameFn::load_palette_block_128, &game_function<&load_palette_block_128>},
};

}  // namespace

// The view stays valid for the whole run, because the table has static storage and is not copied.
std::span<const GameBinding> video_bindings() { return kVideoBindings; }
