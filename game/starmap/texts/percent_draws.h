// The draws of the world's generators: one `random_scaled` draw of 0 to n,
// and the percentage draw (0 to 99) that most of their odds are stated on.
#pragma once

#include <cstdint>

#include "game/binding/game_function.h"

inline std::uint32_t scaled_draw(std::uint32_t n) { return game_call<GameFn::random_scaled>(n); }
inline std::uint32_t percent_draw() { return scaled_draw(99); }
