#include <gtest/gtest.h>

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/shell/small_routines.h"
#include "game/sound/sound_entry.h"
#include "game/sound/sound_setup.h"
#include "game/worlddb/sound_wait.h"
#include "runtime/host/mixer.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/sound/sound_layer_test.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/support/memory_resources.h"
#include "tests/host/sound_test.h"

// A waited sound on the real sound layer, driver and mixer: each dialog pass
// of the wait stands for the time one mixed buffer takes, after which the
// driver's timer service and the layer's service run as the game's timer
// chain runs them.

namespace {

constexpr std::size_t kFramesPerMix = 1024;
constexpr std::uint32_t kCueName = 0x28000;

class SoundWaitPlayback : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    install_sound_neighbour_fakes(fakes_);
    rt_load_segment(SegmentRegister::cs, kGameCodeSegment);
    rt_load_segment(SegmentRegister::ds, kGameDataSegment);
    rt_load_segment(SegmentRegister::ss, kGameDataSegment);
    wr16(0x589558, 0x0101);  // effects and music on
    wr32(kSoundVolume, 0x7FFF);
    wr32(kMusicVolumeSetting, 0x7FFF);
    wr32(kSoundDevice, 0xE016);
    ASSERT_EQ(game_call<GameFn::sound_init>(), 0u);
    recorder_.fake(GameFn::run_modal_dialog, 2, [this](const RecordedCall&) {
      ++passes_;
      mix(kFramesPerMix);
      game_call<GameFn::sound_timer_tick>();
      game_call<GameFn::sound_service>();
      return 0u;
    });
    recorder_.fake(GameFn::N_hr_flush, 0);
    recorder_.fake(GameFn::key_poll_char, 0, [](const RecordedCall&) { return 0u; });
  }
  void TearDown() override {
    fakes_.clear();
    SoundTest::TearDown();
  }

  std::size_t passes_ = 0;
  GameCallRecorder recorder_;

 private:
  GameFunctionFakes fakes_;
};

TEST_F(SoundWaitPlayback, AWaitedSoundPlaysToItsEndAndIsReleased) {
  // Three read buffers of 16-bit stereo frames.
  Bytes sound(0x18000, 0x40);
  g_memory_resources.members["CUE.S2R"] = sound;
  poke_text(kCueName, "CUE.S2R");
  game_call<GameFn::play_sound_and_wait>(kCueName, 1u);
  EXPECT_EQ(kWaitedSound.get(), 0u);
  // The sound's frames, resampled to the mixer's doubled rate, take this
  // many buffers, and a few more to start and to notice the end.
  const std::size_t buffers = 2 * sound.size() / 4 / kFramesPerMix;
  EXPECT_GE(passes_, buffers);
  EXPECT_LE(passes_, buffers + 8);
  EXPECT_EQ(rt_count_active_voices(), 0);
  EXPECT_TRUE(every_stream_closed());
}

}  // namespace
