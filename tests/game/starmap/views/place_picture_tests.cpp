// The picture panel of a cell's feature.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "game/binding/game_function.h"
#include "game/starmap/database/place_entries.h"
#include "game/starmap/database/world_database.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/starmap/views/world_view_test.h"

namespace {

// Checks the picture panel through the calls it makes: which picture a feature kind selects, where
// that picture is placed and which strip is cleared. The fixture makes the feature of the test
// cell the current place and fakes the drawing calls. The tests change the feature's kind or the
// picture's size in guest memory, run the panel and compare the recorded calls.
class PlacePicture : public WorldViewTest {
 protected:
  void SetUp() override {
    WorldViewTest::SetUp();
    record_texts();
    fake_all({GameFn::fill_screen_rect, GameFn::mark_rect_dirty, GameFn::save_text_state,
              GameFn::restore_text_state, GameFn::select_font, GameFn::draw_picture});
    // A 0 in the fifth word with -1 in the second names the cell's own feature and no system.
    set_place_words(kCurrentPlace.address(), {{kCell, -1, -1, -1, 0, -1}});
  }
  // The entry is looked up afresh from the cell's record, and a kind set through it lands in the
  // guest memory that the panel reads.
  static PlaceEntry feature() {
    return PlaceEntry(nth_record<WorldEntry>(kTables, kCell).feature().get());
  }
};

TEST_F(PlacePicture, EachFeatureKindShowsItsPictureOnTheBaseRow) {
  struct Case {
    std::uint8_t kind;
    std::optional<std::int32_t> picture;
  };
  // Kinds 127 and 131 lie just outside the pictured range 128 to 130. They draw no picture, yet
  // the label is still expected.
  for (const Case& c : {Case{128, 80}, Case{129, 82}, Case{130, 79}, Case{127, std::nullopt},
                        Case{131, std::nullopt}, Case{0, std::nullopt}}) {
    SCOPED_TRACE(int{c.kind});
    clear_neighbour_calls();
    texts_.clear();
    feature().kind().set(c.kind);
    game_call<GameFn::world_draw_place_picture>();
    std::vector<NeighbourCall> expected;
    // The test pictures are 2 x 2: left 195 - 1, top 296 - 2.
    if (c.picture) expected.push_back({GameFn::draw_picture, {194, 294, picture(*c.picture)}});
    EXPECT_EQ(calls_taken({GameFn::draw_picture}), expected);
    EXPECT_EQ(texts_, (std::vector<DrawnText>{{GameFn::draw_text_centred, 195, 310, "Cloud"}}));
  }
}

TEST_F(PlacePicture, PictureCentredOnX195WithItsBottomOnRow295) {
  // The left edge is 195 - width / 2 rounded down, so widths 40 and 41 both start at 175. The top
  // is 296 - height: a height of 30 starts on row 266 and ends on row 295.
  for (const auto& [width, height, x, y] :
       std::vector<std::tuple<std::int16_t, std::int16_t, std::uint32_t, std::uint32_t>>{
           {40, 30, 175, 266}, {41, 1, 175, 295}, {1, 100, 195, 196}}) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    clear_neighbour_calls();
    // A picture starts with its width and height as 16-bit words, so rewriting these two resizes
    // it for the panel.
    wr16(picture(80), static_cast<std::uint16_t>(width));
    wr16(picture(80) + 2, static_cast<std::uint16_t>(height));
    game_call<GameFn::world_draw_place_picture>();
    EXPECT_EQ(calls_taken({GameFn::draw_picture})[0].arguments,
              (std::vector<std::uint32_t>{x, y, picture(80)}));
  }
}

TEST_F(PlacePicture, ClearsAndMarksOnlyTheStripBelowTheMap) {
  game_call<GameFn::world_draw_place_picture>();
  // One fill and one mark, both over rows 344 to 364: the panel leaves marking the map area above
  // to its caller.
  EXPECT_EQ(calls_taken({GameFn::save_text_state, GameFn::select_font, GameFn::fill_screen_rect,
                         GameFn::mark_rect_dirty, GameFn::restore_text_state}),
            (std::vector<NeighbourCall>{{GameFn::save_text_state, {}},
                                        {GameFn::select_font, {2}},
                                        {GameFn::fill_screen_rect, {10, 344, 387, 364, 128}},
                                        {GameFn::mark_rect_dirty, {10, 344, 387, 364}},
                                        {GameFn::restore_text_state, {}}}));
}

}  // namespace
