// The per-frame update of a selected ship drawn by the real 3D engine into
// the frame: its hull loaded from model files through the model cache, the
// renderer started as the mode-7 screen starts it, and the marker square
// drawn by the real primitives around what the engine drew.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/pictures/model_records.h"
#include "game/records/render_object_records.h"
#include "game/records/vector_records.h"
#include "game/screen/frame_globals.h"
#include "game/screen/guest_runs.h"
#include "game/space/scanner/scanner_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/pictures/picture_data.h"
#include "tests/game/pictures/ship_model_files.h"
#include "tests/game/support/game_function_fakes.h"
#include "tests/game/support/memory_resources.h"
#include "tests/game/support/space_drawing_setup.h"
#include "tests/game/support/space_test.h"
#include "tests/support/video_fixture.h"

namespace {

// The update's neighbours other than the drawing of the ship and its marker.
constexpr GameFn kUndrawnNeighbours[] = {
    GameFn::ship_kind6_step,         GameFn::ship_systems_step,
    GameFn::ship_check_event_timer,  GameFn::ship_destroy,
    GameFn::ship_update_performance, GameFn::ship_update_step,
    GameFn::ship_find_target,        GameFn::run_ship_ai,
    GameFn::ship_update_part_visibility, GameFn::ship_combat_step,
    GameFn::ship_update_fade,        GameFn::ship_fade_decide,
    GameFn::ship_draw_direction_marker, GameFn::ship_hit_flash_step,
    GameFn::ship_hit_effect_step,    GameFn::ship_update_beams,
};

constexpr std::int32_t kMarkerColour = 77;

struct Rect {
  std::int32_t left, top, right, bottom;
};

class ShipFrameDrawing : public SpaceTest {
 protected:
  void SetUp() override {
    SpaceTest::SetUp();
    for (const GameFn function : kUndrawnNeighbours) fake_neighbour(function);
    library_.install(memory_resource_bindings());
    g_memory_resources = {};
    poke_picture_library_data();
    poke_render3d_drawing_data();
    VideoFixture::describe_frame();
    VideoFixture::poke_drawing_image();
    serve_ship_model_files(build_ship_model_files("HULL"), "HULL");
    start_space_renderer();
    place_camera({0.0F, 0.0F, 0.0F});

    kCurrentSpaceScreen.set(kMode7SpaceScreen);
    kViewDetailLevel.set(0);
    kSpaceViewLayout.left().set(0);
    kSpaceViewLayout.top().set(0);
    kSpaceViewLayout.right().set(static_cast<std::int32_t>(kFrameWidth));
    kSpaceViewLayout.bottom().set(static_cast<std::int32_t>(kFrameHeight));
    kScannerBoxAllowed.set(1);
    kSelectedShipMarker.set(1);
  }

  // A selected ship at `place` (world axes), nose away from the camera at
  // the origin, which looks along the world's y axis.
  ShipRecord selected_ship(const Vec3fValue& place) {
    const ShipRecord ship = add_ship({.kind = 5, .position = place});
    ship.colour().set(kMarkerColour);
    ship_list().selected().set(ship.address());
    const Model model(give_ship_model(ship, "HULL.3D", "HULL.TEX"));
    game_call<GameFn::set_render_palette>(model.palette().get());
    return ship;
  }

  // Runs the ship's update into a cleared frame: the frame after it.
  static std::vector<std::uint8_t> drawn_frame(const ShipRecord& ship) {
    fill_guest_run(VideoFixture::kFrame, 0, kFrameBytes);
    game_call_named_entry<GameFn::N_hr_begin>();
    game_call<GameFn::ship_frame_update>(ship.address());
    std::vector<std::uint8_t> frame(kFrameBytes);
    guest_copy_out(frame.data(), VideoFixture::kFrame, frame.size());
    return frame;
  }

  static Rect drawn_bounds() {
    return {DrawBounds::least_sx.get(), DrawBounds::least_sy.get(), DrawBounds::greatest_sx.get(),
            DrawBounds::greatest_sy.get()};
  }

  // The smallest rectangle around every pixel that is not 0; an empty one
  // (left above right) when there is none.
  static Rect covered(const std::vector<std::uint8_t>& frame) {
    Rect r{static_cast<std::int32_t>(kFrameWidth), static_cast<std::int32_t>(kFrameHeight), -1, -1};
    for (std::int32_t y = 0; y < static_cast<std::int32_t>(kFrameHeight); ++y)
      for (std::int32_t x = 0; x < static_cast<std::int32_t>(kFrameWidth); ++x)
        if (frame[static_cast<std::size_t>(y) * kFrameWidth + static_cast<std::size_t>(x)] != 0) {
          r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x), std::max(r.bottom, y)};
        }
    return r;
  }

  GameFunctionFakes library_;
};

TEST_F(ShipFrameDrawing, ANearShipCoversWhatItsBoundsSayAndGetsNoSquare) {
  const ShipRecord ship = selected_ship({0.0F, 300.0F, 0.0F});
  const std::vector<std::uint8_t> frame = drawn_frame(ship);

  ASSERT_EQ(DrawBounds::drawn.get(), 1);
  const Rect bounds = drawn_bounds();
  const Rect pixels = covered(frame);
  // Seen end-on from 300 units the hull is some 150 x 75 pixels, around
  // the view's centre.
  EXPECT_GE(bounds.right - bounds.left, 100);
  EXPECT_GE(bounds.bottom - bounds.top, 50);
  EXPECT_LT(bounds.left, 320);
  EXPECT_GT(bounds.right, 320);
  EXPECT_GE(pixels.left, bounds.left);
  EXPECT_GE(pixels.top, bounds.top);
  EXPECT_LE(pixels.right, bounds.right);
  EXPECT_LE(pixels.bottom, bounds.bottom);
  EXPECT_GT(pixels.right - pixels.left, (bounds.right - bounds.left) * 9 / 10);
  EXPECT_TRUE(calls_of(GameFn::ship_draw_direction_marker).empty());
}

TEST_F(ShipFrameDrawing, AFarShipGetsTheSquareAroundTheCentreOfItsDrawnPixels) {
  const ShipRecord ship = selected_ship({0.0F, 3000.0F, 0.0F});
  const std::vector<std::uint8_t> frame = drawn_frame(ship);

  ASSERT_EQ(DrawBounds::drawn.get(), 1);
  const Rect bounds = drawn_bounds();
  ASSERT_LT(bounds.right - bounds.left, 20);
  ASSERT_LT(bounds.bottom - bounds.top, 20);
  const std::int32_t x = bounds.left + ((bounds.right - bounds.left) >> 1);
  const std::int32_t y = bounds.top + ((bounds.bottom - bounds.top) >> 1);
  const auto pixel = [&frame](std::int32_t px, std::int32_t py) {
    return frame[static_cast<std::size_t>(py) * kFrameWidth + static_cast<std::size_t>(px)];
  };
  for (std::int32_t d = -2; d <= 2; ++d) {
    SCOPED_TRACE(d);
    EXPECT_EQ(pixel(x - 2, y + d), kMarkerColour);
    EXPECT_EQ(pixel(x + 2, y + d), kMarkerColour);
    EXPECT_EQ(pixel(x + d, y - 2), kMarkerColour);
    EXPECT_EQ(pixel(x + d, y + 2), kMarkerColour);
  }
  const Rect pixels = covered(frame);
  EXPECT_GE(pixels.left, std::min(bounds.left, x - 2));
  EXPECT_LE(pixels.right, std::max(bounds.right, x + 2));
}

TEST_F(ShipFrameDrawing, AShipBehindTheCameraLeavesTheFrameAndGetsTheDirectionMarker) {
  const ShipRecord ship = selected_ship({0.0F, -300.0F, 0.0F});
  const std::vector<std::uint8_t> frame = drawn_frame(ship);

  EXPECT_EQ(DrawBounds::drawn.get(), 0);
  EXPECT_EQ(std::count(frame.begin(), frame.end(), 0), static_cast<std::ptrdiff_t>(kFrameBytes));
  EXPECT_EQ(calls_of(GameFn::ship_draw_direction_marker).size(), 1u);
}

}  // namespace
