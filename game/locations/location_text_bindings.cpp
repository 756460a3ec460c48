#include <array>

#include "game/binding/game_function.h"
#include "game/locations/location_bindings.h"
#include "game/locations/location_remarks.h"
#include "game/locations/location_text_block.h"

namespace {

constexpr std::array kLocationTextBindings = {
    GameBinding{GameFn::set_location_text_entry, &game_function<&set_location_text_entry>},
    GameBinding{GameFn::get_location_text_entry, &game_function<&get_location_text_entry>},
    GameBinding{GameFn::parse_location_text_entry, &game_function<&parse_location_text_entry>},
    GameBinding{GameFn::find_text_entry, &game_function<&find_text_entry>},
    GameBinding{GameFn::next_text_line, &game_function<&next_text_line>},
    GameBinding{GameFn::find_char_in_line, &game_function<&find_char_in_line>},
    GameBinding{GameFn::location_remark_tick, &game_function<&location_remark_tick>},
};

}  // namespace

std::span<const GameBinding> location_text_bindings() { return kLocationTextBindings; }
