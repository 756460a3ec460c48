#include <gtest/gtest.h>

#include <vector>

#include "game/binding/game_function.h"
#include "game/sound/music.h"
#include "game/records/sound_entry.h"
#include "game/sound/sound_setup.h"
#include "game/sound/voice_slots.h"
#include "runtime/host/mixer.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/sound/sound_layer_test.h"
#include "tests/game/support/memory_resources.h"
#include "tests/host/sound_test.h"

// The sound layer on the real sound driver: the mixer plays what the layer
// hands it, and the driver's timer service, reached as the game's timer hook
// reaches it, calls the layer back.

namespace {

constexpr std::size_t kFramesPerMix = 1024;

// The driver's own playback of a sound's 16-bit stereo bytes started
// directly as one buffer: what the layer's playing must sound like.
class LayerOnDriver : public SoundTest {
 protected:
  static std::vector<StereoFrame> played_as_one_buffer(const Bytes& sound, std::size_t mixes) {
    TestSample whole;
    whole.bytes = sound;
    whole.flags = 0x100;
    whole.channels = 3;
    start(whole);
    std::vector<StereoFrame> played;
    for (std::size_t i = 0; i < mixes; ++i) {
      const std::vector<StereoFrame> frames = mix(kFramesPerMix);
      played.insert(played.end(), frames.begin(), frames.end());
    }
    return played;
  }
};

class SoundPlayback : public LayerOnDriver {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    install_sound_neighbour_fakes(fakes_);
    poke_sound_layer_ready();
    open_driver();
    game_call<GameFn::rt_sos_get_capabilities>(sound_driver(), kSoundCapabilities,
                                               std::uint32_t{kGameDataSegment});
  }
  void TearDown() override {
    fakes_.clear();
    SoundTest::TearDown();
  }

 private:
  GameFunctionFakes fakes_;
};

// 16-bit two-channel frames, each unlike its neighbours.
Bytes stereo_sound(std::size_t frames) {
  Bytes bytes;
  for (std::size_t i = 0; i < frames; ++i) {
    const auto left = static_cast<std::uint16_t>(i * 37 + 11);
    const auto right = static_cast<std::uint16_t>(0x8000 - i * 53);
    for (const std::uint16_t sample : {left, right}) {
      bytes.push_back(static_cast<std::uint8_t>(sample));
      bytes.push_back(static_cast<std::uint8_t>(sample >> 8));
    }
  }
  return bytes;
}

}  // namespace

TEST_F(SoundPlayback, ASoundOfSeveralHalvesSoundsAsItsBytesDoInOneBuffer) {
  // Three halves and a quarter.
  const Bytes sound = stereo_sound(0x34000 / 4);
  g_memory_resources.members["LONG.S2R"] = sound;
  poke_text(0x28000, "LONG.S2R");
  const SoundEntry entry(game_call<GameFn::sound_load>(0x28000u, 0u, 0u));
  ASSERT_NE(entry.address(), 0u);
  game_call<GameFn::sound_play>(entry.address(), 0x7FFFu);

  // Long enough for every frame, each twice at 44100 Hz, and some silence.
  const std::size_t mixes = 2 * sound.size() / 4 / kFramesPerMix + 8;
  std::vector<StereoFrame> played;
  for (std::size_t i = 0; i < mixes; ++i) {
    const std::vector<StereoFrame> frames = mix(kFramesPerMix);
    played.insert(played.end(), frames.begin(), frames.end());
    run_timer_routine();
    game_call<GameFn::sound_service>();
  }
  EXPECT_EQ(entry.state().get(), SoundState::loaded);
  EXPECT_EQ(rd32(kActiveSounds), 0u) << "off the list";
  EXPECT_EQ(rd32(kFreeSlotCount), kVoiceSlotCount);
  for (std::uint32_t n = 0; n < kVoiceSlotCount; ++n) EXPECT_EQ(slot_handle(n).get(), -1);
  EXPECT_EQ(rt_count_active_voices(), 0);

  const std::vector<StereoFrame> reference = played_as_one_buffer(sound, mixes);
  EXPECT_TRUE(played == reference);
}

namespace {

// Sound brought up by `sound_init` over the real driver and mixer; the
// driver's timer service is reached through the layer's own timer hook.
class SoundStartUp : public LayerOnDriver {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    start_sound_layer(fakes_);
  }
  void TearDown() override {
    fakes_.clear();
    SoundTest::TearDown();
  }

  // `count` mixes of kFramesPerMix frames, each followed by the timer hook
  // and a pass of the sound service.
  std::vector<StereoFrame> play_for(std::size_t count) {
    std::vector<StereoFrame> played;
    for (std::size_t i = 0; i < count; ++i) {
      const std::vector<StereoFrame> frames = mix(kFramesPerMix);
      played.insert(played.end(), frames.begin(), frames.end());
      game_call<GameFn::sound_timer_tick>();
      game_call<GameFn::sound_service>();
    }
    return played;
  }

 private:
  GameFunctionFakes fakes_;
};

}  // namespace

TEST_F(SoundStartUp, AStreamOfSeveralBuffersPlaysEveryByteOnceInOrder) {
  EXPECT_EQ(rd32(kDriverTimerOffset), 0xFFF000F0u);
  EXPECT_EQ(kDriverCapabilities.bits_per_sample().get(), 16u);
  // Five read buffers and a bit.
  const Bytes sound = stereo_sound(0x28400 / 4);
  g_memory_resources.members["SPEECH.S2R"] = sound;
  poke_text(0x28000, "SPEECH.S2R");
  const SoundEntry entry(
      game_call<GameFn::sound_open_stream>(9u, 0x28000u, 0u, 0u, 0x7FFFu));
  ASSERT_NE(entry.address(), 0u);

  const std::size_t mixes = 2 * sound.size() / 4 / kFramesPerMix + 8;
  const std::vector<StereoFrame> played = play_for(mixes);
  EXPECT_EQ(entry.state().get(), SoundState::loaded) << "played to its end";
  EXPECT_EQ(rt_count_active_voices(), 0);

  // The first record is empty: the sound starts with the first timer
  // service, one mix in, and then runs as the same bytes in one buffer.
  std::vector<StereoFrame> reference(kFramesPerMix);
  const std::vector<StereoFrame> rest = played_as_one_buffer(sound, mixes - 1);
  reference.insert(reference.end(), rest.begin(), rest.end());
  EXPECT_TRUE(played == reference);
  game_call<GameFn::sound_release>(entry.address());
  EXPECT_TRUE(every_stream_closed());
}

TEST_F(SoundStartUp, AShortWholeLoopingTrackSoundsPastItsEndAndShutdownStopsIt) {
  // 1024 frames: 2048 output frames at the mixer's rate.
  const Bytes track = stereo_sound(1024);
  g_memory_resources.members["LOOP.S2R"] = track;
  poke_text(0x28000, "LOOP.S2R");
  game_call<GameFn::music_play>(0x28000u, 1u, 0u, 0x7FFFu);
  const SoundEntry music(rd32(kMusicEntry));
  ASSERT_NE(music.address(), 0u);
  EXPECT_EQ(music.state().get(), SoundState::music);

  const std::vector<StereoFrame> played = play_for(8);
  ASSERT_NE(played[0], (StereoFrame{0, 0}));
  for (std::size_t i = 2048; i < played.size(); ++i)
    ASSERT_EQ(played[i], played[i % 2048]) << "frame " << i;
  EXPECT_NE(game_call<GameFn::music_is_playing>(), 0u);

  game_call<GameFn::sound_shutdown>();
  EXPECT_EQ(rt_count_active_voices(), 0) << "the driver let go of every voice";
  EXPECT_EQ(rd8(kSoundUp), 1u);
  game_call<GameFn::sound_release>(music.address());
}
