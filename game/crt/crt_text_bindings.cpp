#include "game/crt/crt_text_bindings.h"

#include <array>

#include "game/binding/game_function.h"

namespace {

constexpr std::array<GameBinding, 0> kBindings = {};

}  // namespace

std::span<const GameBinding> crt_text_bindings() { return kBindings; }
