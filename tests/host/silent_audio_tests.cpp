// The sound driver on a machine where no playback device opens, as the
// program starts its sound: a silent device mixes at the device's rate in
// its stead, so a streamed sound is warned, fed and ended in time and what
// waits on a voice's position (a movie's pictures) goes on.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/host/mixer.h"
#include "runtime/host/mixer_state.h"
#include "runtime/host/sos_driver.h"
#include "tests/host/sound_test.h"

namespace {

using std::chrono::steady_clock;

constexpr const char* kUnknownDriver = "no_such_audio_driver";
constexpr auto kLongestWait = std::chrono::seconds(20);
// 0.25 s at one source frame per output frame.
constexpr std::size_t kBufferFrames = 11025;

TestSample streamed_buffer() {
  TestSample sample;
  sample.bytes = counting_bytes(kBufferFrames);
  sample.flags = 0x420;    // 8-bit, pitch given
  sample.pitch = 0x20000;  // 44100 Hz: one source frame per output frame
  sample.callback = kSampleDoneCallback;
  return sample;
}

std::chrono::nanoseconds process_time() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

class SoundWithoutDevice : public SoundTest {
 protected:
  void TearDown() override {
    rt_close_audio();
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SoundTest::TearDown();
  }

  // The program's sound started with an audio driver that SDL does not
  // have, and the game's driver opened on it.
  void open_without_device() {
    set_env("SDL_AUDIODRIVER", kUnknownDriver);
    rt_start_audio();
    open_driver();
  }

  // The actions told to the sample callback.
  static inline std::vector<std::uint32_t> actions;

  // The game's answer to the first warning: one more buffer, after which the
  // sound may end.
  static void feed_once(std::uint32_t /*driver*/, std::uint32_t action, std::uint32_t handle) {
    actions.push_back(action);
    if (action == static_cast<std::uint32_t>(SosAction::buffer_running_out) && actions.size() == 1)
      continue_with(handle, streamed_buffer());
  }
};

}  // namespace

TEST_F(SoundWithoutDevice, AnUnknownAudioDriverIsOneLineOfTheLogAndTheDriverOpens) {
  open_without_device();
  open_driver();  // the game's second initialisation finds its stand-in open
  EXPECT_EQ(log_count("sound: cannot open audio: "), 1u) << log_text();
  EXPECT_EQ(log_count(kUnknownDriver), 1u) << "the line names the driver";
  EXPECT_EQ(log_count("(playing silently at 44100 Hz)\n"), 1u);
  EXPECT_EQ(log_count("sound: native SOS driver"), 2u);
  EXPECT_EQ(g_mixer.device, 0u);
}

TEST_F(SoundWithoutDevice, AStreamedSoundIsWarnedFedAndEndedAtTheDevicesRate) {
  ScopedGameFunction callback(GameFn::sound_sample_done,
                              &game_function<&SoundWithoutDevice::feed_once, ReturnFrame::far_call>);
  open_without_device();
  actions.clear();
  const auto started = steady_clock::now();
  const std::uint32_t handle = start(streamed_buffer());
  std::vector<std::uint32_t> positions;
  // The game's timer chain runs the driver's timer routine while it waits.
  while (std::find(actions.begin(), actions.end(), 2u) == actions.end()) {
    ASSERT_LT(steady_clock::now() - started, kLongestWait) << "the sound never ended";
    run_timer_routine();
    positions.push_back(game_call<GameFn::rt_sos_get_sample_position>(0u, handle));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const auto took = steady_clock::now() - started;
  EXPECT_EQ(actions, (std::vector<std::uint32_t>{0, 0, 2}))
      << "each buffer warned once, then the end";
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end() - 1));
  const std::uint32_t last_playing = *(positions.end() - 2);
  EXPECT_GT(last_playing, kBufferFrames) << "the position ran into the fed buffer";
  EXPECT_LE(last_playing, 2 * kBufferFrames);
  EXPECT_GT(std::count_if(positions.begin(), positions.end(),
                          [](std::uint32_t at) { return at > 0 && at < kBufferFrames; }),
            2)
      << "the position moved on a buffer at a time, not at once";
  // Two buffers of 0.25 s, less a device buffer for the start between two.
  EXPECT_GE(took, std::chrono::milliseconds(450)) << "mixed faster than a device plays";
}

TEST_F(SoundWithoutDevice, TheSilentDeviceSleepsBetweenItsBuffers) {
  open_without_device();
  TestSample looping = streamed_buffer();
  looping.flags |= 0x4000;
  const std::uint32_t handle = start(looping);
  const std::uint32_t before = game_call<GameFn::rt_sos_get_sample_position>(0u, handle);
  const auto cpu_before = process_time();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto cpu_used = process_time() - cpu_before;
  EXPECT_GT(game_call<GameFn::rt_sos_get_sample_position>(0u, handle), before);
  EXPECT_LT(cpu_used, std::chrono::milliseconds(100)) << "the silent device spins";
}

TEST_F(SoundWithoutDevice, ADeviceThatOpensPlaysAndNoSilentOneStarts) {
  set_env("SDL_AUDIODRIVER", "dummy");
  rt_start_audio();
  open_driver();
  EXPECT_EQ(log_count("sound: SDL audio 44100 Hz\n"), 1u);
  EXPECT_EQ(log_count("sound: cannot open audio"), 0u);
  EXPECT_NE(g_mixer.device, 0u);
  EXPECT_FALSE(g_mixer.silent_device.is_open());
}
