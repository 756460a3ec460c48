/*
 * Keeps sound requests until they can start. A request queued on the selected channel waits in
 * that channel's list and starts there directly once the sound has ended; a scheduled one waits in
 * kDelayedSoundRequests and goes through sound_play_effect when due. sound_service_queues drives
 * both and skips a kind of list that is empty, relying on kPendingChannelRequests for the channel
 * lists. A list owns its request blocks, so a served request is unlinked before it is freed.
 */
#include "game/space/sound/space_sound_queues.h"

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/shell/memory.h"
#include "game/shell/node_pool.h"
#include "game/shell/small_routines.h"
#include "game/records/sound_entry.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/sound/space_sound_channels.h"
#include "runtime/machine/interrupts.h"

namespace {

// A zeroed request block, 0 when no memory is left.
SoundRequest new_request(std::int32_t id) {
  const std::uint32_t block = game_call<GameFn::mem_alloc>(SoundRequest::kBytes, kNoAllocationKind,
                                                           kNoSourceFile, kNoSourceLine);
  const SoundRequest request(block);
  if (block != 0) request.effect().set(id);
  return request;
}

void free_request(SoundRequest request) {
  game_call<GameFn::mem_free>(request.address(), kNoSourceFile, kNoSourceLine);
}

// Takes the first request of the channel's list, the pending count with it;
// the id of its effect.
std::int32_t take_first_request(SoundChannel channel) {
  // The list must not be empty, or the node address would be 0; serve_channel tests for that
  // before it calls.
  const SoundRequest request(rd32(channel.requests().get() + kListNodeData));
  channel.requests().set(
      game_call<GameFn::list_remove>(channel.requests().get(), request.address()));
  kPendingChannelRequests.set(kPendingChannelRequests.get() - 1);
  const std::int32_t id = request.effect().get();
  free_request(request);
  return id;
}

// Starts effect `id` on the freed channel, at the effects volume and the pan
// of its group, unless it is not allowed yet or its group is busy.
void start_queued_effect(SoundChannel channel, std::int32_t id) {
  if (!is_sound_effect_id(id)) return;
  const SoundEffect effect = sound_effect(id);
  const std::int32_t group = effect.group().get();
  // A request turned away here is gone, since take_first_request has already freed it; nothing
  // puts it back.
  if (!game_clock_reached(effect.next_allowed().get()) ||
      static_cast<std::uint8_t>(game_call<GameFn::sound_group_is_busy>(group)) == 1)
    return;
  const std::uint32_t loaded = effect.loaded_sound().get();
  if (loaded != 0)
    start_on_channel(channel, loaded, kChannelLoadedSound, group,
                     game_call<GameFn::get_sound_volume>());
  else
    start_on_channel(channel, effect.name().get(), kChannelOwnStream, group, rd32(kSoundVolume));
  // The effect's extra delay is not added here: with one of 300, a queued start sets a wait of
  // 1455 units, where sound_play_effect sets 1755.
  effect.next_allowed().set(game_clock_after(kEffectRetriggerTime));
}

void serve_channel(SoundChannel channel) {
  if (channel.requests().get() == 0) return;
  if (channel.sound().get() != 0) {
    if (channel_sound_playing(channel)) return;
    release_owned_stream(channel);
  }
  // Cleared before the next start, because sound_group_is_busy looks through the channels and must
  // not meet the sound that was just released.
  channel.sound().set(0);
  channel.group().set(kNoSoundGroup);
  channel.state().set(kChannelEmpty);
  start_queued_effect(channel, take_first_request(channel));
}

}  // namespace

bool sound_effect_waiting(std::int32_t id, std::int32_t channel) {
  if (channel < 0 || channel >= kSoundChannels) return false;
  for (std::uint32_t node = sound_channel(channel).requests().get(); node != 0;
       node = rd32(node + kListNodeNext)) {
    if (SoundRequest(rd32(node + kListNodeData)).effect().get() == id) return true;
  }
  return false;
}

void sound_queue_effect(std::int32_t id, std::uint8_t take_over) {
  if (!sound_effects_on() || !is_sound_effect_id(id)) return;
  const std::int32_t selected = kSelectedSoundChannel.get();
  if (selected < 0 || selected >= kSoundChannels) {
    // Only this path uses take_over; a request in a channel list does not keep it, as it starts on
    // the channel it waited for.
    game_call<GameFn::sound_play_effect>(id, take_over);
    return;
  }
  const SoundRequest request = new_request(id);
  if (request.address() == 0) return;
  // Counted only after the block was had, so a failed allocation leaves the count unchanged.
  kPendingChannelRequests.set(kPendingChannelRequests.get() + 1);
  const SoundChannel channel = sound_channel(selected);
  channel.requests().set(
      game_call<GameFn::list_append>(channel.requests().get(), request.address()));
}

void sound_schedule_effect(std::int32_t id, std::int32_t delay, std::uint8_t take_over) {
  if (!sound_effects_on() || !is_sound_effect_id(id)) return;
  const SoundRequest request = new_request(id);
  if (request.address() == 0) return;
  request.due_time().set(game_clock_after(delay));
  request.take_over().set(take_over);
  kDelayedSoundRequests.set(
      game_call<GameFn::list_append>(kDelayedSoundRequests.get(), request.address()));
}

void sound_service_queues() {
  if (!sound_effects_on()) return;
  game_call<GameFn::sound_service>();
  // While the player's ship is destroyed every request keeps waiting.
  if (player_ship_destroyed()) return;
  if (kPendingChannelRequests.get() != 0) game_call<GameFn::sound_service_channels>();
  if (kDelayedSoundRequests.get() != 0) game_call<GameFn::sound_service_delayed>();
}

void sound_service_channels() {
  if (!sound_effects_on()) return;
  for (std::int32_t n = 0; n < kSoundChannels; ++n) {
    serve_channel(sound_channel(n));
    rt_poll_if_requested();
  }
}

void sound_service_delayed() {
  if (!sound_effects_on()) return;
  std::uint32_t node = kDelayedSoundRequests.get();
  while (node != 0) {
    const SoundRequest request(rd32(node + kListNodeData));
    // Requests stand in the order they were scheduled, not by due time: one with delay 500 may
    // precede one with delay 100, so the walk goes on past those not yet due.
    if (game_clock_passed(request.due_time().get())) {
      // The request is removed whether or not the effect starts, so one that is refused as busy is
      // not tried again.
      game_call<GameFn::sound_play_effect>(request.effect().get(), request.take_over().get());
      // The node goes back to the pool with the request.
      node = rd32(node + kListNodeNext);
      kDelayedSoundRequests.set(
          game_call<GameFn::list_remove>(kDelayedSoundRequests.get(), request.address()));
      free_request(request);
    } else {
      node = rd32(node + kListNodeNext);
    }
    rt_poll_if_requested();
  }
}

void sound_effects_noop() {}

void sound_effects_noop2() {}
