/*
 * Builds the guest memory panel that the display list tests work on. SpaceTest's set-up runs
 * first, then the element array is allocated, because line() and toggle() find their records
 * through it and so work only after SetUp. The view starts hidden, so filling the lines does not
 * draw them until a test shows it.
 */
#include "tests/game/space/display_view_test.h"

#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kViewElements = 40;
constexpr std::uint32_t kFirstLineElement = 30;
constexpr std::uint32_t kToggleElement = 39;
constexpr std::uint32_t kScreenPictures = 120;

PanelElement view_element(std::uint32_t index) {
  return panel_element(Mode7Screen(kMode7ScreenPointer.get()).panel(4), index);
}

}  // namespace

void DisplayViewTest::SetUp() {
  SpaceTest::SetUp();
  const Mode7Screen screen = mode7_screen();
  const SpacePanel panel = screen.panel(4);
  panel.element_count().set(kViewElements);
  panel.elements().set(allocate(PanelElement::kBytes * kViewElements));
  for (std::uint32_t i = 0; i < kLines; ++i)
    view_element(kFirstLineElement + i).item().set(allocate(PanelSlotButton::kBytes));
  view_element(kToggleElement).item().set(allocate(PanelToggleItem::kBytes));

  const std::uint32_t pictures = allocate(4 * kScreenPictures);
  // Entry n of the table, 4 bytes wide, holds picture(n), so a test can tell from a button's value
  // which picture it got.
  for (std::uint32_t n = 0; n < kScreenPictures; ++n) wr32(pictures + 4 * n, picture(n));
  screen.bitmap_items().set(pictures);
  serve_bitmap_bundle(kPanelBitmapBundle, kScreenPictures);
  show_view(false);
  player_ = add_ship({.kind = kPlayerShipKind});
}

PanelSlotButton DisplayViewTest::line(std::uint32_t index) {
  return PanelSlotButton(view_element(kFirstLineElement + index).item().get());
}

PanelToggleItem DisplayViewTest::toggle() {
  return PanelToggleItem(view_element(kToggleElement).item().get());
}

void DisplayViewTest::show_view(bool shown) {
  kCurrentSpaceScreen.set(shown ? 7 : 9);
  SpaceFrameState::current_view.set(4);
}
