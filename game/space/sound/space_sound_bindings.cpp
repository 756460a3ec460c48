/*
 * Gathers the space sound functions into one constant table that pairs each GameFn identifier with
 * the wrapped function behind it, and hands the table out as a read-only span.
 */
#include "game/space/sound/space_sound_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/space/sound/space_sound_channels.h"
#include "game/space/sound/space_sound_effects.h"
#include "game/space/sound/space_sound_queues.h"

namespace {

// The array length is deduced from the entries, so adding one needs no count changed. Each
// identifier must stand beside its own function, since a mismatched pair with a fitting wrapper
// would still compile.
constexpr std::array kSpaceSoundBindings = {
    GameBinding{GameFn::sound_play_effect_kind, &game_function<&sound_play_effect_kind>},
    GameBinding{GameFn::sound_play_effect, &game_function<&sound_play_effect>},
    GameBinding{GameFn::sound_schedule_effect, &game_function<&sound_schedule_effect>},
    GameBinding{GameFn::sound_stop_effect, &game_function<&sound_stop_effect>},
    GameBinding{GameFn::sound_stop_effect_group, &game_function<&sound_stop_effect_group>},
    GameBinding{GameFn::sound_service_delayed, &game_function<&sound_service_delayed>},
    GameBinding{GameFn::sound_queue_effect, &game_function<&sound_queue_effect>},
    GameBinding{GameFn::sound_service_channels, &game_function<&sound_service_channels>},
    GameBinding{GameFn::sound_effects_noop, &game_function<&sound_effects_noop>},
    GameBinding{GameFn::sound_effects_noop2, &game_function<&sound_effects_noop2>},
    GameBinding{GameFn::sound_service_queues, &game_function<&sound_service_queues>},
    GameBinding{GameFn::sound_channel_acquire, &game_function<&sound_channel_acquire>},
    GameBinding{GameFn::sound_group_is_busy, &game_function<&sound_group_is_busy>},
};

}  // namespace

// The span only points at the table, which has static storage, so it stays valid for the whole
// run.
std::span<const GameBinding> space_sound_bindings() { return kSpaceSoundBindings; }
