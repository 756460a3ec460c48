// The system view: the suns with their class and tenths labels, the note of
// an unknown sun, the row of bodies with their satellites, bases and strips,
// and the marker and globe or base picture of the current place.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/planets/planet_view.h"
#include "game/records/world_records.h"
#include "game/starmap/database/world_database.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/starmap/views/world_view_test.h"

namespace {

// Draws the system view with faked pictures, lines and texts and compares the recorded calls with
// positions worked out from small tables. The fixture fills these tables in guest memory and fakes
// the lookups of the current item, its class and its body, so a test can steer them through two
// fields. Suns and their labels come first, then the row of listed items or a text when there is
// no list, then the marker and the globe or large base picture. Items must be set before their
// centres, and both before the game call.
constexpr std::uint32_t kNoListTexts[2] = {0x00378000, 0x00378100};

class SystemView : public WorldViewTest {
 protected:
  void SetUp() override {
    WorldViewTest::SetUp();
    kWorldSettings.map_kind().set(2);
    record_texts();
    fake_all({GameFn::fill_screen_rect, GameFn::mark_rect_dirty, GameFn::save_text_state,
              GameFn::restore_text_state, GameFn::select_font, GameFn::draw_picture,
              GameFn::draw_picture_clipped, GameFn::fill_hspan, GameFn::set_clip_rect,
              GameFn::draw_line_in_clip, GameFn::world_show_planet_globe});
    fake_bodies();
    // The rolled class and tenths return as 16-bit words through the second and third arguments.
    // Their values differ from the main sun's 42 and -5, so the two cannot be mixed up unnoticed.
    fake_neighbour(GameFn::roll_seeded_entry_values, [](const NeighbourCall& call) {
      wr16(call.arguments[1], 65);
      wr16(call.arguments[2], 123);
      return 0u;
    });
    // The capture of this lets a test change the answer after SetUp, by setting the field before
    // it draws.
    fake_neighbour(GameFn::map_item_find_place, [this](const NeighbourCall&) {
      return static_cast<std::uint32_t>(current_item_);
    });
    fake_neighbour(GameFn::place_ref_class, [this](const NeighbourCall&) {
      return static_cast<std::uint32_t>(current_class_);
    });
    // The upper half is filled with other bits to show that the low 16 bits alone count: 0xFFFE
    // reaches the globe as 0xFFFFFFFE, extended with its sign.
    fake_neighbour(GameFn::place_body_kind, 0xABCDFFFE);
    fake_neighbour(GameFn::place_body_value, 0x1234);
    const char* letters[] = {"O", "B", "A", "F", "G", "K", "M"};
    // A letter takes two bytes, itself and its terminator, so the letters stand at steps of 2. The
    // entries of the class table stand at steps of 4 and hold the picture number and then the half
    // height.
    for (std::uint32_t t = 0; t < 7; ++t) {
      poke_text(0x4F504D + 2 * t, letters[t]);
      // Class t: picture 10 + t, half height t + 1.
      wr16(0x559EDA + 4 * t, static_cast<std::uint16_t>(10 + t));
      wr16(0x559EDA + 4 * t + 2, static_cast<std::uint16_t>(t + 1));
    }
    poke_text(0x4F505B, "-");
    poke_text(0x4F505D, ".");
    poke_text(0x4F505F, "unknown");
    // Sixteen letters for thirty-two body types, so types 16 and up have a size but no letter.
    for (std::uint32_t type = 0; type < 16; ++type)
      poke_text(0x4F5069 + 2 * type, std::string(1, static_cast<char>('a' + type)));
    // Body type t has the half size t + 2.
    for (std::uint32_t type = 0; type < 32; ++type)
      wr16(0x559EF4 + 4 * type + 2, static_cast<std::uint16_t>(type + 2));
    poke_text(kNoListTexts[0], "Scanned");
    poke_text(kNoListTexts[1], "Not scanned");
    // The two texts are reached through pointer words, which are not next to each other.
    wr32(0x559DB4, kNoListTexts[0]);
    wr32(0x559DBC, kNoListTexts[1]);
    // Bit 0 marks the sun as known, which keeps the note out of tests that do not ask for it.
    set_place_flags(0x01);
  }

  static SystemEntry sun() { return linked_system(kTables, kCell, 0); }
  static void set_place_flags(std::uint16_t flags) { wr16(place_flags_address(0), flags); }
  // The row: planet 0, a satellite of planet 1, planet 1, the base and the
  // strip, at x 60, 90, 120, 150 and 180 on row 80.
  static void set_row() {
    // After the cell and the system, the words are planet, satellite, base and strip; -1 means the
    // level is not used. The satellite is listed before its planet, so drawing must cope with that
    // order.
    set_items({{{{kCell, 0, 0, -1, -1, -1}}},
               {{{kCell, 0, 1, 0, -1, -1}}},
               {{{kCell, 0, 1, -1, -1, -1}}},
               {{{kCell, 0, -1, -1, 0, -1}}},
               {{{kCell, 0, -1, -1, -1, 0}}}});
    for (std::int32_t i = 0; i < 5; ++i) {
      map_item(i).centre_x().set(static_cast<std::int16_t>(60 + 30 * i));
      map_item(i).centre_y().set(80);
    }
  }
  std::vector<DrawnText> texts_from(std::size_t first) const {
    return {texts_.begin() + static_cast<std::ptrdiff_t>(first), texts_.end()};
  }

  // -1 stands for a place that is not in the list.
  std::int32_t current_item_ = -1;
  // Neither 131 nor 132, so by default no large base picture is shown.
  std::int32_t current_class_ = 33;
};

TEST_F(SystemView, OneSunWithItsClassAndTenths) {
  game_call<GameFn::world_draw_system_view>();
  // Class 42: letter G, picture 14, half height 5.
  EXPECT_EQ(calls_taken({GameFn::draw_picture}),
            (std::vector<NeighbourCall>{{GameFn::draw_picture, {10, 71, picture(14)}}}));
  ASSERT_GE(texts_.size(), 2u);
  EXPECT_EQ(texts_[0], (DrawnText{GameFn::draw_text, 13, 131, "G2"}));
  // The sign is a text of its own, because -5 / 10 is 0 in whole numbers and would lose it.
  EXPECT_EQ(texts_[1], (DrawnText{GameFn::draw_text, 13, 147, "-0.5"}));
  EXPECT_TRUE(calls_of(GameFn::roll_seeded_entry_values).empty());
}

TEST_F(SystemView, ACompanionSunAtX350WithTheNextPicture) {
  // Bit 1 of the flags gives the sun a companion; without it nothing is rolled.
  sun().flags().set(0x02);
  game_call<GameFn::world_draw_system_view>();
  // The companion's class 65: letter M, picture 16 + 1, half height 7.
  EXPECT_EQ(calls_taken({GameFn::draw_picture}),
            (std::vector<NeighbourCall>{{GameFn::draw_picture, {10, 71, picture(14)}},
                                        {GameFn::draw_picture, {350, 69, picture(17)}}}));
  ASSERT_GE(texts_.size(), 4u);
  EXPECT_EQ(texts_[2], (DrawnText{GameFn::draw_text, 353, 131, "M5"}));
  EXPECT_EQ(texts_[3], (DrawnText{GameFn::draw_text, 353, 147, "12.3"}));
  const std::vector<NeighbourCall> rolls = calls_of(GameFn::roll_seeded_entry_values);
  ASSERT_EQ(rolls.size(), 1u);
  EXPECT_EQ(rolls[0].arguments[0], sun().address());
}

TEST_F(SystemView, ClassAndTenthsLabels) {
  struct Case {
    std::int16_t class_code, tenths;
    std::string label, value;
    bool pictured;
  };
  // The class splits into a letter for the tens and a digit for the rest. 69 is the last with a
  // letter; 70 and 75 keep their digit but lose letter and picture. -5 must not pass for class O
  // although -5 / 10 is 0.
  const std::vector<Case> cases = {
      {42, -5, "G2", "-0.5", true}, {0, 0, "O0", "0.0", true},       {69, 123, "M9", "12.3", true},
      {70, 10, "0", "1.0", false},  {75, -123, "5", "-12.3", false}, {-5, 7, "-5", "0.7", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.class_code);
    clear_neighbour_calls();
    texts_.clear();
    sun().class_code().set(c.class_code);
    sun().tenths().set(c.tenths);
    game_call<GameFn::world_draw_system_view>();
    ASSERT_GE(texts_.size(), 2u);
    EXPECT_EQ(texts_[0].text, c.label);
    EXPECT_EQ(texts_[1].text, c.value);
    EXPECT_EQ(calls_of(GameFn::draw_picture).size(), c.pictured ? 1u : 0u);
  }
}

TEST_F(SystemView, AnUnknownSunGetsTheNoteAndFont4) {
  for (const std::uint16_t flags : {0, 1}) {
    SCOPED_TRACE(flags);
    clear_neighbour_calls();
    texts_.clear();
    set_place_flags(flags);
    set_items({});
    // With a null list pointer the row is replaced by the text. That makes three texts, the two
    // labels and this one, or four with the note.
    kMapItems.set(0);
    game_call<GameFn::world_draw_system_view>();
    const bool note = flags == 0;
    EXPECT_EQ(texts_.size(), note ? 4u : 3u);
    if (note) {
      EXPECT_EQ(texts_[2], (DrawnText{GameFn::draw_text, 146, 131, "unknown"}));
      // The second font chosen is the one for the note, after that for the labels.
      EXPECT_EQ(calls_taken({GameFn::select_font})[1].arguments[0], 4u);
    }
  }
}

TEST_F(SystemView, WithoutAListTheTextFollowsFlagBitTwo) {
  for (const std::uint16_t flags : {0x01, 0x05}) {
    SCOPED_TRACE(flags);
    texts_.clear();
    set_place_flags(flags);
    game_call<GameFn::world_draw_system_view>();
    EXPECT_EQ(texts_.back(), (DrawnText{GameFn::draw_text_centred, 195, 185,
                                        flags & 4 ? "Scanned" : "Not scanned"}));
  }
  // The calls are not cleared between the two flag values, so this covers both: without a list no
  // bodies are made and no line is drawn.
  EXPECT_TRUE(calls_of(GameFn::system_generate_bodies).empty());
  EXPECT_TRUE(calls_of(GameFn::fill_hspan).empty());
}

TEST_F(SystemView, TheRowOfBodiesSatellitesBaseAndStrip) {
  // 131 is one of the two kinds that give the base a picture; with another kind its item would
  // stay blank.
  sun().feature_type().set(131);
  set_row();
  game_call<GameFn::world_draw_system_view>();
  // Planet 0 (type 7, r 9): line from 38 to its right edge; planet 1 (type
  // 8, r 10, two moons): line to its centre, and its satellite line.
  EXPECT_EQ(calls_taken({GameFn::fill_hspan, GameFn::draw_picture_clipped, GameFn::set_clip_rect,
                         GameFn::draw_line_in_clip}),
            (std::vector<NeighbourCall>{{GameFn::fill_hspan, {76, 38, 69, 134}},
                                        {GameFn::draw_picture_clipped, {60, 80, picture(60)}},
                                        {GameFn::draw_picture_clipped, {90, 80, picture(29)}},
                                        {GameFn::fill_hspan, {76, 69, 120, 134}},
                                        {GameFn::draw_picture_clipped, {120, 80, picture(61)}},
                                        {GameFn::set_clip_rect, {0x559EC0}},
                                        {GameFn::draw_line_in_clip, {120, 70, 114, 48, 134}},
                                        {GameFn::draw_picture_clipped, {150, 80, picture(27)}},
                                        {GameFn::draw_picture_clipped, {180, 80, picture(26)}}}));
  std::vector<DrawnText> letters;
  // Row 102 holds the type letters alone, and satellites, bases and strips have none. Types 7 and
  // 8 are h and i, counted from a as 0.
  for (const DrawnText& text : texts_)
    if (text.y == 102) letters.push_back(text);
  EXPECT_EQ(letters, (std::vector<DrawnText>{{GameFn::draw_text, 60, 102, "h"},
                                             {GameFn::draw_text, 120, 102, "i"}}));
  // The bodies exist only while the row is drawn.
  EXPECT_EQ(calls_of(GameFn::system_generate_bodies)[0].arguments[0], sun().address());
  EXPECT_EQ(calls_of(GameFn::system_generate_bodies)[0].arguments[1], std::uint32_t{kCell});
  EXPECT_EQ(sun().planets().get(), 0u);
}

TEST_F(SystemView, BasesByTheSunsBaseKind) {
  struct Case {
    std::uint8_t kind;
    std::vector<NeighbourCall> drawn;
  };
  // 130 and 0 are listed as base kinds without a picture; the item is then passed over and nothing
  // is drawn in its place.
  for (const Case& c : {Case{131, {{GameFn::draw_picture_clipped, {150, 80, picture(27)}}}},
                        Case{132, {{GameFn::draw_picture_clipped, {150, 80, picture(51)}}}},
                        Case{130, {}}, Case{0, {}}}) {
    SCOPED_TRACE(int{c.kind});
    clear_neighbour_calls();
    sun().feature_type().set(c.kind);
    set_row();
    set_items({{{{kCell, 0, -1, -1, 0, -1}}}});
    map_item(0).centre_x().set(150);
    map_item(0).centre_y().set(80);
    game_call<GameFn::world_draw_system_view>();
    EXPECT_EQ(calls_taken({GameFn::draw_picture_clipped}), c.drawn);
  }
}

TEST_F(SystemView, ASingleBodyDrawsOneLineToItsCentre) {
  set_items({{{{kCell, 0, 1, -1, -1, -1}}}});
  map_item(0).centre_x().set(200);
  game_call<GameFn::world_draw_system_view>();
  // With no planet after it the line ends at the centre, 200, and not at the edge of the body.
  EXPECT_EQ(calls_taken({GameFn::fill_hspan}),
            (std::vector<NeighbourCall>{{GameFn::fill_hspan, {76, 38, 200, 134}}}));
}

// Type 2 is c. Type 16 is past the letters, so the text buffer is not rewritten and c is drawn a
// second time.
TEST_F(SystemView, BodyTypesWithoutALetterKeepTheTextDrawnBefore) {
  fake_neighbour(GameFn::system_generate_bodies, [](const NeighbourCall& call) {
    const SystemEntry system(call.arguments[0]);
    // Links two bodies to the system as the generator would. The pointer and the count belong
    // together, since the row reads planets through both.
    system.planets().set(kBodies);
    system.planet_count().set(2);
    nth_record<PlanetRecord>(kBodies, 0).kind().set(2);
    nth_record<PlanetRecord>(kBodies, 1).kind().set(16);
    return 0u;
  });
  set_items({{{{kCell, 0, 0, -1, -1, -1}}}, {{{kCell, 0, 1, -1, -1, -1}}}});
  game_call<GameFn::world_draw_system_view>();
  std::vector<std::string> letters;
  for (const DrawnText& text : texts_)
    if (text.y == 102) letters.push_back(text.text);
  EXPECT_EQ(letters, (std::vector<std::string>{"c", "c"}));
}

TEST_F(SystemView, TheCurrentBodyGetsTheMarkerAndItsGlobe) {
  set_row();
  // Item 2 is planet 1 at x 120, so the marker is expected under that column.
  current_item_ = 2;
  game_call<GameFn::world_draw_system_view>();
  EXPECT_EQ(calls_taken({GameFn::draw_picture_clipped}).back(),
            (NeighbourCall{GameFn::draw_picture_clipped, {120, 146, picture(28)}}));
  const std::vector<NeighbourCall> globes = calls_of(GameFn::world_show_planet_globe);
  ASSERT_EQ(globes.size(), 1u);
  EXPECT_EQ(globes[0].arguments[0], 0xFFFFFFFEu);
  EXPECT_EQ(globes[0].arguments[1], 0x1234u);
  // The view asks for a new surface, and the globe still skips the work if the identity is the one
  // already shown.
  EXPECT_EQ(globes[0].arguments[2], 1u);
  EXPECT_EQ(calls_taken({GameFn::map_item_find_place})[0].arguments[1], 2u);
}

TEST_F(SystemView, ACurrentPlaceMissingFromTheListDrawsNoMarkerAndNoGlobe) {
  set_row();
  game_call<GameFn::world_draw_system_view>();
  // The marker is drawn with the same function, so it would show here as a fifth picture.
  EXPECT_EQ(calls_of(GameFn::draw_picture_clipped).size(), 4u);
  EXPECT_TRUE(calls_of(GameFn::world_show_planet_globe).empty());
}

TEST_F(SystemView, ACurrentBaseShowsItsLargePictureAndForcesTheNextGlobe) {
  for (const auto& [kind, large] :
       std::vector<std::pair<std::int32_t, std::int32_t>>{{131, 52}, {132, 81}}) {
    SCOPED_TRACE(kind);
    clear_neighbour_calls();
    set_row();
    current_item_ = 3;
    current_class_ = kind;
    // Any remembered identity will do, as long as it is not the 0xFFFFFFFF that the view must
    // write.
    wr32(0x610748, 5);
    wr32(0x61074C, 6);
    PlanetView(kWorldPlanetView).regenerate().set(0);
    game_call<GameFn::world_draw_system_view>();
    EXPECT_EQ(calls_taken({GameFn::draw_picture}).back(),
              (NeighbourCall{GameFn::draw_picture, {98, 127, picture(large)}}));
    EXPECT_EQ(calls_taken({GameFn::mark_rect_dirty}).back(),
              (NeighbourCall{GameFn::mark_rect_dirty, {98, 127, 276, 332}}));
    // The large picture covers the place of the globe. Were the identity kept, going back to the
    // same body would draw nothing, so it is forgotten and a new surface is requested.
    EXPECT_EQ(rd32(0x610748), 0xFFFFFFFFu);
    EXPECT_EQ(rd32(0x61074C), 0xFFFFFFFFu);
    EXPECT_EQ(PlanetView(kWorldPlanetView).regenerate().get(), 1);
    EXPECT_TRUE(calls_of(GameFn::world_show_planet_globe).empty());
  }
}

}  // namespace
