// A debug line whose format the program brings itself, where the game's
// data holds none: the format is laid out on the guest stack for the call.
#pragma once

#include <cstdint>
#include <string_view>

#include "game/binding/game_function.h"
#include "game/shell/guest_texts.h"

template <typename... Words>
void debug_line_of_own_format(std::string_view format, Words... words) {
  const GuestFrame text(static_cast<std::uint32_t>(format.size()) + 1);
  game_call<GameFn::debug_printf>(GuestTexts(text.address()).add(format), words...);
}
