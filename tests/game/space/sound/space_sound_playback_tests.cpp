// A chain of space sound effects on the real sound layer, sound driver and
// mixer: the effects stream tiny samples of the game's archive (served from
// host memory), and the test moves the clock, runs the driver's timer service
// and the frame's queue service, and mixes, watching the mixer's voices.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/host/audio_device_lock.h"
#include "runtime/host/mixer.h"
#include "runtime/host/mixer_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/sound/sound_layer_test.h"
#include "tests/game/support/memory_resources.h"
#include "tests/host/sound_test.h"

namespace {

constexpr std::size_t kMixedFrames = 1024;
constexpr std::uint32_t kEffectNameTexts = 0x00390000;
constexpr std::size_t kSampleFrames = 2048;

// 16-bit stereo frames that all hold `level`.
Bytes level_sound(std::int16_t level) {
  Bytes bytes;
  for (std::size_t i = 0; i < 2 * kSampleFrames; ++i) {
    bytes.push_back(static_cast<std::uint8_t>(level));
    bytes.push_back(static_cast<std::uint8_t>(level >> 8));
  }
  return bytes;
}

// A voice of the mixer and the level its playing buffer holds.
struct VoiceLevel {
  std::size_t voice;
  std::int16_t level;
  friend bool operator==(const VoiceLevel&, const VoiceLevel&) = default;
};

void PrintTo(const VoiceLevel& sounding, std::ostream* out) {
  *out << "voice " << sounding.voice << " level 0x" << std::hex << sounding.level;
}

std::vector<VoiceLevel> sounding_voices() {
  const MixerLock lock;
  std::vector<VoiceLevel> sounding;
  for (std::size_t v = 0; v < kVoiceCount; ++v) {
    const MixerVoice& voice = g_mixer.voices[v];
    if (!voice.active || voice.queue.empty() || voice.queue.front().data.size() < 2) continue;
    const std::vector<std::uint8_t>& data = voice.queue.front().data;
    sounding.push_back({v, static_cast<std::int16_t>(data[0] | data[1] << 8)});
  }
  return sounding;
}

class SpaceSoundPlayback : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    start_sound_layer(fakes_);
    if (HasFatalFailure()) return;
    kSelectedSoundChannel.set(-1);
    for (std::int32_t n = 0; n < kSoundChannels; ++n) {
      sound_channel(n).state().set(kChannelEmpty);
      sound_channel(n).group().set(kNoSoundGroup);
    }
  }
  void TearDown() override {
    game_call<GameFn::sound_shutdown>();
    fakes_.clear();
    SoundTest::TearDown();
  }

  static void add_effect(std::int32_t id, std::int32_t group, std::int16_t level) {
    const std::string name = "E" + std::to_string(id) + ".S2R";
    g_memory_resources.members[name] = level_sound(level);
    const std::uint32_t text = kEffectNameTexts + 16 * static_cast<std::uint32_t>(id);
    poke_text(text, name);
    const SoundEffect effect = sound_effect(id);
    effect.group().set(group);
    effect.name().set(text);
    sound_group_pan(group).set(0x8000);
  }

 private:
  GameFunctionFakes fakes_;
};

TEST_F(SpaceSoundPlayback, AQueuedChainPlaysInOrderOnOneVoice) {
  add_effect(107, 1, 0x1000);
  add_effect(71, 2, 0x2000);
  add_effect(72, 3, 0x3000);
  game_call<GameFn::sound_play_effect>(107, 0u);
  game_call<GameFn::sound_queue_effect>(71, 0u);
  game_call<GameFn::sound_queue_effect>(72, 0u);
  EXPECT_EQ(kSelectedSoundChannel.get(), 0);

  // Each frame: a mixed buffer, the driver's timer service, four clock units
  // and the queue service.
  std::vector<VoiceLevel> heard;
  std::size_t sounding_frames = 0;
  for (int frame = 0; frame < 40; ++frame) {
    for (const VoiceLevel& sounding : sounding_voices())
      if (heard.empty() || heard.back() != sounding) heard.push_back(sounding);
    for (const StereoFrame& mixed : mix(kMixedFrames))
      if (mixed.left != 0) ++sounding_frames;
    game_call<GameFn::sound_timer_tick>();
    wr32(kGameClock, game_clock() + 4);
    game_call<GameFn::sound_service_queues>();
  }
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard,
            (std::vector<VoiceLevel>{
                {heard[0].voice, 0x1000}, {heard[0].voice, 0x2000}, {heard[0].voice, 0x3000}}));
  // Every frame of the three, at the mixer's doubled rate.
  EXPECT_EQ(sounding_frames, 3 * 2 * kSampleFrames);
  EXPECT_EQ(kPendingChannelRequests.get(), 0);
  EXPECT_EQ(rt_count_active_voices(), 0);

  game_call<GameFn::sound_play_effect_kind>(0u, 3u, 8, 0u, 0u);
  EXPECT_TRUE(every_stream_closed());
}

}  // namespace
