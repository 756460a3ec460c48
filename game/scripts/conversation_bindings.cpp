/*
 * Pairs five conversation functions, four from the dialogue engine and one that draws the
 * location's text box, with adapters generated from their C++ signatures. The constant array has
 * static lifetime, so callers may keep the returned span.
 */
#include <array>

#include "game/binding/game_function.h"
#include "game/scripts/dialogue_responses.h"
#include "game/scripts/dialogue_runner.h"
#include "game/scripts/location_text_boxes.h"
#include "game/scripts/script_bindings.h"

namespace {

constexpr std::array kConversationBindings = {
    GameBinding{GameFn::dialogue_run, &game_function<&dialogue_run>},
    GameBinding{GameFn::dialogue_say_text, &game_function<&dialogue_say_text>},
    GameBinding{GameFn::dialogue_find_response, &game_function<&dialogue_find_response>},
    GameBinding{GameFn::dialogue_parse_reference, &game_function<&dialogue_parse_reference>},
    GameBinding{GameFn::draw_location_text_box, &game_function<&draw_location_text_box>},
};

}  // namespace

std::span<const GameBinding> conversation_bindings() { return kConversationBindings; }
