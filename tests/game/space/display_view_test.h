// The space test bench with view 4 of the mode-7 screen laid out: its panel
// of 40 elements whose elements 30 to 36 carry the slot buttons of the
// display list and element 39 the AI control toggle, the screen's picture
// table (picture n is the address `picture`(n), never drawn for real), and
// the player's ship in the list. The view starts hidden.
#pragma once

#include <cstdint>

#include "game/space/scene/panel_records.h"
#include "tests/game/support/space_test.h"

class DisplayViewTest : public SpaceTest {
 protected:
  void SetUp() override;

  static constexpr std::uint32_t kLines = 7;
  static PanelSlotButton line(std::uint32_t index);
  static PanelToggleItem toggle();
  static std::uint32_t picture(std::uint32_t index) { return kPictureBase + index; }
  // Mode-7 screen, view 4 (or screen 9 and view 4 when `shown` is false).
  static void show_view(bool shown);

  ShipRecord player_{0};

 private:
  static constexpr std::uint32_t kPictureBase = 0x00700000;
};
