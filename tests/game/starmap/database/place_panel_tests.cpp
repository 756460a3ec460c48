// The place panel of the world screen and the text of a moving object.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/location_objects/object_moves.h"
#include "game/records/object_records.h"
#include "game/starmap/database/place_entries.h"
#include "game/starmap/database/world_database.h"
#include "game/records/world_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/starmap/database/world_database_test.h"

namespace {

// Checks how the world screen turns the current place into a title and lines of text, and how a
// moving object's text is put together. The neighbours that draw, build and free text are faked:
// builders hand back one prepared line array, and recorders keep the calls and the drawn strings
// for comparison. A test sets the place, the map kind and often the answers for kind and class,
// then calls the panel once per case. A second fixture extends the first with a move list and a
// cell of destinations. Its world must be set up before the texts are read.
constexpr std::uint32_t kPanelLines = 0x00320000;
// The region names take 16 bytes each from offset 0, and the line texts 32 bytes each from offset
// 0x100. The longest list used, 22 rows, ends at 0x3C0.
constexpr std::uint32_t kPanelTexts = 0x00320100;
constexpr std::uint32_t kLineTexts = 0x00320800;
constexpr std::uint32_t kPanelTextBuffer = 0x00321000;
constexpr std::uint32_t kMover = 0x00324000;
constexpr std::uint32_t kMoverMove = 0x00325000;
// A line that equals the text at this address ends the drawing, so the default list of four shows
// only "one" and "two".
constexpr std::uint32_t kEndMarker = 0x4F500F;

class PlacePanel : public WorldDatabaseTest {
 protected:
  void SetUp() override {
    WorldDatabaseTest::SetUp();
    reset_shell_heap_fakes(true);
    wr32(kWorldTextBufferPointer, kPanelTextBuffer);
    poke_text(0x4F4FEA, "Cell ");
    poke_text(0x4F4FF2, " / ");
    poke_text(0x4F5008, " (");
    poke_text(0x4F500C, ")");
    poke_text(kEndMarker, "~");
    // Five names fill the region table, so 0 to 4 are valid, and regions -1 and 5 in the later
    // test lie just outside it.
    for (std::uint32_t region = 0; region < 5; ++region) {
      poke_text(kPanelTexts + 16 * region, "Region " + std::to_string(region));
      wr32(0x559DC0 + 4 * region, kPanelTexts + 16 * region);
    }
    // Four lines with the end marker third.
    set_lines({"one", "two", "~", "four"});
    for (const GameFn neighbour :
         {GameFn::fill_screen_rect, GameFn::mark_rect_dirty, GameFn::save_text_state,
          GameFn::restore_text_state, GameFn::select_font})
      drawing_.fake(neighbour, 5);
    // The text is read during the call, not afterwards, because the memory behind the address can
    // be written again before the test compares.
    drawing_.fake(GameFn::draw_text, 3, [this](const RecordedCall& call) {
      drawn_.push_back(
          {static_cast<std::int32_t>(call.arguments[1]), peek_text(call.arguments[2])});
      return 0u;
    });
    texts_.fake(GameFn::world_text_line, 1, [](const RecordedCall& call) {
      const std::uint32_t text = kLineTexts + 32 * (call.arguments[0] & 31);
      poke_text(text, "Line " + std::to_string(call.arguments[0]));
      return text;
    });
    texts_.fake(GameFn::wrap_text_lines, 3, [this](const RecordedCall& call) {
      wrapped_.push_back(peek_text(call.arguments[0]));
      return kPanelLines;
    });
    for (const GameFn freeing : {GameFn::free_dialog_text, GameFn::free_text_lines})
      texts_.fake(freeing, 1);
    // Each builder hangs the lines on its record.
    const auto hang = [](unsigned record) {
      // The captured number is the position of the text record among the builder's arguments. It
      // is 0 for most builders but 2 for the checked one, which takes the top entry and the system
      // first.
      return [record](const RecordedCall& call) {
        WorldTextRecord(call.arguments[record]).lines().set(kPanelLines);
        return 0u;
      };
    };
    texts_.fake(GameFn::build_dialog_text_listed, 5, hang(0));
    texts_.fake(GameFn::build_dialog_text_checked, 7, hang(2));
    texts_.fake(GameFn::build_dialog_text_pair, 4, hang(0));
    texts_.fake(GameFn::build_dialog_text_table, 5, hang(0));
    texts_.fake(GameFn::build_dialog_text_numbers, 4, hang(0));
  }

  // The lookup tests' world, with no panel open over the place panel.
  static void set_up_panel_world() {
    set_up_world();
    kWorldSettings.open_panel().set(0);
  }

  static void set_lines(const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const auto n = static_cast<std::uint32_t>(i);
      poke_text(kPanelTexts + 0x100 + 32 * n, lines[i]);
      wr32(kPanelLines + 4 * n, kPanelTexts + 0x100 + 32 * n);
    }
    // A zero pointer closes the array. Without it a shorter list would run on into pointers left
    // by a longer one.
    wr32(kPanelLines + 4 * static_cast<std::uint32_t>(lines.size()), 0);
  }

  struct Drawn {
    std::int32_t y;
    std::string text;
    friend bool operator==(const Drawn&, const Drawn&) = default;
    friend void PrintTo(const Drawn& drawn, std::ostream* out) {
      *out << drawn.y << " \"" << drawn.text << "\"";
    }
  };
  // Drawing and text calls are recorded apart, so the text calls can be compared as a whole list
  // without the fills and fonts between them.
  GameCallRecorder drawing_;
  GameCallRecorder texts_;
  std::vector<Drawn> drawn_;
  std::vector<std::string> wrapped_;
};

TEST_F(PlacePanel, AnotherPanelOverItKeepsItUntouched) {
  set_up_panel_world();
  kWorldSettings.open_panel().set(1);
  set_place_words(kCurrentPlace.address(), {{kTop, -1, -1, -1, -1, -1}});
  game_call<GameFn::world_draw_place_panel>();
  // An open panel must stop the call before the background is filled, not merely before the text
  // is drawn.
  EXPECT_TRUE(drawing_.calls().empty());
  EXPECT_TRUE(texts_.calls().empty());
}

TEST_F(PlacePanel, EachKindOfPlaceHasItsTextSource) {
  set_up_panel_world();
  fake_bodies();
  know_place(2);
  const WorldEntry top = nth_record<WorldEntry>(kTables, kTop);
  const std::uint32_t sun = linked_system(kTables, kTop, 0).address();
  const std::uint32_t base = SystemEntry(sun).feature().get();
  const std::uint32_t object = linked_cell_object(kTables, kTop, 0).address();
  const std::uint32_t planet = kBodies + PlanetRecord::kBytes;
  // The moon records lie behind the two planet records, so moon 1 of planet 1 is two planet
  // records and one moon record past the start.
  const std::uint32_t moon = kBodies + 2 * PlanetRecord::kBytes + MoonRecord::kBytes;
  const std::uint32_t mover = 0x00326000;
  fake_neighbour(GameFn::object_resolve, mover);
  texts_.fake(GameFn::object_travel_text, 3, [](const RecordedCall&) { return kPanelLines; });
  struct Case {
    PlaceWords place;
    std::int32_t kind;
    std::int16_t place_class;
    std::uint8_t map_kind;
    std::vector<RecordedCall> texts;
  };
  const std::uint32_t t = kTop;
  // Kind and class come from fakes, so a row can pair a place with any kind. On map kind 2 the
  // class picks the builder, and a system without a planet shows nothing; on map kind 1 the same
  // system gets the listed text. Object 0 has text because place 2 was made known above, while
  // object 1 has none.
  const std::vector<Case> cases = {
      {{{kTop, -1, -1, -1, -1, -1}},
       -1,
       -1,
       0,
       {{GameFn::wrap_text_lines, {kPanelTextBuffer, 13, 231}},
        {GameFn::world_text_line, {t}},
        {GameFn::free_text_lines, {kPanelLines}}}},
      {{{kTop, -1, -1, -1, -1, -1}}, -1, -1, 1, {}},
      {{{kTop, 0, -1, -1, -1, -1}},
       0x21,
       -1,
       1,
       {{GameFn::build_dialog_text_listed, {sun, t, 13, 223, 20}},
        {GameFn::free_dialog_text, {sun}}}},
      {{{kTop, 0, -1, -1, -1, -1}}, 0x21, -1, 2, {}},
      {{{kTop, 0, 1, -1, -1, -1}},
       0x21,
       33,
       2,
       {{GameFn::build_dialog_text_checked, {t, sun, planet, 0, 13, 223, 20}},
        {GameFn::free_dialog_text, {planet}}}},
      {{{kTop, 0, 1, 1, -1, -1}},
       0x21,
       34,
       2,
       {{GameFn::build_dialog_text_pair, {moon, 13, 223, 20}}, {GameFn::free_dialog_text, {moon}}}},
      {{{kTop, 0, 1, -1, 0, -1}},
       0x21,
       131,
       2,
       {{GameFn::build_dialog_text_table, {base, 13, 223, 20, sun}},
        {GameFn::free_dialog_text, {base}}}},
      {{{kTop, 0, 1, -1, -1, 0}}, 0x21, 71, 2, {}},
      {{{kTop, -1, -1, -1, 0, -1}},
       0x83,
       -1,
       0,
       {{GameFn::build_dialog_text_table, {top.feature().get(), 13, 223, 20, 0}},
        {GameFn::free_dialog_text, {top.feature().get()}}}},
      {{{kTop, -1, -1, -1, -1, 0}},
       0x41,
       -1,
       1,
       {{GameFn::build_dialog_text_numbers, {object, 13, 223, 20}},
        {GameFn::free_dialog_text, {object}}}},
      {{{kTop, -1, -1, -1, -1, 0}}, 73, -1, 1, {}},
      {{{kTop, -1, -1, -1, -1, 1}}, 0x41, -1, 1, {}},
      {{{kTop, -1, -1, -1, -1, -1}, 9},
       144,
       -1,
       0,
       {{GameFn::object_travel_text, {mover, 13, 223}}, {GameFn::free_text_lines, {kPanelLines}}}},
      {{{kTop, -1, -1, -1, -1, -1}}, 0x10, -1, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", class " << c.place_class
                                    << ", map kind " << int{c.map_kind});
    set_place_words(kCurrentPlace.address(), c.place);
    kWorldSettings.map_kind().set(c.map_kind);
    fake_neighbour(GameFn::place_ref_kind, static_cast<std::uint32_t>(c.kind));
    // The class is widened with its sign first, so -1 reaches the game as 0xFFFFFFFF and not as
    // 0xFFFF.
    fake_neighbour(GameFn::place_ref_class,
                   static_cast<std::uint32_t>(std::int32_t{c.place_class}));
    // The faked free leaves the lines hanging on the record, so they are cleared here or a later
    // case would start with lines already set.
    for (const std::uint32_t record : {sun, base, object, planet, moon, top.feature().get()})
      WorldTextRecord(record).lines().set(0);
    texts_.clear();
    drawing_.clear();
    drawn_.clear();
    const std::size_t blocks = live_heap_blocks().size();
    game_call<GameFn::world_draw_place_panel>();
    EXPECT_EQ(texts_.calls(), c.texts);
    // The background is filled first in every case, even where no text follows.
    EXPECT_EQ(drawing_.calls().front(),
              (RecordedCall{GameFn::fill_screen_rect, {399, 98, 629, 353, 128}}));
    // Three draws are the title and two lines; the third line is the end marker.
    EXPECT_EQ(drawn_.size(), c.texts.empty() ? 0u : 3u);
    EXPECT_EQ(live_heap_blocks().size(), blocks);
    EXPECT_EQ(calls_of(GameFn::system_free_bodies).size(),
              calls_of(GameFn::system_generate_bodies).size());
  }
  // Neighbour calls are not cleared between cases, so this is the total of the whole table: one
  // each for the planet and the moon, the two places whose text record lies among the generated
  // bodies.
  EXPECT_EQ(calls_of(GameFn::system_free_bodies).size(), 2u);
  expect_no_heap_overruns();
}

TEST_F(PlacePanel, TitlesAndLines) {
  set_up_panel_world();
  fake_bodies();
  poke_text(kPanelTexts + 0x700, "Outer");
  const SystemEntry sun = linked_system(kTables, kTop, 0);
  sun.display_name().set(kPanelTexts + 0x700);
  set_place_words(kCurrentPlace.address(), {{kTop, 0, -1, -1, -1, -1}});
  kWorldSettings.map_kind().set(0);
  fake_neighbour(GameFn::place_ref_kind, 0x21);
  game_call<GameFn::world_draw_place_panel>();
  // The second name is added in brackets. The title stands at 98, the first line at 134 and each
  // further one 18 lower.
  EXPECT_EQ(drawn_, (std::vector<Drawn>{{98, "Sol (Outer)"}, {134, "one"}, {152, "two"}}));

  // Twenty rows at most; the array's end ends them too.
  std::vector<std::string> many;
  for (int i = 0; i < 22; ++i) many.push_back("row " + std::to_string(i));
  set_lines(many);
  drawn_.clear();
  sun.lines().set(0);
  game_call<GameFn::world_draw_place_panel>();
  // Of the 22 rows 20 are drawn, which makes 21 with the title, and the last stands at 134 + 18 *
  // 19 = 476.
  ASSERT_EQ(drawn_.size(), 21u);
  EXPECT_EQ(drawn_.back(), (Drawn{134 + 18 * 19, "row 19"}));
  set_lines({"only"});
  drawn_.clear();
  sun.lines().set(0);
  game_call<GameFn::world_draw_place_panel>();
  EXPECT_EQ(drawn_.size(), 2u);
}

TEST_F(PlacePanel, CellDescriptionByRegionAndNote) {
  set_up_panel_world();
  const WorldEntry cell = nth_record<WorldEntry>(kTables, kTop);
  // The name's address is kept because cases without a note set it to 0 and a later case needs it
  // again.
  const std::uint32_t note = cell.name().get();
  kWorldSettings.map_kind().set(0);
  set_place_words(kCurrentPlace.address(), {{kTop, -1, -1, -1, -1, -1}});
  struct Case {
    std::int32_t region;
    bool noted;
    std::string text;
  };
  // A region outside the table adds no name, but a note still brings its separator, so region -1
  // gives " / Home". With neither, the empty text is still passed on for wrapping.
  for (const Case& c :
       {Case{2, true, "Region 2 / Home"}, Case{4, false, "Region 4"}, Case{5, false, ""},
        Case{-1, true, " / Home"}, Case{0, false, "Region 0"}}) {
    SCOPED_TRACE(c.region);
    cell.region().set(c.region);
    cell.name().set(c.noted ? note : 0);
    wrapped_.clear();
    drawn_.clear();
    game_call<GameFn::world_draw_place_panel>();
    EXPECT_EQ(wrapped_, std::vector<std::string>{c.text});
    ASSERT_FALSE(drawn_.empty());
    EXPECT_EQ(drawn_[0], (Drawn{98, "Cell Line 5"}));
  }
}

TEST_F(PlacePanel, AnObjectPlaceThatDoesNotResolveEndsTheGame) {
  set_up_panel_world();
  set_place_words(kCurrentPlace.address(), {{kTop, -1, -1, -1, -1, -1}, 9});
  fake_neighbour(GameFn::object_resolve, 0);
  // An object number that resolves to 0 must end the game with code 1 before the travel text is
  // asked for.
  expect_game_end([] { game_call<GameFn::world_draw_place_panel>(); });
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].code, 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].message, 0x4F4FDAu);
}

class TravelText : public PlacePanel {
 protected:
  void SetUp() override {
    PlacePanel::SetUp();
    WorldDatabasePlan database;
    database.places = {{72, 3}};
    start_world(database);
    WorldEntryPlan world;
    world.cells[72] = {"There",
                       {{.key = {10, 20, 30}, .name = "Vega"}},
                       {{.name = "Buoy", .position = {11, 20, 30}}}};
    world.cell_features = {{.cell = 72, .name = "Cloud"}};
    place_tables(world);
    const PlaceEntry feature(nth_record<WorldEntry>(kTables, 72).feature().get());
    // Gives the feature 12, 20, 30. System, object and feature then share y and z and differ only
    // in x, 10, 11 and 12, so a single coordinate decides which one is named.
    for (std::uint32_t axis = 0; axis < 3; ++axis)
      feature.coordinate(axis).set(axis == 0 ? 12 : 10 + 10 * static_cast<std::int32_t>(axis));
    poke_text(0x4F5192, "Lead ");
    poke_text(0x4F51A4, " @ ");
    poke_text(0x4F51A8, "%d,%d,%d %s");
    poke_text(0x4F51D9, " to system %s");
    poke_text(0x4F5208, " to object %s");
    poke_text(0x4F5227, " to feature %s");
    poke_text(0x4F5246, " to %d,%d,%d %s");
    poke_text(kMover + kObjectName, "Courier");
    wr32(kMover + kObjectPlaceX, 47);
    wr32(kMover + kObjectPlaceY, 25);
    wr32(kMover + kObjectPlace36, static_cast<std::uint32_t>(-3));
    wr32(kObjectMoves, 0);
    // Another object's move stands before this one's.
    for (const std::int32_t id : {5, 6}) {
      const ObjectMove move(kMoverMove + ObjectMove::kBytes * static_cast<std::uint32_t>(id - 5));
      move.object().set(id);
      // The pushed move becomes the new head, which has to be stored back. Object 6 is pushed last
      // and so stands first, and the search must pass over it.
      wr32(kObjectMoves, game_call<GameFn::list_push>(rd32(kObjectMoves), move.address()));
    }
    // Only number 5 resolves to the mover, so a move is recognised by resolving its object and
    // comparing the address.
    fake_neighbour(GameFn::object_resolve, [](const NeighbourCall& call) {
      return call.arguments[0] == 5 ? kMover : 0x00327000u;
    });
  }
  // Sets the destination in the mover's own move, then reads the composed text from the shared
  // buffer, since the faked wrapping returns the same prepared lines whatever the text says.
  static std::string travel_text(std::int32_t x, std::int32_t y, std::int32_t z) {
    const ObjectMove move(kMoverMove);
    move.end(0).set(x);
    move.end(1).set(y);
    move.end(2).set(z);
    EXPECT_EQ(game_call<GameFn::object_travel_text>(kMover, 13u, 223u), kPanelLines);
    return peek_text(kPanelTextBuffer);
  }
};

TEST_F(TravelText, WhereTheObjectIsAndWhereItGoes) {
  // The expected numbers fit cells of 20 units, eight to an axis. Position 47, 25, -3 leaves 7, 5,
  // -3 in cell 2 + 8 * 1 + 64 * 0 = 10, with -3 rounding towards zero.
  const std::string lead = "Lead Courier @ 7,5,-3 Line 10";
  EXPECT_EQ(travel_text(10, 20, 30), lead + " to system Vega");
  EXPECT_EQ(travel_text(11, 20, 30), lead + " to object Buoy");
  EXPECT_EQ(travel_text(12, 20, 30), lead + " to feature Cloud");
  // No entry lies at 13, 20, 30, so the text falls back to coordinates: 13, 0, 10 within cell 0 +
  // 8 * 1 + 64 * 1 = 72.
  EXPECT_EQ(travel_text(13, 20, 30), lead + " to 13,0,10 Line 72");
  EXPECT_EQ(wrapped_.size(), 4u);
  EXPECT_EQ(texts_.calls_of(GameFn::wrap_text_lines).back(),
            (RecordedCall{GameFn::wrap_text_lines, {kPanelTextBuffer, 13, 223}}));
}

TEST_F(TravelText, AnObjectWithoutAMoveEndsTheGame) {
  // Now neither move resolves to the mover, so the search reaches the end of the list and has to
  // stop the game.
  fake_neighbour(GameFn::object_resolve, 0x00327000u);
  expect_game_end([] { game_call<GameFn::object_travel_text>(kMover, 13u, 223u); });
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].code, 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].message, 0x4F5182u);
}

}  // namespace
