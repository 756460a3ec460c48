/*
 * Checks the two zoom commands and the bindings of the scanner's functions. A zoom step rewrites
 * the shared scale record, clears the ship's track and moves the camera factor. Grid drawing and
 * mark erasing are faked, so their recorded calls show whether the picture was redrawn. A step
 * refused at the limit of the grid spacing must leave these values as they were.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/space/scanner/scanner_test.h"
#include "tests/support/video_fixture.h"

namespace {

class ScannerZoom : public ScannerTest {
 protected:
  void SetUp() override {
    ScannerTest::SetUp();
    // The steps are added to the camera factor: 3.0 becomes 3.25 on zooming out and 2.5 on zooming
    // in.
    kZoomOutCameraStep.set(0.25f);
    kZoomInCameraStep.set(-0.5f);
    fake_neighbour(GameFn::scanner_draw_grid);
    fake_neighbour(GameFn::scanner_erase_all_marks);
  }

  static std::array<float, 4> divisors() {
    const ScannerScale scale = ScannerState::scale;
    return {scale.divisor(0).get(), scale.divisor(1).get(), scale.divisor(2).get(),
            scale.divisor(3).get()};
  }
};

// Range and divisors change by the same factor, so the cube keeps its size on screen: 1000 / 5 and
// 2000 / 10 are both 200 pixels. The spacing goes the other way in whole numbers, 5 halving to 2.
// Zooming out needs a spacing above 4 and zooming in one below 64, which the pairs 5 and 4, 63 and
// 64 pin down.
TEST_F(ScannerZoom, EachStepScalesTheCubeRestartsTheTracksAndMovesTheCamera) {
  const struct {
    const char* name;
    GameFn command;
    std::int32_t spacing;
    std::uint8_t shown;
    bool changes;
    std::int32_t range_after, spacing_after, half_size_after;
    float divisor_factor, camera_after;
  } cases[] = {
      {"out", GameFn::scanner_zoom_out, 16, 0, true, 2000, 8, 1, 2.0f, 3.25f},
      {"out from 5", GameFn::scanner_zoom_out, 5, 1, true, 2000, 2, 1, 2.0f, 3.25f},
      {"out at 4", GameFn::scanner_zoom_out, 4, 1, false, 1000, 4, 2, 1.0f, 3.0f},
      {"in", GameFn::scanner_zoom_in, 16, 1, true, 500, 32, 3, 0.5f, 2.5f},
      {"in from 63", GameFn::scanner_zoom_in, 63, 0, true, 500, 126, 3, 0.5f, 2.5f},
      {"in at 64", GameFn::scanner_zoom_in, 64, 1, false, 1000, 64, 2, 1.0f, 3.0f},
  };
  const ShipRecord ship = add_scanner_ship(3, {100, 0, 0}, 'R', 'S');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clear_frame();
    clear_neighbour_calls();
    const ScannerScale scale = ScannerState::scale;
    scale.range().set(kRange);
    scale.grid_spacing().set(c.spacing);
    scale.mark_half_size().set(kHalfSize);
    // Neither command writes a factor of 0, so finding it still there shows that the step was
    // refused.
    scale.zoom_factor().set(0.0f);
    // Four different divisors reveal a slot that was skipped or mixed up with another.
    for (std::uint32_t i = 0; i < 4; ++i) scale.divisor(i).set(3.0f + static_cast<float>(i));
    kCameraZoomFactor.set(3.0f);
    mode7_screen().scanner_shown().set(c.shown);
    // A track entry and its pixel in the frame, which a step that goes through must clear even
    // while the scanner is hidden.
    ship.track_entry(2).set({1, 2, 3});
    ship.track_pixel_x(2).set(150);
    ship.track_pixel_y(2).set(150);
    wr8(VideoFixture::kFrame + 150 * 640 + 150, 'R');

    // As the panel buttons and the space commands reach them.
    game_call_address(guest_address_of(c.command));

    EXPECT_EQ(scale.range().get(), c.range_after);
    EXPECT_EQ(scale.grid_spacing().get(), c.spacing_after);
    EXPECT_EQ(scale.mark_half_size().get(), c.half_size_after);
    EXPECT_EQ(divisors(), (std::array<float, 4>{3.0f * c.divisor_factor, 4.0f * c.divisor_factor,
                                                5.0f * c.divisor_factor,
                                                6.0f * c.divisor_factor}));
    EXPECT_EQ(scale.zoom_factor().get(), c.changes ? c.divisor_factor : 0.0f);
    EXPECT_EQ(kCameraZoomFactor.get(), c.camera_after);
    EXPECT_EQ(ship.track_entry(2).x().get(), c.changes ? 0.0f : 1.0f);
    EXPECT_EQ(ship.track_pixel_x(2).get(), c.changes ? 0 : 150);
    EXPECT_EQ(region(150, 150, 1, 1), (PixelRows{c.changes ? "b" : "R"}));
    const bool redrawn = c.changes && c.shown != 0;
    EXPECT_EQ(calls_of(GameFn::scanner_draw_grid).size(), redrawn ? 1u : 0u);
    EXPECT_EQ(calls_of(GameFn::scanner_erase_all_marks).size(), redrawn ? 1u : 0u);
    if (redrawn) {
      EXPECT_EQ(calls_of(GameFn::scanner_draw_grid)[0].arguments[1], ship_list().count().get());
    }
  }
}

TEST(ScannerBinding, EveryFunctionOfTheScannerAndTheLayoutSwitchIsBound) {
  const GameFn functions[] = {
      GameFn::mode7_toggle_scanner_layout, GameFn::space_draw_backdrop,
      GameFn::scanner_init,                GameFn::scanner_init_ship,
      GameFn::scanner_draw,                GameFn::scanner_draw_grid,
      GameFn::scanner_project_ships,       GameFn::scanner_draw_marks,
      GameFn::scanner_erase_all_marks,     GameFn::scanner_erase_ship_marks,
      GameFn::scanner_draw_ship_track,     GameFn::scanner_draw_shots,
      GameFn::scanner_zoom_out,            GameFn::scanner_zoom_in,
  };
  // The check returns the names of functions without a binding, so a failure says which one it is.
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
}

}  // namespace
