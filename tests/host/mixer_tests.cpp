/*
 * Drives the sound mixer through the game's own sample calls and compares the frames it gives with
 * values worked out by hand. A test builds a TestSample, starts it as a voice, asks for output
 * frames and, in some cases, reads the position or the done state afterwards. Voices keep their
 * place from one mix to the next, so the order of start, mix and timer calls decides the results,
 * and tests that loop over cases stop each voice before starting the next.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "game/binding/game_function.h"
#include "runtime/host/mixer.h"
#include "tests/host/sound_test.h"

namespace {

using MixerTest = SoundTest;

struct MixCase {
  const char* what;
  TestSample sample;
  std::uint32_t master_volume;
  StereoFrame expected;
};

// In these tests channels 2 plays one value on both sides and 3 reads a left and a right value per
// frame. 16-bit values come low byte first: {0x10, 0x27, 0xF0, 0xD8} is 10000, then -10000.
TestSample with(std::vector<std::uint8_t> bytes, std::uint32_t flags, std::uint32_t channels,
                std::uint32_t volume, std::uint16_t pan) {
  TestSample sample;
  sample.bytes = std::move(bytes);
  sample.flags = flags;
  sample.channels = channels;
  sample.volume = volume;
  sample.pan = pan;
  return sample;
}

// Flag 0x20 means unsigned 8-bit data centred on 128: 0xFF becomes (255 - 128) * 256 = 32512 and
// 0x00 becomes -32768. Without it the bytes are signed 16-bit values.
constexpr std::uint32_t k8 = 0x20;
// Flag 0x200 makes the pan count. Up to the middle the left side stays full while the right one
// rises, so 0x4000 gives 32512 / 2 = 16256. Past it the left side falls to nothing at 0xFFFF, and
// 0xC000 leaves it a hair under half, 16255.
constexpr std::uint32_t k8Pan = 0x220;
constexpr std::uint32_t k16 = 0;
constexpr std::uint32_t k16Pan = 0x200;

// 20000 * 0x4000 / 32767 = 10000 (truncated), then the pan gain.
const MixCase kMixCases[] = {
    {"full 8-bit byte", with({0xFF}, k8, 2, 0x7FFF, 0), 0x7FFF, {32512, 32512}},
    {"zero 8-bit byte", with({0x00}, k8, 2, 0x7FFF, 0), 0x7FFF, {-32768, -32768}},
    {"pan hard left", with({0xFF}, k8Pan, 2, 0x7FFF, 0), 0x7FFF, {32512, 0}},
    {"pan quarter", with({0xFF}, k8Pan, 2, 0x7FFF, 0x4000), 0x7FFF, {32512, 16256}},
    {"pan hard right", with({0xFF}, k8Pan, 2, 0x7FFF, 0xFFFF), 0x7FFF, {0, 32512}},
    {"pan three quarters", with({0xFF}, k8Pan, 2, 0x7FFF, 0xC000), 0x7FFF, {16255, 32512}},
    {"half voice volume", with({0x20, 0x4E}, k16, 2, 0x4000, 0), 0x7FFF, {10000, 10000}},
    {"half master volume", with({0x20, 0x4E}, k16, 2, 0x7FFF, 0), 0x4000, {10000, 10000}},
    {"16-bit stereo", with({0x10, 0x27, 0xF0, 0xD8}, k16Pan, 3, 0x7FFF, 0x8000), 0x7FFF,
     {10000, -10000}},
    {"8-bit stereo", with({0xC0, 0x40}, 0x20, 3, 0x7FFF, 0), 0x7FFF, {16384, -16384}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of MixCase;
// a failure then names the case.
void PrintTo(const MixCase& c, std::ostream* out) { *out << c.what; }

class MixTable : public MixerTest, public ::testing::WithParamInterface<MixCase> {};

}  // namespace

TEST_P(MixTable, VolumePanAndFormatGiveTheDocumentedSample) {
  const MixCase& c = GetParam();
  ASSERT_EQ(start(c.sample), 0u);
  game_call<GameFn::rt_sos_set_master_volume>(0u, c.master_volume);
  EXPECT_EQ(mix(1)[0], c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, MixTable, ::testing::ValuesIn(kMixCases));

TEST_F(MixerTest, ThirtyTwoFullScaleVoicesSaturateWithoutWrapping) {
  const TestSample loud = with({0xFF, 0x7F, 0x00, 0x80}, k16, 2, 0x7FFF, 0);
  // Handles count up from 0, so all 32 voices sound at once and their sum, 32 * 32767 = 1048544,
  // lies far outside 16 bits.
  for (int i = 0; i < 32; ++i) ASSERT_EQ(start(loud), static_cast<std::uint32_t>(i));
  const std::vector<StereoFrame> frames = mix(4);  // 22050 Hz: two frames each
  EXPECT_EQ(frames[0], (StereoFrame{32767, 32767}));
  EXPECT_EQ(frames[2], (StereoFrame{-32768, -32768}));
}

// 40000 bytes ask for 10000 frames of four bytes. The first 8192 frames fill 32768 bytes, and the
// other 7232 bytes must be silence. Flag 0x4000 loops the one-byte sample so that it still sounds
// in the last mixed frame.
TEST_F(MixerTest, ALongRequestMixes8192FramesAndZeroesTheRest) {
  TestSample loop = with({0xFF}, 0x4020, 2, 0x7FFF, 0);
  start(loop);
  // The 0xAA fill exposes bytes the mixer leaves untouched.
  std::vector<std::uint8_t> stream(40000, 0xAA);
  rt_mix_audio(nullptr, stream.data(), static_cast<int>(stream.size()));
  std::int16_t last_mixed;
  std::memcpy(&last_mixed, &stream[8192 * 4 - 2], 2);
  EXPECT_EQ(last_mixed, 32512);
  for (std::size_t i = 8192 * 4; i < stream.size(); ++i) ASSERT_EQ(stream[i], 0) << i;
}

// With flag 0x400 the step is pitch / 0x20000 source frames per output frame, rounded down to an
// index: 0x30000 steps by 1.5, so positions 0, 1.5, 3, 4.5 read frames 0, 1, 3, 4.
TEST_F(MixerTest, PitchSetsTheSourceFramesPerOutputFrame) {
  struct PitchCase {
    std::uint32_t flags;
    std::uint32_t pitch;
    std::vector<int> indexes;
  };
  const PitchCase cases[] = {
      {0x20, 0x20000, {0, 0, 1, 1, 2, 2}},   // no pitch flag: 22050 Hz
      {0x420, 0, {0, 0, 1, 1, 2, 2}},        // pitch 0: 22050 Hz
      {0x420, 0x10000, {0, 0, 1, 1, 2, 2}},  // 22050 Hz
      {0x420, 0x20000, {0, 1, 2, 3, 4, 5}},  // 44100 Hz: one for one
      {0x420, 0x30000, {0, 1, 3, 4, 6, 7}},  // 66150 Hz
      {0x420, 0x8000, {0, 0, 0, 0, 1, 1}},   // 11025 Hz
  };
  for (const PitchCase& c : cases) {
    TestSample sample = with(counting_bytes(16), c.flags, 2, 0x7FFF, 0);
    sample.pitch = c.pitch;
    const std::uint32_t handle = start(sample);
    EXPECT_EQ(source_indexes(mix(6)), c.indexes) << std::hex << c.flags << " " << c.pitch;
    game_call<GameFn::rt_sos_stop_sample>(0u, handle);
  }
}

TEST_F(MixerTest, ALoopingVoiceWrapsToTheStartOfItsBuffer) {
  struct LoopCase {
    std::uint32_t flags;
    std::uint32_t callback;
    bool loops;
  };
  const LoopCase cases[] = {
      {0x4420, 0, true},
      {0x4420, 0x4235BC, true},
      {0x0460, 0, true},         // the game's looping mark on a sample without a callback
      {0x0460, 0x4235BC, false}, // fed by its callback instead
  };
  for (const LoopCase& c : cases) {
    TestSample sample = with(counting_bytes(3), c.flags, 2, 0x7FFF, 0);
    sample.pitch = 0x20000;
    sample.callback = c.callback;
    const std::uint32_t handle = start(sample);
    // Silence reads back as index 0, the same as the first byte, so it is the returning 1 and 2
    // that prove a wrap.
    const std::vector<int> expected =
        c.loops ? std::vector<int>{0, 1, 2, 0, 1, 2, 0} : std::vector<int>{0, 1, 2, 0, 0, 0, 0};
    EXPECT_EQ(source_indexes(mix(7)), expected) << std::hex << c.flags << " " << c.callback;
    game_call<GameFn::rt_sos_stop_sample>(0u, handle);
  }
}

TEST_F(MixerTest, QueuedBuffersPlayOneAfterAnotherAndCountTheBytesPlayed) {
  TestSample first = with(counting_bytes(3), 0x420, 2, 0x7FFF, 0);
  first.pitch = 0x20000;
  const std::uint32_t handle = start(first);
  TestSample second = first;
  // These bytes read back as indexes 10 and 11, which the first buffer's 0 to 2 cannot be mistaken
  // for.
  second.bytes = {128 + 10, 128 + 11};
  EXPECT_EQ(continue_with(handle, second), 0u);
  EXPECT_EQ(source_indexes(mix(4)), (std::vector<int>{0, 1, 2, 10}));
  EXPECT_EQ(game_call<GameFn::rt_sos_get_sample_position>(0u, handle), 4u);
  EXPECT_EQ(source_indexes(mix(3)), (std::vector<int>{11, 0, 0}));
  // Only the one byte left over counts, 4 + 1 = 5; the silence after it does not move the
  // position.
  EXPECT_EQ(game_call<GameFn::rt_sos_get_sample_position>(0u, handle), 5u);
}

TEST_F(MixerTest, SixteenBitStereoFramesCountFourBytesPlayed) {
  TestSample sample = with({0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6}, 0x400, 3, 0x7FFF, 0);
  sample.pitch = 0x20000;
  const std::uint32_t handle = start(sample);
  const std::vector<StereoFrame> frames = mix(2);
  EXPECT_EQ(frames[1], (StereoFrame{0x300, 0x400}));
  EXPECT_EQ(game_call<GameFn::rt_sos_get_sample_position>(0u, handle), 8u);
}

// Running dry is not the end by itself: the voice stays active and not done until a timer call has
// warned the game, another mix has found no new data, and a second timer call reports the end.
TEST_F(MixerTest, AVoiceThatRunsOutHoldsUntilTheGameWasWarnedAndThenFinishes) {
  open_driver();
  TestSample sample = with(counting_bytes(2), 0x420, 2, 0x7FFF, 0);
  sample.pitch = 0x20000;
  const std::uint32_t handle = start(sample);
  EXPECT_EQ(source_indexes(mix(4)), (std::vector<int>{0, 1, 0, 0}));
  EXPECT_EQ(game_call<GameFn::rt_sos_sample_done>(0u, handle), 0u);
  run_timer_routine();  // warns: action 0
  mix(1);               // runs out after the warning
  EXPECT_EQ(game_call<GameFn::rt_sos_sample_done>(0u, handle), 0u);
  EXPECT_EQ(rt_count_active_voices(), 1);
  run_timer_routine();  // reports the end and frees the voice
  EXPECT_EQ(game_call<GameFn::rt_sos_sample_done>(0u, handle), 1u);
  EXPECT_EQ(rt_count_active_voices(), 0);
}
