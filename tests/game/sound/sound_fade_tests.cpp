/*
 * Runs the sound and palette fades to their end on a fake clock and checks each volume sent to the
 * driver and each palette put on the screen. A fade waits for the game clock, which moves only
 * when a poll delivers the timer interrupt to the test's handler; the handler then requests the
 * next poll and so keeps the fade going. Recorded driver calls give the volumes, and a copy taken
 * at each palette call gives the colours. Single steps are also called directly, with the fade
 * state written by hand.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/binding/game_function.h"
#include "game/screen/frame_globals.h"
#include "game/records/game_clock.h"
#include "game/shell/palette.h"
#include "game/shell/small_routines.h"
#include "game/records/sound_entry.h"
#include "game/sound/sound_fades.h"
#include "game/sound/voice_slots.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/poll.h"
#include "runtime/machine/program.h"
#include "runtime/platform/host_clock.h"
#include "tests/game/sound/sound_layer_test.h"
#include "tests/support/fake_host_clock.h"

// The fades of the master volume and the palette, stepped on the game clock
// that a test timer handler advances as the poll delivers its interrupts.

namespace {

constexpr std::uint32_t kFadeDriverHandle = 0x5A;
constexpr std::uint32_t kFadeMusicSetting = 0x5000;
// Smaller than the music setting, so this is the one that governs the volume; volumes_for relies
// on the same 0x3000.
constexpr std::uint32_t kEffectsSetting = 0x3000;
// Far above the 18 interrupts that a whole fade takes, so only a fade that fails to end reaches
// it.
constexpr unsigned kGiveUpInterrupts = 200;
// An interrupt vector needs a guest address, so the handler borrows that of an existing game
// function, which handler_ replaces while the fixture lives.
constexpr GameFn kTimerHandlerSlot = GameFn::menu_resume_button;

unsigned g_fade_interrupts = 0;

// The game's timer handler as far as the fade sees it: the clock goes on by
// 4, and the host timer asks for the next poll.
void fade_timer_handler() {
  // The exception is the way out of a fade that would otherwise wait forever and hang the test
  // run.
  if (++g_fade_interrupts > kGiveUpInterrupts) throw GuestProgramExit{99};
  wr32(kGameClock, rd32(kGameClock) + 4);
  request_poll();
}

class Fades : public SoundLayerTest {
 protected:
  void SetUp() override {
    SoundLayerTest::SetUp();
    // The fake clock has to be in place before the first poll below, which takes its starting time
    // from it.
    set_host_clock(&clock_);
    rt_set_pm_vector(kTimerVector, guest_address_of(kTimerHandlerSlot));
    rt_poll_timer_and_input();  // the first poll only sets the time of the first period
    g_fade_interrupts = 0;
    wr32(kSoundDriverHandle, kFadeDriverHandle);
    wr32(kMusicVolumeSetting, kFadeMusicSetting);
    wr32(kSoundVolume, kEffectsSetting);
    // Colour values run from 0 to 63 and repeat, the same pattern that palette_at scales.
    for (std::uint32_t i = 0; i < 768; ++i) wr8(kGamePalette + i, static_cast<std::uint8_t>(i % 64));
    recorder_.fake(GameFn::rt_sos_set_master_volume, 2);
    recorder_.fake(GameFn::set_palette_range, 4, [this](const RecordedCall&) {
      // Copied at the moment of the call, because the next step writes its colours over the same
      // guest buffer.
      palettes_.push_back(peek_bytes(kFadedPalette, 768));
      return 0u;
    });
  }
  void TearDown() override {
    // The clock is a member of the fixture, so the global pointer to it is taken back before the
    // fixture is destroyed.
    set_host_clock(nullptr);
    SoundLayerTest::TearDown();
  }

  void fade(std::int32_t target, std::uint32_t flags) {
    // Starts the chain: without this first request no interrupt would come, and the handler could
    // not ask for the following ones.
    request_poll();
    game_call<GameFn::fade_sound_and_palette>(static_cast<std::uint32_t>(target), flags);
  }
  std::vector<std::uint32_t> master_volumes() const {
    std::vector<std::uint32_t> volumes;
    for (const RecordedCall& call : recorder_.calls_of(GameFn::rt_sos_set_master_volume)) {
      EXPECT_EQ(call.arguments[0], kFadeDriverHandle);
      volumes.push_back(call.arguments[1]);
    }
    return volumes;
  }

  OnePeriodPerLook clock_;
  ScopedGameFunction handler_{kTimerHandlerSlot,
                              &game_function<&fade_timer_handler, ReturnFrame::interrupt>};
  std::vector<Bytes> palettes_;
};

// Multiplies before dividing, so level 17 gives the full 0x3000 and level 16 gives 16 * 12288 / 17
// = 11565, rounded down.
std::vector<std::uint32_t> volumes_for(std::initializer_list<std::int32_t> levels) {
  std::vector<std::uint32_t> volumes;
  for (const std::int32_t level : levels)
    volumes.push_back(static_cast<std::uint32_t>(level * 0x3000 / 17));
  return volumes;
}

// The game palette scaled to level / 17.
Bytes palette_at(std::int32_t level) {
  Bytes palette(768);
  // At level 16 a colour of 63 becomes 16 * 63 / 17 = 59; at level 17 each colour keeps its value.
  for (std::uint32_t i = 0; i < 768; ++i) palette[i] = static_cast<std::uint8_t>(level * (i % 64) / 17);
  return palette;
}

}  // namespace

TEST_F(Fades, ASoundFadeStepsTheMasterVolumeOverSeventeenLevelsAndStopsPastTheEnd) {
  fade(2, 1);
  EXPECT_EQ(master_volumes(),
            volumes_for({16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
  EXPECT_EQ(static_cast<std::int32_t>(rd32(kSoundFadeLevel)), -1);
  EXPECT_EQ(rd32(kSoundFadeDirection), 0u);
  EXPECT_TRUE(palettes_.empty()) << "flags 1 leave the palette alone";
  // Seventeen steps send the levels 16 to 0; the eighteenth moves the level to -1, sends nothing
  // and ends the fade.
  EXPECT_EQ(g_fade_interrupts, 18u) << "a step a timer interrupt";

  recorder_.clear();
  fade(1, 1);
  EXPECT_EQ(master_volumes(),
            volumes_for({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}));
  EXPECT_EQ(rd32(kSoundFadeLevel), 18u);
}

TEST_F(Fades, TheVolumeIsTheSmallerSettingScaledAndCutToSixteenBitsSigned) {
  struct Case {
    std::uint32_t music, effects, volume;  // at level 9
  };
  for (const Case c : {Case{0x7FFF, 0x2000, 0x2000 * 9 / 17}, Case{0x1000, 0x7FFF, 0x1000 * 9 / 17},
                       Case{0x1C000, 0x1C000, 0xFFFFED2D},  // 60717 = 0xED2D
                       Case{0x20000, 0x30000, 0x0F0F}}) {   // 69391 = 0x10F0F
    recorder_.clear();
    wr32(kMusicVolumeSetting, c.music);
    wr32(kSoundVolume, c.effects);
    wr32(kSoundFadeDirection, 2);
    // Direction 2 counts down, so the single step below goes from 10 to level 9, the level the
    // expected volumes are worked out for.
    wr32(kSoundFadeLevel, 10);
    game_call<GameFn::sound_fade_step>();
    EXPECT_EQ(master_volumes(), (std::vector<std::uint32_t>{c.volume})) << std::hex << c.music;
  }
}

TEST_F(Fades, SoundAndPaletteFadeInLockStep) {
  fade(1, 3);
  // An assertion that stops the test, as the loop below indexes seventeen palettes.
  ASSERT_EQ(palettes_.size(), 17u);
  for (std::int32_t level = 1; level <= 17; ++level)
    EXPECT_EQ(palettes_[level - 1], palette_at(level)) << "level " << level;
  for (const RecordedCall& call : recorder_.calls_of(GameFn::set_palette_range))
    EXPECT_EQ(call.arguments, (std::vector<std::uint32_t>{kFadedPalette, 256, 0, 1}));
  EXPECT_EQ(master_volumes().size(), 17u);
  // Each step: the palette first, then the sound.
  const std::vector<RecordedCall>& calls = recorder_.calls();
  EXPECT_EQ(calls[0].function, GameFn::set_palette_range);
  EXPECT_EQ(calls[1].function, GameFn::rt_sos_set_master_volume);
  EXPECT_EQ(rd32(kPaletteFadeLevel), 18u);
  EXPECT_EQ(rd32(kPaletteFadeState), 0u);
  EXPECT_EQ(peek_bytes(kGamePalette, 768), palette_at(17)) << "the game palette is kept";
}

TEST_F(Fades, APaletteStepWaitsWhileTheVideoIsBusy) {
  wr32(kVideoBusy, 1);
  wr32(kPaletteFadeState, 2);
  wr32(kPaletteFadeLevel, 17);
  // More calls than a fade has levels, so a step that counted while the video is busy would have
  // finished the fade by now.
  for (int i = 0; i < 40; ++i) game_call<GameFn::palette_fade_step>();
  EXPECT_EQ(rd32(kPaletteFadeState), 2u) << "the fade never ends";
  EXPECT_EQ(rd32(kPaletteFadeLevel), 17u);
  EXPECT_TRUE(palettes_.empty());

  wr32(kVideoBusy, 0);
  game_call<GameFn::palette_fade_step>();
  // The fade goes on with level 16, directly below the 17 it was held at: the waiting calls used
  // up no level.
  EXPECT_EQ(palettes_, (std::vector<Bytes>{palette_at(16)}));
}

TEST_F(Fades, TargetZeroAndEffectsOffFadeNothing) {
  fade(0, 3);
  EXPECT_TRUE(recorder_.calls().empty());
  // No interrupt was taken, so target 0 returns at once instead of waiting out a fade in which
  // nothing changes.
  EXPECT_EQ(g_fade_interrupts, 0u);

  wr8(kSoundEffectsOn, 0);
  fade(2, 1);
  EXPECT_TRUE(recorder_.calls().empty());
  EXPECT_EQ(rd32(kSoundFadeDirection), 0u);
  // The level stands at the top, not at the -1 where a completed fade down leaves it.
  EXPECT_EQ(rd32(kSoundFadeLevel), 17u);
}
