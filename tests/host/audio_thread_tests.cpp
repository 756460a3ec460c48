// The sound driver's entries and the CD music's controls called from the game
// thread a few thousand times while their audio device renders on its own
// thread. Built with MERIX_SANITIZE=thread, the thread sanitizer reports every
// word that the two sides share without the device lock or an atomic.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "game/binding/game_function.h"
#include "runtime/host/cd_audio.h"
#include "runtime/host/mixer.h"
#include "runtime/host/mixer_state.h"
#include "runtime/host/sos_driver.h"
#include "runtime/machine/dos_file_state.h"
#include "tests/host/cd_track_files.h"
#include "tests/host/sound_test.h"
#include "tests/support/temporary_folder.h"

namespace {

constexpr int kOperations = 4000;
// The game thread pauses now and then, as a game does between frames, so
// that the devices' callbacks fall between its calls.
constexpr int kOperationsBetweenPauses = 25;
constexpr auto kPause = std::chrono::milliseconds(1);
constexpr auto kLongestRun = std::chrono::seconds(20);

class AudioThreads : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    set_env("SDL_AUDIODRIVER", "dummy");
    unset_env("MX_HIDDEN");  // hidden runs silence what both devices render
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    g_game_root = root_.path().string();
    std::filesystem::create_directories(root_ / "cdaudio");
    std::ofstream(root_ / "cdaudio/toc.txt") << "1 0 150\n2 150 60\n3 210 40\nleadout 400\n";
    write_cd_track(root_.path(), 2, 50);  // ends before its track does
    write_cd_track(root_.path(), 3, 40);
    rt_cd_audio_shutdown();
  }

  void TearDown() override {
    rt_cd_audio_shutdown();
    rt_close_audio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SoundTest::TearDown();
  }

  // A voice whose last buffer runs out gets another, as the game feeds its
  // streamed sounds from the driver's timer routine.
  static void feed_voice(std::uint32_t /*driver*/, std::uint32_t action, std::uint32_t handle) {
    if (action != static_cast<std::uint32_t>(SosAction::buffer_running_out)) return;
    TestSample more;
    more.bytes = counting_bytes(300);
    more.callback = kSampleDoneCallback;
    continue_with(handle, more);
  }

  static TestSample random_sample(std::minstd_rand& random) {
    TestSample sample;
    sample.bytes = counting_bytes(1 + random() % 3000);
    sample.flags = (random() % 2 != 0 ? 0x20u : 0u) | (random() % 4 == 0 ? 0x4000u : 0u) |
                   (random() % 2 != 0 ? 0x600u : 0u);  // 8-bit, looping, pitch and pan
    sample.channels = random() % 2 != 0 ? 2 : 3;
    sample.volume = random() % 0x10000;
    sample.pitch = 0x8000 + random() % 0x30000;
    sample.pan = static_cast<std::uint16_t>(random());
    sample.callback = random() % 2 != 0 ? kSampleDoneCallback : 0;
    return sample;
  }

  // One call of the driver's entries, chosen at random; `anchor` keeps
  // playing.
  static void call_driver(std::minstd_rand& random, std::uint32_t anchor) {
    const std::uint32_t handle = random() % kVoiceCount;
    switch (random() % 9) {
      case 0:
      case 1: start(random_sample(random)); break;
      case 2: continue_with(handle, random_sample(random)); break;
      case 3:
        if (handle != anchor) game_call<GameFn::rt_sos_stop_sample>(0u, handle);
        break;
      case 4: game_call<GameFn::rt_sos_sample_done>(0u, handle); break;
      case 5: game_call<GameFn::rt_sos_get_sample_position>(0u, handle); break;
      case 6: game_call<GameFn::rt_sos_set_sample_volume>(0u, handle, random() % 0x10000u); break;
      case 7: game_call<GameFn::rt_sos_set_master_volume>(0u, random() % 0x10000u); break;
      default: run_timer_routine(); break;
    }
  }

  // One of the CD music's controls, chosen at random.
  static void control_cd(std::minstd_rand& random) {
    switch (random() % 6) {
      case 0: rt_cd_audio_play(random() % 400, 1 + random() % 300); break;
      case 1: rt_cd_audio_stop(); break;
      case 2: rt_cd_audio_resume(); break;
      case 3: rt_cd_set_volume(static_cast<int>(random() % 300)); break;
      case 4: rt_cd_audio_status(); break;
      default: rt_cd_audio_playing(); break;
    }
  }

  // Calls `operate` kOperations times and on until `rendered` says that the
  // device rendered meanwhile.
  template <typename Operate, typename Rendered>
  static void run(Operate operate, Rendered rendered) {
    const auto deadline = std::chrono::steady_clock::now() + kLongestRun;
    for (int done = 0; done < kOperations || !rendered(); ++done) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the device did not render";
      operate();
      if (done % kOperationsBetweenPauses == 0) std::this_thread::sleep_for(kPause);
    }
  }

 private:
  TemporaryFolder root_{"audio_threads"};
};

}  // namespace

// SDL's dummy driver opens one device at a time, so each device has its turn.

TEST_F(AudioThreads, DriverEntriesRunWhileTheMixerRenders) {
  ScopedGameFunction callback(GameFn::sound_sample_done,
                              &game_function<&AudioThreads::feed_voice, ReturnFrame::far_call>);
  TestSample looping;
  looping.bytes = counting_bytes(4000);
  looping.flags = 0x4020;
  const std::uint32_t anchor = start(looping);
  open_driver();
  const auto position = [anchor] {
    return game_call<GameFn::rt_sos_get_sample_position>(0u, anchor);
  };
  const std::uint32_t anchor_start = position();
  std::minstd_rand random(63);
  run([&] { call_driver(random, anchor); }, [&] { return position() != anchor_start; });
  EXPECT_EQ(game_call<GameFn::rt_sos_sample_done>(0u, anchor), 0u) << "the anchor still plays";
  EXPECT_EQ(log_count("sound: callback to unknown code"), 0u);
}

TEST_F(AudioThreads, CdControlsRunWhileTheCdDeviceRenders) {
  // A play that moved away from its first sector was rendered.
  bool moved = false;
  std::minstd_rand random(64);
  run(
      [&] {
        control_cd(random);
        const CdPlayStatus cd = rt_cd_audio_status();
        moved = moved || (cd.playing && cd.current_sector != cd.start_sector);
      },
      [&] { return moved; });
  EXPECT_EQ(log_count("cdaudio: cannot open audio"), 0u);
  rt_cd_audio_stop();
  rt_cd_audio_stop();
  EXPECT_EQ(rt_cd_audio_playing(), 0);
}
