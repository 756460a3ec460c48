// Debug lines whose format the game's data holds no text for: the format is
// laid out on the guest stack for the one call of `debug_printf`.
#pragma once

#include <cstdint>
#include <string_view>

#include "game/binding/game_function.h"
#include "game/shell/guest_texts.h"

template <typename... Words>
void print_debug_text(std::string_view format, Words... words) {
  const GuestFrame text(static_cast<std::uint32_t>(format.size()) + 1);
  game_call<GameFn::debug_printf>(GuestTexts(text.address()).add(format), words...);
}
