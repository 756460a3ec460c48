// The map area of the world screen: what each map kind draws, the title, the
// place name and the angle numbers.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/starmap/database/world_database.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/starmap/views/world_view_test.h"

namespace {

// Runs the map screen against faked drawing calls and checks which view it hands over to, where
// its own texts land and in what order it works. The fixture puts format strings and texts into
// guest memory, fakes the views and the text primitives, and records what is called. A test then
// sets the map kind and the current place in guest memory, makes one game call and compares the
// records. Records pile up during a test, so a loop clears what it compares before its next case.
constexpr std::uint32_t kPlaceLine = 0x00370000;
constexpr std::uint32_t kNothingText = 0x00370100;

class MapScreen : public WorldViewTest {
 protected:
  void SetUp() override {
    WorldViewTest::SetUp();
    poke_text(0x4F50CF, "%s at %d,%d,%d");
    poke_text(0x4F50DB, "%d");
    poke_text(0x4F50E4, "%d deg");
    poke_text(kPlaceLine, "Home cell");
    poke_text(kNothingText, "Nothing here");
    // The game reads this word as a pointer to the text, so it holds an address and not
    // characters.
    wr32(0x559DB4, kNothingText);
    record_texts();
    fake_all({GameFn::fill_screen_rect, GameFn::mark_rect_dirty, GameFn::save_text_state,
              GameFn::restore_text_state, GameFn::select_font, GameFn::world_draw_grid_map,
              GameFn::world_draw_cell_view, GameFn::world_draw_system_view,
              GameFn::world_draw_place_picture});
    fake_neighbour(GameFn::world_text_line, kPlaceLine);
    // The name comes back through the buffer passed as the second argument, so the fake writes it
    // there; the returned 0 carries no name.
    fake_neighbour(GameFn::world_place_name, [](const NeighbourCall& call) {
      poke_text(call.arguments[1], "Vela");
      return 0u;
    });
  }

  // The four views are faked and draw nothing, so a recorded call to one of them is the sign that
  // the screen chose it.
  std::vector<NeighbourCall> views() const {
    return calls_among({GameFn::world_draw_grid_map, GameFn::world_draw_cell_view,
                        GameFn::world_draw_system_view, GameFn::world_draw_place_picture});
  }
  // Compares the position alone, so it finds a line whatever its wording, font or drawing
  // function.
  bool drew_text_at(std::int32_t x, std::int32_t y) const {
    for (const DrawnText& text : texts_)
      if (text.x == x && text.y == y) return true;
    return false;
  }
};

TEST_F(MapScreen, EachMapKindReachesItsView) {
  struct Case {
    std::uint8_t kind;
    PlaceWords place;
    std::vector<GameFn> views;
    bool nothing_text;
  };
  // For kind 2 the second word of the place decides first: 0 gives the system view even when the
  // fifth word is 0 as well. With -1 there, a fifth word of 0 gives the picture, and the other
  // places give the text. Kinds 3 and 255 reach no view and show no text in its stead.
  const std::vector<Case> cases = {
      {0, {{kCell, 0, -1, -1, -1, -1}}, {GameFn::world_draw_grid_map}, false},
      {1, {{kCell, 0, -1, -1, -1, -1}}, {GameFn::world_draw_cell_view}, false},
      {2, {{kCell, 0, -1, -1, -1, -1}}, {GameFn::world_draw_system_view}, false},
      {2, {{kCell, 0, 1, -1, 0, -1}}, {GameFn::world_draw_system_view}, false},
      {2, {{kCell, -1, -1, -1, 0, -1}}, {GameFn::world_draw_place_picture}, false},
      {2, {{kCell, -1, -1, -1, -1, 0}}, {}, true},
      {2, {}, {}, true},
      {3, {{kCell, 0, -1, -1, -1, -1}}, {}, false},
      {255, {{kCell, 0, -1, -1, -1, -1}}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "kind " << int{c.kind} << ", place " << testing::PrintToString(c.place));
    clear_neighbour_calls();
    texts_.clear();
    kWorldSettings.map_kind().set(c.kind);
    set_place_words(kCurrentPlace.address(), c.place);
    game_call<GameFn::world_draw_map_screen>();
    std::vector<GameFn> reached;
    for (const NeighbourCall& call : views()) reached.push_back(call.function);
    EXPECT_EQ(reached, c.views);
    EXPECT_EQ(drew_text_at(195, 185), c.nothing_text);
    // The name line (and its cleared strip) only outside the system view and
    // with a place; the title and the two angles whatever the kind.
    const bool name_line = c.kind != 2 && c.place.words[0] != -1;
    EXPECT_EQ(drew_text_at(199 - 2 * 4, 30), name_line);
    // The views are faked, so the rectangles counted here are filled by the screen itself; the
    // name line accounts for the fifth.
    EXPECT_EQ(calls_of(GameFn::fill_screen_rect).size(), name_line ? 5u : 4u);
    EXPECT_TRUE(drew_text_at(101, 1));
    EXPECT_TRUE(drew_text_at(16, 344));
    EXPECT_TRUE(drew_text_at(325, 344));
  }
}

TEST_F(MapScreen, TitleNameAndSignedAngles) {
  kWorldSettings.map_kind().set(1);
  for (std::uint32_t axis = 0; axis < 3; ++axis)
    kWorldSettings.cursor_cell(axis).set(static_cast<std::int32_t>(axis) + 1);
  kWorldSettings.view_angle(0).set(-30);
  kWorldSettings.view_angle(1).set(-125);
  game_call<GameFn::world_draw_map_screen>();
  // Angle 1 is drawn first, at the left as a bare number, and angle 0 follows at the right with
  // its unit. The title is in capitals including the "at" of the format, while the name keeps its
  // case.
  EXPECT_EQ(texts_, (std::vector<DrawnText>{{GameFn::draw_text, 101, 1, "HOME CELL AT 1,2,3"},
                                            {GameFn::draw_text, 191, 30, "Vela"},
                                            {GameFn::draw_text, 16, 344, "-125"},
                                            {GameFn::draw_text, 325, 344, "-30 deg"}}));
  EXPECT_EQ(calls_of(GameFn::world_text_line)[0].arguments[0], std::uint32_t{kCell});
  EXPECT_EQ(calls_taken({GameFn::mark_rect_dirty}),
            (std::vector<NeighbourCall>{{GameFn::mark_rect_dirty, {10, 19, 387, 341}},
                                        {GameFn::mark_rect_dirty, {97, 0, 387, 18}},
                                        {GameFn::mark_rect_dirty, {10, 30, 387, 39}},
                                        {GameFn::mark_rect_dirty, {41, 344, 67, 363}},
                                        {GameFn::mark_rect_dirty, {357, 344, 383, 363}}}));
  // Fonts: title 4, name 2, angles 4, and the state put back before the view.
  std::vector<std::uint32_t> fonts;
  for (const NeighbourCall& call : calls_of(GameFn::select_font))
    fonts.push_back(call.arguments[0]);
  EXPECT_EQ(fonts, (std::vector<std::uint32_t>{4, 2, 4}));
  // The text state goes back before the view runs, so the view does not start with font 4 left
  // from the angles. A size of two also shows that the state is restored once.
  const std::vector<NeighbourCall> order =
      calls_among({GameFn::restore_text_state, GameFn::world_draw_cell_view});
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0].function, GameFn::restore_text_state);
}

TEST_F(MapScreen, NameCentredInStepsOfTwoCharacters) {
  // The left edge is 199 less 4 for each full pair of characters: "Nebula" has three pairs, so 199
  // - 12 = 187, and "A" has none and stays at 199.
  for (const auto& [name, x] : std::vector<std::pair<std::string, std::int32_t>>{
           {"", 199}, {"A", 199}, {"Vela", 191}, {"Nebula", 187}, {"Sirius", 187}}) {
    SCOPED_TRACE(name);
    texts_.clear();
    // Replaces the fixture's fake for this name. The capture makes a named copy because a
    // structured binding cannot be captured plainly in C++17.
    fake_neighbour(GameFn::world_place_name, [name = name](const NeighbourCall& call) {
      poke_text(call.arguments[1], name);
      return 0u;
    });
    game_call<GameFn::world_draw_map_screen>();
    ASSERT_GE(texts_.size(), 2u);
    // The title is the first text, so the name is at index 1. An empty name is still drawn, as an
    // empty string at 199.
    EXPECT_EQ(texts_[1], (DrawnText{GameFn::draw_text, x, 30, name}));
  }
}

TEST_F(MapScreen, SystemViewWithoutAPlaceShowsTheTextCentred) {
  kWorldSettings.map_kind().set(2);
  set_place_words(kCurrentPlace.address(), {{kCell, -1, -1, -1, -1, -1}});
  game_call<GameFn::world_draw_map_screen>();
  EXPECT_EQ(texts_.back(), (DrawnText{GameFn::draw_text_centred, 195, 185, "Nothing here"}));
  std::vector<NeighbourCall> tail =
      calls_taken({GameFn::draw_text_centred, GameFn::mark_rect_dirty, GameFn::restore_text_state,
                   GameFn::save_text_state, GameFn::select_font});
  // The same functions also serve the title, name and angles, so the last five calls are cut out
  // to leave those of the centred text.
  tail.erase(tail.begin(), tail.end() - 5);
  // Drops what follows x and y; the wording is already checked through the recorded text above.
  tail[2].arguments.resize(2);
  EXPECT_EQ(tail, (std::vector<NeighbourCall>{{GameFn::save_text_state, {}},
                                              {GameFn::select_font, {4}},
                                              {GameFn::draw_text_centred, {195, 185}},
                                              {GameFn::mark_rect_dirty, {100, 185, 300, 205}},
                                              {GameFn::restore_text_state, {}}}));
}

}  // namespace
