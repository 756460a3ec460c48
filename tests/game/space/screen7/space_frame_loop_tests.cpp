// The mode-7 frame loop with its neighbours faked: the flush advances a
// scripted clock and the sound service ends the loop after a number of
// frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/shell/palette.h"
#include "game/space/scene/panel_records.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/host/space_frame_times.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/screen7/screen7_test.h"

namespace {

// These addresses tell which function made a call, judged by the return address on the guest
// stack. The step's entry directly follows the loop's last byte, so the two ranges do not overlap.
constexpr std::uint32_t kLoopEntry = 0x4827C4;
constexpr std::uint32_t kLoopLastByte = 0x482CA0;
constexpr std::uint32_t kStepEntry = 0x482CA1;
constexpr std::uint32_t kElements = 45;

// The flush and the sound service are left out because the fixture gives them fakes with behaviour
// of their own; the rest return without doing anything.
const std::initializer_list<GameFn> kFrameLoopNeighbours = {
    GameFn::sound_play_effect_kind,      GameFn::get_sound_volume_2,
    GameFn::mouse_input_init,            GameFn::mouse_wait_released,
    GameFn::panel_view_buttons_deselect, GameFn::panel_draw_panel,
    GameFn::fill_screen_rect,            GameFn::mark_rect_dirty,
    GameFn::backdrop_points_draw,        GameFn::rt_hook_hr_begin,
    GameFn::rt_hook_dbg_camera,          GameFn::ship_frame_update,
    GameFn::space_selected_ship_cue,     GameFn::ship_update_effect_objects,
    GameFn::space_shots_update,          GameFn::upscale_3d_view,
    GameFn::scanner_draw,                GameFn::rt_hook_hr_end,
    GameFn::space_draw_readouts,         GameFn::space_draw_info_panels,
    GameFn::space_draw_hud_texts,        GameFn::space_draw_view_panels,
    GameFn::set_palette,                 GameFn::space_input_step,
    GameFn::debug_status_text,           GameFn::ship_destroy,
    GameFn::space_unlock_panels,         GameFn::music_set_active,
};

// Drives the real loop through two fakes: the flush moves the clock between frames, and the sound
// service counts frames and raises the leave flag. Without that flag, or a neighbour that sets it,
// the loop would not return.
class SpaceFrameLoop : public Screen7Test {
 protected:
  void SetUp() override {
    Screen7Test::SetUp();
    give_mode7_panels(kElements);
    player_ = add_ship({.kind = kPlayerShipKind});
    fake_all(kFrameLoopNeighbours);
    fake_neighbour(GameFn::rt_hook_hr_flush, [this](const RecordedCall&) {
      // On entry to a function the top of the x86 stack holds the return address, so this records
      // where the flush was called from.
      flush_returns_.push_back(rd32(g_cpu.esp));
      // Each flush uses up one step. Once the script is empty the clock stands still, so a test
      // lists only the steps it cares about.
      if (!clock_steps_.empty()) {
        set_game_clock(game_clock() + clock_steps_.front());
        clock_steps_.pop_front();
      }
      return 0u;
    });
    fake_neighbour(GameFn::sound_service_queues, [this](const RecordedCall&) {
      // The count carries over between runs. A test that calls `run` again must zero `frames_run_`
      // first, or the new run ends after its first complete frame.
      if (++frames_run_ >= frames_) SpaceFrameState::leave.set(1);
      return 0u;
    });
    SpaceFrameState::current_view.set(0);
    // The loop returns the next mode, so this is the value that the tests expect back from `run`.
    kSpaceNextMode.set(kMode9SpaceScreen);
    set_game_clock(1000);
  }

  std::int32_t run(int frames) {
    frames_ = frames;
    return static_cast<std::int32_t>(game_call<GameFn::space_frame_loop>());
  }

  std::size_t count(GameFn function) const { return calls_of(function).size(); }

  ShipRecord player_{0};
  std::vector<std::uint32_t> flush_returns_;
  std::deque<std::uint32_t> clock_steps_;
  int frames_ = 1;
  int frames_run_ = 0;
};

// Views -1 and 6 lie just outside the range 0 to 5 and both become 3, while 0, 5 and 3 stay as
// they are. The corrected view must also reach the panel drawing, the input step and the end of
// the 3D pass.
TEST_F(SpaceFrameLoop, AViewOutsideTheSixIsView3AndOnlyItsButtonIsLit) {
  const struct {
    std::int32_t view, shown;
  } cases[] = {{-1, 3}, {6, 3}, {0, 0}, {5, 5}, {3, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.view);
    clear_neighbour_calls();
    frames_run_ = 0;
    SpaceFrameState::current_view.set(c.view);
    EXPECT_EQ(run(1), kMode9SpaceScreen);
    EXPECT_EQ(SpaceFrameState::current_view.get(), c.shown);
    const auto shown = static_cast<std::uint32_t>(c.shown);
    EXPECT_EQ(calls_of(GameFn::panel_draw_panel)[0].arguments[0],
              mode7_screen().panel(shown).address());
    EXPECT_EQ(calls_of(GameFn::space_input_step)[0].arguments[0],
              mode7_screen().panel(shown).address());
    EXPECT_EQ(calls_of(GameFn::rt_hook_hr_end)[0].arguments[0], shown);
    const PanelViewButton lit(mode7_screen().view_button_items().get() +
                              PanelViewButton::kBytes * shown);
    EXPECT_EQ(lit.selected().get(), 1);
    // Put out again so that a button lit by one case cannot satisfy a later one: three of the five
    // cases show view 3.
    lit.selected().set(0);
  }
  // The start: its sound on group 8, the mode-9 screen's mouse record, the
  // panel area cleared.
  const NeighbourCall sound = calls_of(GameFn::sound_play_effect_kind)[0];
  EXPECT_EQ(sound.arguments[0], 0x4FB790u);
  EXPECT_EQ(sound.arguments[2], 8u);
  EXPECT_EQ(sound.arguments[3] & 0xFF, 1u);
  EXPECT_EQ(calls_of(GameFn::mouse_input_init)[0].arguments[0], mode9_screen().mouse().address());
  // Only the first five arguments are compared; the recorded call may hold more.
  const std::vector<std::uint32_t> cleared = calls_of(GameFn::fill_screen_rect)[0].arguments;
  EXPECT_EQ(std::vector<std::uint32_t>(cleared.begin(), cleared.begin() + 5),
            (std::vector<std::uint32_t>{125, 302, 477, 474, 0}));
  EXPECT_EQ(kCurrentSpaceScreen.get(), kMode7SpaceScreen);
  EXPECT_EQ(kReadoutRefresh.get(), 1);
  EXPECT_EQ(calls_of(GameFn::music_set_active)[0].arguments[0], 0u);
}

// The pace report counts the frames that begin a view pass, whose time step
// is one clock unit: the first of each pass, the visit's first among them.
TEST_F(SpaceFrameLoop, ThePaceReportCountsTheFirstFrameOfEachViewPass) {
  set_env("MX_PACE_REPORT", "1");
  reset_space_frame_times();
  // The real hooks time the frame for the report and then go on into the
  // game's own drawing, which this bench does not have.
  fake_neighbour(GameFn::rt_hook_hr_begin, [](const RecordedCall&) {
    space_frame_started(1);
    return 0u;
  });
  fake_neighbour(GameFn::rt_hook_hr_flush, [](const RecordedCall&) {
    space_frame_flushed();
    return 0u;
  });
  int steps = 0;
  // The result 1 from the second call splits the four frames into two passes, frames 1 and 2 and
  // then 3 and 4. That gives the two first frames named in the expected log line.
  fake_neighbour(GameFn::space_input_step, [&](const RecordedCall&) -> std::uint32_t {
    return ++steps == 2 ? 1 : 0;  // the second frame ends the first pass
  });
  run(4);
  log_space_frame_times();
  EXPECT_EQ(log_count("pace: 4 space frames, 2 of them the first of a view pass"), 1u);
  // The environment variable and the frame times outlive the fixture, so both are put back for the
  // tests that follow.
  unset_env("MX_PACE_REPORT");
  reset_space_frame_times();
}

TEST_F(SpaceFrameLoop, ElapsedTicksAreClampedToOneAnd291) {
  kTicksPerFrameTime.set(4.0f);
  // A step is added by the flush at the end of a frame and so is felt by the next one: the second
  // frame sees 0 and counts it as 1, the third sees 5, and the fourth sees 600 and is held to 291.
  clock_steps_ = {0, 5, 600};
  run(4);
  std::vector<std::uint32_t> elapsed;
  for (const NeighbourCall& call : calls_of(GameFn::debug_status_text))
    elapsed.push_back(call.arguments[0]);
  // The first frame starts at the pass's own clock, the second in the same
  // tick, the last after two seconds.
  EXPECT_EQ(elapsed, (std::vector<std::uint32_t>{1, 1, 5, 291}));
  EXPECT_EQ(SpaceFrameState::elapsed_ticks.get(), 291);
  EXPECT_FLOAT_EQ(SpaceFrameState::frame_time.get(), 291.0f / 4.0f);
  // The frame start keeps the unclamped clock, 1000 + 0 + 5 + 600, so the time cut off by the
  // limit is dropped and not carried into the next frame.
  EXPECT_EQ(SpaceFrameState::frame_start.get(), 1605);
}

TEST_F(SpaceFrameLoop, ASelectedShipIsCuedOnlyBeyondTheRange) {
  const ShipRecord other = add_ship({.kind = 5});
  // Sets the loop's cue range to 100. A ship at exactly 100 gets no cue and one at 100.5 does, so
  // the comparison is strict; the last case shows that distance alone is not enough without a
  // selection.
  wrf32(0x4FB7A6, 100.0f);
  const struct {
    float x;
    bool selected;
    std::size_t cues;
  } cases[] = {{100.0f, true, 0}, {100.5f, true, 1}, {500.0f, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    clear_neighbour_calls();
    frames_run_ = 0;
    other.position().set({c.x, 0.0f, 0.0f});
    ship_list().selected().set(c.selected ? other.address() : 0);
    run(1);
    EXPECT_EQ(count(GameFn::space_selected_ship_cue), c.cues);
  }
}

TEST_F(SpaceFrameLoop, TheLeaveFlagDuringTheShipUpdatesCutsTheFrameButEndsThePass) {
  // The first round has the player's ship alone and the second adds one more. The lone ship also
  // releases the panel lock and clears its hold, while with two ships the hold stays at 1.
  for (const std::uint32_t ships : {1u, 2u}) {
    SCOPED_TRACE(ships);
    while (ship_list().count().get() < ships) add_ship({.kind = 5});
    clear_neighbour_calls();
    kPanelLockHold.set(1);
    // Shots, view detail and scanner are all switched on so that their steps would run in a full
    // frame. Their zero counts below then come from the cut and not from an idle setting.
    kSpaceShotsInFlight.set(3);
    kViewDetailLevel.set(2);
    mode7_screen().scanner_shown().set(1);
    // The flag is raised by the first ship's update, so with two ships the second update shows
    // that the ship loop runs to its end before the flag is looked at.
    fake_neighbour(GameFn::ship_frame_update, [](const RecordedCall&) {
      SpaceFrameState::leave.set(1);
      return 0u;
    });
    EXPECT_EQ(run(5), kMode9SpaceScreen);
    EXPECT_EQ(count(GameFn::ship_frame_update), ships) << "every ship still moves";
    for (const GameFn skipped :
         {GameFn::space_shots_update, GameFn::upscale_3d_view, GameFn::scanner_draw,
          GameFn::rt_hook_hr_end, GameFn::space_draw_readouts, GameFn::space_draw_view_panels,
          GameFn::rt_hook_hr_flush, GameFn::space_input_step, GameFn::debug_status_text,
          GameFn::sound_service_queues})
      EXPECT_EQ(count(skipped), 0u) << static_cast<int>(skipped);
    // The info panel call with 16 belongs to the end of a pass and comes even when the frame was
    // cut.
    const std::vector<NeighbourCall> info = calls_of(GameFn::space_draw_info_panels);
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(info[0].arguments[0], 16u);
    EXPECT_EQ(count(GameFn::space_unlock_panels), ships < 2 ? 1u : 0u);
    EXPECT_EQ(kPanelLockHold.get(), ships < 2 ? 0 : 1);
  }
}

// The player's ship is the only one, so each update is one frame. Taking the mark away in the
// third frame shows that the lockout is latched: input, scanner and view panels run in the first
// frame only, though four frames are flushed.
TEST_F(SpaceFrameLoop, OnceThePlayersShipIsMarkedThePanelsTakeNoInputWhileTheLoopGoesOn) {
  mode7_screen().scanner_shown().set(1);
  int frame = 0;
  fake_neighbour(GameFn::ship_frame_update, [&](const RecordedCall&) {
    ++frame;
    // Marked in the second frame, unmarked again in the third.
    if (frame == 2) player_.flags().set(player_.flags().get() | kShipDestroyed);
    if (frame == 3) player_.flags().set(player_.flags().get() & ~kShipDestroyed);
    return 0u;
  });
  // Low enough for the countdown to destroy the ship in a frame where it is alive. The faked
  // destroy call does not mark the ship, so only the marking above stops further calls.
  kSpaceLeaveRequest.set(500);
  run(4);
  EXPECT_EQ(count(GameFn::space_input_step), 1u);
  EXPECT_EQ(count(GameFn::scanner_draw), 1u);
  EXPECT_EQ(count(GameFn::space_draw_view_panels), 1u);
  EXPECT_EQ(count(GameFn::ship_destroy), 1u) << "the countdown's events only while alive";
  EXPECT_EQ(count(GameFn::rt_hook_hr_flush), 4u);
  EXPECT_EQ(count(GameFn::sound_service_queues), 4u);
}

// The first input step switches to view 2 and ends its pass by returning 1; the second ends its
// pass through the redraw request while returning 0; the leave flag ends the third. Hence three
// panel drawings, for views 0, 2 and 2.
TEST_F(SpaceFrameLoop, APassEndsOnAnInputResultOrARedrawAndTheNextDrawsTheNewView) {
  int steps = 0;
  fake_neighbour(GameFn::space_input_step, [&](const RecordedCall&) -> std::uint32_t {
    ++steps;
    if (steps == 1) {
      SpaceFrameState::current_view.set(2);
      return 1;
    }
    if (steps == 2) SpaceFrameState::redraw_request.set(1);
    return 0;
  });
  run(3);
  const std::vector<NeighbourCall> panels = calls_of(GameFn::panel_draw_panel);
  ASSERT_EQ(panels.size(), 3u);
  EXPECT_EQ(panels[0].arguments[0], mode7_screen().panel(0).address());
  EXPECT_EQ(panels[1].arguments[0], mode7_screen().panel(2).address());
  EXPECT_EQ(panels[2].arguments[0], mode7_screen().panel(2).address());
  EXPECT_EQ(SpaceFrameState::redraw_request.get(), 0);
  // 16 after each of the three passes, 0 in both frames of view 2.
  EXPECT_EQ(count(GameFn::space_draw_info_panels), 5u);
}

// Views 2 and 5 add an info panel call of their own, 0 and 1, before the closing 16. For the
// countdown, 1500 in view 3 shows the text only, 999 also destroys the ship, and 1000 does not, so
// the limit lies just below 1000.
TEST_F(SpaceFrameLoop, TheViewPanelsOfEachViewAndTheCountdownsEvents) {
  const struct {
    std::int32_t view, countdown;
    std::vector<std::uint32_t> info_panels;
    std::size_t hud_texts, destroys;
  } cases[] = {
      {2, 0, {0, 16}, 0, 0},     {5, 0, {1, 16}, 0, 0},     {3, 0, {16}, 0, 0},
      {3, 1500, {16}, 1, 0},     {3, 999, {16}, 1, 1},      {4, 1000, {16}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.view << " " << c.countdown);
    clear_neighbour_calls();
    frames_run_ = 0;
    SpaceFrameState::current_view.set(c.view);
    kSpaceLeaveRequest.set(c.countdown);
    run(1);
    std::vector<std::uint32_t> info;
    for (const NeighbourCall& call : calls_of(GameFn::space_draw_info_panels))
      info.push_back(call.arguments[0]);
    EXPECT_EQ(info, c.info_panels);
    EXPECT_EQ(count(GameFn::space_draw_hud_texts), c.hud_texts);
    EXPECT_EQ(count(GameFn::space_draw_view_panels), 1u);
    const std::vector<NeighbourCall> destroys = calls_of(GameFn::ship_destroy);
    ASSERT_EQ(destroys.size(), c.destroys);
    if (!destroys.empty()) {
      EXPECT_EQ(destroys[0].arguments[0], player_.address());
    }
  }
}

TEST_F(SpaceFrameLoop, TheWeaponsViewShowsTheSpreadInWholeDegreesTowardZero) {
  const std::uint32_t buffer = allocate(16);
  const PanelTextItem readout(allocate(PanelTextItem::kBytes));
  readout.text().set(buffer);
  // Element 30 of the second panel leads to the text item, and that to the buffer. The loop writes
  // its readout through this chain, so all three must be linked before it runs.
  panel_element(mode7_screen().panel(1), 30).item().set(readout.address());
  poke_text(0x4FB79D, "%d");
  SpaceFrameState::current_view.set(1);
  // -100 falls between -2 and -3 degrees and must read -2, where rounding down would give -3. 2070
  // checks the same cut on the positive side.
  for (const auto& [spread, text] : {std::pair{-100, "-2"}, std::pair{2070, "45"}}) {
    frames_run_ = 0;
    kVolleySpread.set(spread);
    run(1);
    EXPECT_EQ(peek_text(buffer), text);
  }
}

// The red byte of colour 0 decides. With 0 the palette is left alone and nothing is loaded; with 9
// colour 0 loses its red, colour 172 becomes 7, 29, 46, and the two are loaded by separate calls.
TEST_F(SpaceFrameLoop, APaletteWithAColouredBlackIsRepaired) {
  for (const std::uint8_t red : {0, 9}) {
    SCOPED_TRACE(static_cast<int>(red));
    clear_neighbour_calls();
    frames_run_ = 0;
    wr8(kGamePalette, red);
    // Colour 172 starts at byte 3 * 172 = 516. The value 1 differs from the repaired 7, so the
    // check can tell an untouched entry from a rewritten one.
    wr8(kGamePalette + 3 * 172, 1);
    run(1);
    if (red == 0) {
      EXPECT_EQ(count(GameFn::set_palette), 0u);
      EXPECT_EQ(rd8(kGamePalette + 3 * 172), 1);
      continue;
    }
    EXPECT_EQ(rd8(kGamePalette), 0);
    EXPECT_EQ(rd8(kGamePalette + 3 * 172), 7);
    EXPECT_EQ(rd8(kGamePalette + 3 * 172 + 1), 29);
    EXPECT_EQ(rd8(kGamePalette + 3 * 172 + 2), 46);
    const std::vector<NeighbourCall> loads = calls_of(GameFn::set_palette);
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[0].arguments[2], 0u);
    EXPECT_EQ(loads[1].arguments[2], 172u);
  }
}

TEST_F(SpaceFrameLoop, TheFlushIsPacedFromTheLoopAndTheStepCallsAsItself) {
  run(3);
  ASSERT_EQ(flush_returns_.size(), 3u);
  for (const std::uint32_t address : flush_returns_) {
    EXPECT_GE(address, kLoopEntry);
    EXPECT_LE(address, kLoopLastByte);
  }
  std::vector<std::uint32_t> step_returns;
  // Replaced only after the loop has run, so the list holds just the call made by the step. That
  // call must carry the step's own entry as its return address, which the loop's range above would
  // reject.
  fake_neighbour(GameFn::ship_frame_update, [&](const RecordedCall&) {
    step_returns.push_back(rd32(g_cpu.esp));
    return 0u;
  });
  game_call<GameFn::space_frame_step>();
  ASSERT_EQ(step_returns.size(), 1u);
  EXPECT_EQ(step_returns[0], kStepEntry);
}

TEST_F(SpaceFrameLoop, TheMode9StepMovesShipsShotsAndTheCountdownWithoutView) {
  const ShipRecord other = add_ship({.kind = 5});
  // The step reads its cue range from a different address than the loop does. With 10 there, the
  // selected ship at 20 is beyond it and gets its cue.
  wrf32(0x4FB7AA, 10.0f);
  other.position().set({20.0f, 0.0f, 0.0f});
  ship_list().selected().set(other.address());
  kSpaceShotsInFlight.set(1);
  wr32(0x610D88, 1);
  kSpaceLeaveRequest.set(999);
  game_call<GameFn::space_frame_step>();
  EXPECT_EQ(count(GameFn::ship_frame_update), 2u);
  EXPECT_EQ(count(GameFn::space_selected_ship_cue), 1u);
  EXPECT_EQ(count(GameFn::ship_update_effect_objects), 1u);
  EXPECT_EQ(count(GameFn::space_shots_update), 1u);
  EXPECT_EQ(count(GameFn::ship_destroy), 1u);
  // An empty result shows that the step neither opens a 3D pass, flushes, reads input nor draws
  // the scanner.
  EXPECT_TRUE(calls_among({GameFn::rt_hook_hr_begin, GameFn::rt_hook_hr_flush,
                           GameFn::space_input_step, GameFn::scanner_draw})
                  .empty());
  clear_neighbour_calls();
  // With the player's ship removed from play, the second step must not destroy it again, though
  // the test does not touch the leave request in between.
  player_.removed().set(1);
  game_call<GameFn::space_frame_step>();
  EXPECT_EQ(count(GameFn::ship_destroy), 0u);
}

}  // namespace
