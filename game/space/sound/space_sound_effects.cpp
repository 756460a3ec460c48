/*
 * Starts and stops the space sounds on three channels. A numbered effect first passes the gates of
 * switch, id, clock and busy group, then goes on as a loaded entry or a stream name to the
 * dispatch by kind, which also handles music and the stop requests. The kinds share
 * kSelectedSoundChannel: a start leaves its channel number there, or -1 when it gets none, and
 * sound_queue_effect reads it to know which sound to wait behind.
 */
#include "game/space/sound/space_sound_effects.h"

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/records/sound_entry.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/sound/space_sound_channels.h"
#include "runtime/machine/interrupts.h"

namespace {

// `music_play`'s loop flag and start offset for the space music.
constexpr std::uint32_t kMusicLoops = 1;
constexpr std::uint32_t kMusicFromStart = 0;

std::uint32_t play_music(std::uint32_t name) {
  if (name != 0 && rd8(name) != 0) {
    game_call<GameFn::music_play>(name, kMusicLoops, kMusicFromStart, rd32(kMusicVolumeSetting));
    // Music takes none of the three channels, so -1 makes a following sound_queue_effect play at
    // once instead of waiting behind an older effect.
    kSelectedSoundChannel.set(-1);
  }
  return 0;
}

// Kinds 1, 2, 4 and 5.
std::uint32_t start_by_kind(std::uint32_t sound, SpaceSoundKind kind, std::int32_t group,
                            std::uint8_t take_over, std::uint32_t volume) {
  if (sound == 0) return 0;
  const std::int32_t number =
      static_cast<std::int32_t>(game_call<GameFn::sound_channel_acquire>(take_over));
  if (number == -1) {
    kSelectedSoundChannel.set(-1);
    return 0;
  }
  const SoundChannel channel = sound_channel(number);
  start_on_channel(channel, sound, static_cast<std::int32_t>(kind), group, volume);
  kSelectedSoundChannel.set(number);
  // For a stream the argument was a name, so the entry is read back from the channel; it is 0 when
  // the stream did not open, although the channel stays selected.
  return channel.sound().get();
}

// Stops and frees a channel's sound (released when the channel opened it),
// with its requests.
void clear_channel(SoundChannel channel) {
  const std::uint32_t sound = channel.sound().get();
  if (sound != 0) {
    game_call<GameFn::sound_stop>(sound);
    // The release looks at the channel's sound and state, so it must come before both are cleared.
    release_owned_stream(channel);
    channel.sound().set(0);
  }
  channel.group().set(kNoSoundGroup);
  channel.state().set(kChannelEmpty);
  discard_requests(channel.requests());
}

std::uint32_t stop_all() {
  for (std::int32_t n = 0; n < kSoundChannels; ++n) {
    clear_channel(sound_channel(n));
    rt_poll_if_requested();
  }
  // These requests belong to no channel, so the loop above does not reach them.
  discard_requests(kDelayedSoundRequests);
  kSelectedSoundChannel.set(-1);
  return 0;
}

std::uint32_t stop_sound(std::uint32_t sound) {
  if (sound == 0) return 0;
  for (std::int32_t n = 0; n < kSoundChannels; ++n) {
    const SoundChannel channel = sound_channel(n);
    if (channel.sound().get() == sound) {
      clear_channel(channel);
      return 0;
    }
    rt_poll_if_requested();
  }
  return 0;
}

}  // namespace

void sound_play_effect(std::int32_t id, std::uint8_t take_over) {
  if (!sound_effects_on() || !is_sound_effect_id(id)) return;
  const SoundEffect effect = sound_effect(id);
  if (!game_clock_reached(effect.next_allowed().get())) return;
  const std::int32_t group = effect.group().get();
  if (static_cast<std::uint8_t>(game_call<GameFn::sound_group_is_busy>(group)) == 1) return;
  const std::uint32_t volume = game_call<GameFn::get_sound_volume_2>();
  const std::uint32_t loaded = effect.loaded_sound().get();
  if (loaded != 0)
    game_call<GameFn::sound_play_effect_kind>(loaded, SpaceSoundKind::loaded_sound, group,
                                              take_over, volume);
  else
    game_call<GameFn::sound_play_effect_kind>(effect.name().get(), SpaceSoundKind::stream, group,
                                              take_over, volume);
  // Wrapping as the game's 32-bit sums do.
  const std::uint32_t wait =
      static_cast<std::uint32_t>(effect.extra_delay().get()) + kEffectRetriggerTime;
  // With an extra delay of 300 the effect may start again 1455 + 300 = 1755 clock units from now.
  effect.next_allowed().set(game_clock_after(static_cast<std::int32_t>(wait)));
}

std::uint32_t sound_play_effect_kind(std::uint32_t sound, std::uint32_t kind, std::int32_t group,
                                     std::uint8_t take_over, std::uint32_t volume) {
  const auto chosen = static_cast<SpaceSoundKind>(kind);
  // Music needs both switches, as the effects test below applies to it too.
  if (chosen == SpaceSoundKind::music && !music_on()) return 0;
  if (!sound_effects_on()) return 0;
  switch (chosen) {
    case SpaceSoundKind::music:
      return play_music(sound);
    case SpaceSoundKind::loaded_sound:
    case SpaceSoundKind::stream:
    case SpaceSoundKind::lent_stream:
    case SpaceSoundKind::looping_stream:
      return start_by_kind(sound, chosen, group, take_over, volume);
    case SpaceSoundKind::stop_all:
      return stop_all();
    case SpaceSoundKind::stop_sound:
      return stop_sound(sound);
  }
  return 0;
}

// The stop works by group, so other effects that share the group lose their channels too.
void sound_stop_effect(std::int32_t id) {
  if (!sound_effects_on() || !is_sound_effect_id(id)) return;
  game_call<GameFn::sound_stop_effect_group>(sound_effect(id).group().get());
}
