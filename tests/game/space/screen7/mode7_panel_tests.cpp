// The six panels of the mode-7 screen built from the item tables with the
// real builders, over the panel bitmaps of a served bundle.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/registry/registry.h"
#include "game/space/scene/panel_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/screen7/screen7_test.h"
#include "tests/game/support/heap_expectations.h"

namespace {

// One expectation serves the three sizes that are made to fail near the end, so the builder has to
// report the same assertion whichever of its blocks it cannot get.
constexpr AssertionFailure kNoPanelMemory{0x4FB7FC, 0x4FB7ED, 0x4FB815, 0x4FB800, 950, 0x4FB839};

// The item tables of the game's data.
constexpr std::uint32_t kTextItems = 0x566434;
// The tables lie back to back and are indexed by hand, each with its own record size: 21 texts of
// 20 bytes fill the 0x1A4 bytes from 0x566434 up to this address. A wrong stride or index
// therefore lands silently in a neighbouring table.
constexpr std::uint32_t kProfileItems = 0x5665D8;
constexpr std::uint32_t kInfoItems = 0x566664;
constexpr std::uint32_t kAnimItems = 0x566734;
constexpr std::uint32_t kToggleItem = 0x566934;
constexpr std::uint32_t kGaugeItems = 0x56699C;
constexpr std::uint32_t kViewButtonItems = 0x566B1C;
constexpr std::uint32_t kSlotItems = 0x566C9C;
constexpr std::uint32_t kButtonItems = 0x566F04;
constexpr std::uint32_t kPictureItems = 0x567604;

// Guest addresses of the two doubles by which the gauge binders multiply value / maximum. The
// tests overwrite them to choose the scale.
constexpr std::uint32_t kBeamFactor = 0x4FBF26;
constexpr std::uint32_t kLauncherFactor = 0x4FBCE8;

// Leaves the screen ready for a build but not built, so a test can change systems, items or the
// heap first and then call build() itself.
class Mode7Panels : public Screen7Test {
 protected:
  void SetUp() override {
    Screen7Test::SetUp();
    // The load has to come before any build, because the builders copy the loaded bitmaps'
    // addresses into the items.
    game_call<GameFn::mode7_load_panel_bitmaps>();
    const Mode7SoundSet sounds(allocate(Mode7SoundSet::kBytes));
    // Numbered values make each sound recognisable: an element that holds 0x7003 was given sound 3
    // of the set.
    for (std::uint32_t i = 0; i < 7; ++i) sounds.sound(i).set(0x7000 + i);
    mode7_screen().sound_set().set(sounds.address());
    // The two factors differ so that a gauge bound through the wrong one shows: a full system
    // reads 100 with the first and 50 with the second.
    wrf64(kBeamFactor, 100.0);
    wrf64(kLauncherFactor, 50.0);
    player_ = add_ship({.kind = kPlayerShipKind});
  }

  // Takes no arguments, so it can also be handed to expect_game_end as it stands. The answer is 1
  // when the panels were built.
  static std::uint32_t build() { return game_call<GameFn::mode7_build_panels>(); }
  static PanelElement element(std::uint32_t view, std::uint32_t index) {
    return panel_element(mode7_screen().panel(view), index);
  }
  static GaugeItem gauge(std::uint32_t index) {
    return GaugeItem(kGaugeItems + GaugeItem::kBytes * index);
  }
  // Elements hold their click routines as guest addresses, so a function has to be translated
  // before it is compared.
  static std::uint32_t routine(GameFn function) { return guest_address_of(function); }

  ShipRecord player_{0};
};

TEST_F(Mode7Panels, EveryPanelFillsExactlyItsCountAndElement28IsTheLockedPanelButton) {
  // Tracking starts after SetUp, which keeps the bitmaps, the sound set and the ship out of the
  // block list compared below.
  track_heap_from_now();
  EXPECT_EQ(build(), 1u);
  // The button table counts from 0, so this is its 28th record, at 0x566F04 + 0x6C0 = 0x5675C4.
  // The six panels share this one item.
  const std::uint32_t locked_button = kButtonItems + 64 * 27;
  for (std::uint32_t view = 0; view < 6; ++view) {
    SCOPED_TRACE(view);
    EXPECT_EQ(mode7_screen().panel(view).element_count().get(), kMode7ElementCounts[view]);
    for (std::uint32_t e = 0; e < kMode7ElementCounts[view]; ++e)
      ASSERT_NE(element(view, e).item().get(), 0u) << "element " << e << " was not built";
    EXPECT_EQ(element(view, 28).item().get(), locked_button);
    EXPECT_EQ(element(view, 28).kind().get(), 1);
    EXPECT_EQ(element(view, 28).last_click_routine().get(),
              routine(GameFn::space_locked_panel_click));
  }
  // Six arrays of their counts and one block of 21 texts of 45 bytes.
  std::vector<std::uint32_t> sizes;
  // The sizes are compared by position, so the arrays have to come in view order with the texts
  // last. An element takes 84 bytes, which makes the first array 44 * 84 = 3696 bytes.
  for (const HeapBlock& block : live_heap_blocks()) sizes.push_back(block.size);
  EXPECT_EQ(sizes, (std::vector<std::uint32_t>{44 * 84, 45 * 84, 34 * 84, 41 * 84, 40 * 84,
                                               35 * 84, 945}));
  expect_no_heap_overruns();
}

TEST_F(Mode7Panels, TheViewsOwnElementsComeFromTheirItems) {
  build();
  // The kind has to fit the table of the item: 1 button, 4 gauge, 5 view button, 6 picture, 7
  // toggle, 8 animation, 9 info, 10 profile and 11 slot. Texts occur with two kinds, 2 and 12.
  const struct {
    std::uint32_t view, element;
    std::int32_t kind;
    std::uint32_t item;
  } cases[] = {
      {0, 0, 1, kButtonItems},                  {0, 2, 5, kViewButtonItems},
      {0, 15, 8, kAnimItems + 64 * 7},          {0, 16, 1, kButtonItems + 64 * 15},
      {0, 19, 1, kButtonItems + 64 * 14},       {0, 20, 1, kButtonItems + 64 * 24},
      {0, 25, 12, kTextItems + 20 * 4},         {0, 26, 1, kButtonItems + 64 * 25},
      {0, 30, 1, kButtonItems + 64 * 3},        {0, 36, 4, kGaugeItems + 48 * 5},
      {0, 37, 6, kPictureItems + 28 * 9},       {0, 43, 2, kTextItems + 20 * 15},
      {1, 29, 6, kPictureItems + 28 * 1},       {1, 30, 2, kTextItems + 20 * 9},
      {1, 42, 1, kButtonItems + 64 * 13},       {1, 44, 4, kGaugeItems + 48 * 7},
      {2, 29, 9, kInfoItems + 104},             {2, 33, 12, kTextItems + 20 * 7},
      {3, 33, 1, kButtonItems + 64 * 20},       {3, 34, 7, kToggleItem},
      {3, 39, 10, kProfileItems + 28 * 4},      {3, 40, 6, kPictureItems + 28 * 8},
      {4, 30, 11, kSlotItems},                  {4, 39, 1, kButtonItems + 64 * 23},
      {5, 29, 9, kInfoItems},                   {5, 34, 12, kTextItems + 20 * 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "panel " << c.view << " element " << c.element);
    EXPECT_EQ(element(c.view, c.element).kind().get(), c.kind);
    EXPECT_EQ(element(c.view, c.element).item().get(), c.item);
  }
}

// Each member of a ring points to the next and the last one back to the first: in panel 3, element
// 38 leads to 39 and 39 to 35.
TEST_F(Mode7Panels, TheSpreadButtonsAndTheProfileSelectorsAreRings) {
  build();
  const struct {
    std::uint32_t view, first, last;
  } rings[] = {{1, 33, 42}, {3, 35, 39}};
  for (const auto& ring : rings)
    for (std::uint32_t e = ring.first; e <= ring.last; ++e)
      EXPECT_EQ(element(ring.view, e).ring_next().get(),
                element(ring.view, e == ring.last ? ring.first : e + 1).address())
          << ring.view << " " << e;
  // The elements just before the rings stay unlinked, which catches a ring that starts one element
  // early.
  EXPECT_EQ(element(1, 32).ring_next().get(), 0u);
  EXPECT_EQ(element(3, 34).ring_next().get(), 0u);
}

TEST_F(Mode7Panels, ClickRoutinesAndSoundsGoToTheirElements) {
  build();
  for (std::uint32_t view = 0; view < 6; ++view) {
    SCOPED_TRACE(view);
    EXPECT_EQ(element(view, 16).last_click_routine().get(),
              routine(GameFn::mode7_fire_beams_button));
    EXPECT_EQ(element(view, 20).last_click_routine().get(),
              routine(GameFn::mode7_toggle_scanner_layout));
    // The scanner's zoom commands.
    EXPECT_EQ(element(view, 26).last_click_routine().get(), 0x48A7D2u);
    EXPECT_EQ(element(view, 27).last_click_routine().get(), 0x48A5DFu);
    EXPECT_EQ(element(view, 21).last_click_routine().get(), 0u);
    // Pairs of element and expected sound, the same for all six views. A 0 means that the element
    // has no click sound, as for 16 and 17.
    const std::uint32_t sounds[][2] = {{0, 0x7002}, {1, 0x7001}, {2, 0x7003}, {16, 0},
                                       {17, 0},     {18, 0x7001}, {19, 0x7000}, {26, 0x7000},
                                       {27, 0x7000}, {28, 0x7001}};
    for (const auto& [e, sound] : sounds)
      EXPECT_EQ(element(view, e).click_sound().get(), sound) << "element " << e;
  }
  // Where neighbouring elements share a routine, samples from both ends of the run are checked,
  // such as 33 and 42 for the spread buttons or 30 and 36 for the slot rows.
  const struct {
    std::uint32_t view, element;
    GameFn routine;
  } own[] = {
      {0, 29, GameFn::mode7_panel_reset_values}, {0, 30, GameFn::mode7_panel_zero_values},
      {1, 33, GameFn::mode7_spread_button},      {1, 42, GameFn::mode7_spread_button},
      {3, 31, GameFn::mode7_group7_button},      {3, 32, GameFn::mode7_toggle_groups_1_2_entry},
      {3, 33, GameFn::mode7_countdown_button},   {3, 37, GameFn::mode7_profile_button},
      {4, 30, GameFn::mode7_slot_row_click},     {4, 36, GameFn::mode7_slot_row_click},
      {4, 37, GameFn::mode7_slot_up_button},     {4, 38, GameFn::mode7_slot_down_button},
      {4, 39, GameFn::mode7_slot_activate_button},
  };
  for (const auto& c : own)
    EXPECT_EQ(element(c.view, c.element).last_click_routine().get(), routine(c.routine))
        << c.view << " " << c.element;
  // The element before the first spread button has no routine of its own.
  EXPECT_EQ(element(1, 32).last_click_routine().get(), 0u);
  // Sound 6 is the last of the seven in the set.
  EXPECT_EQ(element(3, 33).click_sound().get(), 0x7006u);
}

TEST_F(Mode7Panels, TheItemsShowTheirBundleBitmapsAndTextBuffers) {
  build();
  // Each field is the address of a bitmap pointer inside an item, paired with the index of the
  // bundle item it has to show. The second button's offsets differ from the first's only by the
  // record size of 64.
  const struct {
    std::uint32_t field, bundle_item;
  } cases[] = {
      {kButtonItems + 56, 41},          {kButtonItems + 60, 40},
      {kButtonItems + 64 * 27 + 56, 45}, {kButtonItems + 64 * 21 + 60, 3},
      {kViewButtonItems + 64 * 3 + 4, 69}, {kViewButtonItems + 64 * 3 + 8, 68},
      {kAnimItems + 64 * 5 + 56, 51},   {kAnimItems + 64 * 6 + 48, 56},
      {kSlotItems + 88 * 6 + 56, 112},  {kSlotItems + 88 * 6 + 60, 111},
      {kToggleItem + 72, 17},           {kToggleItem + 100, 14},
      {kInfoItems + 104 + 48, 95},      {kInfoItems + 104 + 52, 96},
      {kGaugeItems + 48 * 7 + 40, 97},  {kPictureItems + 28 * 2 + 24, 0},
      {kPictureItems + 28 * 7 + 24, 125},
  };
  for (const auto& c : cases)
    EXPECT_EQ(rd32(c.field), panel_bitmap(c.bundle_item)) << std::hex << c.field;
  // Not every gauge has a bitmap: gauge 0 has none, while gauge 7 shows bundle item 97.
  EXPECT_EQ(gauge(0).bitmap().get(), 0u);
  EXPECT_EQ(rd32(kViewButtonItems + 64 * 5 + 12), 5u);
  const std::uint32_t block = PanelTextItem(kTextItems).text().get();
  // The texts share one block, cut into slices of 45 bytes. The last slice starts at 20 * 45 = 900
  // and ends at 945, the size of the block.
  for (std::uint32_t j = 0; j < 21; ++j)
    EXPECT_EQ(PanelTextItem(kTextItems + 20 * j).text().get(), block + 45 * j) << j;
}

TEST_F(Mode7Panels, ItemsPastTheBundlesItemsShowNothing) {
  track_heap_from_now();
  // The shorter bundle replaces the one loaded by SetUp, and the load has to run again before the
  // build can see it. Its last index is 99.
  serve_panel_bitmaps(100);
  game_call<GameFn::mode7_load_panel_bitmaps>();
  build();
  const struct {
    std::uint32_t field, bundle_item;
  } cases[] = {
      {kButtonItems + 56, 41},          {kButtonItems + 64 * 25 + 56, 102},
      {kSlotItems + 88 * 6 + 56, 112},  {kPictureItems + 28 * 7 + 24, 125},
      {kInfoItems + 104 + 52, 96},
  };
  // Items 41 and 96 still give bitmaps. Items 102, 112 and 125 lie past the end, and their fields
  // have to hold 0 rather than the address left by an earlier load or build.
  for (const auto& c : cases)
    EXPECT_EQ(rd32(c.field), c.bundle_item < 100 ? panel_bitmap(c.bundle_item) : 0u)
        << c.bundle_item;
}

TEST_F(Mode7Panels, TheShipInfoItemShowsThePlayersShipWhenThereIsAShipList) {
  build();
  EXPECT_EQ(ShipInfoPanel(kInfoItems + 104).ship().get(), player_.address());
  // No ship is selected here, so the address shown comes from the player's ship and not from the
  // selection.
  EXPECT_EQ(ship_list().selected().get(), 0u);
  // The second build has to write 0 over the address stored by the first one. Leaving the field
  // alone would keep showing a ship of a list that is gone.
  kShipListPointer.set(0);
  build();
  EXPECT_EQ(ShipInfoPanel(kInfoItems + 104).ship().get(), 0u);
}

TEST_F(Mode7Panels, BoundGaugesShowTheirSystemsAndStillAskForARedraw) {
  for (std::uint32_t n = 13; n <= 20; ++n) {
    player_systems().system(n).value().set(400);
    player_systems().system(n).maximum().set(400);
  }
  // One system at half its maximum shows that the ratio counts and not just the factor: 200 / 400
  // * 100 gives 50.
  player_systems().system(14).value().set(200);
  build();
  const struct {
    std::uint32_t item, system;
    std::int32_t value;
  } cases[] = {{0, 13, 100}, {1, 14, 50}, {5, 18, 100}, {6, 19, 50}, {7, 20, 50}};
  // Gauges 6 and 7 also read 50, but from full systems and the launcher factor: 400 / 400 * 50.
  // The drawn values stay at -1, unlike the values to show, so binding must not mark a gauge as
  // drawn.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(gauge(c.item).first_value().get(), c.value);
    EXPECT_EQ(gauge(c.item).second_value().get(), c.value);
    EXPECT_EQ(gauge(c.item).drawn_first_value().get(), -1);
    EXPECT_EQ(gauge(c.item).drawn_second_value().get(), -1);
    EXPECT_EQ(gauge(c.item).system().get(), player_systems().system(c.system).address());
  }
}

// The ratio is formed first, then multiplied, then cut toward zero. The order matters: 5 * 21 / 7
// would be exactly 15, while 5 / 7 is rounded before the factor is applied and ends just below it.
// The row with maximum 0 expects the value that the x87 unit stores when a result does not fit an
// integer.
TEST_F(Mode7Panels, AGaugeTakesTheTruncatedExtendedRatio) {
  const struct {
    std::int32_t value, maximum;
    double factor;
    std::int32_t expected;
  } cases[] = {
      {7, 7, 87.9, 87},      // at its nominal value: the factor's integer part
      {1, 3, 100.0, 33},     // 33.33
      {-1, 3, 100.0, -33},   // toward zero
      {2, 3, 3.0, 2},        // a ratio that the factor makes whole again
      {5, 7, 21.0, 14},      // 14.999.. in extended precision (15 in double)
      {5, 0, 1.0, std::int32_t(0x80000000)},  // no nominal value
  };
  const ShipSystem system = player_systems().system(4);
  const GaugeItem item(allocate(GaugeItem::kBytes));
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << "/" << c.maximum << " * " << c.factor);
    system.value().set(c.value);
    system.maximum().set(c.maximum);
    wrf64(kBeamFactor, c.factor);
    // Both factors get the same value, so one expected number holds for either binder.
    wrf64(kLauncherFactor, c.factor);
    for (const GameFn bind : {GameFn::gauge_bind_system, GameFn::gauge_bind_system_alt}) {
      // A value that no row expects, so the second binder cannot pass on what the first one left
      // in the item.
      item.first_value().set(12345);
      // The second argument is the number of the system, the same 4 as above.
      game_call_entry(bind, item.address(), 4);
      EXPECT_EQ(item.first_value().get(), c.expected);
      EXPECT_EQ(item.second_value().get(), c.expected);
      EXPECT_EQ(item.system().get(), system.address());
    }
  }
}

TEST_F(Mode7Panels, ASecondBuildMakesNewBlocksOverTheSameBitmaps) {
  build();
  std::vector<std::uint32_t> arrays;
  for (std::uint32_t view = 0; view < 6; ++view)
    arrays.push_back(mode7_screen().panel(view).elements().get());
  // The first build's addresses are saved because the next one overwrites the fields that hold
  // them.
  const std::uint32_t texts = PanelTextItem(kTextItems).text().get();
  const std::uint32_t button_bitmap = rd32(kButtonItems + 56);

  build();
  for (std::uint32_t view = 0; view < 6; ++view)
    EXPECT_NE(mode7_screen().panel(view).elements().get(), arrays[view]) << view;
  EXPECT_NE(PanelTextItem(kTextItems).text().get(), texts);
  // The bitmap stays the same because building only refers to the loaded bundle and does not load
  // it again.
  EXPECT_EQ(rd32(kButtonItems + 56), button_bitmap);
  EXPECT_EQ(element(0, 28).item().get(), kButtonItems + 64 * 27);
}

TEST_F(Mode7Panels, MemoryForThePanelsThatCannotBeHadEndsTheGame) {
  // The first element array, the last one, and the block of texts.
  for (const std::uint32_t size : {44u * 84, 35u * 84, 945u}) {
    SCOPED_TRACE(size);
    arm_assertion(kNoPanelMemory);
    // Starts each round with fresh service fakes, so nothing recorded in the round before counts
    // for this one.
    g_service_fakes = {};
    // Failing by size picks out a single allocation, since the six element counts differ from each
    // other and none of the arrays takes 945 bytes.
    g_shell_fakes.alloc_fails_for = [size](std::uint32_t bytes) { return bytes == size; };
    expect_game_end(build);
    g_shell_fakes.alloc_fails_for = nullptr;
    expect_assertion(kNoPanelMemory);
  }
}

TEST_F(Mode7Panels, TheProfileSelectorsStartUnselected) {
  // The first byte of each profile item is set beforehand, so the test fails if the build merely
  // leaves it alone.
  for (std::uint32_t i = 0; i < 5; ++i) wr8(kProfileItems + 28 * i, 1);
  build();
  for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(rd8(kProfileItems + 28 * i), 0) << i;
}

}  // namespace
