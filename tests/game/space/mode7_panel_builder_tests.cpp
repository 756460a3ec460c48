// The builders that turn the mode-7 screen's items into panel elements.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "game/binding/game_function.h"
#include "game/space/scene/panel_records.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/space_test.h"

namespace {

constexpr std::uint32_t kBuilderElements = 45;
constexpr std::uint32_t kItemsPerTable = 8;
// SetUp gives sound i of the set the value 0x7000 + i, so an element with 0x7001 got sound 1 and
// one with 0x7003 got sound 3.
constexpr std::uint32_t kToggleSound = 0x7001;
constexpr std::uint32_t kViewButtonSound = 0x7003;

// Gives panel 0 a list of empty elements and puts made-up sounds and item tables behind the mode-7
// screen. A builder works from these: it takes an item from one of the tables, fills the element
// that the counter names and moves the counter on.
class Mode7BuilderTest : public SpaceTest {
 protected:
  void SetUp() override {
    SpaceTest::SetUp();
    const Mode7Screen screen = mode7_screen();
    const Mode7SoundSet sounds(allocate(Mode7SoundSet::kBytes));
    for (std::uint32_t i = 0; i < 7; ++i) sounds.sound(i).set(0x7000 + i);
    screen.sound_set().set(sounds.address());
    // Room for eight items of the largest kind behind every table.
    for (std::uint32_t table = 120; table <= 160; table += 4) {
      // Eleven table pointers lie at offsets 120 to 160 of the screen record, four bytes apart;
      // 104 bytes is the largest item size among the cases below.
      const std::uint32_t items = allocate(104 * kItemsPerTable);
      wr32(screen.address() + table, items);
    }
    panel_ = screen.panel(0);
    panel_.element_count().set(kBuilderElements);
    panel_.elements().set(allocate(PanelElement::kBytes * kBuilderElements));
    for (std::uint32_t i = 0; i < kBuilderElements; ++i)
      game_call<GameFn::panel_element_init>(panel_element(panel_, i).address());
    // The counter lies in guest memory because the builders take its address and advance it. The
    // test of the ranges does not set it first and needs it to begin at 0.
    counter_ = allocate(4);
  }

  static std::uint32_t table(std::uint32_t offset) {
    return rd32(mode7_screen().address() + offset);
  }

  // Fills eight items of `bytes` each: byte k of each is k + 1, so that
  // every word tells its offset.
  static void fill_items(std::uint32_t items, std::uint32_t bytes) {
    // Items have at most 104 bytes, so the values run from 1 to 104 and none is 0: a byte that a
    // builder clears can be told from one it left alone.
    for (std::uint32_t i = 0; i < kItemsPerTable; ++i)
      for (std::uint32_t k = 0; k < bytes; ++k)
        wr8(items + bytes * i + k, static_cast<std::uint8_t>(k + 1));
  }

  // Gives the word that a little-endian read finds at `offset` in a filled item: offset 4 holds
  // the bytes 5, 6, 7, 8, which make 0x08070605.
  static std::int32_t pattern_word(std::uint32_t offset) {
    return static_cast<std::int32_t>((offset + 1) | (offset + 2) << 8 | (offset + 3) << 16 |
                                     (offset + 4) << 24);
  }

  PanelElement element(std::uint32_t index) const { return panel_element(panel_, index); }

  SpacePanel panel_{0};
  std::uint32_t counter_ = 0;
};

// What each builder gives its element and what it resets in its item.
struct BuilderCase {
  GameFn builder;
  // A range builder takes a first and a last item number, the others take a single one.
  bool range;
  // `table` is the offset of the table's pointer in the screen record, not the address of the
  // items.
  std::uint32_t table, item_bytes;
  PanelKind kind;
  std::uint32_t hit_offset;
  std::uint32_t sound;
  std::optional<GameFn> routine;
  std::uint32_t name;
  // Item bytes that become 0, and 32-bit words that become 0.
  std::vector<std::uint32_t> cleared_bytes, cleared_words;
};

// Builder 12 makes gauges and has a test of its own; the others all go through the same check,
// item 5 into element 7. The two numbers differ so that a builder that confused the item number
// with the counter would fail.
TEST_F(Mode7BuilderTest, EachBuilderFillsTheElementAtTheCounterFromItsItem) {
  const BuilderCase cases[] = {
      {GameFn::mode7_panel_add_elements_1, true, 144, 104, PanelKind::push_button, 48, 0,
       GameFn::panel_push_button_click, 0x4F2840, {0}, {4}},
      {GameFn::mode7_panel_add_elements_2, true, 148, 64, PanelKind::state_picture, 24, 0,
       std::nullopt, 0x4F284E, {}, {60}},
      {GameFn::mode7_panel_add_elements_3, false, 148, 64, PanelKind::state_picture, 24, 0,
       std::nullopt, 0x4F285E, {}, {60}},
      {GameFn::mode7_panel_add_elements_4, true, 124, 64, PanelKind::view_button, 40,
       kViewButtonSound, std::nullopt, 0x4F286E, {0}, {}},
      {GameFn::mode7_panel_add_elements_5, true, 156, 28, PanelKind::indicator, 4, 0,
       GameFn::panel_indicator_click, 0x4F2885, {0}, {24}},
      {GameFn::mode7_panel_add_elements_6, true, 140, 64, PanelKind::toggle, 32, kToggleSound,
       GameFn::panel_toggle_click, 0x4F2894, {1}, {4}},
      {GameFn::mode7_panel_add_elements_7, true, 160, 88, PanelKind::slot_button, 32,
       kToggleSound, GameFn::panel_slot_button_click, 0x4F28A2, {1}, {4, 64, 68, 72, 76}},
      {GameFn::mode7_panel_add_elements_8, true, 132, 20, PanelKind::text, 0, 0, std::nullopt,
       0x4F28B3, {}, {}},
      {GameFn::mode7_panel_add_elements_9, false, 132, 20, PanelKind::text, 0, 0, std::nullopt,
       0x4F28BF, {}, {}},
      {GameFn::mode7_panel_add_elements_10, true, 132, 20, PanelKind::label, 0, 0, std::nullopt,
       0x4F28CB, {}, {}},
      {GameFn::mode7_panel_add_elements_11, false, 132, 20, PanelKind::label, 0, 0,
       std::nullopt, 0x4F28D7, {}, {}},
      {GameFn::mode7_panel_add_elements_13, false, 144, 104, PanelKind::push_button, 48, 0,
       GameFn::panel_push_button_click, 0x4F28F0, {0}, {4}},
      {GameFn::mode7_panel_add_elements_14, false, 124, 64, PanelKind::view_button, 40,
       kViewButtonSound, std::nullopt, 0x4F28FE, {0}, {}},
      {GameFn::mode7_panel_add_elements_15, false, 120, 28, PanelKind::picture, 0, 0,
       std::nullopt, 0x4F2909, {}, {}},
      {GameFn::mode7_panel_add_elements_16, false, 140, 64, PanelKind::toggle, 32, kToggleSound,
       GameFn::panel_toggle_click, 0x4F2914, {1}, {4}},
      {GameFn::mode7_panel_add_elements_17, false, 160, 88, PanelKind::slot_button, 32,
       kToggleSound, GameFn::panel_slot_button_click, 0x4F2922, {1}, {4, 64, 68, 72, 76}},
      {GameFn::mode7_panel_add_elements_18, false, 152, 104, PanelKind::picture_pair, 24, 0,
       std::nullopt, 0x4F2933, {}, {}},
  };
  for (const BuilderCase& c : cases) {
    SCOPED_TRACE(game_function_info(c.builder).name);
    const std::uint32_t items = table(c.table);
    // Several builders share a table, as 1 and 13 do with 144, so the items are filled anew to
    // undo the resets of an earlier case.
    fill_items(items, c.item_bytes);
    wr32(counter_, 7);
    const std::vector<std::uint8_t> elements_before =
        peek_bytes(panel_.elements().get(), PanelElement::kBytes * kBuilderElements);

    // The range from 5 to 5 names one item, so both forms must give the same result. The call goes
    // by address because the builder is a value from the table of cases, not a template argument.
    if (c.range)
      game_call_address(guest_address_of(c.builder), panel_.address(), 5u, 5u, counter_);
    else
      game_call_address(guest_address_of(c.builder), panel_.address(), 5u, counter_);

    EXPECT_EQ(rd32(counter_), 8u);
    const std::uint32_t item = items + 5 * c.item_bytes;
    std::vector<std::uint8_t> expected_item(c.item_bytes);
    for (std::uint32_t k = 0; k < c.item_bytes; ++k)
      expected_item[k] = static_cast<std::uint8_t>(k + 1);
    // Bytes not listed must keep their fill: builder 1 clears byte 0 and bytes 4 to 7 and leaves
    // the other 99 as they were.
    for (const std::uint32_t b : c.cleared_bytes) expected_item[b] = 0;
    for (const std::uint32_t w : c.cleared_words)
      for (std::uint32_t k = 0; k < 4; ++k) expected_item[w + k] = 0;
    EXPECT_EQ(peek_bytes(item, c.item_bytes), expected_item);

    // Only element 7 changed.
    const std::vector<std::uint8_t> elements_after =
        peek_bytes(panel_.elements().get(), PanelElement::kBytes * kBuilderElements);
    for (std::uint32_t i = 0; i < kBuilderElements; ++i) {
      if (i == 7) continue;
      EXPECT_TRUE(std::equal(elements_before.begin() + PanelElement::kBytes * i,
                             elements_before.begin() + PanelElement::kBytes * (i + 1),
                             elements_after.begin() + PanelElement::kBytes * i))
          << "element " << i;
    }
    const PanelElement e = element(7);
    EXPECT_EQ(e.active().get(), 1);
    EXPECT_EQ(e.kind().get(), static_cast<std::int32_t>(c.kind));
    EXPECT_EQ(e.item().get(), item);
    EXPECT_EQ(e.click_sound().get(), c.sound);
    EXPECT_EQ(e.name().get(), c.name);
    EXPECT_EQ(e.click_routine().get(), c.routine ? guest_address_of(*c.routine) : 0u);
    // The hit rectangle as the item had it before its resets.
    EXPECT_EQ(e.hit_rect().left().get(), pattern_word(c.hit_offset));
    // A push button's rectangle starts at offset 48, so its left edge is made of the bytes 49 to
    // 52, 0x34333231, and its top is read four bytes further on.
    EXPECT_EQ(e.hit_rect().top().get(), pattern_word(c.hit_offset + 4));
    EXPECT_EQ(e.hit_rect().right().get(), pattern_word(c.hit_offset + 8));
    EXPECT_EQ(e.hit_rect().bottom().get(), pattern_word(c.hit_offset + 12));
    const bool hover = c.kind == PanelKind::state_picture;
    EXPECT_EQ(e.hover_draw().get(), hover ? 1 : 0);
    EXPECT_EQ(e.hover_draw_routine().get(),
              hover ? guest_address_of(GameFn::panel_draw_state_picture) : 0u);
    // Empties element 7 again. A field left over from this case, such as the hover flag of a state
    // picture, could otherwise fail the next builder's check or pass for its work.
    game_call<GameFn::panel_element_init>(e.address());
  }
}

// The counter runs on through the whole test: two toggles take elements 0 and 1, an indicator
// takes element 2 and a picture element 3, each builder starting where the one before it stopped.
TEST_F(Mode7BuilderTest, RangesBuildEachItemFromFirstToLastAndBuildersShareTheCounter) {
  // Toggles 0..1 into an empty list.
  const PanelToggleItem toggles(table(140));
  fill_items(toggles.address(), PanelToggleItem::kBytes);
  game_call<GameFn::mode7_panel_add_elements_6>(panel_.address(), 0u, 1u, counter_);
  EXPECT_EQ(rd32(counter_), 2u);
  for (std::uint32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(testing::Message() << "toggle " << i);
    const PanelToggleItem toggle(toggles.address() + PanelToggleItem::kBytes * i);
    EXPECT_EQ(element(i).kind().get(), 1);
    EXPECT_EQ(element(i).item().get(), toggle.address());
    EXPECT_EQ(element(i).click_sound().get(), kToggleSound);
    EXPECT_EQ(element(i).click_routine().get(), 0x428D24u);
    EXPECT_EQ(toggle.on().get(), 0);
    EXPECT_EQ(toggle.time().get(), 0);
  }

  // first = last builds one element, first = last + 1 none.
  game_call<GameFn::mode7_panel_add_elements_5>(panel_.address(), 3u, 3u, counter_);
  EXPECT_EQ(rd32(counter_), 3u);
  EXPECT_EQ(element(2).item().get(), table(156) + 3 * PanelIndicator::kBytes);
  // An empty range leaves the counter at 3 and element 3 as it was initialised, with kind 0.
  game_call<GameFn::mode7_panel_add_elements_5>(panel_.address(), 4u, 3u, counter_);
  EXPECT_EQ(rd32(counter_), 3u);
  EXPECT_EQ(element(3).kind().get(), 0);

  // A single builder goes on at the counter.
  game_call<GameFn::mode7_panel_add_elements_15>(panel_.address(), 6u, counter_);
  EXPECT_EQ(rd32(counter_), 4u);
  EXPECT_EQ(element(3).item().get(), table(120) + 6 * PanelPicture::kBytes);
}

// Bit 0x40 of the flags picks the click routine; 0xBF has all the other bits set and gives the
// same routine as 0. The hit rectangle is worked out from the gauge's position as 120 by 18 pixels
// with both ends included, so x 100 gives 100 to 219 and y 200 gives 200 to 217.
TEST_F(Mode7BuilderTest, GaugesAnswerOverTheirPixelsWithTheClickRoutineOfTheirStyle) {
  const struct {
    std::uint8_t flags;
    std::uint32_t routine;
  } cases[] = {{0x40, 0x428AEF}, {0x00, 0x428A66}, {0xBF, 0x428A66}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << int{c.flags});
    const GaugeItem gauge(table(136) + 2 * GaugeItem::kBytes);
    fill_items(table(136), GaugeItem::kBytes);
    // Position and flags are set after the fill, which would otherwise overwrite them.
    gauge.x().set(100);
    gauge.y().set(200);
    gauge.flags().set(c.flags);
    wr32(counter_, 0);

    game_call<GameFn::mode7_panel_add_elements_12>(panel_.address(), 2u, 2u, counter_);

    const PanelItemRect hit = element(0).hit_rect();
    EXPECT_EQ((std::vector<std::int32_t>{hit.left().get(), hit.top().get(), hit.right().get(),
                                         hit.bottom().get()}),
              (std::vector<std::int32_t>{100, 200, 219, 217}));
    EXPECT_EQ(element(0).kind().get(), 4);
    EXPECT_EQ(element(0).click_routine().get(), c.routine);
    EXPECT_EQ(element(0).click_sound().get(), 0u);
    EXPECT_EQ(element(0).name().get(), 0x4F28E3u);
    // The drawn values are reset to -1 and the values themselves to 0, so the two pairs differ
    // from the start.
    EXPECT_EQ((std::vector<std::int32_t>{gauge.first_value().get(), gauge.second_value().get(),
                                         gauge.drawn_first_value().get(),
                                         gauge.drawn_second_value().get(),
                                         gauge.work_word().get(),
                                         static_cast<std::int32_t>(gauge.system().get())}),
              (std::vector<std::int32_t>{0, 0, -1, -1, 0, 0}));
    EXPECT_EQ(gauge.x().get(), 100);
    EXPECT_EQ(gauge.flags().get(), c.flags);
  }
}

}  // namespace
