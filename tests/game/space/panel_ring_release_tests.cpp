// Radio groups of a space panel: a click on one member takes the others
// that are on off, through their own click routines.
#include <gtest/gtest.h>

#include <vector>

#include "game/binding/game_function.h"
#include "game/space/scene/panel_records.h"
#include "tests/game/space/panel_click_test.h"

namespace {

// Builds a panel whose elements form a ring, gives them items and clicks one. click() runs the
// member's own routine first and the ring release second, so the tests see the state after both
// but the recorded calls of the release alone.
class PanelRingTest : public PanelClickTest {
 protected:
  // A panel of `count` elements linked into one ring.
  SpacePanel make_ring(std::uint32_t count) {
    const SpacePanel panel = mode7_screen().panel(3);
    panel.element_count().set(count);
    panel.elements().set(allocate(PanelElement::kBytes * count));
    for (std::uint32_t i = 0; i < count; ++i)
      game_call<GameFn::panel_element_init>(panel_element(panel, i).address());
    // The link call takes the first and the last index, so 3 elements give 0 and 2. A count of 0
    // would wrap the last index to 0xFFFFFFFF.
    game_call<GameFn::panel_elements_link_ring>(panel.address(), 0u, count - 1);
    return panel;
  }

  // Element `index` shows a latching toggle, on or off, recently clicked,
  // with its click routine.
  static PanelToggleItem add_toggle(const SpacePanel& panel, std::uint32_t index, bool on) {
    const PanelToggleItem toggle(make_item(PanelToggleItem::kBytes));
    toggle.latching().set(1);
    toggle.on().set(on ? 1 : 0);
    // This lies 100 ahead of the clock that click() sets, so the toggle counts as locked. A test
    // that clicks such a toggle and expects it to flip must first put its time back.
    toggle.time().set(static_cast<std::int32_t>(kLateClock) + 100);
    add(panel, index, PanelKind::toggle, toggle.address())
        .click_routine()
        .set(guest_address_of(GameFn::panel_toggle_click));
    return toggle;
  }

  // Leaves the click routine as panel_element_init left it; add_toggle stores one afterwards.
  // click() calls the stored address, so the clicked index must belong to a toggle made by
  // add_toggle.
  static PanelElement add(const SpacePanel& panel, std::uint32_t index, PanelKind kind,
                          std::uint32_t item) {
    const PanelElement element = panel_element(panel, index);
    element.kind().set(static_cast<std::int32_t>(kind));
    element.item().set(item);
    // The sound differs per index, so a recorded sound call names its member: 0x5002 is element 2.
    element.click_sound().set(0x5000 + index);
    return element;
  }

  // What the input step does with a click on a member of a ring.
  void click(const SpacePanel& panel, std::uint32_t index) {
    set_game_clock(kLateClock);
    const PanelElement element = panel_element(panel, index);
    game_call_address(element.click_routine().get(), element.item().get());
    clear_neighbour_calls();
    game_call<GameFn::panel_ring_release_others>(element.address());
  }
};

TEST_F(PanelRingTest, ClickOnOneLatchingToggleTurnsTheOthersOff) {
  const SpacePanel panel = make_ring(3);
  const PanelToggleItem first = add_toggle(panel, 0, true);
  const PanelToggleItem second = add_toggle(panel, 1, true);
  const PanelToggleItem clicked = add_toggle(panel, 2, false);
  clicked.time().set(0);
  // Element 1's sound is reported as still playing, so it is asked about but not started again,
  // while element 0's is asked about and played. The clicked element's 0x5002 must not appear.
  sounding_ = 0x5001;

  click(panel, 2);

  EXPECT_EQ(first.on().get(), 0);
  EXPECT_EQ(second.on().get(), 0);
  EXPECT_EQ(clicked.on().get(), 1);
  // The release goes through although the toggle's time was 100 ahead, and it leaves a new lock
  // that ends 145 after the clock.
  EXPECT_EQ(first.time().get(), static_cast<std::int32_t>(kLateClock + 145));
  // Each member's sound plays unless it still sounds.
  std::vector<RecordedCall> sounds;
  for (const RecordedCall& call : screen_calls())
    if (call.function == GameFn::sound_is_playing || call.function == GameFn::sound_play)
      sounds.push_back(call);
  EXPECT_EQ(sounds, (std::vector<RecordedCall>{
                        {GameFn::sound_is_playing, {0x5000}},
                        {GameFn::sound_play, {0x5000, kVolume}},
                        {GameFn::sound_is_playing, {0x5001}},
                    }));
}

TEST_F(PanelRingTest, IndicatorsAndSlotButtonsOfARingGoOffAndMembersThatAreOffStay) {
  const SpacePanel panel = make_ring(4);
  const PanelIndicator indicator(make_item(PanelIndicator::kBytes));
  indicator.on().set(1);
  indicator.time().set(static_cast<std::int32_t>(kLateClock) + 10);
  add(panel, 0, PanelKind::indicator, indicator.address());
  const PanelSlotButton button(make_item(PanelSlotButton::kBytes));
  button.latching().set(1);
  button.on().set(1);
  button.mode().set(1);
  button.time().set(static_cast<std::int32_t>(kLateClock) + 10);
  add(panel, 1, PanelKind::slot_button, button.address());
  const PanelToggleItem off = add_toggle(panel, 2, false);
  add_toggle(panel, 3, false);

  click(panel, 3);

  EXPECT_EQ(indicator.on().get(), 0);
  EXPECT_EQ(button.on().get(), 0);
  EXPECT_EQ(off.on().get(), 0);
  // The 100 from add_toggle is untouched, where a toggle that is released ends at 145.
  EXPECT_EQ(off.time().get(), static_cast<std::int32_t>(kLateClock + 100));
  EXPECT_EQ(calls_of(GameFn::panel_clear_element).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::player_ai_control_set).size(), 1u);
  // The three plays belong to elements 0, 1 and 2: a member that is already off keeps its state
  // but still has its sound played.
  EXPECT_EQ(calls_of(GameFn::sound_play).size(), 3u);
}

TEST_F(PanelRingTest, AMemberOfAnotherKindEndsTheWalkWithTwoDebugLines) {
  const SpacePanel panel = make_ring(4);
  const PanelToggleItem before = add_toggle(panel, 0, true);
  add(panel, 1, PanelKind::picture, make_item(PanelPicture::kBytes));
  const PanelToggleItem after = add_toggle(panel, 2, true);
  add_toggle(panel, 3, false);

  click(panel, 3);

  // The walk meets element 0, then the picture at 1, and stops there, so element 2 keeps its on
  // state.
  EXPECT_EQ(before.on().get(), 0);
  EXPECT_EQ(after.on().get(), 1);
  const std::vector<NeighbourCall> lines = calls_of(GameFn::debug_printf);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(std::vector<std::uint32_t>(lines[0].arguments.begin(), lines[0].arguments.begin() + 4),
            (std::vector<std::uint32_t>{0x4F296A, 0x4F2955, 0x4F2941, 1118}));
  EXPECT_EQ(std::vector<std::uint32_t>(lines[1].arguments.begin(), lines[1].arguments.begin() + 2),
            (std::vector<std::uint32_t>{0x4F2987, 6}));
}

}  // namespace
