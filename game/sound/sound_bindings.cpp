#include "game/sound/sound_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/sound/buffer_refill.h"
#include "game/sound/sample_done.h"
#include "game/sound/sound_entries.h"
#include "game/sound/sound_service.h"
#include "game/sound/voice_slots.h"

namespace {

constexpr std::array kSoundBindings = {
    GameBinding{GameFn::sample_flags_from_name, &game_function<&sample_flags_from_name>},
    GameBinding{GameFn::sound_load, &game_function<&sound_load>},
    GameBinding{GameFn::sound_release, &game_function<&sound_release>},
    GameBinding{GameFn::sound_entry_name, &game_function<&sound_entry_name>},
    GameBinding{GameFn::sound_play, &game_function<&sound_play>},
    GameBinding{GameFn::sound_stop, &game_function<&sound_stop>},
    GameBinding{GameFn::sound_is_playing, &game_function<&sound_is_playing>},
    GameBinding{GameFn::sound_set_volume, &game_function<&sound_set_volume>},
    GameBinding{GameFn::sound_service, &game_function<&sound_service>},
    GameBinding{GameFn::sound_start_voice, &game_function<&sound_start_voice>},
    GameBinding{GameFn::sound_stream_refill, &game_function<&sound_stream_refill>},
    GameBinding{GameFn::sound_sample_done,
                &game_function<&sound_sample_done, ReturnFrame::far_call>},
};

}  // namespace

std::span<const GameBinding> sound_bindings() { return kSoundBindings; }
