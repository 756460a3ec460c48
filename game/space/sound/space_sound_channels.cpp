#include "game/space/sound/space_sound_channels.h"

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/records/sound_entry.h"
#include "runtime/machine/interrupts.h"

namespace {

// The player's set, as the percentage getters take it.
constexpr std::uint32_t kPlayerSystemSet = 0;
// `sound_open_stream`'s tag and start offset, and `sound_set_volume`'s entry
// that makes the value the next sound's pan.
constexpr std::uint32_t kStreamTag = 0;
constexpr std::uint32_t kStreamFromStart = 0;
constexpr std::uint32_t kNextSoundPan = 0;

// The player's ship of the scene, 0 when there is no scene or no such ship.
std::uint32_t scene_player_ship() {
  return kShipListPointer.get() == 0 ? 0 : ShipList(kShipListPointer.get()).player().get();
}

void empty_channel(SoundChannel channel) {
  channel.sound().set(0);
  channel.group().set(kNoSoundGroup);
  channel.state().set(kChannelEmpty);
}

// The channel to cut off for a new sound: of those without requests the one
// started last, its age taken as an unsigned difference to the clock, the
// lower number on equal ages; channel 0 when every channel has requests.
std::int32_t channel_to_take_over() {
  std::int32_t chosen = -1;
  std::uint32_t youngest = 0;
  for (std::int32_t n = 0; n < kSoundChannels; ++n) {
    const SoundChannel channel = sound_channel(n);
    if (channel.sound().get() != 0 && channel.requests().get() == 0) {
      const std::uint32_t age =
          game_clock() - static_cast<std::uint32_t>(channel.start_time().get());
      if (chosen == -1 || age < youngest) {
        chosen = n;
        youngest = age;
      }
    }
    rt_poll_if_requested();
  }
  return chosen == -1 ? 0 : chosen;
}

// Its own streams are released, other sounds stopped.
void cut_off(SoundChannel channel) {
  if (channel.owns_stream())
    game_call<GameFn::sound_release>(channel.sound().get());
  else if (channel.state().get() == kChannelLoadedSound ||
           channel.state().get() == kChannelLentStream)
    game_call<GameFn::sound_stop>(channel.sound().get());
  discard_requests(channel.requests());
  empty_channel(channel);
}

}  // namespace

void discard_requests(GuestField<std::uint32_t> list) {
  if (list.get() != 0)
    game_call<GameFn::list_destroy>(list.get(), guest_address_of(GameFn::mem_free));
  list.set(0);
}

void release_owned_stream(SoundChannel channel) {
  if (channel.owns_stream()) game_call<GameFn::sound_release>(channel.sound().get());
}

bool channel_sound_playing(SoundChannel channel) {
  return static_cast<std::uint8_t>(game_call<GameFn::sound_is_playing>(channel.sound().get())) != 0;
}

void start_on_channel(SoundChannel channel, std::uint32_t sound, std::int32_t state,
                      std::int32_t group, std::uint32_t volume) {
  game_call<GameFn::sound_set_volume>(kNextSoundPan, sound_group_pan(group).get());
  if (state == kChannelLoadedSound) {
    game_call<GameFn::sound_play>(sound, volume);
    channel.sound().set(sound);
  } else {
    const std::uint32_t loops = state == kChannelOwnLoopingStream ? 1 : 0;
    channel.sound().set(
        game_call<GameFn::sound_open_stream>(kStreamTag, sound, loops, kStreamFromStart, volume));
  }
  channel.state().set(state);
  channel.start_time().set(static_cast<std::int32_t>(game_clock()));
  channel.group().set(group);
}

bool player_ship_destroyed() {
  const std::uint32_t player = scene_player_ship();
  return player != 0 && (ShipRecord(player).flags().get() & kShipDestroyed) != 0;
}

std::int32_t sound_channel_acquire(std::uint8_t take_over) {
  for (std::int32_t n = 0; n < kSoundChannels; ++n) {
    const SoundChannel channel = sound_channel(n);
    if (channel.sound().get() == 0) {
      empty_channel(channel);
      discard_requests(channel.requests());
      return n;
    }
    // A channel whose sound ended but that still has requests is left to its
    // queue.
    if (!channel_sound_playing(channel) && channel.requests().get() == 0) {
      release_owned_stream(channel);
      empty_channel(channel);
      return n;
    }
    rt_poll_if_requested();
  }
  if (take_over == 0) return -1;
  const std::int32_t taken = channel_to_take_over();
  cut_off(sound_channel(taken));
  return taken;
}

std::uint8_t sound_group_is_busy(std::int32_t group) {
  const std::uint32_t player = scene_player_ship();
  if (group == kGroupNeverBusy || player == 0) return 0;
  const ShipRecord ship(player);
  if ((ship.flags().get() & kShipDestroyed) != 0 || ship.removed().get() != 0) return 1;
  if (group == kGroupNeedingSystems &&
      game_call<GameFn::ship_max_pct_systems_24_26>(kPlayerSystemSet) == 0)
    return 1;
  for (std::int32_t n = 0; n < kSoundChannels; ++n) {
    const SoundChannel channel = sound_channel(n);
    if (channel.sound().get() != 0 && channel_sound_playing(channel) &&
        channel.group().get() == group)
      return 1;
    rt_poll_if_requested();
  }
  return 0;
}

void sound_stop_effect_group(std::int32_t group) {
  if (!sound_effects_on()) return;
  for (std::int32_t n = 0; n < kSoundChannels; ++n) {
    const SoundChannel channel = sound_channel(n);
    if (channel.sound().get() != 0 && channel.group().get() == group) {
      release_owned_stream(channel);
      channel.sound().set(0);
      discard_requests(channel.requests());
    }
    rt_poll_if_requested();
  }
}
