// The weapon readouts of the mode-7 panel: the six beam charges drawn on
// view 0 when they change and refreshed silently elsewhere, and the two
// launcher readouts kept by the game's own end of the 3D pass.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/space/scene/panel_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/beams/beam_test.h"

namespace {

// Drives the beam readouts by view number, with the six gauges of a player's ship as input.
class BeamReadouts : public BeamTest {
 protected:
  void SetUp() override {
    BeamTest::SetUp();
    // The two paths get different formats and scales, so a text shows which one wrote it: the
    // silent refresh prints q and a charge out of 100, view 0 prints a percent sign and a charge
    // out of 50.
    poke_text(0x4FBF2E, "q%d");
    wrf64(0x4FBF35, 100.0);
    poke_text(0x4FBF3D, "%d%%");
    wrf64(0x4FBF44, 50.0);
    player_beam_ship();
  }

  static void readouts(std::int32_t view) { game_call<GameFn::space_draw_readouts>(view); }
  // Goes through the gauge's link, so it is valid once player_beam_ship has joined gauge and
  // system.
  static ShipSystem system_of(std::uint32_t mount) { return ShipSystem(gauge(mount).system().get()); }
  // The beam charges use text items 10 to 15, one for each mount in order.
  static std::string text_of(std::uint32_t mount) {
    return peek_text(PanelTextItem(mode7_screen().text_items().get() +
                                   PanelTextItem::kBytes * (10 + mount))
                         .text()
                         .get());
  }
  // Keeps the order of the calls, so a comparison checks the drawing order as well as which gauges
  // were drawn.
  std::vector<std::uint32_t> gauges_drawn() const {
    std::vector<std::uint32_t> drawn;
    for (const NeighbourCall& call : calls_of(GameFn::gauge_draw)) drawn.push_back(call.arguments[0]);
    return drawn;
  }
};

TEST_F(BeamReadouts, TheSilentRefreshRewritesAllSixFromTheSystemsWithoutDrawing) {
  for (std::uint32_t i = 0; i < 6; ++i) {
    system_of(i).maximum().set(200);
    // The charge is value / nominal x 100, so mount 3 with 60 of 200 must read 30. The values
    // differ from mount to mount, which would expose a mix-up of indices.
    system_of(i).value().set(static_cast<std::int32_t>(20 * i));
  }
  readouts(3);
  for (std::uint32_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(gauge(i).first_value().get(), static_cast<std::int32_t>(10 * i));
    // Besides gauge and text, the refresh updates the remembered system value and charge that view
    // 0 later compares with.
    EXPECT_EQ(beam_readout_system_value(i).get(), static_cast<std::int32_t>(20 * i));
    EXPECT_EQ(beam_readout_charge(i).get(), static_cast<std::int32_t>(10 * i));
    EXPECT_EQ(text_of(i), "q" + std::to_string(10 * i));
  }
  EXPECT_TRUE(calls_among({GameFn::gauge_draw, GameFn::panel_draw_text_element}).empty());

  readouts(3);
  EXPECT_EQ(text_of(0), "q0") << "unchanged values are written again";
}

TEST_F(BeamReadouts, View0DrawsOnlyWhatChangedAndRecomputesTheChargeFromTheSystem) {
  // A silent pass first brings the remembered values up to date; without it view 0 could find
  // differences the test did not make.
  readouts(1);
  clear_neighbour_calls();
  readouts(0);
  EXPECT_TRUE(neighbour_calls().empty()) << "nothing changed";

  // Either kind of change is enough to redraw: here the gauge differs while its system is
  // untouched, and the 13 is thrown away for a value worked out from the system.
  gauge(2).first_value().set(13);
  system_of(4).value().set(50);
  readouts(0);
  EXPECT_EQ(gauges_drawn(), (std::vector<std::uint32_t>{gauge(2).address(), gauge(4).address()}));
  EXPECT_EQ(gauge(2).first_value().get(), 50) << "from the system's 100 of 100, scale 50";
  EXPECT_EQ(text_of(2), "50%");
  // 50 of 100 at scale 50 gives 25.
  EXPECT_EQ(gauge(4).first_value().get(), 25);
  EXPECT_EQ(beam_readout_system_value(4).get(), 50);
  EXPECT_EQ(calls_taking({{GameFn::panel_draw_text_element, 1}}).size(), 2u);
}

TEST_F(BeamReadouts, ANominalValueOf0GivesTheIndefiniteAndATextThatFitsItsBuffer) {
  // With a nominal value of 0 the division 100 / 0 yields infinity, which has no integer form; the
  // conversion then gives the smallest 32-bit integer.
  system_of(0).maximum().set(0);
  poke_text(0x4FBF2E, "%d and some words that run far past the end of the text buffer");
  const std::uint32_t past_buffer =
      PanelTextItem(mode7_screen().text_items().get() + PanelTextItem::kBytes * 10).text().get() +
      PanelTextItem::kMode7TextBytes;
  // Taken before the call, so that a write one byte beyond the buffer would show as a difference.
  const std::uint8_t byte_past = rd8(past_buffer);
  readouts(1);
  EXPECT_EQ(gauge(0).first_value().get(), std::numeric_limits<std::int32_t>::min());
  // The last byte of the buffer is left for the terminator.
  EXPECT_EQ(text_of(0).size(), PanelTextItem::kMode7TextBytes - 1);
  EXPECT_EQ(rd8(past_buffer), byte_past);
}

// Covers gauges 6 and 7, which no beam mount uses. Their first value follows a ship system and
// decides on drawing the gauge, while the second value is the number printed.
class LauncherReadouts : public BeamTest {
 protected:
  void SetUp() override {
    BeamTest::SetUp();
    poke_text(0x4FBCF0, "%d");
    poke_text(0x4FBCF3, "<%d>");
    for (const std::uint32_t item : {6u, 7u}) {
      // Gauge 6 watches player system 16 and gauge 7 system 17.
      gauge(item).system().set(player_systems().system(10 + item).address());
      gauge(item).second_value().set(static_cast<std::int32_t>(item));
    }
    // Replaces the plain fake from the base fixture. The text is copied during the call because
    // the recorded argument is just the address of a buffer that may change later.
    fake_neighbour(GameFn::draw_status_text, [this](const RecordedCall& call) {
      texts_drawn_.push_back(std::to_string(call.arguments[0]) + "," +
                             std::to_string(call.arguments[1]) + ":" +
                             peek_text(call.arguments[2]));
      return 0u;
    });
  }

  static ShipSystem watched(std::uint32_t item) { return ShipSystem(gauge(item).system().get()); }
  // The game's call, through the runtime's replacement.
  void end_pass(std::int32_t view) {
    // Cleared here, so the list describes a single pass; the recorded neighbour calls add up until
    // a test clears them.
    texts_drawn_.clear();
    game_call_named_entry<GameFn::N_hr_end>(view);
  }
  // "x,y:text" of each text drawn by the last call.
  std::vector<std::string> texts_drawn_;
};

TEST_F(LauncherReadouts, OnView1TheNumbersAreRedrawnEveryFrameAndAGaugeWhenItsValueChanged) {
  watched(6).value().set(0);
  watched(7).value().set(12);
  end_pass(1);
  EXPECT_EQ(calls_taking({{GameFn::gauge_draw, 1}}),
            (std::vector<NeighbourCall>{{GameFn::gauge_draw, {gauge(7).address()}}}))
      << "a first value of 0 draws no gauge";
  EXPECT_EQ(texts_drawn_, (std::vector<std::string>{"268,356:6", "268,414:<7>"}));
  // Each number is preceded by clearing a box 22 wide and 20 high that starts at the text's own
  // position, for example 268 to 290 and 356 to 376. Without it a new number would be drawn over
  // the old one.
  EXPECT_EQ(calls_taking({{GameFn::fill_screen_rect, 5}, {GameFn::mark_rect_dirty, 4}}),
            (std::vector<NeighbourCall>{
                {GameFn::fill_screen_rect, {268, 356, 290, 376, 0}},
                {GameFn::mark_rect_dirty, {268, 356, 290, 376}},
                {GameFn::fill_screen_rect, {268, 414, 290, 434, 0}},
                {GameFn::mark_rect_dirty, {268, 414, 290, 434}},
            }));
  EXPECT_EQ(gauge(7).first_value().get(), 12);

  // Nothing has changed since the last pass, so the gauges stay as they are while both numbers are
  // drawn again.
  clear_neighbour_calls();
  end_pass(1);
  EXPECT_TRUE(calls_of(GameFn::gauge_draw).empty());
  EXPECT_EQ(texts_drawn_.size(), 2u);
}

TEST_F(LauncherReadouts, OtherViewsDrawNothingAndKeepTheRememberedValues) {
  watched(6).value().set(4);
  end_pass(1);
  watched(6).value().set(9);
  clear_neighbour_calls();
  // These views bring the gauge up to 9 but leave the remembered value at 4. That difference is
  // what makes the next pass on view 1 draw the gauge.
  for (const std::int32_t view : {0, 2, 5}) end_pass(view);
  EXPECT_TRUE(neighbour_calls().empty());
  EXPECT_EQ(gauge(6).first_value().get(), 9);
  EXPECT_EQ(hr_end_last_value(0).get(), 4);

  end_pass(1);
  EXPECT_EQ(calls_taking({{GameFn::gauge_draw, 1}}),
            (std::vector<NeighbourCall>{{GameFn::gauge_draw, {gauge(6).address()}}}));
}

TEST_F(LauncherReadouts, ALongNumberIsCutToTheTextBuffer) {
  // The full number has 11 characters; 7 of them are kept.
  gauge(6).second_value().set(-2000000000);
  end_pass(1);
  EXPECT_EQ(texts_drawn_[0], "268,356:-200000");
  EXPECT_EQ(rd32(0x610E60), 0u) << "the next global is untouched";
}

}  // namespace
