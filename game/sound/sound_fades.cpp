/*
 * Steps the sound and palette fades, each a direction and a level in guest memory, and runs them
 * together until both directions are 0. The joint fade sets the starting levels, then calls the
 * step functions in a loop paced by the game clock. Each step moves its level first and applies
 * the result only while it is in range.
 */
#include "game/sound/sound_fades.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/screen/frame_globals.h"
#include "game/records/game_clock.h"
#include "game/shell/palette.h"
#include "game/shell/small_routines.h"
#include "game/records/sound_entry.h"
#include "game/sound/voice_slots.h"
#include "runtime/host/hires_pass.h"
#include "runtime/machine/interrupts.h"

namespace {

constexpr std::int32_t kFadeUp = 1;
constexpr std::uint32_t kFadeSound = 0x1;
constexpr std::uint32_t kFadePalette = 0x2;
constexpr std::uint32_t kClockUnitsPerStep = 2;
constexpr std::uint32_t kFadedPaletteBytes = 3 * kPaletteEntries;

// A fade's direction and level in guest memory.
struct Fade {
  std::uint32_t direction, level;

  std::int32_t direction_value() const { return static_cast<std::int32_t>(rd32(direction)); }
  void stop() const { wr32(direction, 0); }
  // Sets the fade going towards `target`, from the far end.
  void start(std::int32_t target) const {
    wr32(direction, static_cast<std::uint32_t>(target));
    wr32(level, target == kFadeUp ? 0 : static_cast<std::uint32_t>(kFadeTopLevel));
  }
  // Moves the level one step; false when that took it past an end, where the
  // fade stops.
  bool advance(std::int32_t& new_level) const {
    // The level moves before it is used, so a fade up applies 1 to 17 and stops at 18, while a
    // fade down applies 16 to 0 and stops at -1.
    const auto old_level = static_cast<std::int32_t>(rd32(level));
    new_level = direction_value() == kFadeUp ? old_level + 1 : old_level - 1;
    wr32(level, static_cast<std::uint32_t>(new_level));
    if (new_level > kFadeTopLevel || new_level < 0) {
      stop();
      return false;
    }
    return true;
  }
};

constexpr Fade kSoundFade{kSoundFadeDirection, kSoundFadeLevel};
constexpr Fade kPaletteFade{kPaletteFadeState, kPaletteFadeLevel};

}  // namespace

void sound_fade_step() {
  if (!sound_effects_on()) {
    kSoundFade.stop();
    return;
  }
  std::int32_t level = 0;
  if (!kSoundFade.advance(level)) return;
  const auto loudest = static_cast<std::int32_t>(std::min(
      static_cast<std::int32_t>(rd32(kMusicVolumeSetting)), static_cast<std::int32_t>(rd32(kSoundVolume))));
  // Multiplying before dividing keeps the fraction: level 8 of a loudest 1700 gives 800, where 8 /
  // 17 alone would be 0.
  const auto volume = static_cast<std::int16_t>(level * loudest / kFadeTopLevel);
  game_call<GameFn::rt_sos_set_master_volume>(sound_driver(),
                                              static_cast<std::uint32_t>(std::int32_t{volume}));
}

void palette_fade_step() {
  // Leaving before the advance keeps the level, so the step is put off and not lost.
  if (rd32(kVideoBusy) != 0) return;
  std::int32_t level = 0;
  if (!kPaletteFade.advance(level)) return;
  const auto scale = static_cast<std::uint32_t>(level);
  // Level 17 leaves a component unchanged; at level 8 a component of 63 becomes 504 / 17, cut to
  // 29.
  for (std::uint32_t i = 0; i < kFadedPaletteBytes; ++i)
    wr8(kFadedPalette + i, static_cast<std::uint8_t>(scale * rd8(kGamePalette + i) / kFadeTopLevel));
  game_call<GameFn::set_palette_range>(kFadedPalette, kPaletteEntries, 0u, 1u);
}

void fade_sound_and_palette(std::int32_t target, std::uint32_t flags) {
  if ((flags & kFadeSound) != 0) kSoundFade.start(target);
  if ((flags & kFadePalette) != 0) kPaletteFade.start(target);
  // This also waits for a fade that was already going before the call. With effects off, the sound
  // step clears its direction, so the loop can still end.
  while (kSoundFade.direction_value() != 0 || kPaletteFade.direction_value() != 0) {
    // Read before the steps, so the time they take counts towards the wait.
    const std::uint32_t step_began = rd32(kGameClock);
    if (kPaletteFade.direction_value() != 0) game_call<GameFn::palette_fade_step>();
    if (kSoundFade.direction_value() != 0) game_call<GameFn::sound_fade_step>();
    // The host rests between polls until the timer has moved the clock on.
    const auto step_due = [step_began] {
      // The unsigned difference stays right when the clock wraps: from 0xFFFFFFFF to 1 is 2 units.
      return rd32(kGameClock) - step_began >= kClockUnitsPerStep;
    };
    while (!step_due()) {
      rt_poll_if_requested();
      if (!step_due()) rt_pacing_sleep();
    }
  }
}
