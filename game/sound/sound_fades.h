// The joint fade of the master volume and the screen palette at scene and
// mode changes. Each fade has a direction (1 up, another non-zero value
// down, 0 idle) and a level of 0 to 17; a step moves the level by one and a
// fade stops at the step that takes it past either end (18 or -1).
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kSoundFadeDirection = 0x60F3DC;
inline constexpr std::uint32_t kSoundFadeLevel = 0x60F3E0;
inline constexpr std::uint32_t kPaletteFadeLevel = 0x60F3E4;
// The game palette scaled to the level, as the DAC gets it.
inline constexpr std::uint32_t kFadedPalette = 0x60F3E8;
inline constexpr std::int32_t kFadeTopLevel = 17;

// Game functions (arguments and results as the guest sees them).

// The next sound step: the master volume at level / 17 of the smaller of the
// music and effects volumes. While effects are off the fade just stops.
void sound_fade_step();
// The next palette step: the game palette scaled to level / 17, straight to
// the DAC. Nothing while the video-busy flag is set.
void palette_fade_step();
// Fades in (target 1) or out (another non-zero target) the sound (flags bit
// 0) and the palette (flags bit 1) together, a step at least every 2 clock
// units, until both stopped. Target 0 fades nothing.
void fade_sound_and_palette(std::int32_t target, std::uint32_t flags);
