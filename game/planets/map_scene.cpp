/*
 * Draws the wire scene from line ends that are written as 3D points, projected to screen points
 * and then joined. The grid planes come first, then the outlines of the cube faces, and last the
 * six frames. The frames overwrite the front of the grid's own buffers, so the grid has to be
 * drawn before the first frame point is written; the cube keeps its points in a separate stack
 * frame. Cube and frames are projected through the current map view, which must be set beforehand.
 */
#include "game/planets/map_scene.h"

#include <array>
#include <cstdint>
#include <utility>

#include "game/crt/array_routines.h"
#include "game/interface/points.h"
#include "game/planets/map_view.h"
#include "game/planets/wire_grid.h"
#include "runtime/machine/machine_arithmetic.h"

namespace {

constexpr std::int32_t kSceneCell = 20;
// Eight cells of 20 units. The cube and the frames are fixed at this span, while the grid's extent
// follows the cell counts passed in, so they coincide only for 8 cells per axis.
constexpr std::int32_t kSceneSpan = 160;
constexpr std::uint32_t kSceneGridColour = 130;

// A frame: nine parallel lines j of a plane, four points each at these
// positions along the line; point 4j + i is line j's point at position i.
constexpr std::int32_t kFramePositions[4] = {0, 6, kSceneSpan - 6, kSceneSpan};
// Eight cells need nine bounding lines, at 0, 20 and so on up to 160.
constexpr std::int32_t kFrameLines = 9;
constexpr std::int32_t kFramePoints = 4 * kFrameLines;

// The six frames, in drawing order, with their palette indexes and the
// second index that the scene passes along unread.
struct SceneFrame {
  std::uint32_t colour, spare_colour;
};
// The index is also the case number in `frame_point`, so the order here must match it: frames 0
// and 1 lie in the z plane, 2 and 3 in the y plane, 4 and 5 in the x plane.
constexpr SceneFrame kSceneFrames[6] = {{196, 194}, {196, 194}, {164, 162},
                                        {164, 162}, {213, 215}, {213, 215}};

constexpr std::int32_t kCubeCorners[8][3] = {
    {0, 0, 0},          {0, kSceneSpan, 0},          {kSceneSpan, kSceneSpan, 0},
    {kSceneSpan, 0, 0}, {0, 0, kSceneSpan},          {0, kSceneSpan, kSceneSpan},
    {kSceneSpan, kSceneSpan, kSceneSpan},            {kSceneSpan, 0, kSceneSpan},
};
// Indexes into `kCubeCorners`, listed round each face in one consistent sense as seen from outside
// the cube. The first three corners of a face decide its orientation flag, so reversing a list
// would make that face count as turned the other way.
constexpr std::uint32_t kCubeFaces[6][4] = {
    {0, 1, 2, 3}, {7, 6, 5, 4}, {1, 5, 6, 2}, {0, 3, 7, 4}, {4, 5, 1, 0}, {3, 2, 6, 7},
};
constexpr std::uint32_t kCubeFrontColour = 173;
constexpr std::uint32_t kCubeBackColour = 132;

// Point for line j at position t of frame `frame` through the planes at xl,
// yl and zl.
MapCoordinates frame_point(std::size_t frame, std::int32_t j, std::int32_t t,
                           const MapCoordinates& planes) {
  const std::int32_t across = kSceneCell * j;
  const auto [xl, yl, zl] = planes;
  switch (frame) {
    case 0: return {t, across, zl};
    case 1: return {across, t, zl};
    case 2: return {t, yl, across};
    case 3: return {across, yl, t};
    case 4: return {xl, t, across};
    default: return {xl, across, t};
  }
}

// The coordinate of the grid plane through the middle of cell `level`.
std::int32_t plane_through_cell(std::int32_t level) {
  // Cell 0 gives 10 and cell 3 gives 70, halfway between the cell's two boundaries.
  return wrapping_add(wrapping_mul(kSceneCell, level), kSceneCell / 2);
}

struct FaceCorner {
  std::int32_t x, y;
};

FaceCorner face_corner(std::uint32_t point) {
  // Screen coordinates are 16-bit and may be negative for points left of or above the screen, so
  // the low half is sign-extended before any comparison.
  return {static_cast<std::int16_t>(game_call<GameFn::point_get_x>(point)),
          static_cast<std::int16_t>(game_call<GameFn::point_get_y>(point))};
}

// Which way the face with screen points p0, p1, p2 turns: 1 when p0 lies on
// the one side of the line through p1 and p2, 0 on the other side or on it.
std::uint8_t face_orientation(FaceCorner p0, FaceCorner p1, FaceCorner p2) {
  const long double x0 = p0.x, y0 = p0.y, x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y;
  // The line's y at x0 is compared with y0, with y growing downward. For p1 (0, 0), p2 (10, 0) and
  // p0 (5, -3) the line is at 0, which is greater than -3, so the result is 1.
  if (p2.x > p1.x) {
    const long double line_y = static_cast<float>(y1 + (y2 - y1) * (x0 - x1) / (x2 - x1));
    return line_y > y0 ? 1 : 0;
  }
  // With the edge running leftward the same side of it lies on the other side vertically, so the
  // comparison is reversed. Interpolation starts from p2, now the left end.
  if (p2.x < p1.x) {
    const long double line_y = static_cast<float>(y2 + (y1 - y2) * (x0 - x2) / (x1 - x2));
    return line_y < y0 ? 1 : 0;
  }
  // Equal x values would make both divisors above zero, so a vertical edge is decided by x alone.
  return p0.x > p1.x ? 1 : 0;
}

}  // namespace

void map3d_draw_wire_scene(std::uint32_t nx, std::uint32_t ny, std::uint32_t nz,
                           std::uint32_t /*step*/, GuestByValue<3> corner, std::uint32_t clip,
                           std::int32_t lx, std::int32_t ly, std::int32_t lz) {
  // Only the low 16 bits of a count matter: 0x10008 means 8 cells.
  const auto cells_x = static_cast<std::int16_t>(nx);
  const auto cells_y = static_cast<std::int16_t>(ny);
  const auto cells_z = static_cast<std::int16_t>(nz);
  const auto cy = static_cast<std::int32_t>(corner.words[1]);
  const auto cz = static_cast<std::int32_t>(corner.words[2]);
  const std::int32_t xl = plane_through_cell(lx);
  const std::int32_t yl = plane_through_cell(ly);
  const std::int32_t zl = plane_through_cell(lz);
  const MapCoordinates planes = {xl, yl, zl};
  const std::int32_t far_x = kSceneCell * cells_x;
  const std::int32_t far_y = kSceneCell * cells_y;
  const std::int32_t far_z = kSceneCell * cells_z;

  // The frames reuse the first entries of both buffers, so they hold at
  // least a frame's points.
  const WireGridBuffers grid(GameFn::map3d_draw_wire_scene,
                             grid_entry_count(cells_x, cells_y, cells_z), kFramePoints,
                             {339, kWireScenePointsNoMemoryMessage},
                             {341, kWireSceneScreenNoMemoryMessage});
  // The families are laid out from the same three counts that sized the buffers; the two calls
  // must stay in step.
  const auto families = grid_families(cells_x, cells_y, cells_z);
  using Line = std::pair<MapCoordinates, MapCoordinates>;
  // Families 0 and 1 lie in the z plane, 2 and 3 in the x plane, 4 and 5 in the y plane. Each
  // callback turns a line's position into its two end points.
  grid.write_family(families[0], 0, kSceneCell, [&](std::int32_t y) {
    return Line{{0, y, zl}, {far_x, y, zl}};
  });
  // This family starts at the corner's y instead of 0, as family 5 does with the corner's z; the
  // other four ignore the corner.
  grid.write_family(families[1], 0, kSceneCell, [&](std::int32_t x) {
    return Line{{x, cy, zl}, {x, cy + far_y, zl}};
  });
  grid.write_family(families[2], 0, kSceneCell, [&](std::int32_t y) {
    return Line{{xl, y, 0}, {xl, y, far_z}};
  });
  grid.write_family(families[3], 0, kSceneCell, [&](std::int32_t z) {
    return Line{{xl, 0, z}, {xl, far_y, z}};
  });
  grid.write_family(families[4], 0, kSceneCell, [&](std::int32_t z) {
    return Line{{0, yl, z}, {far_x, yl, z}};
  });
  grid.write_family(families[5], 0, kSceneCell, [&](std::int32_t x) {
    return Line{{x, yl, cz}, {x, yl, cz + far_z}};
  });

  // All six families are in the buffer before this single projection, so the order of drawing can
  // differ from the order of writing: x plane, z plane, then y plane.
  grid.project_and_clip(clip);
  for (const std::size_t family : {2, 3, 0, 1, 4, 5}) {
    grid.draw_family(families[family], kSceneGridColour);
  }
  // Mode 0 selects the faces with flag 0. They are drawn over the grid and under the frames.
  game_call<GameFn::map3d_draw_cube_faces>(0);

  for (std::size_t frame = 0; frame < std::size(kSceneFrames); ++frame) {
    for (std::int32_t j = 0; j < kFrameLines; ++j) {
      for (std::int32_t i = 0; i < 4; ++i) {
        // Each round replaces the same 36 points, so a frame must be projected and drawn before
        // the next one is written.
        grid.set_point(4 * j + i, frame_point(frame, j, kFramePositions[i], planes));
      }
    }
    game_call<GameFn::map3d_draw_tick_frame>(kFramePoints, grid.points(), grid.screen(), clip,
                                             kSceneFrames[frame].colour,
                                             kSceneFrames[frame].spare_colour);
  }
  // The buffers serve the frames too, so they can be released only after the last one.
  grid.release();
}

void map3d_draw_tick_frame(std::int32_t count, std::uint32_t points, std::uint32_t screen,
                           std::uint32_t clip, std::uint32_t colour) {
  game_call<GameFn::map3d_project_points>(count, points, screen);
  game_call<GameFn::set_clip_rect>(clip);
  const std::int32_t entries = sixteen_bit_loop_end(count);
  for (std::int32_t j = 1; j < kFrameLines - 1; ++j) {
    draw_screen_line(screen, entries, 4 * j, 4 * j + 1, colour);
    draw_screen_line(screen, entries, 4 * j + 2, 4 * j + 3, colour);
  }
  // The outermost lines join their first and last points directly, skipping the two tick positions
  // between.
  draw_screen_line(screen, entries, 0, 3, colour);
  draw_screen_line(screen, entries, kFramePoints - 4, kFramePoints - 1, colour);
}

void map3d_draw_cube_faces(std::uint32_t mode) {
  // The flag compared with this byte is 0 or 1, so a low byte above 1 draws no face at all.
  const auto wanted = static_cast<std::uint8_t>(mode);
  const std::uint32_t colour = wanted == 0 ? kCubeFrontColour : kCubeBackColour;

  constexpr std::uint32_t kCornerCount = std::size(kCubeCorners);
  constexpr std::uint32_t kFaceEntries = 4 * std::size(kCubeFaces);
  // One block holds three arrays in a row: 8 corners in 3D, their 8 screen points, and 24 screen
  // points for 6 faces of 4.
  GuestFrame locals(kCornerCount * MapPoint3::kBytes + (kCornerCount + kFaceEntries) * Point2D::kBytes);
  const std::uint32_t corners = locals.address();
  const std::uint32_t corner_screen = corners + kCornerCount * MapPoint3::kBytes;
  const std::uint32_t face_screen = corner_screen + kCornerCount * Point2D::kBytes;
  game_call<GameFn::cxx_array_construct>(corner_screen, kCornerCount, kPointArrayType);
  game_call<GameFn::cxx_array_construct>(face_screen, kFaceEntries, kPointArrayType);
  for (std::uint32_t c = 0; c < kCornerCount; ++c) {
    const MapPoint3 corner(corners + c * MapPoint3::kBytes);
    for (std::uint32_t axis = 0; axis < 3; ++axis) corner.slot(axis).set(kCubeCorners[c][axis]);
  }
  // Each corner belongs to three faces, so it is projected once and then copied, which leaves
  // every face with four consecutive screen points.
  game_call<GameFn::map3d_project_points>(kCornerCount, corners, corner_screen);
  for (std::uint32_t entry = 0; entry < kFaceEntries; ++entry) {
    game_call<GameFn::point_assign>(face_screen + entry * Point2D::kBytes,
                                    corner_screen + kCubeFaces[entry / 4][entry % 4] * Point2D::kBytes);
  }

  for (std::uint32_t face = 0; face < std::size(kCubeFaces); ++face) {
    const std::uint32_t first = face_screen + 4 * face * Point2D::kBytes;
    const std::uint8_t orientation =
        face_orientation(face_corner(first), face_corner(first + Point2D::kBytes),
                         face_corner(first + 2 * Point2D::kBytes));
    if (orientation != wanted) continue;
    for (std::int32_t e = 0; e < 4; ++e) {
      // The remainder closes the outline: face 2 draws 8-9, 9-10, 10-11 and 11-8. An edge shared
      // by two drawn faces is drawn twice.
      draw_screen_line(face_screen, static_cast<std::int32_t>(kFaceEntries),
                       static_cast<std::int32_t>(4 * face) + e,
                       static_cast<std::int32_t>(4 * face) + (e + 1) % 4, colour);
    }
  }
}
