/*
 * Pairs guest function identifiers with the host routines for text drawing, glyph blitting and
 * pixel conversion, and hands the constant table out as a span.
 */
#include <array>

#include "game/binding/game_function.h"
#include "game/screen/glyph_blitters.h"
#include "game/screen/pixel_converters.h"
#include "game/screen/screen_bindings.h"
#include "game/screen/text_drawing.h"

namespace {

// Both draw_text and draw_text_alt_entry lead to the same host routine, so a change to draw_text
// also reaches the status texts, which call it through the second identifier.
constexpr std::array kTextDrawingBindings = {
    GameBinding{GameFn::select_font, &game_function<&select_font>},
    GameBinding{GameFn::set_text_colours, &game_function<&set_text_colours>},
    GameBinding{GameFn::measure_text, &game_function<&measure_text>},
    GameBinding{GameFn::save_text_state, &game_function<&save_text_state>},
    GameBinding{GameFn::restore_text_state, &game_function<&restore_text_state>},
    GameBinding{GameFn::draw_text, &game_function<&draw_text>},
    GameBinding{GameFn::draw_text_alt_entry, &game_function<&draw_text>},
    GameBinding{GameFn::draw_status_text, &game_function<&draw_status_text>},
    GameBinding{GameFn::show_status_box, &game_function<&show_status_box>},
    GameBinding{GameFn::blit_glyphs_8bit, &game_function<&blit_glyphs_8bit>},
    GameBinding{GameFn::blit_glyphs_1bit, &game_function<&blit_glyphs_1bit>},
    GameBinding{GameFn::bitmap_to_cursor_pixels, &game_function<&bitmap_to_cursor_pixels>},
    GameBinding{GameFn::remap_high_nibbles, &game_function<&remap_high_nibbles>},
};

}  // namespace

// The span points at static storage, so it stays valid after the call and owns nothing.
std::span<const GameBinding> text_bindings() { return kTextDrawingBindings; }
