/*
 * Limits how often a UI sound plays by keeping a next-allowed clock time for each sound in guest
 * data. A request that comes too early is dropped, not queued.
 */
#include "game/space/keys/ship_view_sounds.h"

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/sound/space_sound_effects.h"

namespace {

constexpr std::int32_t kUiSoundInterval = 72;
constexpr std::int32_t kUiSoundGroup = 8;

}  // namespace

void ship_view_play_ui_sound(std::uint32_t sound) {
  const GuestField<std::int32_t> next_allowed = ship_view_ui_sound_time(sound);
  const std::int32_t ahead = game_clock_until(next_allowed.get());
  if (ahead >= 0) {
    // A time set here is at most 72 ahead, so 500 ahead cannot be a normal wait; it is cleared,
    // though this request stays silent.
    if (ahead > kUiSoundInterval) next_allowed.set(0);
    return;
  }
  const std::uint32_t volume = game_call<GameFn::get_sound_volume_2>();
  game_call<GameFn::sound_play_effect_kind>(ship_view_ui_sound(sound).get(),
                                            SpaceSoundKind::loaded_sound, kUiSoundGroup,
                                            std::uint8_t{0}, volume);
  next_allowed.set(game_clock_after(kUiSoundInterval));
}
