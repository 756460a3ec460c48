// The mode-9 panels built from the seven item tables of the game's data:
// which element shows which item, the hit rectangles, the bitmaps the items
// get, what a second build keeps, the release, and the ends of a build that
// finds no memory.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/space/scene/panel_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/support/space_test.h"
#include "tests/support/bytes.h"

namespace {

constexpr AssertionFailure kNoMode9BitmapTable{0x4F797E, 0x4F7955, 0x4F7997,
                                               0x4F7982, 1102,     0x4F79BB};
// Entries 0 to 40. The highest one the tests expect in use is 40, the bitmap of picture 12.
constexpr std::uint32_t kBitmapEntries = 41;
// Adding the entry number to this base gives each entry a distinct value, so a wrong bitmap in a
// failed expectation can be read back as an entry: base + 37 is entry 37.
constexpr std::uint32_t kFakeBitmapBase = 0xB000;
// The three counts match the highest items in the layouts below: text 58, outline 37 and picture
// 12. A layout that reaches further needs a larger count here, or its items keep no prepared
// rectangle.
constexpr std::uint32_t kTextItems = 59;
constexpr std::uint32_t kRectItems = 38;
constexpr std::uint32_t kPictureItems = 13;
// Six of the tables lie back to back from the buttons' to here.
constexpr std::uint32_t kItemTablesEnd = 0x562A24;

std::uint32_t fake_bitmap(std::uint32_t entry) { return kFakeBitmapBase + entry; }

std::uint32_t text_item(std::uint32_t i) {
  return PanelItemTables::mode9_text_items + PanelTextItem::kBytes * i;
}
std::uint32_t rect_item(std::uint32_t i) {
  return PanelItemTables::mode9_rect_items + PanelOutlineRect::kBytes * i;
}
std::uint32_t picture_item(std::uint32_t i) {
  return PanelItemTables::mode9_picture_items + PanelPicture::kBytes * i;
}
std::uint32_t button_item(std::uint32_t i) {
  return PanelItemTables::mode9_button_items + PanelToggleItem::kBytes * i;
}
std::uint32_t panel_button_item(std::uint32_t i) {
  return PanelItemTables::mode9_panel_button_items + PanelViewButton::kBytes * i;
}

// A plain copy of four coordinates, so that a whole rectangle can be compared in one expectation
// instead of edge by edge.
struct Rect {
  std::int32_t left, top, right, bottom;
  friend bool operator==(const Rect&, const Rect&) = default;
};

Rect hit_rect(const PanelElement& element) {
  const PanelItemRect r = element.hit_rect();
  return {r.left().get(), r.top().get(), r.right().get(), r.bottom().get()};
}

// Writes four 32-bit words in the order left, top, right, bottom. It does not suit the outline
// items, whose coordinates are packed as 16-bit halves.
void put_rect(std::uint32_t at, const Rect& rect) {
  poke_words(at, {static_cast<std::uint32_t>(rect.left), static_cast<std::uint32_t>(rect.top),
                  static_cast<std::uint32_t>(rect.right), static_cast<std::uint32_t>(rect.bottom)});
}

class Mode9Panels : public SpaceTest {
 protected:
  // Gives the item tables recognisable coordinates, with the left edge varying by item number, so
  // that an element pointing at the wrong item shows up in its hit rectangle. The loader is faked
  // here; its own behaviour is tested with Mode9Bitmaps further down.
  void SetUp() override {
    SpaceTest::SetUp();
    bitmap_table_ = allocate(4 * kBitmapEntries);
    for (std::uint32_t entry = 0; entry < kBitmapEntries; ++entry)
      wr32(bitmap_table_ + 4 * entry, fake_bitmap(entry));
    // The bundle the table was copied from holds `bitmap_count_` items.
    fake_neighbour(GameFn::indexed_resource_count, [this](const RecordedCall& call) {
      // Any other bundle counts as empty, so a build that asks about the wrong one would lose its
      // bitmaps and fail. The count is read at call time, which lets a test lower it after SetUp.
      return call.arguments[0] == kFakeBundle ? bitmap_count_ : 0u;
    });
    fake_neighbour(GameFn::mode9_load_bitmaps, [this](const RecordedCall&) {
      // The build finds the bundle through this global, so the fake loader has to store it as well
      // as return the table. The two sounds differ so that mixing them up would be noticed.
      kMode9BitmapBundle.set(kFakeBundle);
      mode9_screen().button_sound().set(0x5B0);
      mode9_screen().panel_button_sound().set(0x5B1);
      return bitmap_table_;
    });
    for (std::uint32_t i = 0; i < kTextItems; ++i)
      put_rect(text_item(i), {static_cast<std::int32_t>(1000 + i), 2000, 3000, 4000});
    for (std::uint32_t i = 0; i < kShipSystemGauges; ++i) {
      ship_system_gauge(i).x().set(static_cast<std::int32_t>(10 * i));
      ship_system_gauge(i).y().set(static_cast<std::int32_t>(5 * i + 1));
    }
    // Packs four signed 16-bit coordinates into two words, low half first. Item 1 holds 0xFF01, 7,
    // 300 and 0xFFFE, which read as -255, 7, 300 and -2; the negative values check that the build
    // extends the sign.
    for (std::uint32_t i = 0; i < kRectItems; ++i)
      poke_words(rect_item(i), {(0xFF00u + i) | (7u << 16), 300u | (0xFFFEu << 16)});
    for (std::uint32_t i = 0; i < kPictureItems; ++i)
      put_rect(picture_item(i), {static_cast<std::int32_t>(i), 1, 2, 3});
    // The number added to the item address is where the rectangle lies inside the record: 32 here,
    // 48 for the toggle and 40 for the panel buttons. It has to follow the record layout.
    for (std::uint32_t i = 0; i < 3; ++i)
      put_rect(button_item(i) + 32, {static_cast<std::int32_t>(50 + i), 51, 52, 53});
    put_rect(PanelItemTables::mode9_toggle_item + 48, {60, 61, 62, 63});
    for (std::uint32_t i = 0; i < 5; ++i)
      put_rect(panel_button_item(i) + 40, {static_cast<std::int32_t>(70 + i), 71, 72, 73});
    mode9_screen().computer_control().set(1);
  }

  static PanelElement element(std::uint32_t panel, std::uint32_t index) {
    return panel_element(mode9_screen().panel(panel), index);
  }

  static constexpr std::uint32_t kFakeBundle = 0xB800;
  std::uint32_t bitmap_table_ = 0;
  std::uint32_t bitmap_count_ = kBitmapEntries;
};

// Builds the expected element list of a panel from a compact row of ranges, then compares kind,
// item and active flag one by one. Only the low byte of the build's result is checked.
TEST_F(Mode9Panels, EachPanelShowsItsItemsInOrder) {
  EXPECT_EQ(game_call<GameFn::mode9_build_panels>() & 0xFF, 1u);
  struct Layout {
    std::uint32_t count;
    std::uint32_t t0, t1, text_at, g0, g1, gauge_at, r0, r1, rect_at, p0, p1, picture_at;
  };
  // The ranges are inclusive and the "at" columns give the element index where a group starts.
  // Panel 2 runs: 9 fixed elements, texts 0 to 11 at 9, gauges 0 to 15 at 21, outlines 0 to 7 at
  // 37, pictures at 45, which makes 48. Across the five rows the text, gauge and outline ranges do
  // not overlap.
  const Layout layouts[] = {
      {54, 45, 58, 9, 54, 69, 23, 28, 37, 39, 0, 1, 49},
      {52, 20, 34, 9, 26, 41, 24, 13, 21, 40, 2, 3, 49},
      {48, 0, 11, 9, 0, 15, 21, 0, 7, 37, 4, 5, 45},
      {35, 12, 19, 9, 16, 25, 17, 8, 12, 27, 6, 7, 32},
      {40, 35, 44, 9, 42, 53, 19, 22, 27, 31, 8, 9, 37},
  };
  for (std::uint32_t panel = 0; panel < 5; ++panel) {
    SCOPED_TRACE(testing::Message() << "panel " << panel);
    const Layout& l = layouts[panel];
    EXPECT_EQ(mode9_screen().panel(panel).element_count().get(), l.count);
    std::vector<std::pair<PanelKind, std::uint32_t>> expected;
    for (std::uint32_t i = 0; i < 3; ++i) expected.emplace_back(PanelKind::toggle, button_item(i));
    expected.emplace_back(PanelKind::push_button, PanelItemTables::mode9_toggle_item);
    for (std::uint32_t i = 0; i < 5; ++i)
      expected.emplace_back(PanelKind::view_button, panel_button_item(i));
    // The size checks between the groups test the row against itself: a mistyped range stops the
    // test here, before it can show up as a long list of wrong elements.
    ASSERT_EQ(expected.size(), l.text_at);
    for (std::uint32_t i = l.t0; i <= l.t1; ++i) expected.emplace_back(PanelKind::text, text_item(i));
    ASSERT_EQ(expected.size(), l.gauge_at);
    for (std::uint32_t i = l.g0; i <= l.g1; ++i)
      expected.emplace_back(PanelKind::gauge, ship_system_gauge(i).address());
    ASSERT_EQ(expected.size(), l.rect_at);
    for (std::uint32_t i = l.r0; i <= l.r1; ++i) expected.emplace_back(PanelKind::outline, rect_item(i));
    ASSERT_EQ(expected.size(), l.picture_at);
    // Picture 12 is shared by the five panels, after two pictures of the panel's own. Panel 0 then
    // adds 10 and 11, in that order, which is why its last element, 53, is picture 11.
    for (const std::uint32_t i : {l.p0, l.p1, 12u})
      expected.emplace_back(PanelKind::picture, picture_item(i));
    if (panel == 0)
      for (const std::uint32_t i : {10u, 11u}) expected.emplace_back(PanelKind::picture, picture_item(i));
    ASSERT_EQ(expected.size(), l.count);
    for (std::uint32_t index = 0; index < l.count; ++index) {
      SCOPED_TRACE(testing::Message() << "element " << index);
      EXPECT_EQ(element(panel, index).kind().get(), static_cast<std::int32_t>(expected[index].first));
      EXPECT_EQ(element(panel, index).item().get(), expected[index].second);
      EXPECT_EQ(element(panel, index).active().get(), 1);
    }
  }
  // In panel 1, element 39 is the last gauge and 41 the second outline; the outline between them
  // has no name. Element 39 of panel 0 is checked too, to show that the name does not go by index
  // alone.
  EXPECT_EQ(element(1, 39).name().get(), 0x4F7A5Fu);
  EXPECT_EQ(element(1, 41).name().get(), 0x4F7A60u);
  EXPECT_EQ(element(1, 40).name().get(), 0u);
  EXPECT_EQ(element(0, 39).name().get(), 0u);
}

TEST_F(Mode9Panels, ElementsTakeTheirRectanglesSoundsAndRoutines) {
  game_call<GameFn::mode9_build_panels>();
  // Panel 2: texts from item 0 at element 9, gauges from 0 at 21, rects from
  // 0 at 37, pictures 4, 5, 12 at 45.
  EXPECT_EQ(hit_rect(element(2, 1)), (Rect{51, 51, 52, 53}));
  EXPECT_EQ(hit_rect(element(2, 3)), (Rect{60, 61, 62, 63}));
  EXPECT_EQ(hit_rect(element(2, 8)), (Rect{74, 71, 72, 73}));
  // Text item 1 was stored with a right edge of 3000, and the hit rectangle is expected to end at
  // 3002; the other three edges are taken over as they are.
  EXPECT_EQ(hit_rect(element(2, 10)), (Rect{1001, 2000, 3002, 4000}));
  // Element 22 is gauge 1, which SetUp put at x 10, y 6. A gauge has a position but no stored
  // rectangle, so the build derives one around it: 3, 3, 132, 27.
  EXPECT_EQ(hit_rect(element(2, 22)), (Rect{10 - 7, 6 - 3, 10 + 122, 6 + 21}));
  EXPECT_EQ(hit_rect(element(2, 38)), (Rect{-255, 7, 300, -2}));
  EXPECT_EQ(hit_rect(element(2, 45)), (Rect{4, 1, 2, 3}));
  EXPECT_EQ(hit_rect(element(2, 47)), (Rect{12, 1, 2, 3}));
  EXPECT_EQ(hit_rect(element(0, 53)), (Rect{11, 1, 2, 3}));
  for (std::uint32_t b = 0; b < 3; ++b) {
    EXPECT_EQ(element(4, b).click_sound().get(), 0x5B0u);
    EXPECT_EQ(element(4, b).click_routine().get(), guest_address_of(GameFn::panel_toggle_click));
  }
  EXPECT_EQ(element(4, 3).spare_byte(0).get(), 1);
  EXPECT_EQ(element(4, 3).click_routine().get(),
            guest_address_of(GameFn::panel_push_button_click));
  EXPECT_EQ(element(4, 3).click_sound().get(), 0u);
  // The panel buttons carry a sound but no click routine, while the toggle above has a routine and
  // no sound.
  for (std::uint32_t b = 4; b < 9; ++b) {
    EXPECT_EQ(element(4, b).click_sound().get(), 0x5B1u);
    EXPECT_EQ(element(4, b).click_routine().get(), 0u);
  }
  EXPECT_EQ(element(4, 9).click_sound().get(), 0u);
}

TEST_F(Mode9Panels, ItemsGetTheBundlesBitmaps) {
  struct GaugeCase {
    std::uint8_t flags, flags2;
    std::uint32_t bitmap;
    bool cleared;
  };
  // Shows which flag wins. In the first byte 0x10 selects entry 0 and beats 0x20, which selects
  // entry 1. Bit 0x10 of the second byte beats both, selects entry 37 and clears the two values.
  // The last case sets every bit except these three and must keep its old bitmap.
  const GaugeCase cases[] = {
      {0x20, 0, fake_bitmap(1), false},    {0x10, 0, fake_bitmap(0), false},
      {0x30, 0, fake_bitmap(0), false},    {0x30, 0x10, fake_bitmap(37), true},
      {0x00, 0x10, fake_bitmap(37), true}, {0x4F, 0xEF, 0x1234, false},
  };
  for (std::uint32_t i = 0; i < std::size(cases); ++i) {
    // Gauges 60 to 65 all belong to panel 0, whose range is 54 to 69, so the build reaches them.
    const GaugeItem gauge = ship_system_gauge(60 + i);
    gauge.flags().set(cases[i].flags);
    gauge.flags2().set(cases[i].flags2);
    gauge.bitmap().set(0x1234);
    gauge.first_value().set(40);
    gauge.second_value().set(41);
  }
  game_call<GameFn::mode9_build_panels>();
  for (std::uint32_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(testing::Message() << "gauge case " << i);
    const GaugeItem gauge = ship_system_gauge(60 + i);
    EXPECT_EQ(gauge.bitmap().get(), cases[i].bitmap);
    EXPECT_EQ(gauge.first_value().get(), cases[i].cleared ? 0 : 40);
    EXPECT_EQ(gauge.second_value().get(), cases[i].cleared ? 0 : 41);
    // Expected in all six cases, even where the values themselves are kept. SetUp does not write
    // -1 here, so it comes from the build.
    EXPECT_EQ(gauge.drawn_first_value().get(), -1);
    EXPECT_EQ(gauge.drawn_second_value().get(), -1);
  }
  const std::uint32_t pictures[] = {27, 28, 33, 34, 31, 32, 29, 30, 25, 26, 35, 36, 40};
  for (std::uint32_t i = 0; i < kPictureItems; ++i)
    EXPECT_EQ(PanelPicture(picture_item(i)).bitmap().get(), fake_bitmap(pictures[i])) << i;
  const std::uint32_t button_bitmaps[3][2] = {{10, 7}, {9, 5}, {8, 6}};
  for (std::uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(PanelToggleItem(button_item(i)).off_bitmap().get(), fake_bitmap(button_bitmaps[i][0]));
    EXPECT_EQ(PanelToggleItem(button_item(i)).on_bitmap().get(), fake_bitmap(button_bitmaps[i][1]));
  }
  const PanelPushButton toggle(PanelItemTables::mode9_toggle_item);
  EXPECT_EQ(toggle.released_frame().get(), fake_bitmap(3));
  EXPECT_EQ(toggle.pressed_frame().get(), fake_bitmap(4));
  EXPECT_EQ(toggle.released_icon().get(), fake_bitmap(11));
  EXPECT_EQ(toggle.pressed_icon().get(), fake_bitmap(12));
  for (std::uint32_t i = 0; i < 5; ++i) {
    // Both sets run backwards: button 0 takes entries 17 and 22, button 4 takes 13 and 18.
    EXPECT_EQ(PanelViewButton(panel_button_item(i)).selected_bitmap().get(), fake_bitmap(17 - i));
    EXPECT_EQ(PanelViewButton(panel_button_item(i)).unselected_bitmap().get(), fake_bitmap(22 - i));
  }
}

TEST_F(Mode9Panels, EntriesPastTheBundlesItemsShowNothing) {
  // The table still holds 41 nonzero words, so a zero bitmap can only come from the check against
  // the count. Entry 29 is the last one accepted: picture 6 keeps its bitmap and picture 7, with
  // entry 30, gets zero.
  bitmap_count_ = 30;
  const GaugeItem bevelled = ship_system_gauge(60);
  bevelled.flags2().set(0x10);
  // A nonzero start value proves that the build writes the zero, and does not merely leave the
  // field alone.
  bevelled.bitmap().set(0x1234);
  game_call<GameFn::mode9_build_panels>();
  EXPECT_EQ(bevelled.bitmap().get(), 0u) << "entry 37";
  const std::uint32_t pictures[] = {27, 28, 33, 34, 31, 32, 29, 30, 25, 26, 35, 36, 40};
  for (std::uint32_t i = 0; i < kPictureItems; ++i)
    EXPECT_EQ(PanelPicture(picture_item(i)).bitmap().get(),
              pictures[i] < 30 ? fake_bitmap(pictures[i]) : 0u)
        << i;
}

TEST_F(Mode9Panels, ASecondBuildKeepsTheStatesOfButtonsAndToggle) {
  game_call<GameFn::mode9_build_panels>();
  const PanelToggleItem button(button_item(1));
  button.latching().set(1);
  button.on().set(1);
  button.time().set(777);
  const PanelPushButton toggle(PanelItemTables::mode9_toggle_item);
  toggle.pending().set(1);
  toggle.time().set(888);
  PanelViewButton(panel_button_item(3)).selected().set(1);
  // Taken after the states are set and before the second build, so the comparison at the end
  // covers every byte of the range, including fields this test does not name.
  const std::vector<std::uint8_t> tables_before =
      peek_bytes(PanelItemTables::mode9_button_items, kItemTablesEnd - PanelItemTables::mode9_button_items);

  game_call<GameFn::mode9_build_panels>();
  EXPECT_EQ(button.latching().get(), 1);
  EXPECT_EQ(button.on().get(), 1);
  EXPECT_EQ(button.time().get(), 777);
  EXPECT_EQ(toggle.pending().get(), 1);
  EXPECT_EQ(toggle.time().get(), 888);
  // Only the highlight of the panel buttons is cleared.
  EXPECT_EQ(PanelViewButton(panel_button_item(3)).selected().get(), 0);
  // Puts back the one byte the build is allowed to clear; after that the range must equal the
  // snapshot. The fake loader returns the same table both times, so the bitmap fields do not
  // differ either.
  wr8(panel_button_item(3), 1);
  EXPECT_EQ(peek_bytes(PanelItemTables::mode9_button_items, kItemTablesEnd - PanelItemTables::mode9_button_items), tables_before);
}

TEST_F(Mode9Panels, FreeingReleasesArraysTableAndBundle) {
  game_call<GameFn::mode9_build_panels>();
  std::vector<std::uint32_t> arrays;
  for (std::uint32_t panel = 0; panel < 5; ++panel)
    arrays.push_back(mode9_screen().panel(panel).elements().get());
  // Replaces the made-up bundle number with a block from the heap, since the bundle record is
  // going to be released. This has to follow the build, whose fake loader overwrites the global.
  const std::uint32_t bundle = allocate(16);
  kMode9BitmapBundle.set(bundle);
  // Hands the bundle back as its result, standing for a bundle whose contents are gone and whose
  // record is still to be released.
  fake_neighbour(GameFn::free_bundle, [](const RecordedCall& call) { return call.arguments[0]; });
  g_shell_fakes.frees.clear();

  game_call<GameFn::mode9_free_panels>();
  std::vector<FreeCall> expected;
  // The comparison is ordered: the five arrays in panel order, then the bitmap table.
  for (const std::uint32_t array : arrays) expected.push_back({array, 0x4F7A61, 1407});
  expected.push_back({bitmap_table_, 0x4F7A76, 1412});
  EXPECT_EQ(g_shell_fakes.frees, expected);
  EXPECT_EQ(calls_of(GameFn::free_bundle).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::free_bundle)[0].arguments[0], bundle);
  EXPECT_EQ(g_shell_fakes.releases, std::vector<std::uint32_t>{bundle});
  EXPECT_EQ(kMode9BitmapBundle.get(), 0u);
  for (std::uint32_t panel = 0; panel < 5; ++panel)
    EXPECT_EQ(mode9_screen().panel(panel).elements().get(), 0u);
  EXPECT_EQ(peek_bytes(mode9_screen().address() + 136, 20), std::vector<std::uint8_t>(20, 0));

  // Without arrays and bundle only the table is handed back.
  g_shell_fakes.frees.clear();
  game_call<GameFn::mode9_free_panels>();
  // The frees were cleared just before, so this one is new. The releases were not, so a count
  // still at 1 means the second call released no bundle.
  EXPECT_EQ(g_shell_fakes.frees.size(), 1u);
  EXPECT_EQ(g_shell_fakes.releases.size(), 1u);
}

TEST_F(Mode9Panels, AnElementArrayWithoutMemoryEndsTheGameThroughItsShutdown) {
  poke_text(0x4F7A42, "%s %s %d\n");
  // The element counts of the five panels all differ, so the size alone picks the failing
  // allocation: 54 elements of 84 bytes, 4536, is panel 0 and 35 of them, 2940, is panel 3. Both
  // end with the same message, so a failure halfway through is handled like one at the start.
  for (const std::uint32_t bytes : {54u * 84, 35u * 84}) {
    expect_out_of_memory_end(bytes, 1, [] { game_call<GameFn::mode9_build_panels>(); });
    ASSERT_FALSE(g_service_fakes.prints.empty());
    EXPECT_EQ(g_service_fakes.prints[0],
              (std::vector<std::uint32_t>{0x4F7A42, 0x4F7A15, 0x4F7A00, 1124}));
  }
}

TEST_F(Mode9Panels, NoBitmapTableEndsTheBuildWithItsMessage) {
  arm_assertion(kNoMode9BitmapTable);
  fake_neighbour(GameFn::mode9_load_bitmaps, 0);
  // Counted before the build, to show that the missing table is noticed before any element array
  // is allocated.
  const std::size_t allocations = g_shell_fakes.allocs.size();
  expect_game_end([] { game_call<GameFn::mode9_build_panels>(); });
  expect_assertion(kNoMode9BitmapTable);
  EXPECT_EQ(g_shell_fakes.allocs.size(), allocations);
}

// The bitmaps of a bundle of the resource fakes, loaded by the real bundle
// routines.
class Mode9Bitmaps : public SpaceTest {
 protected:
  static constexpr std::uint32_t kName = 0x4F794A;

  void SetUp() override {
    SpaceTest::SetUp();
    poke_text(kName, "M9.BND");
    poke_text(0x4F7ABD, "no table\n");
    // Three items of 4 bytes after the index.
    Bytes bundle = {3, 0};
    // The index is a 2-byte count and three 4-byte offsets, 14 bytes in all, so the first item
    // starts at 14 and the others at 18 and 22. The resize then fills the 12 item bytes up to 26.
    for (const std::uint32_t offset : {14u, 18u, 22u}) put_le(bundle, offset, 4);
    bundle.resize(26, 0x77);
    g_resource_blobs.blobs["M9.BND"] = bundle;
    // Two different values, so that the test can tell which word ends up as the panel button sound
    // and which as the button sound.
    wr32(0x61092C, 0x5C1);
    wr32(0x610924, 0x5C2);
  }
};

TEST_F(Mode9Bitmaps, TheTableListsTheItemsAndASecondLoadReleasesTheFirstBundle) {
  const std::uint32_t table = game_call<GameFn::mode9_load_bitmaps>(kName);
  ASSERT_NE(table, 0u);
  ASSERT_EQ(g_resource_blobs.loads.size(), 1u);
  const std::uint32_t data = g_resource_blobs.loads[0].block;
  // The table holds addresses, not offsets: the start of the loaded block plus each offset from
  // the index. Three entries of 4 bytes explain the 12-byte allocation expected below.
  EXPECT_EQ((std::vector<std::uint32_t>{rd32(table), rd32(table + 4), rd32(table + 8)}),
            (std::vector<std::uint32_t>{data + 14, data + 18, data + 22}));
  EXPECT_EQ(g_shell_fakes.allocs.back(), (AllocCall{12, 0x4F7AB5, 0x4F7AA0, 1454}));
  EXPECT_EQ(mode9_screen().panel_button_sound().get(), 0x5C1u);
  EXPECT_EQ(mode9_screen().button_sound().get(), 0x5C2u);
  const std::uint32_t first_bundle = kMode9BitmapBundle.get();
  ASSERT_NE(first_bundle, 0u);

  game_call<GameFn::mode9_load_bitmaps>(kName);
  // Two releases are expected for the first bundle: its data block through the resource fakes and
  // its record through the shell's.
  EXPECT_EQ(g_resource_blobs.releases, std::vector<std::uint32_t>{data});
  EXPECT_EQ(g_shell_fakes.releases, std::vector<std::uint32_t>{first_bundle});
  EXPECT_NE(kMode9BitmapBundle.get(), 0u);
}

TEST_F(Mode9Bitmaps, ATableWithoutMemoryIsZeroAndNothingIsWrittenAtZero) {
  const std::vector<std::uint8_t> low_before = peek_bytes(0, 64);
  // Size 12 is the table of three entries. The 16-byte bundle record is still granted, so the load
  // gets as far as the table before it fails.
  g_shell_fakes.alloc_fails_for = [](std::uint32_t size) { return size == 12; };
  EXPECT_EQ(game_call<GameFn::mode9_load_bitmaps>(kName), 0u);
  EXPECT_EQ(g_service_fakes.prints, (std::vector<std::vector<std::uint32_t>>{{0x4F7ABD}}));
  // Guest address 0 is readable memory here, so a write through a zero table would not crash.
  // Comparing the bytes is what reveals it.
  EXPECT_EQ(peek_bytes(0, 64), low_before);
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

TEST_F(Mode9Bitmaps, ABundleRecordWithoutMemoryEndsTheGame) {
  expect_out_of_memory_end(16, 1, [] { game_call<GameFn::mode9_load_bitmaps>(kName); });
  // The record is allocated before the resource is read, so a failure at that point must leave no
  // load behind.
  EXPECT_TRUE(g_resource_blobs.loads.empty());
}

}  // namespace
