/*
 * Checks where ship_draw_direction_marker puts its edge picture for the selected ship and which of
 * the four edges it picks. The picture drawing is faked, and markers() turns the recorded calls
 * back into positions and picture numbers. The edge table scripts the two answers of angle_atan2
 * to pin the arithmetic to the pixel, while the last test sets ship positions and scripts no
 * angles.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "game/binding/game_function.h"
#include "game/space/frame/direction_marker.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/space_test.h"

namespace {

// The 3D view: 320 x 220 pixels from (0, 0); half sizes less the inset are
// 154 and 104, the centre (160, 110).
constexpr std::int32_t kViewWidth = 320;
constexpr std::int32_t kViewHeight = 220;
constexpr std::int32_t kCentreX = 160;
constexpr std::int32_t kCentreY = 110;
constexpr std::int32_t kHalfWidth = 154;
constexpr std::int32_t kHalfHeight = 104;
// Added to each picture number in the served table and taken off again in markers(), so a test
// compares plain numbers.
constexpr std::uint32_t kPictureBase = 0x00ABC000;

struct Marker {
  std::int32_t x, y;
  std::uint32_t picture;
  friend bool operator==(const Marker&, const Marker&) = default;
};

class DirectionMarker : public SpaceTest {
 protected:
  void SetUp() override {
    SpaceTest::SetUp();
    // Recorded instead of drawn, so the picture words need not point at real pictures.
    fake_neighbour(GameFn::draw_picture_clipped);
    kSpaceViewLayout.left().set(0);
    kSpaceViewLayout.top().set(0);
    kSpaceViewLayout.right().set(kViewWidth);
    kSpaceViewLayout.bottom().set(kViewHeight);
    kSpaceViewLayout.width().set(kViewWidth);
    kSpaceViewLayout.height().set(kViewHeight);
    // Picture n of the bundle is kPictureBase + n.
    const std::uint32_t pictures = allocate(4 * (kMarkerLowerEdge + 1));
    for (std::uint32_t n = 0; n <= kMarkerLowerEdge; ++n) wr32(pictures + 4 * n, kPictureBase + n);
    mode7_screen().bitmap_items().set(pictures);
    serve_bitmap_bundle(kPanelBitmapBundle, kMarkerLowerEdge + 1);
    player_ = add_ship({.kind = kPlayerShipKind});
    selected_ = add_ship({.kind = 5, .position = {0.0f, 1000.0f, 0.0f}});
    ship_list().selected().set(selected_.address());
    kSelectedShipMarker.set(1);
  }

  // The bearing and elevation the angle routine answers, in that order, as
  // the signed angles the marker works with.
  void answer_angles(std::int32_t bearing, std::int32_t elevation) {
    // Angles are 14-bit words with 0x4000 to the full turn, so -0xA80 is answered as 0x3580. The
    // elevation is negated first because the marker works with the opposite sign: 0x100 is
    // answered as 0x3F00.
    angles_ = {static_cast<std::uint32_t>(bearing) & 0x3FFF,
               static_cast<std::uint32_t>(-elevation) & 0x3FFF};
    // Hands out the bearing on the first call and the elevation on the second. The queue holds
    // just these two, so answer_angles must run again before another marker is computed.
    fake_neighbour(GameFn::angle_atan2, [this](const NeighbourCall&) {
      const std::uint32_t angle = angles_.front();
      angles_.pop_front();
      return angle;
    });
  }

  std::vector<Marker> markers() {
    clear_neighbour_calls();
    game_call<GameFn::ship_draw_direction_marker>();
    std::vector<Marker> drawn;
    // The coordinates are read as signed 16-bit values, so the upper half of each argument word
    // does not matter.
    for (const NeighbourCall& call : calls_of(GameFn::draw_picture_clipped))
      drawn.push_back({static_cast<std::int16_t>(call.arguments[0]),
                       static_cast<std::int16_t>(call.arguments[1]), call.arguments[2] - kPictureBase});
    return drawn;
  }

  ShipRecord player_{0};
  ShipRecord selected_{0};
  std::deque<std::uint32_t> angles_;
};

TEST_F(DirectionMarker, TheEdgeAndPlaceFollowBearingAndElevation) {
  struct Case {
    const char* what;
    std::int32_t bearing, elevation;
    std::vector<Marker> drawn;
  };
  const Case cases[] = {
      {"straight ahead", 0, 0x100, {}},
      {"level", 0x100, 0, {}},
      {"0xA80 below: lower edge", 0xA80, 0x1000,
       {{kCentreX + 0xA80 * kHalfHeight / 0x1000, kCentreY + kHalfHeight, kMarkerLowerEdge}}},
      {"0xA81: right edge, limited", 0xA81, 0x1000,
       {{kCentreX + kHalfWidth, kCentreY + kHalfHeight, kMarkerRightEdge}}},
      {"-0xA80 above: upper edge, limited", -0xA80, -0x100,
       {{kCentreX - kHalfWidth, kCentreY - kHalfHeight, kMarkerUpperEdge}}},
      {"-0xA81 slightly below: left edge", -0xA81, 0x10, {{kCentreX - kHalfWidth, kCentreY, kMarkerLeftEdge}}},
      // -32 * 154 / 4096 is -1.2: truncated toward zero.
      {"far left, slightly above", -0x1000, -0x20,
       {{kCentreX - kHalfWidth, kCentreY - 1, kMarkerLeftEdge}}},
      {"behind to the right", 0x2000, 0x40, {{kCentreX + kHalfWidth, kCentreY + 1, kMarkerRightEdge}}},
  };
  // Up to 0xA80 either side the upper or lower edge is used, beyond it a side edge. On a side edge
  // the offset is elevation * 154 / bearing size, so 0x40 at 0x2000 gives 1, and 0x1000 at 0xA81
  // gives 234, which is limited to 104.
  for (const Case& c : cases) {
    answer_angles(c.bearing, c.elevation);
    EXPECT_EQ(markers(), c.drawn) << c.what;
  }
}

TEST_F(DirectionMarker, NothingIsDrawnWithoutASelectedShipOrWithTheSwitchOff) {
  // These angles would give a marker on the right edge, so an empty result comes from the switch
  // or the missing selection.
  answer_angles(0x1000, 0x100);
  kSelectedShipMarker.set(0);
  EXPECT_TRUE(markers().empty());
  kSelectedShipMarker.set(1);
  ship_list().selected().set(0);
  EXPECT_TRUE(markers().empty());
  EXPECT_TRUE(calls_of(GameFn::angle_atan2).empty());
}

TEST_F(DirectionMarker, AShipFarToTheSideAtASmallElevationIsMarkedNearTheSideEdgesMiddle) {
  struct Case {
    Vec3fValue position;
    std::uint32_t picture;
    std::int32_t x;
  };
  // The player's ship looks along +y with +x to its right and +z up.
  const Case cases[] = {
      {{5000.0f, 100.0f, 150.0f}, kMarkerRightEdge, kCentreX + kHalfWidth},
      {{-5000.0f, -300.0f, -150.0f}, kMarkerLeftEdge, kCentreX - kHalfWidth},
  };
  for (const Case& c : cases) {
    selected_.position().set(c.position);
    // 150 up against 5000 across is less than two degrees, which moves the marker only a few
    // pixels from the middle of the edge.
    const std::vector<Marker> drawn = markers();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].picture, c.picture);
    EXPECT_EQ(drawn[0].x, c.x);
    EXPECT_NEAR(drawn[0].y, kCentreY, 5);
    EXPECT_NE(drawn[0].y, kCentreY) << "a small elevation still moves the marker";
  }
  selected_.position().set({0.0f, 2000.0f, 1500.0f});
  EXPECT_TRUE(markers().empty()) << "straight above the nose: bearing 0";
}

}  // namespace
