// The numbers below the world map and the names of places.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/world_records.h"
#include "game/starmap/database/world_database.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/starmap/database/world_database_test.h"

namespace {

// Guest addresses of two texts. PlaceNames pokes "-" at the first and "Strip" at the second, so
// the test itself supplies the words it expects back.
constexpr std::uint32_t kDefaultName = 0x4F5129;
constexpr std::uint32_t kStripName = 0x4F512B;
constexpr std::uint32_t kNameBuffer = 0x00370000;

// Fixture for the two number panels. Each drawing routine is replaced by a recorder, so a test can
// check both the calls with their arguments and, through drawn_, the texts themselves.
class PositionPanels : public WorldDatabaseTest {
 protected:
  void SetUp() override {
    WorldDatabaseTest::SetUp();
    start_world_of_one_place();
    // Grid formats mark their numbers; the others show them bare.
    for (const std::uint32_t format : {0x4F50ED, 0x4F50F2, 0x4F50F7, 0x4F510B, 0x4F5110, 0x4F5115})
      poke_text(format, "G%d");
    for (const std::uint32_t format : {0x4F50FC, 0x4F5101, 0x4F5106, 0x4F511A, 0x4F511F, 0x4F5124})
      poke_text(format, "%d");
    drawing_.fake(GameFn::fill_screen_rect, 5);
    drawing_.fake(GameFn::mark_rect_dirty, 4);
    drawing_.fake(GameFn::save_text_state, 0);
    drawing_.fake(GameFn::restore_text_state, 0);
    drawing_.fake(GameFn::select_font, 1);
    // The text is read at the moment of the call. Keeping just its address would go wrong if the
    // panel reused the same memory for its next number.
    drawing_.fake(GameFn::draw_text, 3, [this](const RecordedCall& call) {
      drawn_.push_back(peek_text(call.arguments[2]));
      return 0u;
    });
  }
  GameCallRecorder drawing_;
  std::vector<std::string> drawn_;
};

TEST_F(PositionPanels, ShipPositionAsCellsOrInsideTheCell) {
  struct Case {
    std::int32_t x;
    std::uint8_t map_kind;
    std::string shown;
  };
  // The expected values follow from cells 20 units wide. With map kind 0 the panel shows the cell,
  // 47 / 20 = 2; with kinds 1 and 2 it shows the rest, 47 - 40 = 7. Division truncates toward
  // zero, so -5 lies in cell 0 with rest -5, and -25 in cell -1 with rest -5.
  const std::vector<Case> cases = {{47, 0, "G2"}, {47, 1, "7"},    {47, 2, "7"},   {-5, 0, "G0"},
                                   {-5, 2, "-5"}, {-25, 0, "G-1"}, {-25, 1, "-5"}, {159, 0, "G7"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << ", map kind " << int{c.map_kind});
    // drawn_ grows with each draw, so without this the texts of the case before would stay in
    // front of the new ones.
    drawn_.clear();
    world_database().position(0).set(c.x);
    world_database().position(1).set(20);
    world_database().position(2).set(0);
    kWorldSettings.map_kind().set(c.map_kind);
    game_call<GameFn::world_draw_position_panel>();
    // The second axis is fixed at 20, which is cell 1 with rest 0, and the third at 0, so their
    // numbers depend on the map kind alone.
    const std::string grid = c.map_kind == 0 ? "G" : "";
    EXPECT_EQ(drawn_, (std::vector<std::string>{c.shown, grid + (c.map_kind == 0 ? "1" : "0"),
                                                grid + "0"}));
  }
}

TEST_F(PositionPanels, PanelsDrawIntoTheirBoxes) {
  kWorldSettings.map_kind().set(1);
  // Cells get 1 to 3 and positions 11 to 13, so the drawn number tells which of the two fields the
  // panel read for that axis.
  for (std::uint32_t axis = 0; axis < 3; ++axis) {
    kWorldSettings.cursor_cell(axis).set(static_cast<std::int32_t>(axis + 1));
    kWorldSettings.cursor_position(axis).set(static_cast<std::int32_t>(11 + axis));
  }
  game_call<GameFn::world_draw_cursor_panel>();
  EXPECT_EQ(drawn_, (std::vector<std::string>{"11", "12", "13"}));
  // The numbers at their places, each text its own terminated copy.
  std::vector<RecordedCall> calls = drawing_.calls();
  // Drops the third argument, the address of the text, because the comparison below is about
  // places and order; the texts are already checked through drawn_.
  for (RecordedCall& call : calls)
    if (call.function == GameFn::draw_text) call.arguments.resize(2);
  // The numbers start 4 pixels inside the box, 193 + 4 = 197 and 413 + 4 = 417, and stand 32
  // apart. The text state has to be saved before the font changes and restored after the last
  // number.
  EXPECT_EQ(calls, (std::vector<RecordedCall>{{GameFn::fill_screen_rect, {193, 413, 281, 434, 128}},
                                              {GameFn::mark_rect_dirty, {193, 413, 281, 434}},
                                              {GameFn::save_text_state, {}},
                                              {GameFn::select_font, {2}},
                                              {GameFn::draw_text, {197, 417}},
                                              {GameFn::draw_text, {229, 417}},
                                              {GameFn::draw_text, {261, 417}},
                                              {GameFn::restore_text_state, {}}}));
  drawn_.clear();
  kWorldSettings.map_kind().set(0);
  game_call<GameFn::world_draw_cursor_panel>();
  EXPECT_EQ(drawn_, (std::vector<std::string>{"G1", "G2", "G3"}));

  drawing_.clear();
  game_call<GameFn::world_draw_position_panel>();
  // This panel marks one pixel more than it fills on the right and at the bottom, 404 and 435
  // against 403 and 434, whereas the cursor panel marks exactly the box it fills.
  EXPECT_EQ(drawing_.calls_among({GameFn::fill_screen_rect, GameFn::mark_rect_dirty}),
            (std::vector<RecordedCall>{{GameFn::fill_screen_rect, {315, 413, 403, 434, 128}},
                                       {GameFn::mark_rect_dirty, {315, 413, 404, 435}}}));
  const std::vector<RecordedCall> numbers = drawing_.calls_of(GameFn::draw_text);
  ASSERT_EQ(numbers.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    // The numbers stand at 318, 350 and 382, so the first is 3 pixels inside the box and not 4 as
    // in the cursor panel.
    EXPECT_EQ(numbers[i].arguments[0], 318u + 32u * i);
    EXPECT_EQ(numbers[i].arguments[1], 417u);
  }
}

// Fixture for naming a place from its six words. The bodies come from a fake generator whose
// records get names here, so planet and moon names can be told apart.
class PlaceNames : public WorldDatabaseTest {
 protected:
  void SetUp() override {
    WorldDatabaseTest::SetUp();
    set_up_world();
    fake_bodies();
    poke_text(kDefaultName, "-");
    poke_text(kStripName, "Strip");
    // Names of the fake generator's bodies, which it leaves alone.
    for (std::int32_t i = 0; i < 2; ++i) {
      const std::uint32_t n = static_cast<std::uint32_t>(i);
      poke_text(kNames + 16 * n, "Planet " + std::to_string(i));
      nth_record<PlanetRecord>(kBodies, i).name().set(kNames + 16 * n);
      // Moon names begin 64 bytes after the planet names, clear of the two 16-byte planet slots,
      // and the moon records follow directly after two planet records.
      poke_text(kNames + 64 + 16 * n, "Moon " + std::to_string(i));
      nth_record<MoonRecord>(kBodies + 2 * PlanetRecord::kBytes, i)
          .name()
          .set(kNames + 64 + 16 * n);
    }
  }
  static constexpr std::uint32_t kNames = 0x00360000;

  static std::string name_of(const PlaceWords& place) {
    // Filled beforehand so that a lookup which leaves the buffer unwritten gives "stale text" and
    // not a plausible name.
    poke_text(kNameBuffer, "stale text");
    game_call<GameFn::world_place_name>(set_place(place), kNameBuffer);
    return peek_text(kNameBuffer);
  }
};

TEST_F(PlaceNames, NameByWhatTheReferenceNames) {
  struct Case {
    PlaceWords place;
    std::string name;
  };
  // Word 1 picks the system, word 2 the planet and word 3 the moon; -1 means none. The same index
  // means different things by context: word 4 at 0 gives "Cloud" without a system but "Gate" at
  // planet 1 of system 0. References that match nothing fall back to "-".
  const std::vector<Case> cases = {
      {{}, "-"},
      {{{kTop, -1, -1, -1, -1, -1}}, "-"},
      {{{kTop, -1, -1, -1, -1, 0}}, "-"},
      {{{kTop, -1, -1, -1, 0, -1}}, "Cloud"},
      {{{kTop, -1, -1, -1, 3, -1}}, "-"},
      {{{kTop, 1, -1, -1, -1, -1}}, "Sol"},
      {{{kTop, 2, -1, -1, -1, -1}}, "-"},
      {{{kTop, 0, 1, -1, -1, -1}}, "Planet 1"},
      {{{kTop, 0, 1, 0, -1, -1}}, "Moon 0"},
      {{{kTop, 0, 0, 0, -1, -1}}, "-"},
      {{{kTop, 0, 1, -1, 0, -1}}, "Gate"},
      {{{kTop, 1, 1, -1, 0, -1}}, "-"},
      {{{kTop, 0, 1, -1, -1, 0}}, "Strip"},
      {{{kTop, 0, 2, -1, -1, -1}}, "-"},
      {{{600, 0, -1, -1, -1, -1}}, "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.place));
    EXPECT_EQ(name_of(c.place), c.name);
  }
}

TEST_F(PlaceNames, BodiesAreMadeOnlyForABodyAndFreedAgain) {
  // A system's name is looked up first, while the call log is still empty, to show that it needs
  // no generated bodies.
  name_of({{kTop, 1, -1, -1, -1, -1}});
  EXPECT_TRUE(calls_of(GameFn::system_generate_bodies).empty());
  const SystemEntry system = linked_system(kTables, kTop, 0);
  name_of({{kTop, 0, 1, 1, -1, -1}});
  const std::vector<NeighbourCall> made = calls_of(GameFn::system_generate_bodies);
  const std::vector<NeighbourCall> freed = calls_of(GameFn::system_free_bodies);
  ASSERT_EQ(made.size(), 1u);
  ASSERT_EQ(freed.size(), 1u);
  EXPECT_EQ(made[0].arguments[0], system.address());
  EXPECT_EQ(made[0].arguments[1], std::uint32_t{kTop});
  EXPECT_EQ(freed[0].arguments[0], system.address());
  EXPECT_EQ(system.planets().get(), 0u);
}

}  // namespace
