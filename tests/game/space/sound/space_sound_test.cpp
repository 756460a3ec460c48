/*
 * Sets up the scene and the faked sound layer for the space sound tests, and gives them ways to
 * put channels and requests into a known state. Channel records are written directly, whereas
 * requests go through the module's own queue, so their blocks and the pending count are real.
 */
#include "tests/game/space/sound/space_sound_test.h"

#include "game/binding/game_function.h"
#include "game/records/sound_entry.h"
#include "runtime/machine/guest_memory.h"

void SpaceSoundTest::SetUp() {
  SpaceTest::SetUp();
  // A test may start afresh inside its own run.
  install_sound_layer();
  systems_24_to_26 = 100;
  player_ = add_ship({.kind = kPlayerShipKind});
  // Reads the member at each call, so a test can change the answer later.
  sound_layer().fake(GameFn::ship_max_pct_systems_24_26, 1,
                     [this](const RecordedCall&) { return systems_24_to_26; });
}

void SpaceSoundTest::hold(std::int32_t channel, std::uint32_t sound, std::int32_t state,
                          std::int32_t start_time, std::int32_t group) {
  const SoundChannel held = sound_channel(channel);
  held.sound().set(sound);
  held.state().set(state);
  held.start_time().set(start_time);
  held.group().set(group);
  start_sound(sound);
}

// The queue adds to the selected channel, so the selection is switched and then restored. Callers
// hold a sound on the channel first.
void SpaceSoundTest::add_requests(std::int32_t channel, const std::vector<std::int32_t>& ids) {
  const std::int32_t selected = kSelectedSoundChannel.get();
  kSelectedSoundChannel.set(channel);
  for (const std::int32_t id : ids) game_call<GameFn::sound_queue_effect>(id, 0u);
  kSelectedSoundChannel.set(selected);
}

std::vector<RecordedCall> SpaceSoundTest::sound_calls() const {
  return sound_layer().calls_among({GameFn::sound_play, GameFn::sound_stop, GameFn::sound_release,
                             GameFn::sound_open_stream, GameFn::music_play,
                             GameFn::sound_set_volume, GameFn::sound_service});
}

// Lists appear only by their words in the records, so a changed request block goes unnoticed.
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
