// The location screen's debug overlays drawn by the real line primitives
// into a frame in guest memory (whole lines only, inside the full frame even
// when the clip was narrowed before), with the label, presentation and the
// debug monitor's windows faked; and the object inspector.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/debug/monitor_records.h"
#include "game/records/ui_control.h"
#include "game/locations/location_overlays.h"
#include "game/locations/location_screen_redraw.h"
#include "game/records/walk_area_records.h"
#include "game/location_objects/location_lists.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/image_texts.h"
#include "tests/game/support/script_test.h"
#include "tests/support/video_fixture.h"

namespace {

// The same byte as in the 0x55555555 words that fill the frame. A pixel counts as drawn when it
// differs from this, so it must not equal an overlay colour.
constexpr std::uint8_t kOverlayBackground = 0x55;

class LocationOverlayTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    VideoFixture::poke_drawing_image();
    VideoFixture::describe_frame();
    // A pixel is one byte, so each word written fills four of them.
    for (std::uint32_t y = 0; y < VideoFixture::kHeight; ++y)
      for (std::uint32_t x = 0; x < VideoFixture::kWidth; x += 4)
        wr32(pixel_address(x, y), 0x55555555u);
    // A narrow clip left behind by someone else: the overlays draw in the
    // whole frame all the same.
    const std::uint32_t narrow = fixture_block(16);
    // The four words become 300, 310, 310, 310. Most of the points checked below lie well away
    // from that spot, so an overlay that kept this clip would lose its lines.
    for (const std::uint32_t word : {0u, 4u, 8u, 12u}) wr32(narrow + word, word == 0 ? 300 : 310);
    game_call<GameFn::set_clip_rect>(narrow);
    fake_neighbour(GameFn::mark_rect_dirty);
    fake_neighbour(GameFn::N_hr_flush);
    // The text is copied out during the call, and the coordinates are cut to signed 16 bits so
    // that negative label places compare as such.
    fake_neighbour(GameFn::draw_debug_label, [this](const RecordedCall& call) {
      labels_.push_back({peek_text(call.arguments[0]), static_cast<std::int16_t>(call.arguments[1]),
                         static_cast<std::int16_t>(call.arguments[2])});
      return 0u;
    });
  }

  struct Label {
    std::string text;
    std::int16_t x, y;
    // Needed to compare whole vectors of labels with EXPECT_EQ, which checks their order and
    // number too.
    friend bool operator==(const Label&, const Label&) = default;
  };
  std::vector<Label> labels_;

  // Rows follow each other without padding, one byte per pixel: in the 640-wide frame, (150, 100)
  // lies 100 * 640 + 150 = 64150 bytes after the start.
  static std::uint32_t pixel_address(std::uint32_t x, std::uint32_t y) {
    return VideoFixture::kFrame + y * VideoFixture::kWidth + x;
  }
  static std::uint8_t pixel(std::uint32_t x, std::uint32_t y) { return rd8(pixel_address(x, y)); }
  // The number of frame pixels that are no longer the background.
  static int drawn_pixels() {
    int drawn = 0;
    for (std::uint32_t y = 0; y < VideoFixture::kHeight; ++y)
      for (std::uint32_t x = 0; x < VideoFixture::kWidth; ++x)
        drawn += pixel(x, y) != kOverlayBackground;
    return drawn;
  }

  // An area record with the vertices given, or with a vertex count and no
  // vertices.
  std::uint32_t make_area(const std::vector<std::pair<std::int16_t, std::int16_t>>& vertices,
                          std::int8_t count) {
    const AreaRecord area(fixture_block(AreaRecord::kHeaderBytes + 6 * 8 + 1));
    // The count is stored as given and not taken from the vertices, which lets a test make records
    // with a count of 0 or -3.
    area.vertex_count().set(count);
    for (std::size_t k = 0; k < vertices.size(); ++k) {
      area.vertex(static_cast<std::int32_t>(k)).x().set(vertices[k].first);
      area.vertex(static_cast<std::int32_t>(k)).y().set(vertices[k].second);
    }
    return area.address();
  }
  // The current view's area table of (id, record) entries.
  std::uint32_t use_areas(const std::vector<std::pair<std::int32_t, std::uint32_t>>& areas) {
    // A two-byte count is followed by eight bytes per entry, the id and the record's address; five
    // areas take 2 + 8 * 5 = 42 bytes.
    const AreaTable table(fixture_block(2 + 8 * static_cast<std::uint32_t>(areas.size())));
    table.count().set(static_cast<std::int16_t>(areas.size()));
    for (std::size_t k = 0; k < areas.size(); ++k) {
      table.entry(static_cast<std::int32_t>(k)).id().set(areas[k].first);
      table.entry(static_cast<std::int32_t>(k)).record_address().set(areas[k].second);
    }
    // The outlines are drawn without an argument and find their areas through this pointer, so it
    // must be set before the call.
    current_area_table().set(table.address());
    return table.address();
  }
  // Objects on the location's boxed list, at their places, each with a
  // sprite over the rectangle given or none.
  struct BoxedObject {
    std::int32_t x, y;
    bool has_sprite;
    std::int16_t x0, y0, x1, y1;
  };
  // Ids are given from 1 upwards in the order of the vector. A sprite is a block laid out as a
  // UiControl, as only its rectangle matters here; without one the object's sprite field is 0.
  void box_objects(const std::vector<BoxedObject>& boxed) {
    std::vector<std::uint32_t> objects;
    for (const BoxedObject& b : boxed) {
      const std::uint32_t object = make_object(static_cast<std::int32_t>(objects.size() + 1));
      wr32(object + kObjectX, static_cast<std::uint32_t>(b.x));
      wr32(object + kObjectY, static_cast<std::uint32_t>(b.y));
      std::uint32_t sprite = 0;
      if (b.has_sprite) {
        const UiControl box(fixture_block(UiControl::kBytes));
        box.left().set(b.x0);
        box.top().set(b.y0);
        box.right().set(b.x1);
        box.bottom().set(b.y1);
        sprite = box.address();
      }
      wr32(object + kObjectSprite, sprite);
      objects.push_back(object);
    }
    set_location_list_head(LocationList::boxed, make_list(objects));
  }
};

// Area 4 has a flag byte of 1 and gets the enabled colour; a byte of 0 (area 5) and no byte at all
// (area 6) both give the other colour. The closing edge of area 4 runs from (200, 150) back to
// (100, 100) and so passes (150, 125), which is also its label's place: (100 + 200) / 2 and (100 +
// 150) / 2. Counts of 0 and -3 draw neither line nor label.
TEST_F(LocationOverlayTest, AreaOutlinesAreClosedAndColouredByTheEnabledByte) {
  const std::uint32_t enabled = fixture_block(1), disabled = fixture_block(1);
  wr8(enabled, 1);
  wr8(disabled, 0);
  fake_neighbour(GameFn::area_flag_pointer, [&](const RecordedCall& call) {
    switch (call.arguments[0]) {
      case 4: return enabled;
      case 5: return disabled;
      default: return 0u;
    }
  });
  use_areas({{4, make_area({{100, 100}, {200, 100}, {200, 150}}, 3)},
             {5, make_area({{300, 10}, {400, 10}}, 2)},
             {6, make_area({{10, 300}, {60, 300}, {60, 350}}, 3)},
             {7, make_area({}, 0)},
             {8, make_area({}, -3)}});
  draw_area_outlines();
  EXPECT_EQ(pixel(150, 100), kEnabledAreaColour);
  EXPECT_EQ(pixel(200, 125), kEnabledAreaColour);
  EXPECT_EQ(pixel(150, 125), kEnabledAreaColour);  // the closing edge
  EXPECT_EQ(pixel(350, 10), kOtherAreaColour);
  EXPECT_EQ(pixel(35, 300), kOtherAreaColour);  // no flag record
  EXPECT_EQ(pixel(35, 325), kOtherAreaColour);
  // The labels: at the centre of each outline, none for an empty outline.
  EXPECT_EQ(labels_, (std::vector<Label>{{"4", 150, 125}, {"5", 350, 10}, {"6", 35, 325}}));
}

TEST_F(LocationOverlayTest, AreaLabelCentreTruncatesTowardZeroFromItsStartValues) {
  use_areas({{-12, make_area({{-5, -5}, {0, -2}}, 2)}});
  // The entry is passed directly, so the label is checked without its outline. In y the minimum is
  // -5 and the maximum keeps its start value -1, which puts the label at (-5 - 1) / 2 = -3.
  draw_area_label(AreaTable(current_area_table().get()).entry(0).address());
  // The maxima start at -1: y max stays -1 above the vertices' -2.
  EXPECT_EQ(labels_, (std::vector<Label>{{"-12", -3, -3}}));
}

// Only the low 16 bits of a coordinate count, taken as signed: 0x1FFFF becomes 0xFFFF, that is -1,
// and 0x50010 becomes 0x10. The text comes first in this call but last in the one to draw_text.
TEST_F(LocationOverlayTest, DebugLabelTakesTheLowWordsAndTheDebugFont) {
  fake_neighbour(GameFn::set_text_colours);
  fake_neighbour(GameFn::select_font);
  fake_neighbour(GameFn::draw_text);
  draw_debug_label(0x1234, 0x1FFFF, 0x50010);
  using enum GameFn;
  // The sequence matters as well as the arguments: colours and font are set before the text is
  // drawn.
  const std::vector<NeighbourCall> calls = calls_among({set_text_colours, select_font, draw_text});
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(std::vector(calls[0].arguments.begin(), calls[0].arguments.begin() + 2),
            (std::vector<std::uint32_t>{kDebugLabelColour, kDebugLabelShadow}));
  EXPECT_EQ(calls[1].arguments.at(0), kDebugLabelFont);
  EXPECT_EQ(std::vector(calls[2].arguments.begin(), calls[2].arguments.begin() + 3),
            (std::vector<std::uint32_t>{0xFFFFFFFFu, 0x10, 0x1234}));
}

TEST_F(LocationOverlayTest, RoutesMarkAndPresentTheFrameWhateverTheirLength) {
  // Each route point takes 16 bytes, of which the test fills the first two words, x and y.
  const std::uint32_t points = fixture_block(16 * 3);
  const std::int32_t route[3][2] = {{10, 20}, {110, 20}, {110, 70}};
  for (std::uint32_t i = 0; i < 3; ++i) {
    wr32(points + 16 * i, static_cast<std::uint32_t>(route[i][0]));
    wr32(points + 16 * i + 4, static_cast<std::uint32_t>(route[i][1]));
  }
  // Fewer than two points give no line, yet the frame must still be marked and flushed once each
  // time.
  for (const std::int32_t count : {1, 0, -1}) {
    clear_neighbour_calls();
    draw_route_path(count, points);
    EXPECT_EQ(drawn_pixels(), 0);
    EXPECT_EQ(calls_of(GameFn::mark_rect_dirty).size(), 1u);
    EXPECT_EQ(calls_of(GameFn::N_hr_flush).size(), 1u);
  }
  draw_route_path(3, points);
  EXPECT_EQ(pixel(60, 20), kRouteColour);
  EXPECT_EQ(pixel(110, 45), kRouteColour);
  // The level stretch from x 10 to 110 has 101 pixels. The upright one from y 20 to 70 has 51, but
  // its corner at (110, 20) is already counted, leaving 50.
  EXPECT_EQ(drawn_pixels(), 101 + 50);
  const std::vector<NeighbourCall> order = calls_among({GameFn::mark_rect_dirty, GameFn::N_hr_flush});
  // Marking has to come before the flush, or the flush would run without the new rectangle.
  EXPECT_EQ(order.back().function, GameFn::N_hr_flush);
  const std::vector<std::uint32_t> frame = calls_of(GameFn::mark_rect_dirty).back().arguments;
  EXPECT_EQ(std::vector(frame.begin(), frame.begin() + 4),
            (std::vector<std::uint32_t>{0, 0, 639, 479}));
}

// A line with an end outside the frame is left out as a whole and not shortened at the border,
// which is why the pixel counts are exact. Boxes come from the sprite's rectangle, so objects
// without a sprite get none; crosses come from the object's own place, with or without a sprite.
TEST_F(LocationOverlayTest, ObjectBoxesAndCrossesAreWholeLinesInsideTheFrame) {
  box_objects({{50, 60, true, 10, 10, 20, 30},
               {400, 300, false, 0, 0, 0, 0},
               {2, 200, true, 630, 470, 645, 479},
               {639, 479, false, 0, 0, 0, 0}});
  draw_object_boxes();
  EXPECT_EQ(pixel(15, 10), kObjectOverlayColour);
  EXPECT_EQ(pixel(15, 30), kObjectOverlayColour);
  EXPECT_EQ(pixel(10, 20), kObjectOverlayColour);
  EXPECT_EQ(pixel(20, 20), kObjectOverlayColour);
  // The box that runs off the right edge keeps only its left edge.
  EXPECT_EQ(pixel(630, 475), kObjectOverlayColour);
  // The first box has two level edges of 11 pixels and two upright ones of 21, less the shared
  // corners, so 19 each. The other box would reach x = 645, so only its left edge from y 470 to
  // 479 remains, 10 pixels.
  EXPECT_EQ(drawn_pixels(), 2 * 11 + 2 * 19 + 10);

  // The boxes are wiped so that the next count holds the crosses alone.
  for (std::uint32_t y = 0; y < VideoFixture::kHeight; ++y)
    for (std::uint32_t x = 0; x < VideoFixture::kWidth; x += 4)
      wr32(pixel_address(x, y), 0x55555555u);
  draw_object_marks();
  EXPECT_EQ(pixel(47, 60), kObjectOverlayColour);
  EXPECT_EQ(pixel(50, 63), kObjectOverlayColour);
  EXPECT_EQ(pixel(400, 300), kObjectOverlayColour);
  // x - 3 lies left of the frame: only the upright arm; the corner's cross
  // has no arm inside.
  EXPECT_EQ(pixel(2, 197), kObjectOverlayColour);
  EXPECT_EQ(pixel(0, 200), kOverlayBackground);
  // An arm reaches 3 pixels to both sides, 7 in all, and a full cross has 7 + 7 - 1 = 13. Two
  // crosses are whole. The object at x = 2 keeps its upright arm of 7, and the one at (639, 479)
  // would reach 642 and 482 and loses both.
  EXPECT_EQ(drawn_pixels(), 2 * 13 + 7);
}

// An answered query flips the cross overlay whether or not the id belongs to an object; the lookup
// only decides between the watch window and the message box. Without a monitor, or with the query
// dismissed, nothing changes.
TEST_F(LocationOverlayTest, InspectorTogglesTheCrossesForEveryIdEntered) {
  const ImageText texts[] = {{kInspectPrompt, "Object id?"}, {kInspectIdFormat, "%d"}};
  poke_image_texts(texts, kInspectNoObject);
  const std::uint32_t found = make_object(9);
  std::string answer;
  std::uint32_t answered = 1;
  // The answer goes into the buffer named by the third argument even when the query is reported as
  // dismissed, so the inspector has to go by the return value and not by the text.
  fake_neighbour(GameFn::debug_monitor_query_box, [&](const RecordedCall& call) {
    poke_text(call.arguments[2], answer);
    return answered;
  });
  fake_neighbour(GameFn::object_resolve, [&](const RecordedCall& call) {
    return call.arguments[0] == 9 ? found : 0u;
  });
  fake_neighbour(GameFn::debug_monitor_watch_window);
  fake_neighbour(GameFn::debug_monitor_message_box);
  struct Case {
    bool monitor;
    const char* answer;
    std::uint32_t answered, marks_after;
    std::vector<GameFn> windows;
  };
  using enum GameFn;
  // The cases must run in this order, since the overlay flag carries over from one to the next: it
  // goes 0, 0, 1, 0, 1. An expected value here holds only after the rows before it.
  const Case cases[] = {
      {false, "9", 1, 0, {}},
      {true, "9", 0, 0, {}},
      {true, "9", 1, 1, {debug_monitor_watch_window}},
      {true, "33", 1, 0, {debug_monitor_message_box}},
      {true, "none", 1, 1, {debug_monitor_message_box}},
  };
  for (const Case& c : cases) {
    // Zero means that there is no monitor; with it the inspector opens neither of the two result
    // windows and leaves the overlay alone.
    wr32(kMonitorStatePointer, c.monitor ? 0x00B30000u : 0u);
    answer = c.answer;
    answered = c.answered;
    clear_neighbour_calls();
    ::debug_object_inspect();
    EXPECT_EQ(kObjectMarkOverlay.get(), c.marks_after) << c.answer;
    std::vector<GameFn> windows;
    for (const NeighbourCall& call : calls_among({debug_monitor_watch_window, debug_monitor_message_box}))
      windows.push_back(call.function);
    EXPECT_EQ(windows, c.windows) << c.answer;
  }
  // Calls are cleared at the start of each case and not after the last, so this is the query of
  // the \"none\" case.
  const NeighbourCall query = calls_of(debug_monitor_query_box).at(0);
  EXPECT_EQ(query.arguments.at(0), kInspectPrompt);
  EXPECT_EQ(query.arguments.at(3), kInspectAnswerLength);
  ::debug_object_inspect();
  // The answer changes from \"none\" to an existing id between the two inspections, so the calls
  // kept since the last case hold both a message box and a watch window to check.
  answer = "9";
  ::debug_object_inspect();
  const NeighbourCall watch = calls_of(debug_monitor_watch_window).at(0);
  EXPECT_EQ(watch.arguments.at(0), kInspectFieldTable);
  EXPECT_EQ(watch.arguments.at(1), found);
  EXPECT_EQ(calls_of(debug_monitor_message_box).at(0).arguments.at(0), kInspectNoObject);
}

}  // namespace
