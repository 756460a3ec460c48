// The item lists of the world map's three kinds, and what each does with the
// current place afterwards.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "game/binding/game_function.h"
#include "game/registry/registry.h"
#include "game/planets/world_locations.h"
#include "game/location_objects/object_moves.h"
#include "game/records/object_records.h"
#include "game/starmap/database/map_items.h"
#include "game/starmap/database/world_database.h"
#include "game/records/world_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/starmap/database/world_database_test.h"

namespace {

constexpr std::uint32_t kRegionColours = 0x559ED0;
constexpr std::uint32_t kKindSizes = 0x559EF4;
constexpr std::uint32_t kLostMoverMessage = 0x4F514C;
constexpr std::uint32_t kObjects = 0x00340000;
constexpr std::uint32_t kMoves = 0x00348000;

// What a test reads of an item: its place words and object id, its box,
// colour and flags.
struct ItemView {
  // The comparison is member by member, array included, so one wrong word, box side or colour
  // makes two items unequal.
  std::int16_t words[6];
  std::int32_t object;
  std::int16_t x, y, width, height, colour;
  std::uint16_t flags;
  friend bool operator==(const ItemView&, const ItemView&) = default;
};

// GoogleTest finds this function by its argument type and uses it for failure messages, which then
// show the fields instead of raw bytes.
void PrintTo(const ItemView& item, std::ostream* out) {
  *out << "{{";
  for (const std::int16_t word : item.words) *out << word << ", ";
  *out << "}, " << item.object << ", " << item.x << ", " << item.y << ", " << item.width << ", "
       << item.height << ", " << item.colour << ", " << item.flags << "}";
}

// Copies the values out of guest memory, so the result stays usable after a rebuild has released
// the list it came from.
std::vector<ItemView> listed_items() {
  std::vector<ItemView> items;
  for (std::int32_t i = 0; i < kMapItemCount.get(); ++i) {
    const MapItem item = map_item(i);
    const PlaceWords place = place_words_at(item.address());
    ItemView view{};
    for (std::uint32_t w = 0; w < 6; ++w) view.words[w] = place.words[w];
    view.object = place.object;
    view.x = item.centre_x().get();
    view.y = item.centre_y().get();
    view.width = item.width().get();
    view.height = item.height().get();
    view.colour = item.colour().get();
    view.flags = item.flags().get();
    items.push_back(view);
  }
  return items;
}

// A planet of the fake generator.
struct PlanetPlan {
  // Stored as the planet's number, apart from its index, which is its position in the plan. Items
  // name planets by index: the plan with slots 0, 1, 2 and 4 is listed as 0, 1, 2 and 3.
  std::int16_t slot;
  std::int8_t kind;
  std::int32_t moons = 0;
  std::uint8_t flags = 0;
  std::uint8_t mark = 0;
};

// Each test lays out cells, marks places as known, runs one builder and reads the finished list.
// The heap fakes track the blocks, so a test can also see that the old list was released and that
// nothing was written past a block.
class MapItemLists : public WorldDatabaseTest {
 protected:
  void SetUp() override {
    WorldDatabaseTest::SetUp();
    reset_shell_heap_fakes(true);
    WorldDatabasePlan database;
    database.places = {{0, 20}};
    start_world(database);
    // Mask 0 filters nothing, and 0x1F has one bit for each of the regions 0 to 4, so by default
    // nothing is hidden by these two settings.
    kWorldSettings.filter_mask().set(0);
    kWorldSettings.shown_regions().set(0x1F);
    // Each region has its own colour, 100 to 104, so an item's colour tells which region it was
    // taken from.
    for (std::uint32_t region = 0; region < 5; ++region)
      wr16(kRegionColours + 2 * region, static_cast<std::uint16_t>(100 + region));
    // These four are faked because the tests need only know whether, and in which order, a builder
    // calls them after changing the current place.
    for (const GameFn refresh :
         {GameFn::world_cursor_from_place, GameFn::world_store_cursor_place_terms,
          GameFn::world_travel_estimate, GameFn::travel_time_breakdown})
      fake_neighbour(refresh);
    set_place_words(kCurrentPlace.address(), {});
    // The list of moves must start empty, because add_mover pushes onto whatever head it finds
    // here.
    wr32(kObjectMoves, 0);
  }

  // Lays out the tables with each cell's index and region.
  static void lay_out(const WorldEntryPlan& plan, const std::vector<std::int32_t>& regions = {}) {
    // The tables have to be placed before the loop, which then fills in all 512 cells (8 * 8 * 8).
    // A short region list repeats: cell c takes entry c modulo its length.
    place_tables(plan);
    for (std::int32_t c = 0; c < 512; ++c) {
      const WorldEntry cell = nth_record<WorldEntry>(kTables, c);
      cell.cell_index().set(c);
      cell.region().set(regions.empty() ? 0
                                        : regions[static_cast<std::size_t>(c) % regions.size()]);
    }
  }

  // Object `id` moving at (x, y, z).
  void add_mover(std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t z) {
    // The number of movers so far selects a separate object and move record, so earlier ones are
    // not overwritten.
    const std::uint32_t object = kObjects + 0x200 * static_cast<std::uint32_t>(movers_.size());
    wr32(object + kObjectPlaceX, static_cast<std::uint32_t>(x));
    wr32(object + kObjectPlaceY, static_cast<std::uint32_t>(y));
    wr32(object + kObjectPlace36, static_cast<std::uint32_t>(z));
    const ObjectMove move(kMoves + ObjectMove::kBytes * static_cast<std::uint32_t>(movers_.size()));
    move.object().set(id);
    // The push returns the new head, which must be stored back. New moves go to the front, so the
    // builders list the latest mover first.
    wr32(kObjectMoves, game_call<GameFn::list_push>(rd32(kObjectMoves), move.address()));
    movers_.push_back({id, object});
    // The fake searches movers_ at call time and answers 0 for an unknown id. Installing it here
    // also replaces any earlier resolver, so a test that wants a failure must set its own fake
    // after adding movers.
    fake_neighbour(GameFn::object_resolve, [this](const NeighbourCall& call) {
      for (const Mover& mover : movers_)
        if (static_cast<std::uint32_t>(mover.id) == call.arguments[0]) return mover.object;
      return 0u;
    });
  }

  // The generator gives every system `planets`; moons follow the planets.
  void fake_planets(std::vector<PlanetPlan> planets) {
    // The plan is captured by value, since the fake runs after this function has returned. Every
    // system gets the same memory at kBodies, and all planets share one moon address, so bodies of
    // two systems cannot be held at once.
    fake_neighbour(GameFn::system_generate_bodies, [planets](const NeighbourCall& call) {
      const SystemEntry system(call.arguments[0]);
      system.planets().set(kBodies);
      system.planet_count().set(static_cast<std::int32_t>(planets.size()));
      for (std::size_t i = 0; i < planets.size(); ++i) {
        const PlanetRecord planet = nth_record<PlanetRecord>(kBodies, static_cast<std::int32_t>(i));
        planet.index().set(static_cast<std::int32_t>(i));
        planet.number().set(planets[i].slot);
        planet.kind().set(planets[i].kind);
        planet.moon_count().set(planets[i].moons);
        planet.moons().set(kBodies + 0x1000);
        planet.flags().set(planets[i].flags);
        planet.place_mark().set(planets[i].mark);
      }
      return 0u;
    });
    fake_neighbour(GameFn::system_free_bodies, [](const NeighbourCall& call) {
      // Clearing the pointer stands for the release, so a test can check for 0 after the builder
      // returns.
      SystemEntry(call.arguments[0]).planets().set(0);
      return 0u;
    });
  }

  static void set_half_size(std::int8_t kind, std::int16_t r) {
    // Each kind has four bytes in the table, and the half size is the second 16-bit word: kind 3
    // is at offset 14.
    wr16(kKindSizes + 4 * static_cast<std::uint32_t>(kind) + 2, static_cast<std::uint16_t>(r));
  }

  static std::vector<HeapBlock> live_blocks() { return live_heap_blocks(); }

  struct Mover {
    std::int32_t id;
    std::uint32_t object;
  };
  std::vector<Mover> movers_;
};

// Place flag words of the tests: known, and known with flags 1 and 2 set.
constexpr std::uint16_t kKnown = 0x01;

TEST_F(MapItemLists, GridListsShownSunsBasesAndPlacesThenTheMovers) {
  WorldEntryPlan plan;
  // The rows cover the separate conditions for a system: its flags, its class code and whether its
  // place is known. The third is known but is neither a sun to show nor a base, and the fourth
  // would be a sun but is not known.
  plan.cells[3].systems = {
      {.place = 1, .flags = 0x00, .class_code = 10},  // a sun
      {.place = 2, .flags = 0x04, .class_code = 65},  // listed as its base only
      {.place = 3, .flags = 0x00, .class_code = 65},  // neither
      {.place = 4, .flags = 0x00, .class_code = 10},  // not known
      {.place = 5, .flags = 0x1C, .class_code = 65},  // marked: a sun
  };
  plan.cells[9].systems = {{.place = 6, .class_code = 20}};
  plan.cell_features = {{.cell = 3}, {.cell = 9}};
  // Ten entries repeat over the cells, so cell 9 is in region 2 and cell 3 in region 0, which
  // gives the colours 102 and 100.
  lay_out(plan, {0, 0, 0, 0, 0, 0, 0, 0, 0, 2});
  // The base item carries this value as its planet word, the 4 in the second expected row.
  linked_system(kTables, 3, 1).feature_value().set(4);
  for (const std::int16_t place : {1, 2, 3, 6}) know_place(place);
  wr16(place_flags_address(5), 0x07);
  // Divided by the cell edge of 20, (47, 25, 3) is cell (2, 1, 0), index 2 + 8 = 10, and (159,
  // 159, 159) is (7, 7, 7), index 7 + 56 + 448 = 511. The expected rows have 511 first because the
  // later mover heads the list.
  add_mover(77, 47, 25, 3);
  add_mover(78, 159, 159, 159);

  game_call<GameFn::map_list_build_grid>();
  const std::vector<ItemView> all = {
      {{3, 0, -1, -1, -1, -1}, -1, 0, 0, 2, 2, 100, 0},
      {{3, 1, 4, -1, 0, -1}, -1, 0, 0, 4, 4, 100, 0},
      {{3, 4, -1, -1, -1, -1}, -1, 0, 0, 2, 2, 100, 7},
      {{3, -1, -1, -1, 0, -1}, -1, 0, 0, 4, 4, 100, 0},
      {{9, 0, -1, -1, -1, -1}, -1, 0, 0, 2, 2, 102, 0},
      {{9, -1, -1, -1, 0, -1}, -1, 0, 0, 4, 4, 102, 0},
      {{511, -1, -1, -1, -1, -1}, 78, 0, 0, 9, 5, 0, 0},
      {{1 * 8 + 2, -1, -1, -1, -1, -1}, 77, 0, 0, 9, 5, 0, 0},
  };
  EXPECT_EQ(listed_items(), all);

  const std::size_t blocks = live_blocks().size();
  // Clearing bit 2 hides region 2 and with it the sun and the place of cell 9, two items. The
  // movers stay, as they belong to no region.
  kWorldSettings.shown_regions().set(0x1F & ~0x04);
  game_call<GameFn::map_list_build_grid>();
  EXPECT_EQ(listed_items().size(), all.size() - 2);
  EXPECT_EQ(live_blocks().size(), blocks) << "the old list is released";
  expect_no_heap_overruns();
}

TEST_F(MapItemLists, GridWithoutPlacesListsEveryMoverInsideItsBlock) {
  lay_out({});
  // The movers stand 20 apart and so fall into the cells 0 to 4, listed in reverse. As nothing
  // else is listed, a block sized without counting the movers would be overrun.
  for (std::int32_t id = 0; id < 5; ++id) add_mover(id, 20 * id, 0, 0);
  game_call<GameFn::map_list_build_grid>();
  const std::vector<ItemView> items = listed_items();
  ASSERT_EQ(items.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i)
    EXPECT_EQ(items[i].words[0], static_cast<std::int16_t>(4 - i));
  expect_no_heap_overruns();
}

TEST_F(MapItemLists, AMoverThatDoesNotResolveEndsTheGame) {
  lay_out({});
  add_mover(5, 0, 0, 0);
  // Set after add_mover, which installs a resolver that would find the object.
  fake_neighbour(GameFn::object_resolve, 0);
  expect_game_end([] { game_call<GameFn::map_list_build_grid>(); });
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].code, 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].message, kLostMoverMessage);
}

TEST_F(MapItemLists, GridKeepsTheCurrentPlaceOnlyWhileShown) {
  WorldEntryPlan plan;
  plan.cells[3].systems = {{.place = 1, .flags = 0x10, .class_code = 10}};
  lay_out(plan);
  struct Case {
    PlaceWords place;
    std::uint16_t place_flags, mask;
    PlaceWords after;
    std::vector<GameFn> refresh;
  };
  const std::vector<GameFn> all = {GameFn::world_cursor_from_place,
                                   GameFn::world_store_cursor_place_terms,
                                   GameFn::world_travel_estimate, GameFn::travel_time_breakdown};
  const PlaceWords sun{{3, 0, 1, -1, -1, -1}};
  const PlaceWords top{{3, -1, -1, -1, -1, -1}};
  // Place flags 0x07 satisfy mask 0x03 while 0x03 do not, so bit 0x04 of the flags is needed
  // there. A place that is dropped keeps its cell and calls all four refreshes. A place with an
  // object keeps its words but still has three refreshes, without the time breakdown, and a bare
  // top entry changes nothing.
  const std::vector<Case> cases = {
      {sun, 0x07, 0x03, sun, {}},
      {sun, 0x03, 0x03, top, all},
      {sun, 0x05, 0x00, sun, {}},
      {sun, 0x01, 0x02, top, all},
      {{{3, -1, -1, -1, 0, -1}}, 0x01, 0, top, all},
      {{{3, -1, -1, -1, -1, 2}},
       0x01,
       0,
       {{3, -1, -1, -1, -1, 2}},
       {GameFn::world_cursor_from_place, GameFn::world_store_cursor_place_terms,
        GameFn::world_travel_estimate}},
      {top, 0x01, 0x07, top, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << testing::PrintToString(c.place) << " flags " << c.place_flags
                                    << " mask " << c.mask);
    wr16(place_flags_address(1), c.place_flags);
    kWorldSettings.filter_mask().set(c.mask);
    set_place_words(kCurrentPlace.address(), c.place);
    clear_neighbour_calls();
    game_call<GameFn::map_list_build_grid>();
    EXPECT_EQ(place_words_at(kCurrentPlace.address()), c.after);
    // The calls are compared as one list, so their order and the absence of other faked calls are
    // checked as well.
    std::vector<GameFn> called;
    for (const NeighbourCall& call : neighbour_calls()) called.push_back(call.function);
    EXPECT_EQ(called, c.refresh);
  }
}

TEST_F(MapItemLists, CellViewListsKnownSunsAndObjectsAndEveryPlace) {
  WorldEntryPlan plan;
  // Place 3 and object place 6 are not known and must be missing from the list. The feature is
  // listed although no place is marked known for it. The class code sets the size, from 28 for 69
  // down to 0 for 75, which is listed all the same.
  plan.cells[12].systems = {{.place = 1, .class_code = 5},
                            {.place = 2, .class_code = 34},
                            {.place = 3, .class_code = 10},
                            {.place = 4, .class_code = 69},
                            {.place = 5, .class_code = 75}};
  plan.cells[12].objects = {{.place = 6}, {.place = 7}};
  plan.cell_features = {{.cell = 12}};
  lay_out(plan);
  for (const std::int16_t place : {1, 2, 4, 5, 7}) know_place(place);
  kWorldSettings.selected_top_entry().set(12);
  set_place_words(kCurrentPlace.address(), {{12, 1, -1, -1, -1, -1}});
  // The search is faked to answer index 1, meaning that the current place is in the list and may
  // stay.
  fake_neighbour(GameFn::map_item_find_place, 1);
  game_call<GameFn::map_list_build_cell>();
  EXPECT_EQ(listed_items(), (std::vector<ItemView>{
                                {{12, 0, -1, -1, -1, -1}, -1, 0, 0, 22, 22, 0, 0},
                                {{12, 1, -1, -1, -1, -1}, -1, 0, 0, 16, 16, 0, 0},
                                {{12, 3, -1, -1, -1, -1}, -1, 0, 0, 28, 28, 0, 0},
                                {{12, 4, -1, -1, -1, -1}, -1, 0, 0, 0, 0, 0, 0},
                                {{12, -1, -1, -1, -1, 1}, -1, 0, 0, 18, 18, 0, 0},
                                {{12, -1, -1, -1, 0, -1}, -1, 0, 0, 18, 18, 0, 0},
                            }));
  EXPECT_EQ(place_words_at(kCurrentPlace.address()), (PlaceWords{{12, 1, -1, -1, -1, -1}}));
  EXPECT_TRUE(calls_of(GameFn::world_cursor_from_place).empty());

  // Another cell's place gives way to the first item.
  set_place_words(kCurrentPlace.address(), {{40, 2, -1, -1, -1, -1}});
  game_call<GameFn::map_list_build_cell>();
  EXPECT_EQ(place_words_at(kCurrentPlace.address()), (PlaceWords{{12, 0, -1, -1, -1, -1}}));
  EXPECT_EQ(calls_of(GameFn::world_cursor_from_place).size(), 1u);
  // Two builds leave one block, so the second build released the first list.
  EXPECT_EQ(live_blocks().size(), 1u);
  expect_no_heap_overruns();
}

TEST_F(MapItemLists, CellViewDropsAPlaceItDoesNotShowUnlessTheLocationKeepsIt) {
  WorldEntryPlan plan;
  plan.cells[12].systems = {{.place = 1, .class_code = 5}};
  lay_out(plan);
  kWorldSettings.selected_top_entry().set(12);
  struct Case {
    bool listed;
    std::int16_t location;
    bool dropped;
  };
  const PlaceWords place{{12, 0, 1, -1, -1, -1}};
  // Only the low byte of the location word counts, read as signed: 0x0140 gives 0x40 and keeps the
  // place like 0x40 and 72, while 0xFF is -1 and 0x80 is -128, and both drop it. As 0xFF contains
  // bit 0x40, it tells a signed comparison from a test of that bit.
  for (const Case& c : {Case{true, 0, true}, Case{true, 72, false}, Case{false, 72, false},
                        Case{false, 0x40, false}, Case{false, 0x0140, false},
                        Case{false, 0x00FF, true}, Case{false, 0x0080, true}}) {
    SCOPED_TRACE(testing::Message() << "listed " << c.listed << ", location " << c.location);
    know_place(1, c.listed);
    // The search always fails here, so the location alone decides whether the place is kept, also
    // when the system is known.
    fake_neighbour(GameFn::map_item_find_place, static_cast<std::uint32_t>(-1));
    kCurrentWorldLocation.place_word(3).set(c.location);
    set_place_words(kCurrentPlace.address(), place);
    clear_neighbour_calls();
    game_call<GameFn::map_list_build_cell>();
    const PlaceWords dropped{{12, -1, -1, -1, -1, -1}};
    EXPECT_EQ(place_words_at(kCurrentPlace.address()), c.dropped ? dropped : place);
    // The breakdown runs once whether or not the place was dropped.
    EXPECT_EQ(calls_of(GameFn::travel_time_breakdown).size(), 1u);
  }
}

TEST_F(MapItemLists, SystemViewLaysThePlanetsOutOnOneRow) {
  WorldEntryPlan plan;
  plan.cells[12].systems = {{.place = 1, .flags = 0x04}, {.place = 2, .flags = 0x0C}};
  lay_out(plan);
  const SystemEntry sun = linked_system(kTables, 12, 1);
  sun.index().set(1);
  sun.feature_value().set(1);
  wr16(place_flags_address(2), 0x09);
  // The boxes are twice these numbers: 8 for the planet of kind 3 and 12 for the one of kind 5.
  set_half_size(3, 4);
  set_half_size(5, 6);
  fake_planets({{.slot = 0, .kind = 3, .moons = 0, .flags = 0x01},
                {.slot = 3, .kind = 5, .moons = 3, .flags = 0x10}});
  kWorldSettings.map_kind().set(2);

  const std::uint32_t base = kObjects;
  sun.feature().set(base);
  // Only kind 131, which is 0x83, gives the base a box. With kind 7 the base item is still listed,
  // but its position and size are 0.
  for (const std::uint8_t kind : {std::uint8_t{131}, std::uint8_t{0x83}, std::uint8_t{7}}) {
    SCOPED_TRACE(testing::Message() << "base kind " << int{kind});
    wr8(base + 6, kind);
    set_place_words(kCurrentPlace.address(), {{12, 1, 1, -1, -1, -1}});
    game_call<GameFn::map_list_build_system>();
    const bool drawn = kind == 131;
    // Each moon stands 3 further left and 9 higher than the one before, starting above the
    // planet's edge: 237 - 3 = 234 and 76 - 6 - 9 = 61, then 231 and 52. The second item belongs
    // to the first planet, the one with flag 0x01, and starts 4 beyond its half size of 4.
    const std::vector<ItemView> expected = {
        {{12, 1, 0, -1, -1, -1}, -1, 67, 76, 8, 8, 0, 0},
        {{12, 1, 0, -1, -1, 0}, -1, 67 + 4 + 4, 76, 4, 100, 0, 0},
        {{12, 1, 1, -1, -1, -1}, -1, 237, 76, 12, 12, 0, 0},
        {{12, 1, 1, 0, -1, -1}, -1, 234, 61, 6, 6, 0, 0},
        {{12, 1, 1, 1, -1, -1}, -1, 231, 52, 6, 6, 0, 0},
        {{12, 1, 1, 2, -1, -1}, -1, 228, 43, 6, 6, 0, 0},
        {{12, 1, 1, -1, 0, -1},
         -1,
         static_cast<std::int16_t>(drawn ? 250 : 0),
         static_cast<std::int16_t>(drawn ? 52 : 0),
         static_cast<std::int16_t>(drawn ? 13 : 0),
         static_cast<std::int16_t>(drawn ? 18 : 0),
         0,
         0},
    };
    EXPECT_EQ(listed_items(), expected);
    EXPECT_EQ(place_words_at(kCurrentPlace.address()), (PlaceWords{{12, 1, 1, -1, -1, -1}}));
    EXPECT_EQ(sun.planets().get(), 0u) << "the bodies are freed";
  }
  expect_no_heap_overruns();
}

TEST_F(MapItemLists, SystemViewListsOnlyPlanetsThatPassTheMask) {
  WorldEntryPlan plan;
  plan.cells[12].systems = {{.place = 1, .flags = 0x08}};
  lay_out(plan);
  wr16(place_flags_address(1), 0x08);
  set_half_size(3, 4);
  fake_planets({{.slot = 0, .kind = 3},
                {.slot = 1, .kind = 3, .flags = 0x10},
                {.slot = 2, .kind = 3, .mark = 0x02},
                {.slot = 4, .kind = 3, .flags = 0x10, .mark = 0x02}});
  kWorldSettings.map_kind().set(2);
  struct Case {
    std::uint16_t mask;
    std::vector<std::int16_t> planets;
  };
  // Mask bit 0 asks for planet flag 0x10 and bit 1 for mark 0x02, so mask 3 leaves only the planet
  // that has both. Mask 4 excludes none of these planets and mask 8 excludes them all.
  for (const Case& c : {Case{0, {0, 1, 2, 3}}, Case{1, {1, 3}}, Case{2, {2, 3}}, Case{3, {3}},
                        Case{4, {0, 1, 2, 3}}, Case{8, {}}}) {
    SCOPED_TRACE(testing::Message() << "mask " << c.mask);
    kWorldSettings.filter_mask().set(c.mask);
    set_place_words(kCurrentPlace.address(), {{12, 0, 0, -1, -1, -1}});
    game_call<GameFn::map_list_build_system>();
    std::vector<std::int16_t> listed;
    for (const ItemView& item : listed_items()) listed.push_back(item.words[2]);
    EXPECT_EQ(listed, c.planets);
    // The current planet stays only while listed; its cell and sun always do.
    const bool kept = !c.planets.empty() && c.planets[0] == 0;
    const PlaceWords planet{{12, 0, 0, -1, -1, -1}};
    const PlaceWords sun_only{{12, 0, -1, -1, -1, -1}};
    EXPECT_EQ(place_words_at(kCurrentPlace.address()), kept ? planet : sun_only);
  }
}

TEST_F(MapItemLists, SystemViewOfASunWhosePlanetsAreNotShownBuildsNothing) {
  WorldEntryPlan plan;
  plan.cells[12].systems = {{.place = 1}};
  lay_out(plan);
  // Bit 0x08 is set neither here nor in the system's flags; the tests that do get a system list
  // set it in both.
  wr16(place_flags_address(1), 0x07);
  fake_planets({{.slot = 0, .kind = 3}});
  // A grid list is built first so that there is an old list to release; otherwise the null pointer
  // and the empty heap afterwards would prove nothing.
  game_call<GameFn::map_list_build_grid>();
  ASSERT_NE(kMapItems.get(), 0u);
  // The second and third places have a system index of -1 and one beyond the single system. They
  // must end the same way, with the place unchanged and no bodies generated.
  for (const PlaceWords& place :
       {PlaceWords{{12, 0, 0, -1, -1, -1}}, PlaceWords{{12, -1, 0, -1, -1, -1}},
        PlaceWords{{12, 5, 0, -1, -1, -1}}}) {
    set_place_words(kCurrentPlace.address(), place);
    game_call<GameFn::map_list_build_system>();
    EXPECT_EQ(kMapItems.get(), 0u);
    EXPECT_EQ(kMapItemCount.get(), 0);
    EXPECT_EQ(place_words_at(kCurrentPlace.address()), place);
  }
  EXPECT_TRUE(calls_of(GameFn::system_generate_bodies).empty());
  EXPECT_TRUE(live_blocks().empty());
}

TEST_F(MapItemLists, AListThatCannotBeAllocatedEndsTheGame) {
  WorldEntryPlan plan;
  plan.cells[12].systems = {{.place = 1, .flags = 0x08}};
  lay_out(plan);
  // These flags let all three builders find exactly one item: the grid and the cell view list the
  // sun, the system view its one planet. The size asked for is then 32 + 4 = 36 in each case.
  wr16(place_flags_address(1), 0x09);
  kWorldSettings.selected_top_entry().set(12);
  set_place_words(kCurrentPlace.address(), {{12, 0, -1, -1, -1, -1}});
  fake_planets({{.slot = 0, .kind = 3}});
  // One item each: 32 bytes and the count in front.
  for (const GameFn builder :
       {GameFn::map_list_build_grid, GameFn::map_list_build_cell, GameFn::map_list_build_system})
    expect_out_of_memory_end(36, 1, [builder] { game_call_address(guest_address_of(builder)); });
}

TEST_F(MapItemLists, RegionShownBySignExtendedBits) {
  struct Case {
    std::uint16_t regions;
    std::int32_t region;
    std::uint8_t shown;
  };
  // The shift uses the region modulo 32: 34 and -30 both become 2, the bit set in 0x04. The 16-bit
  // setting is sign-extended first, so 0x8000 also shows region 20, while 0x7FFF does not.
  for (const Case& c :
       {Case{0x1F, 0, 1}, Case{0x1F, 4, 1}, Case{0x1B, 2, 0}, Case{0x1F, 5, 0}, Case{0x04, 34, 1},
        Case{0x04, -30, 1}, Case{0x8000, 15, 1}, Case{0x8000, 20, 1}, Case{0x7FFF, 20, 0}}) {
    kWorldSettings.shown_regions().set(c.regions);
    // Only the low byte of the answer is meaningful, so the rest is masked off before the
    // comparison.
    EXPECT_EQ(game_call<GameFn::map_region_shown>(0xFFFFu, c.region) & 0xFF, c.shown)
        << std::hex << c.regions << " region " << std::dec << c.region;
  }
}

}  // namespace
