#include "game/worlddb/worlddb_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/worlddb/sound_wait.h"

namespace {

constexpr std::array kWorlddbBindings = {
    GameBinding{GameFn::play_sound_and_wait, &game_function<&play_sound_and_wait>},
};

}  // namespace

std::span<const GameBinding> worlddb_bindings() { return kWorlddbBindings; }
