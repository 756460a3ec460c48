/*
 * Draws the view of the one cell under the cursor. The view is set first, because every projection
 * depends on it; then the items and the ship are collected as marks, sorted by depth and drawn as
 * pictures, with the lattice placed either behind or in front of them. While the marks are
 * collected, each item's screen centre is written back to the map item, and the square around the
 * current place is drawn from those stored centres, so that step has to come last. One map flag
 * switches both the lattice and the stalks that tie marks to the cell's floor.
 */
#include "game/starmap/views/cell_view.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "game/binding/game_function.h"
#include "game/interface/points.h"
#include "game/screen/frame_globals.h"
#include "game/starmap/database/map_items.h"
#include "game/starmap/database/place_entries.h"
#include "game/starmap/database/world_database.h"
#include "game/starmap/views/view_basics.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/x87_convert.h"

namespace {

constexpr std::int32_t kCellViewScale = 210;
constexpr std::int32_t kHalfCell = kMapCellUnits / 2;
constexpr std::uint32_t kLatticeWall = 4;
constexpr std::int32_t kLatticeCells = 5;
constexpr std::int32_t kLatticeStep = 4;
// Sizes are counted in 256ths: 256 draws a picture unscaled, 64 at a quarter.
constexpr std::int16_t kMarkFullSize = 256;
constexpr std::int16_t kSmallestSize = 64;
constexpr std::int32_t kSizeBase = 224;
// The offset from a mark's centre to the picture's corner at full size, in pixels; `sort_and_draw`
// shrinks it along with the picture.
constexpr std::int32_t kScaledInset = 14;
// Not read by the scaled draw; what the game passes there.
constexpr std::uint32_t kScaledUnusedArgument = 788;
constexpr std::uint32_t kStalkColour = 134;
constexpr std::uint32_t kSquareColour = 172;
constexpr std::int32_t kSquareHalfSide = 16;
constexpr std::int32_t kShipPicture = 46;
constexpr std::int32_t kSystemPictureBase = 32;
constexpr std::int32_t kFeaturePictureOffset = 81;
constexpr std::int32_t kObjectPictureOffset = 25;
// Items of this kind get a point but no picture and no square.
constexpr std::int16_t kPointOnlyKind = 73;
// The guest address of the comparison handed to the game's qsort, which needs a guest function and
// not a host pointer.
constexpr std::uint32_t kCompareMarksAddress = 0x44AEFD;
constexpr std::array<std::uint32_t, 3> kTargetColours = {174, 166, 198};

MapPoint cursor_cell_corner() {
  MapPoint corner{};
  for (std::uint32_t axis = 0; axis < 3; ++axis)
    corner[axis] = kWorldSettings.cursor_cell(axis).get() * kMapCellUnits;
  return corner;
}

bool lattice_wanted() { return (kWorldSettings.map_flags().get() & kMapFlagBox) != 0; }

// Whether the lattice goes behind the pictures: which side of the projected
// floor edge A1-A2 the projected corner A0 lies on.
bool lattice_behind(const MapPoint& corner) {
  const ScreenPoint a0 = project_map_point(corner);
  const ScreenPoint a1 = project_map_point({corner[0] + kMapCellUnits, corner[1], corner[2]});
  const ScreenPoint a2 =
      project_map_point({corner[0] + kMapCellUnits, corner[1], corner[2] + kMapCellUnits});
  // Finds the height of the line A1-A2 at A0's x and compares it with A0's y, which grows
  // downwards. With A1 (100, 200), A2 (200, 100) and A0 (50, 100) the line is at 250, which is
  // greater than 100, so the lattice goes behind.
  const float x0 = a0.x, y0 = a0.y, x1 = a1.x, y1 = a1.y, x2 = a2.x, y2 = a2.y;
  if (a2.x > a1.x) {
    const auto yl =
        static_cast<float>(y1 + static_cast<long double>(x0 - x1) / (x2 - x1) * (y2 - y1));
    return yl > y0;
  }
  // With the edge running the other way the comparison turns round too, so the answer still names
  // the same side of A1-A2.
  if (a2.x < a1.x) {
    const auto yl =
        static_cast<float>(y2 + static_cast<long double>(x0 - x2) / (x1 - x2) * (y1 - y2));
    return yl < y0;
  }
  // An upright edge has no height at A0's x, and the formulas above would divide by zero; the side
  // is read from x alone.
  return x0 > x1;
}

void draw_lattice(const MapPoint& corner) {
  game_call<GameFn::map3d_draw_wire_box>(
      kLatticeWall, kLatticeCells, kLatticeCells, kLatticeCells, kLatticeStep,
      GuestByValue<3>{{static_cast<std::uint32_t>(corner[0]), static_cast<std::uint32_t>(corner[1]),
                       static_cast<std::uint32_t>(corner[2])}},
      kMapClipRecord);
}

struct Projected {
  ScreenPoint point;
  std::int32_t depth;
};

// The projection answers the depth as a float and it is kept truncated, so 12.3 and 12.9 count as
// equally deep when the marks are sorted.
Projected project_with_depth(const MapPoint& position) {
  GuestFrame out(Point2D::kBytes + 4);
  const std::uint32_t depth = out.address() + Point2D::kBytes;
  game_call<GameFn::map3d_project_with_depth>(position[0], position[1], position[2], out.address(),
                                              depth);
  const Point2D point(out.address());
  return {{point.x().get(), point.y().get()}, x87_truncate<std::int32_t>(rdf32(depth))};
}

// The point straight below a position on the cell's floor: x and z stay and y becomes the cell's
// lower bound. It is the foot of a stalk.
ScreenPoint floor_point(const MapPoint& position) {
  return project_map_point(
      {position[0], kWorldSettings.cursor_cell(1).get() * kMapCellUnits, position[2]});
}

// What an item's kind shows: its sub-entry's position, picture and size.
struct ItemLook {
  MapPoint position;
  std::optional<std::uint32_t> picture;
  std::int16_t size;
};

// Answers nothing when the cell is absent, the kind is 0xFF or unknown, or the sub-entry cannot be
// found. A look may still lack its picture. The system bit is tested first, so a kind that has it
// is never read as a feature or an object.
std::optional<ItemLook> item_look(const std::optional<WorldEntry>& cell, const MapItem& item,
                                  std::int32_t kind) {
  if (!cell || kind == 0xFF) return std::nullopt;
  const PlaceRef place = item.place();
  if (kind & kSystemKindBit) {
    const auto entry = sub_entry(*cell, EntryTable::systems, place.sub_index(kSystemIndex).get());
    if (!entry) return std::nullopt;
    // Systems shrink as their tenths grow: 0 gives 224, 100 gives 124, and 200 would give 24 but
    // is held at 64. The class picks the picture in steps of ten, so class 37 takes picture 35.
    const SystemEntry system(entry->address());
    const std::int32_t size =
        std::clamp<std::int32_t>(kSizeBase - system.tenths().get(), kSmallestSize, kMarkFullSize);
    return ItemLook{place_entry_position(*entry),
                    world_view_picture(kSystemPictureBase + system.class_code().get() / 10),
                    static_cast<std::int16_t>(size)};
  }
  // Features and objects differ just in their table, index and picture offset, and both are drawn
  // at full size.
  EntryTable table;
  std::int32_t index, picture_offset;
  if ((kind & kFeatureKindMask) == kFeatureKind) {
    table = EntryTable::features;
    index = place.sub_index(kFeatureIndex).get();
    picture_offset = kFeaturePictureOffset;
  } else if (kind & kObjectKindBit) {
    table = EntryTable::objects;
    index = place.sub_index(kObjectIndex).get();
    picture_offset = kObjectPictureOffset;
  } else {
    return std::nullopt;
  }
  const auto entry = sub_entry(*cell, table, index);
  if (!entry) return std::nullopt;
  return ItemLook{place_entry_position(*entry),
                  world_view_picture(entry->kind().get() - picture_offset), kMarkFullSize};
}

// The marks array: (count + 1) records, filled from the front.
class Marks {
 public:
  // One record more than there are items leaves room for the ship. When the size does not fit 32
  // bits or the allocation fails, the array stays 0, and adding and drawing then do nothing.
  explicit Marks(std::int32_t items) {
    const std::uint64_t bytes =
        (std::uint64_t{static_cast<std::uint32_t>(items)} + 1) * MapMark::kBytes;
    if (bytes <= UINT32_MAX)
      array_ = game_call<GameFn::mem_alloc>(static_cast<std::uint32_t>(bytes));
  }
  ~Marks() {
    if (array_ != 0) game_call<GameFn::mem_free>(array_);
  }
  // The destructor frees the array, so a copy would free it a second time.
  Marks(const Marks&) = delete;
  Marks& operator=(const Marks&) = delete;

  // There is no check against the array's size: the caller may add at most one mark per item and
  // one for the ship.
  void add(std::uint32_t picture, const Projected& at, ScreenPoint floor, std::int16_t size) {
    if (array_ == 0) return;
    const MapMark mark = at_index(count_++);
    mark.picture().set(picture);
    mark.x().set(at.point.x);
    mark.y().set(at.point.y);
    mark.floor_x().set(floor.x);
    mark.floor_y().set(floor.y);
    mark.size().set(size);
    mark.depth().set(at.depth);
  }

  void sort_and_draw(bool stalks) const {
    if (array_ == 0) return;
    // Sorts the greatest depth to the front, so marks of smaller depth are drawn later and cover
    // the others.
    game_call<GameFn::qsort>(array_, count_, MapMark::kBytes, kCompareMarksAddress);
    for (std::uint32_t i = 0; i < count_; ++i) {
      const MapMark mark = at_index(i);
      const std::int32_t x = mark.x().get(), y = mark.y().get();
      // Each stalk is drawn just before its own picture, which covers its upper end, while marks
      // further on in the order may cover both.
      if (stalks)
        game_call<GameFn::draw_line_in_clip>(x, y, std::int32_t{mark.floor_x().get()},
                                             std::int32_t{mark.floor_y().get()}, kStalkColour);
      const std::int16_t size = mark.size().get();
      if (size == kMarkFullSize) {
        game_call<GameFn::draw_picture_clipped>(x, y, mark.picture().get());
      } else {
        // Moves the corner so that the scaled picture stays centred: size 128 gives an inset of 7,
        // size 64 gives 3.
        const std::int32_t inset = size * kScaledInset / kMarkFullSize;
        game_call<GameFn::draw_picture_scaled>(x - inset, y - inset, mark.picture().get(),
                                               kScaledUnusedArgument, std::int32_t{size}, 0, 0);
      }
    }
  }

 private:
  MapMark at_index(std::uint32_t i) const { return MapMark(array_ + MapMark::kBytes * i); }

  std::uint32_t array_ = 0;
  std::uint32_t count_ = 0;
};

void add_item_marks(Marks& marks, std::int32_t count) {
  const std::optional<WorldEntry> cell =
      top_entry(static_cast<std::int32_t>(game_call<GameFn::grid_cell_index>(
          kWorldSettings.cursor_cell(0).get(), kWorldSettings.cursor_cell(1).get(),
          kWorldSettings.cursor_cell(2).get())));
  const bool stalks = lattice_wanted();
  // Both live outside the loop, so an item without a look takes the position and picture of the
  // item before it, while its size returns to full. Until a first look is found there is no
  // picture and thus no mark.
  MapPoint position{0, 0, 0};
  std::optional<std::uint32_t> picture;
  for (std::int32_t i = 0; i < count; ++i) {
    const MapItem item = map_item(i);
    const auto kind = static_cast<std::int16_t>(game_call<GameFn::place_ref_kind>(item.address()));
    std::int16_t size = kMarkFullSize;
    if (const std::optional<ItemLook> look = item_look(cell, item, kind & 0xFF)) {
      position = look->position;
      picture = look->picture;
      size = look->size;
    }
    const Projected at = project_with_depth(position);
    // Stored for every item, also for those that get no picture; `mark_current_place` reads the
    // centres after the drawing.
    item.centre_x().set(at.point.x);
    item.centre_y().set(at.point.y);
    ScreenPoint floor{item.floor_x().get(), item.floor_y().get()};
    if (stalks) {
      floor = floor_point(position);
      item.floor_x().set(floor.x);
      item.floor_y().set(floor.y);
    }
    // The full 16-bit kind is compared here, whereas `item_look` receives its low byte.
    if (kind != kPointOnlyKind && picture) marks.add(*picture, at, floor, size);
  }
}

// The ship is shown when its position falls into the cursor's cell on all three axes. Without the
// lattice its floor point is a plain (0, 0), which is never drawn, as the same flag turns the
// stalks off.
void add_ship_mark(Marks& marks) {
  const MapPoint ship = ship_position();
  for (std::uint32_t axis = 0; axis < 3; ++axis)
    if (ship[axis] / kMapCellUnits != kWorldSettings.cursor_cell(axis).get()) return;
  const std::optional<std::uint32_t> picture = world_view_picture(kShipPicture);
  const Projected at = project_with_depth(ship);
  const ScreenPoint floor = lattice_wanted() ? floor_point(ship) : ScreenPoint{0, 0};
  if (picture) marks.add(*picture, at, floor, kMarkFullSize);
}

// A square of side 33 around (x, y), kept inside the frame.
void draw_selection_square(std::int32_t x, std::int32_t y) {
  constexpr auto kRight = static_cast<std::int32_t>(kFrameWidth) - 1;
  constexpr auto kBottom = static_cast<std::int32_t>(kFrameHeight) - 1;
  const std::int32_t left = x - kSquareHalfSide, right = x + kSquareHalfSide;
  const std::int32_t top = y - kSquareHalfSide, bottom = y + kSquareHalfSide;
  const std::int32_t first_column = std::max(left, 0), last_column = std::min(right, kRight);
  const std::int32_t first_row = std::max(top, 0), last_row = std::min(bottom, kBottom);
  for (const std::int32_t row : {top, bottom})
    if (row >= 0 && row <= kBottom && first_column <= last_column)
      game_call<GameFn::fill_hspan>(row, first_column, last_column, kSquareColour);
  for (const std::int32_t column : {left, right})
    if (column >= 0 && column <= kRight && first_row <= last_row)
      game_call<GameFn::draw_vline>(column, first_row, last_row, kSquareColour);
}

// The square around the current place's item, or the target marker when the
// list does not show it with a picture.
void mark_current_place(std::int32_t count) {
  // Must run after `add_item_marks`, which stores the centres read here. An empty list, a place
  // not found and a point-only item all lead to the target marker.
  if (count != 0) {
    const std::int32_t found = game_call<GameFn::map_item_find_place>(
        kCurrentPlace.address(), std::int32_t{kWorldSettings.map_kind().get()});
    if (found != kNoMapItem) {
      const MapItem item = map_item(found);
      const auto kind =
          static_cast<std::int16_t>(game_call<GameFn::place_ref_kind>(item.address()));
      if (kind != kPointOnlyKind) {
        draw_selection_square(item.centre_x().get(), item.centre_y().get());
        return;
      }
    }
  }
  game_call<GameFn::world_draw_target_marker>();
}

// The shift rounds downwards also for points left of or above the screen: a sum of -3 gives -2,
// where a division would give -1.
ScreenPoint middle(ScreenPoint p, ScreenPoint q) {
  return {static_cast<std::int16_t>((p.x + q.x) >> 1), static_cast<std::int16_t>((p.y + q.y) >> 1)};
}

// The square A-B-C-D of one cross, and with `midlines` the lines joining
// the middles of its opposite sides.
void draw_target_square(const std::array<MapPoint, 4>& corners, std::uint32_t colour,
                        bool midlines) {
  std::array<ScreenPoint, 4> p{};
  for (std::size_t i = 0; i < 4; ++i) p[i] = project_map_point(corners[i]);
  for (std::size_t i = 0; i < 4; ++i) draw_map_line(p[i], p[(i + 1) % 4], colour);
  if (!midlines) return;
  draw_map_line(middle(p[0], p[1]), middle(p[3], p[2]), colour);
  draw_map_line(middle(p[0], p[3]), middle(p[1], p[2]), colour);
}

}  // namespace

// A greater depth answers -1 and so sorts first, the reverse of the usual ascending order that
// qsort gives.
std::int32_t compare_marks_by_depth(std::uint32_t a, std::uint32_t b) {
  const std::int32_t first = MapMark(a).depth().get(), second = MapMark(b).depth().get();
  if (first > second) return -1;
  if (first < second) return 1;
  return 0;
}

// Three squares cross at the cursor point, one across each axis, each reaching one map unit to
// either side. The first goes without midlines, since the other two already draw the lines along
// x, y and z through the centre.
void world_draw_target_marker() {
  const MapPoint t = cursor_point();
  const std::int32_t x = t[0], y = t[1], z = t[2];
  draw_target_square({{{x - 1, y + 1, z}, {x + 1, y + 1, z}, {x + 1, y - 1, z}, {x - 1, y - 1, z}}},
                     kTargetColours[0], false);
  draw_target_square({{{x, y + 1, z - 1}, {x, y + 1, z + 1}, {x, y - 1, z + 1}, {x, y - 1, z - 1}}},
                     kTargetColours[1], true);
  draw_target_square({{{x - 1, y, z + 1}, {x + 1, y, z + 1}, {x + 1, y, z - 1}, {x - 1, y, z - 1}}},
                     kTargetColours[2], true);
}

void world_draw_cell_view() {
  // A place reference of the view's own lives while it draws: made first
  // and released last, as the game's view does; nothing else reads it.
  GuestFrame own_place(PlaceRef::kBytes);
  game_call<GameFn::place_ref_construct>(own_place.address());
  const MapPoint corner = cursor_cell_corner();
  {
    GuestFrame centre(12);
    for (std::uint32_t axis = 0; axis < 3; ++axis)
      wr32(centre.address() + 4 * axis, static_cast<std::uint32_t>(corner[axis] + kHalfCell));
    set_world_map_view(centre.address(), kCellViewScale);
  }
  // Depends on the view set just above, as it compares projected points; taken earlier, it would
  // judge by the previous view.
  const bool behind = lattice_behind(corner);
  const bool lattice = lattice_wanted();
  if (lattice && behind) draw_lattice(corner);
  const std::int32_t count = kMapItemCount.get();
  // A negative count is taken as 0, which still leaves the ship its record.
  Marks marks(std::max(count, 0));
  add_item_marks(marks, count);
  add_ship_mark(marks);
  marks.sort_and_draw(lattice);
  mark_current_place(count);
  // The complement of the test above, so a wanted lattice is drawn exactly once; here it lies over
  // the pictures and the current place's square.
  if (lattice && !behind) draw_lattice(corner);
  game_call<GameFn::map_point_release>(own_place.address());
}
