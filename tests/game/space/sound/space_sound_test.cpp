#include "tests/game/space/sound/space_sound_test.h"

#include "game/binding/game_function.h"
#include "game/sound/sound_entry.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The effects' names and the streams' entries lie here.
constexpr std::uint32_t kEffectNames = 0x00390000;
constexpr std::uint32_t kStreamEntries = 0x003A0000;

}  // namespace

void SpaceSoundTest::SetUp() {
  SpaceTest::SetUp();
  // A test may start afresh inside its own run.
  layer_.clear();
  sounding_.clear();
  failing_.clear();
  opened_.clear();
  systems_24_to_26 = 100;
  wr8(kSoundEffectsOn, 1);
  wr8(kMusicSwitch, 1);
  wr32(kMusicVolumeSetting, kMusicVolume);
  kSelectedSoundChannel.set(-1);
  for (std::int32_t n = 0; n < kSoundChannels; ++n) {
    sound_channel(n).state().set(kChannelEmpty);
    sound_channel(n).group().set(kNoSoundGroup);
  }
  for (std::int32_t group = 0; group <= 10; ++group) sound_group_pan(group).set(pan_of(group));
  player_ = add_ship({.kind = kPlayerShipKind});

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
  layer_.fake(GameFn::ship_max_pct_systems_24_26, 1,
              [this](const RecordedCall&) { return systems_24_to_26; });
}

std::string SpaceSoundTest::effect_name(std::int32_t id) {
  return "E" + std::to_string(id) + ".S2R";
}

SoundEffect SpaceSoundTest::streamed_effect(std::int32_t id, std::int32_t group,
                                            std::int32_t extra_delay) {
  const SoundEffect effect = sound_effect(id);
  const std::uint32_t name = kEffectNames + 16 * static_cast<std::uint32_t>(id);
  poke_text(name, effect_name(id));
  effect.group().set(group);
  effect.name().set(name);
  effect.loaded_sound().set(0);
  effect.extra_delay().set(extra_delay);
  return effect;
}

SoundEffect SpaceSoundTest::loaded_effect(std::int32_t id, std::int32_t group,
                                          std::uint32_t loaded) {
  const SoundEffect effect = streamed_effect(id, group);
  effect.loaded_sound().set(loaded);
  return effect;
}

void SpaceSoundTest::hold(std::int32_t channel, std::uint32_t sound, std::int32_t state,
                          std::int32_t start_time, std::int32_t group) {
  const SoundChannel held = sound_channel(channel);
  held.sound().set(sound);
  held.state().set(state);
  held.start_time().set(start_time);
  held.group().set(group);
  sounding_.insert(sound);
}

void SpaceSoundTest::add_requests(std::int32_t channel, const std::vector<std::int32_t>& ids) {
  const std::int32_t selected = kSelectedSoundChannel.get();
  kSelectedSoundChannel.set(channel);
  for (const std::int32_t id : ids) game_call<GameFn::sound_queue_effect>(id, 0u);
  kSelectedSoundChannel.set(selected);
}

std::vector<std::int32_t> SpaceSoundTest::waiting(std::int32_t channel) {
  std::vector<std::int32_t> ids;
  for (const std::uint32_t block : list_data(sound_channel(channel).requests().get()))
    ids.push_back(SoundRequest(block).effect().get());
  return ids;
}

std::vector<std::string> SpaceSoundTest::opened_names() const {
  std::vector<std::string> names;
  for (const RecordedCall& call : layer_.calls_of(GameFn::sound_open_stream))
    names.push_back(peek_text(call.arguments[1]));
  return names;
}

std::vector<RecordedCall> SpaceSoundTest::sound_calls() const {
  return layer_.calls_among({GameFn::sound_play, GameFn::sound_stop, GameFn::sound_release,
                             GameFn::sound_open_stream, GameFn::music_play,
                             GameFn::sound_set_volume, GameFn::sound_service});
}

std::vector<std::uint32_t> SpaceSoundTest::module_state() {
  std::vector<std::uint32_t> words;
  for (std::int32_t n = 0; n < kSoundChannels; ++n)
    for (std::uint32_t offset = 0; offset < SoundChannel::kBytes; offset += 4)
      words.push_back(rd32(sound_channel(n).address() + offset));
  words.push_back(static_cast<std::uint32_t>(kSelectedSoundChannel.get()));
  words.push_back(static_cast<std::uint32_t>(kPendingChannelRequests.get()));
  words.push_back(kDelayedSoundRequests.get());
  for (std::int32_t id = 0; id < kSoundEffects; ++id)
    words.push_back(static_cast<std::uint32_t>(sound_effect(id).next_allowed().get()));
  return words;
}
