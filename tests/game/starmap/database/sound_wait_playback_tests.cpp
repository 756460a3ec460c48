#include <gtest/gtest.h>

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/starmap/database/sound_wait.h"
#include "runtime/host/mixer.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/poll.h"
#include "runtime/machine/program.h"
#include "runtime/platform/host_clock.h"
#include "tests/game/sound/sound_layer_test.h"
#include "tests/game/support/dialog_fakes.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/support/memory_resources.h"
#include "tests/host/sound_test.h"
#include "tests/support/fake_host_clock.h"

// A waited sound on the real sound layer, driver and mixer, held by the real
// dialog loop, with the game's own timer interrupt moving the clock and
// serving the driver at each poll. Only the flush of the picture is a stand-in:
// the time one frame takes, in which the host's millisecond timer asks for a
// poll and the audio device takes one mixed buffer.

namespace {

constexpr std::size_t kFramesPerMix = 1024;
constexpr std::uint32_t kCueName = 0x28000;
// A wait that flushes this many frames is taken to hang.
constexpr std::size_t kGiveUpFlushes = 500;

class SoundWaitPlayback : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    install_sound_neighbour_fakes(fakes_);
    set_host_clock(&clock_);
    poke_sound_start_up_settings();
    wr32(kTimerInstalled, 0);
    wr32(kTimerChainCounter, 0);
    game_call<GameFn::install_timer>();
    rt_poll_timer_and_input();  // the first poll only sets the time of the first period
    poke_control_case_tables();
    game_call<GameFn::init_screen_root>();
    ASSERT_EQ(game_call<GameFn::sound_init>(), 0u);
    recorder_.fake(GameFn::N_hr_flush, 0, [this](const RecordedCall&) {
      if (++flushes_ > kGiveUpFlushes) throw GuestProgramExit{99};
      for (const StereoFrame& frame : mix(kFramesPerMix))
        if (frame.left != 0 || frame.right != 0) ++sounding_frames_;
      request_poll();
      return 0u;
    });
  }
  void TearDown() override {
    game_call<GameFn::sound_shutdown>();
    game_call<GameFn::remove_timer>();
    fakes_.clear();
    set_host_clock(nullptr);
    SoundTest::TearDown();
  }

  std::size_t flushes_ = 0;
  std::size_t sounding_frames_ = 0;
  GameCallRecorder recorder_;

 private:
  OnePeriodPerLook clock_;
  GameFunctionFakes fakes_;
};

TEST_F(SoundWaitPlayback, AWaitedSoundPlaysToItsEndAndIsReleased) {
  // Three read buffers of 16-bit stereo frames.
  Bytes sound(0x18000, 0x40);
  g_memory_resources.members["CUE.S2R"] = sound;
  poke_text(kCueName, "CUE.S2R");
  const std::uint32_t clock = game_clock();
  game_call<GameFn::play_sound_and_wait>(kCueName, 1u);
  EXPECT_EQ(kWaitedSound.get(), 0u);
  // Every frame of the sound, resampled to the mixer's doubled rate, was
  // mixed, and the wait ended a few buffers after the last.
  const std::size_t frames = 2 * sound.size() / 4;
  EXPECT_EQ(sounding_frames_, frames);
  EXPECT_LE(flushes_, frames / kFramesPerMix + 8);
  EXPECT_GT(game_clock(), clock);
  EXPECT_EQ(rt_count_active_voices(), 0);
  EXPECT_TRUE(every_stream_closed());
}

}  // namespace
