/*
 * Joins the sound layer's C++ routines to the function identifiers by which the game knows them.
 * Each row of one constant table pairs a GameFn value with a game_function instance wrapped round
 * a routine, and sound_bindings hands the table out as a view. The sound code uses the same
 * identifiers itself: sound_play, for example, runs the service through game_call with
 * GameFn::sound_service, not by a direct C++ call. Services that the layer merely uses, such as
 * mem_alloc, resource_open or the rt_sos driver calls, have no row here. The table is constant, so
 * it holds no state that changes at run time.
 */
#include "game/sound/sound_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/sound/buffer_refill.h"
#include "game/sound/driver_library_locks.h"
#include "game/sound/music.h"
#include "game/sound/sample_done.h"
#include "game/sound/sound_entries.h"
#include "game/sound/sound_fades.h"
#include "game/sound/sound_plays.h"
#include "game/sound/sound_service.h"
#include "game/sound/sound_setup.h"
#include "game/sound/voice_slots.h"

namespace {

// A row names its routine as a template argument, so a routine that is renamed or dropped from its
// header stops the build here. Only sound_sample_done asks for ReturnFrame::far_call: the driver's
// timer service far-calls it, and a far call pushes a code selector as well as the return offset,
// so the frame must match or the stack is left wrong. The other rows take the default frame. Rows
// whose identifiers end in code_start, code_begin or code_end share code_range_marker and differ
// only in the GameFn value. The array's size is deduced, so a new row needs no count changed.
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
    GameBinding{GameFn::lock_sound_memory, &game_function<&lock_sound_memory>},
    GameBinding{GameFn::unlock_sound_memory, &game_function<&unlock_sound_memory>},
    GameBinding{GameFn::sound_init, &game_function<&sound_init>},
    GameBinding{GameFn::sound_shutdown, &game_function<&sound_shutdown>},
    GameBinding{GameFn::sound_lock_timer_callback, &game_function<&sound_lock_timer_callback>},
    GameBinding{GameFn::sound_unlock_timer_callback, &game_function<&sound_unlock_timer_callback>},
    GameBinding{GameFn::sound_timer_tick, &game_function<&sound_timer_tick>},
    GameBinding{GameFn::sound_set_master_volume, &game_function<&sound_set_master_volume>},
    GameBinding{GameFn::sos_lock_library, &game_function<&sos_lock_library>},
    GameBinding{GameFn::sos_unlock_library, &game_function<&sos_unlock_library>},
    GameBinding{GameFn::dpmi_lock_linear, &game_function<&dpmi_lock_linear>},
    GameBinding{GameFn::dpmi_unlock_linear, &game_function<&dpmi_unlock_linear>},
    GameBinding{GameFn::dpmi_lock_far, &game_function<&dpmi_lock_far>},
    GameBinding{GameFn::dpmi_unlock_far, &game_function<&dpmi_unlock_far>},
    GameBinding{GameFn::sound_open_stream, &game_function<&sound_open_stream>},
    GameBinding{GameFn::music_play, &game_function<&music_play>},
    GameBinding{GameFn::music_set_active, &game_function<&music_set_active>},
    GameBinding{GameFn::music_is_playing, &game_function<&music_is_playing>},
    GameBinding{GameFn::sound_fade_step, &game_function<&sound_fade_step>},
    GameBinding{GameFn::palette_fade_step, &game_function<&palette_fade_step>},
    GameBinding{GameFn::fade_sound_and_palette, &game_function<&fade_sound_and_palette>},
    GameBinding{GameFn::sound_play_sprite_sample, &game_function<&sound_play_sprite_sample>},
    GameBinding{GameFn::sound_play_blocking, &game_function<&sound_play_blocking>},
    GameBinding{GameFn::sound_callback_code_start, &game_function<&code_range_marker>},
    GameBinding{GameFn::sound_timer_code_start, &game_function<&code_range_marker>},
    GameBinding{GameFn::sound_timer_code_end, &game_function<&code_range_marker>},
    GameBinding{GameFn::sos_play_code_begin, &game_function<&code_range_marker>},
    GameBinding{GameFn::sos_play_code_end, &game_function<&code_range_marker>},
    GameBinding{GameFn::sos_driver_code_begin, &game_function<&code_range_marker>},
    GameBinding{GameFn::sos_driver_code_end, &game_function<&code_range_marker>},
    GameBinding{GameFn::sos_caps_code_begin, &game_function<&code_range_marker>},
    GameBinding{GameFn::sos_caps_code_end, &game_function<&code_range_marker>},
    GameBinding{GameFn::sos_done_code_begin, &game_function<&code_range_marker>},
    GameBinding{GameFn::sos_done_code_end, &game_function<&code_range_marker>},
    GameBinding{GameFn::sos_lookup_code_begin, &game_function<&code_range_marker>},
    GameBinding{GameFn::sos_lookup_code_end, &game_function<&code_range_marker>},
    GameBinding{GameFn::dpmi_code_begin, &game_function<&code_range_marker>},
    GameBinding{GameFn::dpmi_code_end, &game_function<&code_range_marker>},
    GameBinding{GameFn::sos_loader_code_begin, &game_function<&code_range_marker>},
    GameBinding{GameFn::sos_loader_code_end, &game_function<&code_range_marker>},
    GameBinding{GameFn::sos_count_code_begin, &game_function<&code_range_marker>},
    GameBinding{GameFn::sos_count_code_end, &game_function<&code_range_marker>},
    GameBinding{GameFn::sos_slot_value_code_begin, &game_function<&code_range_marker>},
    GameBinding{GameFn::sos_slot_value_code_end, &game_function<&code_range_marker>},
    GameBinding{GameFn::sos_timer_event_code_begin, &game_function<&code_range_marker>},
    GameBinding{GameFn::sos_timer_event_code_end, &game_function<&code_range_marker>},
    GameBinding{GameFn::sos_detect_code_begin, &game_function<&code_range_marker>},
    GameBinding{GameFn::sos_detect_code_end, &game_function<&code_range_marker>},
    GameBinding{GameFn::sos_timer_irq_code_begin, &game_function<&code_range_marker>},
    GameBinding{GameFn::sos_timer_irq_code_end, &game_function<&code_range_marker>},
};

}  // namespace

// The span covers the constant array itself, which has static storage, so the view stays valid for
// the whole run and a caller may keep it without copying the rows. Its length follows the array: a
// row added above reaches callers with no change here.
std::span<const GameBinding> sound_bindings() { return kSoundBindings; }
