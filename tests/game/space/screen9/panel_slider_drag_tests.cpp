// The gauges of the mode-9 panels: the redraw of changed gauges, and the
// slider drag with its frames faked, the mouse button held for a number of
// frames at a pointer column.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/screen/mouse_state.h"
#include "game/space/scene/panel_records.h"
#include "runtime/host/hires_pass.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/space_test.h"

namespace {

// Drives the real slider drag with its frame faked, then the real redraw of changed gauges over a
// small panel. In the drag tests the faked systems step counts frames and lifts the button after
// the wanted number, while the faked flush moves the clock. The pointer is placed once before the
// drag, so a test can tell which values a given column produces. The sleep counter is shared by
// the whole program and is reset for each test.
int g_drag_sleeps = 0;
// A plain function with a global counter, because the pacing hook is given an ordinary function
// pointer and cannot reach the fixture.
void count_drag_sleep() { ++g_drag_sleeps; }

constexpr std::int32_t kGaugeLeft = 100;

class PanelSliderDrag : public SpaceTest {
 protected:
  void SetUp() override {
    SpaceTest::SetUp();
    for (const GameFn neighbour :
         {GameFn::panel_redraw_changed_gauges, GameFn::panel_draw_gauge_readouts,
          GameFn::palette_rotate_range, GameFn::palette_flush_cycle_queue,
          GameFn::mode9_draw_readouts, GameFn::sound_service_queues, GameFn::gauge_draw})
      fake_neighbour(neighbour);
    fake_neighbour(GameFn::ship_systems_step, [this](const RecordedCall&) {
      // The count rises before the comparison, so a drag held for two frames runs the step exactly
      // twice. Lifting the button here is what ends the drag's loop.
      if (++frames_run_ >= frames_held_) wr32(kButtonsHeld, 0);
      return 0u;
    });
    fake_neighbour(GameFn::rt_hook_hr_flush, [this](const RecordedCall&) {
      // Time passes at the flush alone, by the step the test chose; a step of zero makes the clock
      // stand still.
      set_game_clock(game_clock() + static_cast<std::uint32_t>(clock_step_));
      return 0u;
    });
    g_drag_sleeps = 0;
    set_pacing_sleeper(&count_drag_sleep);
    set_game_clock(1000);
    // Ten-step slider: ten pixels a step; percentage sliders: a pixel a
    // per cent, a hundred per cent the whole.
    wrf64(0x4F8515, 10.0);
    wrf64(0x4F851D, 1.0);
    wrf64(0x4F8525, 0.0);
    wrf64(0x4F852D, 1.0);
    wrf64(0x4F8535, 1.0);
    wrf64(0x4F853D, 100.0);
    panel_ = SpacePanel(allocate(SpacePanel::kBytes));
  }

  void TearDown() override {
    // The hook outlives the fixture, so it is removed before the base class cleans up.
    set_pacing_sleeper(nullptr);
    SpaceTest::TearDown();
  }

  GaugeItem make_gauge(std::int32_t kind) const {
    const GaugeItem gauge(allocate(GaugeItem::kBytes));
    gauge.x().set(kGaugeLeft);
    // The kind is written raw at offset 24 of the gauge record.
    wr32(gauge.address() + 24, static_cast<std::uint32_t>(kind));
    const ShipSystem system(allocate(ShipSystem::kBytes));
    // The two limits differ so that a result shows which was used: 40 per cent is 80 of the level
    // limit but 400 of the maximum.
    system.level_max().set(200);
    system.maximum().set(1000);
    gauge.system().set(system.address());
    return gauge;
  }

  // Drags with the button held for `frames` frames at column `x`.
  void drag(const GaugeItem& gauge, std::int32_t x, int frames) {
    frames_held_ = frames;
    frames_run_ = 0;
    wr32(kCursorX, static_cast<std::uint32_t>(x));
    // With zero frames the button is already up when the drag starts.
    wr32(kButtonsHeld, frames > 0 ? 1u : 0u);
    game_call<GameFn::panel_slider_drag>(kPlayerShipSystemsPointer.get(), panel_.address(),
                                         gauge.address());
  }

  // Holds address zero until SetUp allocates the panel's record.
  SpacePanel panel_{0};
  int frames_held_ = 1;
  int frames_run_ = 0;
  std::int32_t clock_step_ = 4;
};

TEST_F(PanelSliderDrag, ThePointersColumnSetsTheGaugeAndItsSystem) {
  // kTargetIdleWhenOut is kTarget with bit 0x200 added. That bit leaves the setting alone while
  // the system's level is non-zero.
  constexpr std::int32_t kAllotment = 0x11, kTarget = 0x21, kTargetIdleWhenOut = 0x221;
  constexpr std::int32_t kTenStep = 4096, kNoSetting = 0x120;
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  // An allotment stores its share of 200: offset 80 gives 160, although the gauge itself stops at
  // its second value, 50. A target stores its share of 1000, so 40 gives 400, and is not held to
  // the second value. A ten-step slider stores the step itself: offset 55 gives 5, and offset 5
  // already gives 1. Columns outside the gauge are held to its ends.
  const struct {
    const char* what;
    std::int32_t kind, offset, outage;
    double percent_divisor;
    std::int32_t target, allotment, target_value;
  } cases[] = {
      {"allotment beyond the current percentage", kAllotment, 80, 0, 1.0, 50, 160, 3},
      {"allotment below it", kAllotment, 30, 0, 1.0, 30, 60, 3},
      {"target value", kTarget, 40, 0, 1.0, 40, 9, 400},
      {"target value of a system that is out", kTargetIdleWhenOut, 40, 5, 1.0, 7, 9, 3},
      {"target value of a working system", kTargetIdleWhenOut, 40, 0, 1.0, 40, 9, 400},
      {"percentage at the right end", kTarget, 119, 0, kNaN, 100, 9, 1000},
      {"percentage at the left end", kTarget, 0, 0, 1.0, 0, 9, 0},
      {"ten-step near the left", kTenStep, 5, 0, 1.0, 1, 9, 1},
      {"ten-step in the middle", kTenStep, 55, 0, 1.0, 5, 9, 5},
      {"ten-step at its full column", kTenStep, 100, 0, 1.0, 10, 9, 10},
      {"ten-step right of it", kTenStep, 150, 0, 1.0, 10, 9, 10},
      {"ten-step left of the gauge", kTenStep, -3, 0, 1.0, 0, 9, 0},
      {"no setting", kNoSetting, 60, 0, 1.0, 7, 9, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Written anew for each case. The right-end case sets it to NaN, which shows that 100 is
    // reached there without using this divisor, since a NaN would spread into the result.
    wrf64(0x4F852D, c.percent_divisor);
    const GaugeItem gauge = make_gauge(c.kind);
    // The starting values 7, 50, 9 and 3 all differ, so a field that must stay untouched can be
    // recognised.
    gauge.first_value().set(7);
    gauge.second_value().set(50);
    const ShipSystem system(gauge.system().get());
    system.level().set(c.outage);
    system.level2().set(9);
    system.value2().set(3);
    clear_neighbour_calls();

    drag(gauge, kGaugeLeft + c.offset, 2);

    EXPECT_EQ(gauge.first_value().get(), c.target);
    EXPECT_EQ(system.level2().get(), c.allotment);
    EXPECT_EQ(system.value2().get(), c.target_value);
    EXPECT_EQ(calls_of(GameFn::ship_systems_step).size(), 2u) << "the frames ran";
    // The panel redraw is faked here, so it is the drag itself that records the values as drawn.
    EXPECT_EQ(gauge.drawn_first_value().get(), c.target);
    EXPECT_EQ(gauge.drawn_second_value().get(), 50);
  }
}

TEST_F(PanelSliderDrag, AGaugeThatIsNoSliderReturnsAtOnce) {
  const GaugeItem gauge = make_gauge(0x821);
  // No real gauge value here is -1, so finding it afterwards shows that the early return skipped
  // the recording too.
  gauge.drawn_first_value().set(-1);
  gauge.drawn_second_value().set(-1);
  drag(gauge, kGaugeLeft + 40, 3);
  EXPECT_TRUE(neighbour_calls().empty());
  EXPECT_EQ(gauge.first_value().get(), 0);
  EXPECT_EQ(gauge.drawn_first_value().get(), -1);
  EXPECT_EQ(gauge.drawn_second_value().get(), -1);
  EXPECT_EQ(rd32(kButtonsHeld), 1u) << "it did not wait for the button";
}

TEST_F(PanelSliderDrag, AButtonAlreadyUpRunsNoFrameButRecordsTheGaugeAsDrawn) {
  const GaugeItem gauge = make_gauge(0x21);
  gauge.first_value().set(12);
  gauge.second_value().set(34);
  drag(gauge, kGaugeLeft + 40, 0);
  EXPECT_TRUE(neighbour_calls().empty());
  // The pointer stands at column 40, but with no frame run it has no effect and the value stays
  // 12.
  EXPECT_EQ(gauge.first_value().get(), 12);
  EXPECT_EQ(gauge.drawn_first_value().get(), 12);
  EXPECT_EQ(gauge.drawn_second_value().get(), 34);
}

TEST_F(PanelSliderDrag, EachFrameKeepsTheSystemsGaugesReadoutsPaletteAndSoundsGoing) {
  const GaugeItem gauge = make_gauge(0x21);
  // At ten a frame the palette turns on every second frame, which separates its pace from that of
  // the other steps.
  clock_step_ = 10;
  drag(gauge, kGaugeLeft + 40, 4);
  const std::uint32_t set = kPlayerShipSystemsPointer.get();
  // The first frame turns the palette and so makes ten calls; a frame without that makes six.
  const std::vector<NeighbourCall> first_frame(neighbour_calls().begin(),
                                               neighbour_calls().begin() + 10);
  std::vector<GameFn> order;
  for (const NeighbourCall& call : first_frame) order.push_back(call.function);
  EXPECT_EQ(order, (std::vector<GameFn>{
                       GameFn::ship_systems_step, GameFn::panel_redraw_changed_gauges,
                       GameFn::panel_draw_gauge_readouts, GameFn::palette_rotate_range,
                       GameFn::palette_rotate_range, GameFn::palette_rotate_range,
                       GameFn::palette_flush_cycle_queue, GameFn::mode9_draw_readouts,
                       GameFn::rt_hook_hr_flush, GameFn::sound_service_queues}));
  EXPECT_EQ(first_frame[0].arguments[0], set);
  EXPECT_EQ(first_frame[1].arguments[0], panel_.address());
  // The readouts are given an address 88 bytes into the set of systems.
  EXPECT_EQ(first_frame[2].arguments[0], set + 88);
  EXPECT_EQ(first_frame[7].arguments[0], gauge.system().get());
  // The low byte is the redraw flag. Zero lets the readouts skip a system that has not changed.
  EXPECT_EQ(first_frame[7].arguments[1] & 0xFF, 0u);
  // Frames at 1000, 1010, 1020 and 1030: the palette turns at 1000 and 1020.
  EXPECT_EQ(calls_of(GameFn::palette_flush_cycle_queue).size(), 2u);
  // Three ranges are rotated at each turn, so two turns make six calls.
  EXPECT_EQ(calls_of(GameFn::palette_rotate_range).size(), 6u);
  // The clock advanced in each frame, so the drag had no reason to rest.
  EXPECT_EQ(g_drag_sleeps, 0);
}

TEST_F(PanelSliderDrag, AHeldButtonWhileTheClockStandsRestsEachFrame) {
  const GaugeItem gauge = make_gauge(0x21);
  // With the clock standing still, each of the fifty frames is expected to rest once, so a held
  // button does not spin at full speed.
  clock_step_ = 0;
  drag(gauge, kGaugeLeft + 40, 50);
  EXPECT_EQ(calls_of(GameFn::ship_systems_step).size(), 50u);
  EXPECT_EQ(g_drag_sleeps, 50);
}

// Kept apart from the drag fixture, which fakes the very redraw tested here.
class ChangedGauges : public SpaceTest {};

TEST_F(ChangedGauges, OnlyChangedOrAlwaysRedrawnGaugesAreDrawnAndAllAreRecorded) {
  fake_neighbour(GameFn::gauge_draw);
  const struct {
    std::int32_t kind, first, second, drawn_first, drawn_second;
    // The first gauge matches what was drawn and is skipped. The next two differ in one value
    // each. The fourth matches too but carries bit 0x200, which has it drawn regardless, and the
    // last differs in both values.
    bool drawn;
  } cases[] = {{0x21, 40, 50, 40, 50, false}, {0x21, 41, 50, 40, 50, true},
               {0x21, 40, 51, 40, 50, true},  {0x221, 40, 50, 40, 50, true},
               {0x20, 40, 50, -1, -1, true}};
  // One more than the gauges, for the text element at index 0; the gauges follow from index 1.
  constexpr std::uint32_t kElements = std::size(cases) + 1;
  const SpacePanel panel(allocate(SpacePanel::kBytes));
  panel.element_count().set(kElements);
  panel.elements().set(allocate(PanelElement::kBytes * kElements));
  // A text element among them is passed over.
  const PanelElement text = panel_element(panel, 0);
  text.kind().set(static_cast<std::int32_t>(PanelKind::text));
  text.item().set(allocate(PanelTextItem::kBytes));
  std::vector<std::uint32_t> expected_draws;
  std::vector<GaugeItem> gauges;
  for (std::uint32_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    const GaugeItem gauge(allocate(GaugeItem::kBytes));
    wr32(gauge.address() + 24, static_cast<std::uint32_t>(c.kind));
    gauge.first_value().set(c.first);
    gauge.second_value().set(c.second);
    gauge.drawn_first_value().set(c.drawn_first);
    gauge.drawn_second_value().set(c.drawn_second);
    const PanelElement element = panel_element(panel, i + 1);
    element.kind().set(static_cast<std::int32_t>(PanelKind::gauge));
    element.item().set(gauge.address());
    // Collected in panel order, so the later comparison checks the order of the draws as well as
    // which gauges were drawn.
    if (c.drawn) expected_draws.push_back(gauge.address());
    gauges.push_back(gauge);
  }

  game_call<GameFn::panel_redraw_changed_gauges>(panel.address());

  std::vector<std::uint32_t> draws;
  for (const NeighbourCall& call : calls_of(GameFn::gauge_draw)) draws.push_back(call.arguments[0]);
  EXPECT_EQ(draws, expected_draws);
  for (std::uint32_t i = 0; i < gauges.size(); ++i) {
    SCOPED_TRACE(i);
    // Holds for the skipped gauge too, as its recorded values already equalled the current ones.
    EXPECT_EQ(gauges[i].drawn_first_value().get(), cases[i].first);
    EXPECT_EQ(gauges[i].drawn_second_value().get(), cases[i].second);
  }
  // The text item was allocated and not filled in, so a zero here shows that its rectangle's left
  // edge was not overwritten.
  EXPECT_EQ(PanelTextItem(text.item().get()).rect().left().get(), 0);
}

}  // namespace
