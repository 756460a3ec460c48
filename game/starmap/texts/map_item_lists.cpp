/*
 * Turns the world database into the flat list of boxed items that the map shows, with one builder
 * each for the grid, the cell view and the system view. A builder counts an upper bound of items,
 * lets `start_list` replace the old block with one of that size, then fills it through
 * `append_item`. Sighting, region or filter tests, depending on the map kind, decide what gets a
 * box, so the list may end shorter than its block. The current place is then checked against the
 * result and cut back or moved where it no longer fits. List pointer, count and current place are
 * shared game state that a build replaces or may change.
 */
#include "game/starmap/texts/map_item_lists.h"

#include <array>
#include <cstdint>
#include <optional>

#include "game/binding/game_function.h"
#include "game/crt/array_routines.h"
#include "game/planets/world_locations.h"
#include "game/shell/fatal_end.h"
#include "game/shell/lists.h"
#include "game/shell/node_pool.h"
#include "game/shell/out_of_memory.h"
#include "game/location_objects/object_moves.h"
#include "game/records/object_records.h"
#include "game/starmap/database/map_items.h"
#include "game/starmap/database/place_entries.h"
#include "game/starmap/database/world_database.h"

namespace {

// Region colour words and the half size of each planet kind (word +2 of a
// 4-byte entry), game data of the executable.
constexpr std::uint32_t kRegionColours = 0x559ED0;
constexpr std::uint32_t kPlanetKindSizes = 0x559EF4;
constexpr std::uint32_t kUnresolvedMoverMessage = 0x4F514C;
constexpr std::uint32_t kUnresolvedMoverExitCode = 1;
// The source files and lines that the builders' allocations name.
constexpr std::uint32_t kGridListSource = 0x4F5139;
constexpr std::uint32_t kGridListLine = 5980;
constexpr std::uint32_t kCellListSource = 0x4F515C;
constexpr std::uint32_t kCellListLine = 6204;
constexpr std::uint32_t kSystemListSource = 0x4F516F;
constexpr std::uint32_t kSystemListLine = 6426;

constexpr std::uint8_t kGridMapKind = 0;
constexpr std::uint8_t kCellViewKind = 1;
constexpr std::uint8_t kSystemViewKind = 2;

// Item flags of suns, bases and planets.
constexpr std::uint16_t kItemMarked = 1;
constexpr std::uint16_t kItemNoted = 2;
constexpr std::uint16_t kItemSpecial = 4;
// Place flag bits read here besides the sighted one.
constexpr std::uint16_t kPlaceNoted = 0x02;
constexpr std::uint16_t kPlaceMarked = 0x04;
constexpr std::uint16_t kPlacePlanetsShown = 0x08;
// The location word that keeps the current place when the cell view lists
// nothing, and the location bit that keeps it too.
constexpr std::int16_t kStayingLocation = 72;
constexpr std::uint8_t kListNoLocation = 255;
constexpr std::uint8_t kLocationKeepsPlace = 0x40;
// Word +18 of the location record.
constexpr std::uint32_t kLocationKindWord = 3;

// A cell is 20 units long on each axis and a layer holds 8 by 8 cells, so cell numbers run along x
// first, then y, then z.
constexpr std::int32_t kListCellUnits = 20;
constexpr std::int32_t kGridSide = 8;
constexpr std::int32_t kCellsPerLayer = kGridSide * kGridSide;

// The flag word of a place; 0 for a place number without one.
std::uint16_t listed_place_flags(std::int16_t place) {
  return is_world_place(place) ? place_flags(place) : 0;
}

bool region_shown(std::int32_t region) {
  // The answer is one byte in al, so the upper bits are masked off before the test. The flags
  // argument plays no part in the answer, hence the 0.
  return (game_call<GameFn::map_region_shown>(0u, region) & 0xFF) != 0;
}

// The list's block holds its capacity in front of the first item.
std::uint32_t list_capacity() {
  // Without a block there is no word to read at `items - 4`, so an absent list has capacity 0 and
  // `append_item` refuses each item.
  const std::uint32_t items = kMapItems.get();
  return items == 0 ? 0 : rd32(items - 4);
}

// A new empty list for `capacity` items (none for 0); a block that cannot be
// had ends the game.
void start_list(GameFn builder, std::uint64_t capacity, std::uint32_t source, std::uint32_t line) {
  // Dropping the old list also sets the count to 0, which `append_item` needs to begin at the
  // front of the new block.
  release_map_item_list();
  if (capacity == 0) return;
  // Worked out in 64 bits so that a huge count cannot wrap to a small size; a size beyond 32 bits
  // becomes block 0 and takes the failure path. The extra 4 bytes hold the capacity word.
  const std::uint64_t bytes = capacity * MapItem::kBytes + 4;
  const std::uint32_t block =
      bytes > UINT32_MAX
          ? 0
          : game_call<GameFn::mem_alloc_3>(static_cast<std::uint32_t>(bytes), source, line);
  if (block == 0) fail_out_of_memory(builder, bytes);
  // The capacity goes into the first word and the items start at block + 4. `list_capacity` finds
  // it again 4 bytes below the stored item address.
  wr32(block, static_cast<std::uint32_t>(capacity));
  kMapItems.set(game_call<GameFn::cxx_array_construct>(
      block + 4, static_cast<std::uint32_t>(capacity), kMapItemArrayType));
}

// The next item, or none when the list is full.
std::optional<MapItem> append_item(std::int32_t cell, std::int16_t width, std::int16_t height) {
  const std::int32_t count = kMapItemCount.get();
  if (count < 0 || static_cast<std::uint32_t>(count) >= list_capacity()) return std::nullopt;
  const MapItem item = map_item(count);
  // The slot belongs to the list from here on, before the caller has filled it. Only the cell and
  // the size are set here; the words that tell a sun, planet or moon apart are the caller's part.
  kMapItemCount.set(count + 1);
  item.place().top_index().set(static_cast<std::int16_t>(cell));
  item.width().set(width);
  item.height().set(height);
  return item;
}

void set_word(const MapItem& item, std::uint32_t word, std::int32_t value) {
  item.place().sub_index(word).set(static_cast<std::int16_t>(value));
}

// Callers settle the current place first and call this last, so that the cursor and the travel
// figures follow the new place.
void refresh_current_place() {
  game_call<GameFn::world_cursor_from_place>();
  game_call<GameFn::world_store_cursor_place_terms>();
  game_call<GameFn::world_travel_estimate>();
  game_call<GameFn::travel_time_breakdown>();
}

void drop_current_place_below_top() {
  game_call<GameFn::place_ref_clear_keep_top>(kCurrentPlace.address());
  refresh_current_place();
}

std::int16_t current_item() {
  // The search looks through the list for the map kind in force, so the list must be filled before
  // this is asked. The result is cut to 16 bits, the width in which it is compared with
  // `kNoMapItem`.
  return static_cast<std::int16_t>(game_call<GameFn::map_item_find_place>(
      kCurrentPlace.address(), std::uint32_t{kWorldSettings.map_kind().get()}));
}

bool is_place_word_set(GuestField<std::int16_t> word) { return word.get() != kUnsetPlaceWord; }

// Flags 1 and 2 of a sun's item.
std::uint16_t sun_place_flags(const SystemEntry& sun) {
  const std::uint16_t place = listed_place_flags(sun.place().get());
  std::uint16_t flags = (place & kPlaceNoted) != 0 ? kItemNoted : 0;
  // The marked flag needs both sides, the sun's own bit and the place's bit. Place flags 0x06 give
  // 3 for a sun with a marked planet and 2 for one without.
  if ((sun.flags().get() & kSystemHasMarkedPlanet) != 0 && (place & kPlaceMarked) != 0)
    flags |= kItemMarked;
  return flags;
}

std::uint16_t special_flag(const SystemEntry& sun) {
  return (sun.flags().get() & kSystemFeatureSpecial) != 0 ? kItemSpecial : 0;
}

std::uint16_t filter_mask() { return kWorldSettings.filter_mask().get(); }

// Negative counts become 0, in step with the filling loops, which do nothing for them. A plain
// cast would turn -1 into a gigantic capacity.
std::uint64_t listed_count(std::int32_t count) {
  return count > 0 ? static_cast<std::uint64_t>(count) : 0;
}

// Asks for one node after the other until none comes back. The grid builder reserves one slot per
// move from this count, so a move added before `list_moving_objects` runs could find the list
// full.
std::uint32_t running_moves() {
  std::uint32_t moves = 0;
  while (game_call<GameFn::list_nth>(rd32(kObjectMoves), static_cast<std::int32_t>(moves)) != 0)
    ++moves;
  return moves;
}

void list_cell_on_grid(const WorldEntry& cell) {
  const std::int32_t region = cell.region().get();
  const auto colour =
      static_cast<std::int16_t>(rd16(kRegionColours + 2 * static_cast<std::uint32_t>(region)));
  const std::int32_t index = cell.cell_index().get();
  for (std::int32_t i = 0; i < cell.system_count().get(); ++i) {
    const SystemEntry sun = nth_record<SystemEntry>(cell.systems().get(), i);
    if ((listed_place_flags(sun.place().get()) & kPlaceSighted) == 0) continue;
    const std::uint16_t flags = sun_place_flags(sun) | special_flag(sun);
    if (!(game_call<GameFn::map_region_shown>(std::uint32_t{flags}, region) & 0xFF)) continue;
    std::optional<MapItem> item;
    const std::uint8_t sun_flags = sun.flags().get();
    // The first case wins: a sun that passes the level test or has a marked planet gets a 2 by 2
    // box naming only the sun, even if it also has a feature. Otherwise a feature gives a 4 by 4
    // box that also names the planet it belongs to. A sun with neither stays off the grid.
    if ((game_call<GameFn::test_entry_flag_and_level>(sun.address()) & 0xFF) != 0 ||
        (sun_flags & kSystemHasMarkedPlanet) != 0) {
      item = append_item(index, 2, 2);
      if (item) set_word(*item, kSystemIndex, i);
    } else if ((sun_flags & kSystemHasFeature) != 0) {
      item = append_item(index, 4, 4);
      if (item) {
        set_word(*item, kSystemIndex, i);
        set_word(*item, kPlanetIndex, sun.feature_value().get());
        set_word(*item, kFeatureIndex, 0);
      }
    }
    if (!item) continue;
    item->colour().set(colour);
    item->flags().set(flags);
  }
  // `has_feature` serves as a count here. These boxes depend on the region alone; no place flag is
  // asked for.
  for (std::int32_t i = 0; i < cell.has_feature().get(); ++i) {
    if (!region_shown(region)) continue;
    if (const std::optional<MapItem> item = append_item(index, 4, 4)) {
      set_word(*item, kFeatureIndex, i);
      item->colour().set(colour);
    }
  }
}

void list_moving_objects() {
  for (std::int32_t n = 0;; ++n) {
    const std::uint32_t node = game_call<GameFn::list_nth>(rd32(kObjectMoves), n);
    if (node == 0) return;
    const ObjectMove move(rd32(node + kListNodeData));
    const std::uint32_t object = game_call<GameFn::object_resolve>(move.object().get());
    // A move whose object cannot be resolved has no position to read, so it is a fatal error and
    // not a skipped item.
    if (object == 0)
      call_fatal_error(GameFn::map_list_build_grid, kUnresolvedMoverExitCode,
                       kUnresolvedMoverMessage);
    const std::int32_t x = rds32(object + kObjectPlaceX);
    const std::int32_t y = rds32(object + kObjectPlaceY);
    const std::int32_t z = rds32(object + kObjectPlace36);
    // Whole cells on each axis are joined into one cell number: x 45, y 21, z 60 give 3 * 64 + 1 *
    // 8 + 2 = 202.
    const std::int32_t cell = (z / kListCellUnits) * kCellsPerLayer +
                              (y / kListCellUnits) * kGridSide + x / kListCellUnits;
    if (const std::optional<MapItem> item = append_item(cell, 9, 5))
      item->place().object_id().set(move.object().get());
  }
}

// Looks at the first word that is set, in the order system, feature, object. A system must hold
// all bits of the filter, so flags 2 under filter 3 cut the place back; a system that cannot be
// found counts as flags 0 and stays only under an empty filter. A feature place is cut back in any
// case, while an object place is kept and only has its cursor and travel estimate renewed.
void check_current_place_on_grid() {
  if (is_place_word_set(kCurrentPlace.sub_index(kSystemIndex))) {
    const std::optional<SystemEntry> sun = named_system(kCurrentPlace);
    const std::uint16_t flags = sun ? sun_place_flags(*sun) : 0;
    if ((flags & filter_mask()) != filter_mask()) drop_current_place_below_top();
  } else if (is_place_word_set(kCurrentPlace.sub_index(kFeatureIndex))) {
    drop_current_place_below_top();
  } else if (is_place_word_set(kCurrentPlace.sub_index(kObjectIndex))) {
    game_call<GameFn::world_cursor_from_place>();
    game_call<GameFn::world_store_cursor_place_terms>();
    game_call<GameFn::world_travel_estimate>();
  }
}

// The size of a sun in the cell view, by the tens of its class code.
std::int16_t sun_size(std::int16_t class_code) {
  static constexpr std::array<std::int16_t, 7> kSizes = {22, 18, 8, 16, 14, 24, 28};
  // The division picks the entry: code 34 has 3 tens and gives 16. Codes from 70 up, or from -10
  // down, give size 0, and such a sun is still listed.
  const int tens = class_code / 10;
  return tens >= 0 && tens < static_cast<int>(kSizes.size())
             ? kSizes[static_cast<std::size_t>(tens)]
             : 0;
}

// Needs the finished list. With items listed, a current place in another cell moves to the first
// item, and one in this cell is cut back if no item matches it. With nothing listed, the location
// word alone decides whether the place is kept.
void check_current_place_in_cell(const std::optional<WorldEntry>& cell) {
  if (kMapItemCount.get() > 0) {
    // Index 0 is the item that the else branch copies, so the test below does not cut back a place
    // that was just taken over.
    std::int16_t shown = 0;
    if (cell && std::int32_t{kCurrentPlace.top_index().get()} == cell->cell_index().get()) {
      shown = current_item();
    } else {
      game_call<GameFn::place_ref_copy>(kCurrentPlace.address(), map_item(0).address());
      refresh_current_place();
    }
    if (shown == kNoMapItem) {
      if (kCurrentWorldLocation.place_word(kLocationKindWord).get() != kStayingLocation)
        game_call<GameFn::place_ref_clear_keep_top>(kCurrentPlace.address());
      refresh_current_place();
    }
    return;
  }
  const std::int16_t location = kCurrentWorldLocation.place_word(kLocationKindWord).get();
  if (location != kStayingLocation) {
    // 255 needs its own test because it has bit 0x40 set too. A location of -1 gives 255 and cuts
    // the place back, 5 lacks the bit and does the same, and 0x41 keeps the place.
    const auto low = static_cast<std::uint8_t>(location);
    if (low == kListNoLocation || (low & kLocationKeepsPlace) == 0)
      game_call<GameFn::place_ref_clear_keep_top>(kCurrentPlace.address());
  }
  refresh_current_place();
}

// The planets of a sun laid out on one row, with their moons, the base and
// the strips; `sun` has its bodies.
struct PlanetRow {
  // Orbit slot of the planet placed last; -1 lets slot 0 follow without a gap.
  std::int16_t previous_slot = -1;
  // Centre of the planet placed last, in row units of 10 pixels.
  std::int16_t reach = 0;
  // Room that the planet placed last still takes beyond its centre.
  std::int16_t half = 0;

  // The screen x of the next planet, of half size `r` in orbit slot `slot`.
  std::int16_t place(std::int16_t r, std::int16_t slot) {
    // Each empty slot in between adds one `r` of the planet to come, so slots must rise along the
    // row. On a new row, r 4 in slot 0 gives reach 2 and x 67; r 6 in slot 2 then skips one slot,
    // starts at 2 + 2 + 6 = 10 and gives reach 13 and x 177.
    const auto gap = static_cast<std::int16_t>(slot - previous_slot - 1);
    previous_slot = slot;
    const auto start = static_cast<std::int16_t>(reach + half + r * gap);
    reach = static_cast<std::int16_t>(start + r / 2);
    half = static_cast<std::int16_t>(r / 2);
    return static_cast<std::int16_t>(10 * reach + 47);
  }
};

constexpr std::int16_t kPlanetRowY = 76;
constexpr std::uint8_t kBaseKindLow = 131;
constexpr std::uint8_t kBaseKindHigh = 132;

void set_box(const MapItem& item, std::int32_t x, std::int32_t y) {
  item.centre_x().set(static_cast<std::int16_t>(x));
  item.centre_y().set(static_cast<std::int16_t>(y));
}

// Adds the planet, its moons, the base and the strip, in that order. `list_planets` reserves a
// slot for each of them, so another box here needs a matching count there, or the last items of
// the row find the list full.
void list_planet(const SystemEntry& sun, std::int32_t cell, std::int32_t i, std::int16_t x) {
  const PlanetRecord planet = nth_record<PlanetRecord>(sun.planets().get(), i);
  const std::int16_t r = planet_half_size(planet);
  const auto new_item = [&](std::int16_t width, std::int16_t height, std::int32_t item_x,
                            std::int32_t item_y) {
    const std::optional<MapItem> item = append_item(cell, width, height);
    if (item) {
      set_word(*item, kSystemIndex, sun.index().get());
      set_word(*item, kPlanetIndex, i);
      set_box(*item, item_x, item_y);
    }
    return item;
  };
  new_item(static_cast<std::int16_t>(2 * r), static_cast<std::int16_t>(2 * r), x, kPlanetRowY);
  // Each further moon stands 3 to the left and 9 less in y: with r 10 the first has y 57 and the
  // second y 48.
  for (std::int32_t j = 0; j < planet.moon_count().get(); ++j)
    if (const auto moon = new_item(6, 6, x - 3 * (j + 1), kPlanetRowY - r - 9 * (j + 1)))
      set_word(*moon, kMoonIndex, j);
  // The base belongs to the planet whose index equals the sun's feature value, compared in 8 bits.
  if ((sun.flags().get() & kSystemHasFeature) != 0 &&
      sun.feature_value().get() == static_cast<std::uint8_t>(i)) {
    const std::uint32_t base = sun.feature().get();
    const std::uint8_t kind = base == 0 ? 0 : SystemFeature(base).type().get();
    // A base of another kind has no box, so nothing hits it.
    const bool drawn = kind == kBaseKindLow || kind == kBaseKindHigh;
    if (const auto item = drawn ? new_item(13, 18, x + 13, 58 - r) : new_item(0, 0, 0, 0))
      set_word(*item, kFeatureIndex, 0);
  }
  // The strip's centre lies r + 4 to the right of the planet's; its set object word tells it from
  // the planet's own box.
  if ((planet.flags().get() & kBodyPicked) != 0)
    if (const auto strip = new_item(4, 100, x + r + 4, kPlanetRowY))
      set_word(*strip, kObjectIndex, 0);
}

// The special flag comes from the sun and is shared by its planets, while the noted and marked
// flags are the planet's own.
std::uint16_t planet_flags(const SystemEntry& sun, const PlanetRecord& planet) {
  std::uint16_t flags = special_flag(sun);
  if ((planet.place_mark().get() & kPlanetMarkedByPlace) != 0) flags |= kItemNoted;
  if ((planet.flags().get() & kBodyMarked) != 0) flags |= kItemMarked;
  return flags;
}

// Needs the sun's generated bodies, since both the counting loop and the layout loop read the
// planet records.
void list_planets(const SystemEntry& sun, std::int32_t cell) {
  const std::int32_t planets = sun.planet_count().get();
  std::uint64_t capacity = listed_count(planets);
  if ((sun.flags().get() & kSystemHasFeature) != 0) ++capacity;
  for (std::int32_t i = 0; i < planets; ++i) {
    const PlanetRecord planet = nth_record<PlanetRecord>(sun.planets().get(), i);
    capacity += listed_count(planet.moon_count().get());
    if ((planet.flags().get() & kBodyPicked) != 0) ++capacity;
  }
  start_list(GameFn::map_list_build_system, capacity, kSystemListSource, kSystemListLine);
  PlanetRow row;
  const std::uint16_t mask = filter_mask();
  for (std::int32_t i = 0; i < planets; ++i) {
    const PlanetRecord planet = nth_record<PlanetRecord>(sun.planets().get(), i);
    // The planet takes its room in the row before the filter is asked, so a planet that is
    // filtered out leaves a gap and the others keep their x.
    const std::int16_t x = row.place(planet_half_size(planet), planet.number().get());
    if ((planet_flags(sun, planet) & mask) == mask) list_planet(sun, cell, i, x);
  }
  if (kMapItemCount.get() == 0 || current_item() == kNoMapItem)
    game_call<GameFn::place_ref_clear_sub4>(kCurrentPlace.address());
}

}  // namespace

// Kind 3 is read at 0x559EF4 + 4 * 3 + 2 = 0x559F02.
std::int16_t planet_half_size(const PlanetRecord& planet) {
  return rds16(kPlanetKindSizes +
               4 * static_cast<std::uint32_t>(std::int32_t{planet.kind().get()}) + 2);
}


std::uint8_t map_region_shown(std::uint32_t, std::int32_t region) {
  // The word is sign-extended from 16 bits, so regions 16 to 31 all repeat bit 15. With the word
  // at 5, regions 0 and 2 are shown and region 1 is not; region 32 reads bit 0 again.
  const std::int32_t regions = static_cast<std::int16_t>(kWorldSettings.shown_regions().get());
  return static_cast<std::uint8_t>((regions >> (static_cast<std::uint32_t>(region) & 31)) & 1);
}

void map_list_build_grid() {
  // The count has to cover all that the second pass can add: suns, cell features and running
  // moves. Suns that fail a test there just leave slots unused.
  std::uint64_t capacity = running_moves();
  for (std::int32_t c = 0; c < static_cast<std::int32_t>(kWorldCells); ++c) {
    if (const std::optional<WorldEntry> cell = top_entry(c))
      capacity +=
          listed_count(cell->system_count().get()) + listed_count(cell->has_feature().get());
  }
  start_list(GameFn::map_list_build_grid, capacity, kGridListSource, kGridListLine);
  for (std::int32_t c = 0; c < static_cast<std::int32_t>(kWorldCells); ++c)
    if (const std::optional<WorldEntry> cell = top_entry(c)) list_cell_on_grid(*cell);
  list_moving_objects();
  check_current_place_on_grid();
}

void map_list_build_cell() {
  const std::optional<WorldEntry> cell = top_entry(kWorldSettings.selected_top_entry().get());
  std::uint64_t capacity = 0;
  if (cell)
    capacity = listed_count(cell->system_count().get()) + listed_count(cell->object_count().get()) +
               listed_count(cell->has_feature().get());
  start_list(GameFn::map_list_build_cell, capacity, kCellListSource, kCellListLine);
  if (cell) {
    const std::int32_t index = cell->cell_index().get();
    for (std::int32_t i = 0; i < cell->system_count().get(); ++i) {
      const SystemEntry sun = nth_record<SystemEntry>(cell->systems().get(), i);
      if ((listed_place_flags(sun.place().get()) & kPlaceSighted) == 0) continue;
      const std::int16_t size = sun_size(sun.class_code().get());
      if (const auto item = append_item(index, size, size)) set_word(*item, kSystemIndex, i);
    }
    for (std::int32_t i = 0; i < cell->object_count().get(); ++i) {
      const CellObject object = nth_record<CellObject>(cell->objects().get(), i);
      if ((listed_place_flags(object.place().get()) & kPlaceSighted) == 0) continue;
      if (const auto item = append_item(index, 18, 18)) set_word(*item, kObjectIndex, i);
    }
    // Features are listed without the sighting test that suns and objects have to pass.
    for (std::int32_t i = 0; i < cell->has_feature().get(); ++i)
      if (const auto item = append_item(index, 18, 18)) set_word(*item, kFeatureIndex, i);
  }
  // Runs without a cell as well, because the current place must then be settled by the location
  // word.
  check_current_place_in_cell(cell);
}

void map_list_build_system() {
  // Released up front so that the early returns below leave an empty list and not the one of the
  // map shown before.
  release_map_item_list();
  if (!is_place_word_set(kCurrentPlace.sub_index(kSystemIndex))) return;
  const std::optional<SystemEntry> sun = named_system(kCurrentPlace);
  if (!sun || (listed_place_flags(sun->place().get()) & kPlacePlanetsShown) == 0) return;
  const std::int32_t cell = kCurrentPlace.top_index().get();
  // The bodies exist only from here to the `system_free_bodies` call, and `list_planets` must run
  // in between. The items outlast them because they hold index words, not record addresses.
  game_call<GameFn::system_generate_bodies>(sun->address(), cell);
  if (sun->planet_count().get() > 0) list_planets(*sun, cell);
  game_call<GameFn::system_free_bodies>(sun->address());
}

void release_map_item_list() {
  const std::uint32_t items = kMapItems.get();
  if (items != 0) {
    // The stored pointer lies 4 bytes inside the block, so the address to free is the one that the
    // destroy call returns.
    game_call<GameFn::mem_release>(game_call<GameFn::cxx_array_destroy>(items, kMapItemArrayType));
    kMapItems.set(0);
  }
  kMapItemCount.set(0);
}

void map_list_build_current() {
  switch (kWorldSettings.map_kind().get()) {
    case kGridMapKind:
      game_call<GameFn::map_list_build_grid>();
      break;
    case kCellViewKind:
      game_call<GameFn::map_list_build_cell>();
      break;
    case kSystemViewKind:
      game_call<GameFn::map_list_build_system>();
      break;
    // An unknown kind leaves the former list standing.
    default:
      break;
  }
}
