// The three sound channels of the space effects: finding one for a new sound,
// the busy test of an effect group and the stop of a group, with the channel
// chores that the effect kinds and the request queues share.
#pragma once

#include <cstdint>

#include "game/space/scene/space_scene_records.h"

// Clock units (about 5 s) before a started effect may start again.
inline constexpr std::int32_t kEffectRetriggerTime = 1455;
// The group whose effects never wait, and the group that is silent while the
// player's systems 24 to 26 are all down.
inline constexpr std::int32_t kGroupNeverBusy = 8;
inline constexpr std::int32_t kGroupNeedingSystems = 7;

// Frees the requests of a request list (their blocks with `mem_free`) and
// empties it.
void discard_requests(GuestField<std::uint32_t> list);
// Releases the channel's sound when it is a stream the channel opened.
void release_owned_stream(SoundChannel channel);
// Its sound still sounds, as `sound_is_playing` answers.
bool channel_sound_playing(SoundChannel channel);
// Starts a sound on the channel at `volume` with the pan of `group`: the
// `SoundEntry` `sound` for kChannelLoadedSound, else a stream of the sound
// named `sound` (looping for kChannelOwnLoopingStream). The channel then holds
// it (0 when the stream could not be opened) in that state, with the group
// and the clock as its start time.
void start_on_channel(SoundChannel channel, std::uint32_t sound, std::int32_t state,
                      std::int32_t group, std::uint32_t volume);
// The scene has a player's ship and it is destroyed.
bool player_ship_destroyed();

// Game functions (arguments and results as the guest sees them).

// A channel for a new sound, 0 to 2: the first that is free or whose sound
// ended with no requests waiting (requests left on a free channel are
// dropped); else, with `take_over`, the most recently started of those
// without requests (channel 0 when each has some), cut off with its requests.
// -1 when none is had.
std::int32_t sound_channel_acquire(std::uint8_t take_over);
// 1 when an effect of `group` must not start now: the player's ship is
// destroyed or removed, the group needs systems 24 to 26 and all are down, or
// a sound of the group sounds on a channel. Group 8 never waits, nor does any
// group while the scene has no player's ship.
std::uint8_t sound_group_is_busy(std::int32_t group);
// Frees every channel that holds a sound of `group`: streams it opened are
// released, other sounds play on to their end.
void sound_stop_effect_group(std::int32_t group);
