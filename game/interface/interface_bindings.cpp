/*
 * Lists the fonts, text helpers, word wrap and numbered texts as pairs of a game function's
 * identifier and its C++ implementation.
 */
#include "game/interface/interface_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/interface/font_table.h"
#include "game/interface/numbered_texts.h"
#include "game/interface/text_helpers.h"
#include "game/interface/word_wrap.h"

namespace {

// Each identifier must stand beside its own function; a swapped pair would run the wrong code for
// a call.
constexpr std::array kInterfaceTextBindings = {
    GameBinding{GameFn::load_fonts, &game_function<&load_fonts>},
    GameBinding{GameFn::free_fonts, &game_function<&free_fonts>},
    GameBinding{GameFn::string_to_upper, &game_function<&string_to_upper>},
    GameBinding{GameFn::truncate_text_to_width, &game_function<&truncate_text_to_width>},
    GameBinding{GameFn::stub_return_zero, &game_function<&stub_return_zero>},
    GameBinding{GameFn::wrap_text_lines, &game_function<&wrap_text_lines>},
    GameBinding{GameFn::free_text_lines, &game_function<&free_text_lines>},
    GameBinding{GameFn::load_text_table, &game_function<&load_text_table>},
    GameBinding{GameFn::free_text_table, &game_function<&free_text_table>},
    GameBinding{GameFn::get_numbered_text, &game_function<&get_numbered_text>},
};

}  // namespace

// The span only points at the array, which has static storage and so stays valid for the whole
// run.
std::span<const GameBinding> interface_text_bindings() { return kInterfaceTextBindings; }
