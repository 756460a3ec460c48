/*
 * Checks the course of a whole game run and of the shutdown by itself, on the fixture's faked
 * neighbours. Each test prepares guest memory, runs a real game function through run(), and looks
 * at the recorded calls, the printed texts or the guest memory left behind. The last test swaps
 * the real start-up and shutdown of one screen back in, to follow its record from creation to
 * release.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/shell/game_startup.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/screen7/mode7_screen_record.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/shell/game_main_test.h"

namespace {

using GameMain = GameMainTest;
using GameShutdown = GameMainTest;

constexpr std::uint32_t kBanner = 0x502C48;

// The script is empty, so the first runner called answers 255 and the loop ends after one screen.
TEST_F(GameMain, PrintsTheBannerThenStartsPlaysTheIntroRunsTheLoopStopsAndExitsWithZero) {
  poke_text(kBanner, "A game, version 1");
  poke_text(0x4F0874, "second line");
  EXPECT_EQ(run<GameFn::game_main>(), 0u);
  EXPECT_EQ(printed(), (std::vector<std::string>{"A game, version 1", "second line"}));

  // Holds a few marker calls from each phase, which fixes the order of the phases without listing
  // every call. The first text's address is taken from the recording, as its content has been
  // checked above. The released block, kHeapStart, is the first that the bump heap gives out.
  const std::vector<RecordedCall> expected = {
      {GameFn::puts, {recorder_.calls_of(GameFn::puts).at(0).arguments[0]}},
      {GameFn::puts, {0x4F0874}},
      {GameFn::debug_monitor_init, {}},                // start-up begins
      {GameFn::install_critical_error_handler, {}},    // and ends
      {GameFn::rt_hook_movie_play, {0x4F08A3}},
      {GameFn::rt_hook_movie_play, {0x4F08AE}},
      {GameFn::movie_mark_seen, {0x4F08B8}},
      {GameFn::apply_palette, {}},
      {GameFn::mode0_screen_run, {0, 0}},              // the main loop, told to quit
      {GameFn::mem_release, {kHeapStart}},
      {GameFn::mode0_screen_release, {0}},             // shutdown begins
      {GameFn::remove_keyboard, {}},                   // and ends
      {GameFn::exit, {0}},
  };
  EXPECT_EQ(calls_among({GameFn::puts, GameFn::debug_monitor_init,
                         GameFn::install_critical_error_handler, GameFn::rt_hook_movie_play,
                         GameFn::movie_mark_seen, GameFn::apply_palette, GameFn::mode0_screen_run,
                         GameFn::mem_release, GameFn::mode0_screen_release,
                         GameFn::remove_keyboard, GameFn::exit}),
            expected);
  EXPECT_EQ(log_count("game fatal:"), 0u);
}

// Of 80 letters without an end, 67 are printed. The guest text must still hold all 80 afterwards,
// so the cut may not be made by writing a zero into the banner.
TEST_F(GameMain, ABannerWithoutItsEndIsCutToItsField) {
  poke_text(kBanner, std::string(80, 'B'));
  run<GameFn::game_main>();
  EXPECT_EQ(printed().at(0), std::string(67, 'B'));
  EXPECT_EQ(peek_text(kBanner), std::string(80, 'B'));
}

// Goes through the four combinations of the two guards. The recorder is cleared in each pass
// because the whole recording is compared.
TEST_F(GameShutdown, StopsEverySubsystemInOrderWithTheTwoGuardedReleases) {
  for (const bool ship_systems : {false, true}) {
    for (const bool video_configuration : {false, true}) {
      recorder_.clear();
      kPlayerShipSystemsPointer.set(ship_systems ? kShipSystems : 0);
      wr8(kVideoConfigurationSwitch, video_configuration ? 1 : 0);
      EXPECT_EQ(run<GameFn::game_shutdown>(), std::nullopt);
      EXPECT_EQ(recorder_.calls(), shutdown_calls(ship_systems, video_configuration))
          << ship_systems << video_configuration;
    }
  }
}

TEST_F(GameShutdown, TheMode7ScreenRecordLivesFromStartUpToShutdown) {
  // Both replacements last until the end of the test, so the real shutdown meets the record that
  // the real start-up made.
  const ScopedGameFunction startup(GameFn::space_mode7_startup,
                                   &game_function<&space_mode7_startup>);
  const ScopedGameFunction shutdown(GameFn::space_mode7_shutdown,
                                    &game_function<&space_mode7_shutdown>);
  EXPECT_EQ(run<GameFn::game_startup>(), std::nullopt);
  // Keeps the record's address apart from the global pointer, which shutdown clears. The record
  // can still be read later because the fake mem_free leaves its memory alone.
  const Mode7Screen screen(kMode7ScreenPointer.get());
  ASSERT_NE(screen.address(), 0u);
  EXPECT_EQ(screen.tag().get(), kMode7ScreenTag);
  EXPECT_EQ(screen.not_set_up().get(), 1u);

  // Drops the calls of the start-up, so the frees counted below belong to the shutdown.
  recorder_.clear();
  EXPECT_EQ(run<GameFn::game_shutdown>(), std::nullopt);
  EXPECT_EQ(kMode7ScreenPointer.get(), 0u);
  EXPECT_EQ(screen.tag().get(), 0);
  // Never set up: nothing is torn down, only the record is freed.
  const std::vector<RecordedCall> frees = recorder_.calls_of(GameFn::mem_free);
  ASSERT_EQ(frees.size(), 1u);
  EXPECT_EQ(frees[0].arguments, (std::vector<std::uint32_t>{screen.address(), 0x4FB182, 415}));
}

}  // namespace
