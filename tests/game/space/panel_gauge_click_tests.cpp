// Clicks on the gauges of a space panel: the pointer's column sets the
// gauge's second value, and the gauge is redrawn.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "game/binding/game_function.h"
#include "game/screen/mouse_state.h"
#include "game/space/scene/space_scene_records.h"
#include "tests/game/space/panel_click_test.h"

namespace {

class PanelGaugeClickTest : public PanelClickTest {
 protected:
  void SetUp() override {
    PanelClickTest::SetUp();
    // The scales: 113 columns to 100 percent, a minimum of 1 and then one
    // a column, 96 columns to 10 tenths.
    wrf64(0x4F2810, 113.0);
    wrf64(0x4F2818, 100.0);
    wrf64(0x4F2820, 1.0);
    wrf64(0x4F2828, 1.0);
    wrf64(0x4F2830, 96.0);
    wrf64(0x4F2838, 10.0);
  }
};

TEST_F(PanelGaugeClickTest, ThePointersColumnGivesTheValueBetweenTheFixedEnds) {
  const struct {
    GameFn routine;
    std::int32_t gauge_x, pointer_x, value;
  } cases[] = {
      {GameFn::gauge_click_set_percent, 100, 50, 0},
      {GameFn::gauge_click_set_percent, 100, 100, 0},
      {GameFn::gauge_click_set_percent, 100, 101, 0},  // 1 x 100 / 113, truncated
      {GameFn::gauge_click_set_percent, 100, 157, 50},
      {GameFn::gauge_click_set_percent, 100, 212, 99},
      {GameFn::gauge_click_set_percent, 100, 213, 100},
      {GameFn::gauge_click_set_percent, 100, 600, 100},
      {GameFn::gauge_click_set_percent, -20, 92, 99},
      {GameFn::gauge_click_set_min_one, 100, 100, 0},
      {GameFn::gauge_click_set_min_one, 100, 101, 1},
      {GameFn::gauge_click_set_min_one, 100, 103, 1},
      {GameFn::gauge_click_set_min_one, 100, 104, 4},
      {GameFn::gauge_click_set_min_one, 100, 700, 600},
      {GameFn::gauge_click_set_tenths, 100, 99, 0},
      {GameFn::gauge_click_set_tenths, 100, 195, 9},
      {GameFn::gauge_click_set_tenths, 100, 196, 10},
      // A pointer far right of a gauge far left: the comparison is signed.
      {GameFn::gauge_click_set_tenths, std::numeric_limits<std::int32_t>::min(), 5, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << game_function_info(c.routine).name << " gauge at "
                                    << c.gauge_x << ", pointer at " << c.pointer_x);
    const GaugeItem gauge(make_item(GaugeItem::kBytes));
    gauge.x().set(c.gauge_x);
    gauge.first_value().set(7);
    wr32(kCursorX, static_cast<std::uint32_t>(c.pointer_x));
    clear_neighbour_calls();

    game_call_address(guest_address_of(c.routine), gauge.address());

    EXPECT_EQ(gauge.second_value().get(), c.value);
    EXPECT_EQ(gauge.first_value().get(), 7);
    EXPECT_EQ(screen_calls(),
              (std::vector<RecordedCall>{{GameFn::gauge_draw, {gauge.address()}}}));
  }
}

TEST_F(PanelGaugeClickTest, ScaledValuesKeepExtendedPrecisionAndAnInfiniteOneIsIndefinite) {
  const GaugeItem gauge(make_item(GaugeItem::kBytes));
  wr32(kCursorX, 1);
  // 1 / 0.1 * 3 is just below 30 in extended precision; double arithmetic
  // would round it up to 30.
  wrf64(0x4F2810, 0.1);
  wrf64(0x4F2818, 3.0);
  game_call<GameFn::gauge_click_set_percent>(gauge.address());
  EXPECT_EQ(gauge.second_value().get(), 29);

  wrf64(0x4F2810, 0.0);
  wrf64(0x4F2818, 1.0);
  game_call<GameFn::gauge_click_set_percent>(gauge.address());
  EXPECT_EQ(static_cast<std::uint32_t>(gauge.second_value().get()), 0x80000000u);
}

}  // namespace
