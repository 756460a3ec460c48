// A view for the clip tests with exactly representable planes: a 320 x 200
// buffer (right and bottom bounds one past the last column and row), the
// axis at column 160 and row 100, both focal scales equal to the focal
// length 128, so the slopes are -160/128, 161/128, -100/128 and 101/128.
// Every projecting routine reads D = 2^22 (z = 1 is limited to the nearest
// depth) and R = 0.5. Polygons are laid into array pair A from view-space
// points that `classify_vertex` has classified.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "game/render3d/clip_volume.h"
#include "game/records/render_object_records.h"
#include "game/render3d/polygon_clipper.h"
#include "tests/game/render3d/render3d_test.h"

inline constexpr std::int32_t kClipTestLeft = 0;
inline constexpr std::int32_t kClipTestRight = 320;
inline constexpr std::int32_t kClipTestTop = 0;
inline constexpr std::int32_t kClipTestBottom = 200;
inline constexpr std::int32_t kClipTestCentreColumn = 160;
inline constexpr std::int32_t kClipTestCentreRow = 100;
inline constexpr double kClipTestFocalScale = 128.0;
inline constexpr double kClipTestDepthScale = 0x1p22;
inline constexpr double kClipTestRoundingOffset = 0.5;

inline constexpr std::array kClipTestProjections = {kClassifyProjection,   kNearFinishProjection,
                                                    kLeftFinishProjection, kRightFinishProjection,
                                                    kTopFinishProjection,  kBottomFinishProjection};

// A polygon vertex as a test states it: its view-space position and the four
// attribute words.
struct ClipTestPoint {
  float x, y, z;
  std::int32_t fog = 0, light = 0, u = 0, v = 0;
};

// The seven words of a `ScreenVertex`.
using ScreenWords = std::array<std::int32_t, 7>;
ScreenWords screen_words(const ScreenVertex& vertex);

class ClipTest : public Render3dTest {
 protected:
  void SetUp() override;

  // Classifies the points into pair A with the closing copy, sets
  // `kPolygonClipMask` to the OR of their outcodes and answers it.
  std::uint32_t load_polygon(std::span<const ClipTestPoint> points);

  static ScreenVertex screen_vertex(std::uint32_t array, std::int32_t index) {
    return ScreenVertex(array + ScreenVertex::kBytes * static_cast<std::uint32_t>(index));
  }
  static ClipVertex view_vertex(std::uint32_t array, std::int32_t index) {
    return ClipVertex(array + ClipVertex::kBytes * static_cast<std::uint32_t>(index));
  }
  // A fresh int32 holding `value`.
  std::uint32_t count_word(std::int32_t value);
};
