/*
 * Answers the game's sound calls from a set of the entries that are sounding, while effects,
 * channels and requests remain records in guest memory. Playing or opening adds an entry to the
 * set, stopping or releasing removes it, and sound_is_playing reads it; a test changes the same
 * set through start_sound and end_sound.
 */
#include "tests/game/support/space_sound_layer.h"

#include "game/binding/game_function.h"
#include "game/shell/node_pool.h"
#include "runtime/machine/guest_memory.h"
#include "tests/support/guest_machine_test.h"

namespace {

// The effects' names and the streams' entries lie here.
constexpr std::uint32_t kEffectNames = 0x00390000;
constexpr std::uint32_t kStreamEntries = 0x003A0000;

}  // namespace

std::string SpaceSoundLayer::effect_name(std::int32_t id) { return "E" + std::to_string(id) + ".S2R"; }

SoundEffect SpaceSoundLayer::streamed_effect(std::int32_t id, std::int32_t group,
                                             std::int32_t extra_delay) {
  const SoundEffect effect = sound_effect(id);
  // Each id has 16 bytes for its name, so effect 107 has its text at 0x00390000 + 0x6B0. Ids up to
  // 4095 stay below the stream entries.
  const std::uint32_t name = kEffectNames + 16 * static_cast<std::uint32_t>(id);
  poke_text(name, effect_name(id));
  effect.group().set(group);
  effect.name().set(name);
  effect.loaded_sound().set(0);
  effect.extra_delay().set(extra_delay);
  return effect;
}

SoundEffect SpaceSoundLayer::loaded_effect(std::int32_t id, std::int32_t group,
                                           std::uint32_t loaded) {
  // The effect keeps its name and an extra delay of 0; only the zero in loaded_sound is replaced.
  const SoundEffect effect = streamed_effect(id, group);
  effect.loaded_sound().set(loaded);
  return effect;
}

std::vector<std::int32_t> SpaceSoundLayer::waiting(std::int32_t channel) {
  std::vector<std::int32_t> ids;
  // Each node's data word is the address of a request, and the request gives the effect's id. An
  // empty queue starts at 0 and yields an empty vector.
  for (std::uint32_t node = sound_channel(channel).requests().get(); node != 0;
       node = rd32(node + kListNodeNext))
    ids.push_back(SoundRequest(rd32(node + kListNodeData)).effect().get());
  return ids;
}

void SpaceSoundLayer::install_sound_layer() {
  // Clearing all four lets a second call start afresh, with stream entries counted from the first
  // address again.
  layer_.clear();
  sounding_.clear();
  failing_.clear();
  opened_.clear();
  wr8(kSoundEffectsOn, 1);
  wr8(kMusicSwitch, 1);
  wr32(kMusicVolumeSetting, kMusicVolume);
  kSelectedSoundChannel.set(-1);
  for (std::int32_t n = 0; n < kSoundChannels; ++n) {
    sound_channel(n).state().set(kChannelEmpty);
    sound_channel(n).group().set(kNoSoundGroup);
  }
  // The bounds are inclusive: eleven groups, from pan 0x1000 for group 0 to 0x100A for group 10.
  for (std::int32_t group = 0; group <= 10; ++group) sound_group_pan(group).set(pan_of(group));

  layer_.fake(GameFn::sound_play, 2, [this](const RecordedCall& call) {
    sounding_.insert(call.arguments[0]);
    return 0u;
  });
  for (const GameFn ending : {GameFn::sound_stop, GameFn::sound_release})
    layer_.fake(ending, 1, [this](const RecordedCall& call) {
      sounding_.erase(call.arguments[0]);
      return 0u;
    });
  layer_.fake(GameFn::sound_is_playing, 1, [this](const RecordedCall& call) {
    return sounding_.contains(call.arguments[0]) ? 1u : 0u;
  });
  layer_.fake(GameFn::sound_open_stream, 5, [this](const RecordedCall& call) -> std::uint32_t {
    // A failing name is answered with 0 and uses up no entry. Entries lie 0x100 apart: the first
    // stream gets 0x003A0000, the third 0x003A0200.
    if (failing_.contains(peek_text(call.arguments[1]))) return 0;
    const std::uint32_t entry = kStreamEntries + 0x100 * static_cast<std::uint32_t>(opened_.size());
    opened_.push_back(entry);
    sounding_.insert(entry);
    return entry;
  });
  layer_.fake(GameFn::sound_set_volume, 2, [](const RecordedCall&) { return 0u; });
  layer_.fake(GameFn::music_play, 4, [](const RecordedCall&) { return 0u; });
  layer_.fake(GameFn::sound_service, 0);
  layer_.fake(GameFn::get_sound_volume, 0,
              [](const RecordedCall&) { return kEffectsVolumeSetting; });
  layer_.fake(GameFn::get_sound_volume_2, 0, [](const RecordedCall&) { return kEffectsVolume; });
}

std::vector<std::string> SpaceSoundLayer::opened_names() const {
  std::vector<std::string> names;
  for (const RecordedCall& call : layer_.calls_of(GameFn::sound_open_stream))
    names.push_back(peek_text(call.arguments[1]));
  return names;
}
