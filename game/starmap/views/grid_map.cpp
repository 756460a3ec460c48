/*
 * Draws the whole grid through the small map viewer in one of two forms, chosen by the item-list
 * flag of the map settings. The list form places the gathered items in map units, projects them in
 * one call and paints their marks after the optional wire box and before the cell cube and the
 * route. The other form is a wire scene with a line from the ship to the cursor point. Both set
 * the view first, because the projection calls that follow take no view of their own. The
 * projected centres are written back into the shared map item records.
 */
#include "game/starmap/views/grid_map.h"

#include <cstdint>
#include <optional>

#include "game/binding/game_function.h"
#include "game/interface/points.h"
#include "game/planets/map_view.h"
#include "game/shell/fatal_end.h"
#include "game/records/object_records.h"
#include "game/starmap/database/map_items.h"
#include "game/starmap/database/place_entries.h"
#include "game/starmap/database/world_database.h"
#include "game/starmap/views/view_basics.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kItemMapCentre = 0x55A120;
constexpr std::uint32_t kSceneCentre = 0x55A114;
constexpr std::int32_t kGridCells = 8;
constexpr std::uint32_t kGridBoxWalls = 7;
constexpr std::uint32_t kShipLineColour = 144;
constexpr std::uint32_t kRingColour = 141;
constexpr std::uint32_t kObjectNameColour = 142;
constexpr std::int32_t kObjectMarkerPicture = 90;
constexpr std::uint32_t kGatherObjectMessage = 0x4F50AF;
constexpr std::uint32_t kDrawObjectMessage = 0x4F50BF;
constexpr std::uint32_t kGridObjectExitCode = 1;
// An item's flag bits: may show a plus mark, may show a ring.
constexpr std::uint16_t kItemPlus = 0x01;
constexpr std::uint16_t kItemRing = 0x04;
constexpr std::int32_t kGridNoKind = 0xFF;
constexpr std::int32_t kGridObjectKind = 0x90;

// The box and the scene both start at the map's origin and span 8 cells of kMapCellUnits along
// each axis, so the two forms frame the same volume.
constexpr GuestByValue<3> kGridCorner{{0, 0, 0}};

std::int32_t item_kind(const MapItem& item) {
  // Keeps just the low byte, so a result of 0xFFFFFFFF compares equal to kGridNoKind, which is
  // 0xFF.
  return game_call<GameFn::place_ref_kind>(item.address()) & 0xFF;
}

bool is_object_kind(std::int32_t kind) {
  // The value for no kind is ruled out before the mask is applied, so it can't be taken for an
  // object whatever its masked bits are.
  return kind != kGridNoKind && (kind & kFeatureKindMask) == kGridObjectKind;
}

std::uint32_t resolved_object(const MapItem& item, std::uint32_t message) {
  // The item holds an object id, not an address, so it is resolved again in each pass. A zero
  // result goes to the fatal error with the caller's message, which tells a failure while
  // gathering positions from one while drawing.
  const std::uint32_t object = game_call<GameFn::object_resolve>(item.place().object_id().get());
  if (object == 0) call_fatal_error(GameFn::world_draw_grid_map, kGridObjectExitCode, message);
  return object;
}

// The sub-entry of the item's top entry that its kind names; none for a
// kind without one or outside the tables.
std::optional<PlaceEntry> kind_sub_entry(const MapItem& item, std::int32_t kind) {
  const PlaceRef place = item.place();
  NamedSubIndex named{};
  // The order of the tests decides when a kind matches more than one: the system bit wins over the
  // feature mask, and the object bit comes last. The kind picks both the table and the sub-index
  // that is looked up in it.
  if (kind & kSystemKindBit) {
    named = {EntryTable::systems, place.sub_index(kSystemIndex).get()};
  } else if ((kind & kFeatureKindMask) == kFeatureKind) {
    named = {EntryTable::features, place.sub_index(kFeatureIndex).get()};
  } else if (kind & kObjectKindBit) {
    named = {EntryTable::objects, place.sub_index(kObjectIndex).get()};
  } else {
    return std::nullopt;
  }
  return named_sub_entry(place, named);
}

// Where item `i` stands; an item that names no position stands where the
// one before it does.
MapPoint item_position(const MapItem& item, const MapPoint& previous) {
  const std::int32_t kind = item_kind(item);
  // Returning the previous position keeps the item in the arrays, so index i means the same item
  // in the gathering pass, the projection and the drawing pass.
  if (kind == kGridNoKind) return previous;
  if (is_object_kind(kind)) {
    // Objects carry their own position in the resolved record, so they bypass the place tables
    // that the other kinds go through.
    const std::uint32_t object = resolved_object(item, kGatherObjectMessage);
    return {rds32(object + kObjectPlaceX), rds32(object + kObjectPlaceY),
            rds32(object + kObjectPlace36)};
  }
  const std::optional<PlaceEntry> entry = kind_sub_entry(item, kind);
  return entry ? place_entry_position(*entry) : previous;
}

void put_pixel(std::int32_t x, std::int32_t y, std::uint32_t colour) {
  game_call<GameFn::put_pixel_clipped>(x, y, colour);
}

void draw_place_mark(const MapItem& item, ScreenPoint point) {
  const std::uint16_t map_flags = kWorldSettings.map_flags().get();
  const std::uint16_t item_flags = item.flags().get();
  const std::uint32_t colour = static_cast<std::uint8_t>(item.colour().get());
  const std::int32_t x = point.x, y = point.y;
  // The ring is the eight pixels around the point, with the centre left untouched. A ring item
  // never falls back to a plus: with rings switched off in the map flags it becomes a single dot,
  // even when its plus bit is set.
  if ((item_flags & kItemRing) && (map_flags & kMapFlagRing)) {
    for (std::int32_t dy = -1; dy <= 1; ++dy)
      for (std::int32_t dx = -1; dx <= 1; ++dx)
        if (dx != 0 || dy != 0) put_pixel(x + dx, y + dy, kRingColour);
  } else if (!(item_flags & kItemRing) && (item_flags & kItemPlus) && (map_flags & kMapFlagPlus)) {
    put_pixel(x, y - 1, colour);
    put_pixel(x - 1, y, colour);
    put_pixel(x, y, colour);
    put_pixel(x + 1, y, colour);
    put_pixel(x, y + 1, colour);
  } else {
    put_pixel(x, y, colour);
  }
}

void draw_object_mark(const MapItem& item, ScreenPoint point) {
  draw_world_view_picture(kObjectMarkerPicture, point.x, point.y);
  // The label text lies inside the object's record at kObjectName, so the object has to be
  // resolved before the label is drawn.
  const std::uint32_t object = resolved_object(item, kDrawObjectMessage);
  draw_marker_label(point, object + kObjectName, kObjectNameColour);
}

// Every item gathered, projected in one call and drawn; nothing when either
// array cannot be had.
void draw_items(std::int32_t count) {
  // The product is formed in 64 bits, because a large count could wrap in 32 bits and give an
  // array too small for the loops below.
  const std::uint64_t point_bytes =
      std::uint64_t{static_cast<std::uint32_t>(count)} * MapPoint3::kBytes;
  if (point_bytes > UINT32_MAX) return;
  const std::uint32_t points =
      game_call<GameFn::mem_alloc>(static_cast<std::uint32_t>(point_bytes));
  const std::uint32_t screen =
      game_call<GameFn::mem_alloc>(static_cast<std::uint32_t>(count) * Point2D::kBytes);
  if (points != 0 && screen != 0) {
    // Carried from item to item as the fallback position. If the first item names no position it
    // stands at 0, 0, 0, and so do those after it until one has a position.
    MapPoint position{0, 0, 0};
    for (std::int32_t i = 0; i < count; ++i) {
      position = item_position(map_item(i), position);
      const MapPoint3 point(points + MapPoint3::kBytes * static_cast<std::uint32_t>(i));
      for (std::uint32_t axis = 0; axis < 3; ++axis) point.slot(axis).set(position[axis]);
    }
    game_call<GameFn::sound_service>();
    // Has to run between the two loops: it reads the complete points array and fills the screen
    // array that the drawing loop takes its coordinates from.
    game_call<GameFn::map3d_project_points>(count, points, screen);
    for (std::int32_t i = 0; i < count; ++i) {
      const MapItem item = map_item(i);
      const Point2D projected(screen + Point2D::kBytes * static_cast<std::uint32_t>(i));
      const ScreenPoint point{projected.x().get(), projected.y().get()};
      // The centre is stored in the item as well as used here, so it stays available after the
      // screen array is freed.
      item.centre_x().set(point.x);
      item.centre_y().set(point.y);
      if (is_object_kind(item_kind(item)))
        draw_object_mark(item, point);
      else
        draw_place_mark(item, point);
    }
  }
  // Each array is freed on its own test, so when one allocation fails the other is still given
  // back.
  if (screen != 0) game_call<GameFn::mem_free>(screen);
  if (points != 0) game_call<GameFn::mem_free>(points);
}

}  // namespace

void world_draw_grid_map() {
  // Centres the view on the point at kItemMapCentre. The scene form replaces this view with one
  // around kSceneCentre, at a scale from the same call.
  set_world_map_view(kItemMapCentre,
                     static_cast<std::int32_t>(game_call<GameFn::map_view_scale>()));
  const std::uint16_t map_flags = kWorldSettings.map_flags().get();
  if (!(map_flags & kMapFlagItemList)) {
    game_call<GameFn::world_draw_grid_scene>();
    return;
  }
  // The box goes down before the items, so their marks lie over its lines. The cell cube hangs on
  // the same flag but comes after the items.
  if (map_flags & kMapFlagBox)
    game_call<GameFn::map3d_draw_wire_box>(kGridBoxWalls, kGridCells, kGridCells, kGridCells,
                                           kMapCellUnits, kGridCorner, kMapClipRecord);
  const std::int32_t count = kMapItemCount.get();
  if (count != 0) draw_items(count);
  if (map_flags & kMapFlagBox) game_call<GameFn::world_draw_cell_cube>();
  game_call<GameFn::world_draw_route>();
}

void world_draw_grid_scene() {
  // Sets its own view, so the scene can also be drawn without going through world_draw_grid_map.
  set_world_map_view(kSceneCentre, static_cast<std::int32_t>(game_call<GameFn::map_view_scale>()));
  game_call<GameFn::map3d_draw_wire_scene>(
      kGridCells, kGridCells, kGridCells, kMapCellUnits, kGridCorner, kMapClipRecord,
      kWorldSettings.cursor_cell(0).get(), kWorldSettings.cursor_cell(1).get(),
      kWorldSettings.cursor_cell(2).get());
  game_call<GameFn::world_draw_cell_cube>();
  // Both ends are projected with the view set above; changing the view between them would put the
  // ends of the line in different projections.
  const ScreenPoint ship = project_map_point(ship_position());
  const ScreenPoint cursor = project_map_point(cursor_point());
  draw_map_line(ship, cursor, kShipLineColour);
}
