#include "game/crt/crt_core_bindings.h"

#include <array>

#include "game/binding/game_function.h"

namespace {

constexpr std::array<GameBinding, 0> kBindings = {};

}  // namespace

std::span<const GameBinding> crt_core_bindings() { return kBindings; }
