// The numbered sound effects of the space screens: an effect starts on one of
// the three channels unless it started too recently or its group still
// sounds; below it, sounds started, streamed or stopped by kind, and the
// background music.
#pragma once

#include <cstdint>

// What `sound_play_effect_kind` does; kinds 1, 2, 4 and 5 are also the state
// of the channel they start.
enum class SpaceSoundKind : std::uint32_t {
  music = 0,           // the first argument names the background track
  loaded_sound = 1,    // plays a `SoundEntry` the caller owns
  stream = 2,          // streams the named sound; the channel releases it
  stop_all = 3,        // frees every channel and every request
  lent_stream = 4,     // streams the named sound; the channel does not release it
  looping_stream = 5,  // streams the named sound in a loop; the channel releases it
  stop_sound = 6,      // frees the channel that plays the `SoundEntry`
};

// Game functions (arguments and results as the guest sees them).

// Starts effect `id` (0 to 131) at the effects volume, with the pan of its
// group, unless it is not allowed again yet or its group is busy; then it is
// not allowed again for 1455 clock units and its extra delay, even when no
// channel could be had. `take_over` 1 may cut off a sounding channel.
void sound_play_effect(std::int32_t id, std::uint8_t take_over);
// Does what `kind` says with `sound` (a name or a `SoundEntry`), on a channel
// marked with `group`; the entry started, or 0.
std::uint32_t sound_play_effect_kind(std::uint32_t sound, std::uint32_t kind, std::int32_t group,
                                     std::uint8_t take_over, std::uint32_t volume);
// `sound_stop_effect_group` with the group of effect `id`.
void sound_stop_effect(std::int32_t id);
