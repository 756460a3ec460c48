// A space scene for the ship view: the bindable keys and the commands of the
// game's data with every command on its default key, the view's constants,
// and ships whose nearest model carries a shading. The drawing primitives,
// the text, the UI sounds, the keys file and the 3D view's settings are
// recording fakes.
#pragma once

#include <cstdint>
#include <vector>

#include "game/space/scene/space_scene_records.h"
#include "tests/game/support/space_test.h"

class ShipViewTest : public SpaceTest {
 protected:
  static constexpr std::uint32_t kStart = 40000;
  // The view's constants as the fixture plants them.
  static constexpr double kEntryDistance = 2.0, kTabDistance = 3.0;
  static constexpr float kClockPerFrameTime = 291.0f, kTurnPerFrameTime = 100.0f;
  // The two marker pictures of the mode-7 screen's bitmap table.
  static constexpr std::uint32_t kHorizontalMarker = 0x00A30000, kVerticalMarker = 0x00A30100;

  void SetUp() override;

  // A ship of `kind` whose nearest model has the drawing flags `shading`, and
  // a texture table of `faces` entries when that is not 0.
  ShipRecord add_viewable_ship(std::uint32_t shading, std::uint8_t kind = 5,
                               std::uint32_t faces = 0);
  static std::uint32_t shading_of(std::uint32_t slot);

  // The texts drawn through the text entry, in order.
  std::vector<std::uint32_t> drawn_texts() const;
  std::vector<std::uint32_t> ui_sounds() const;
  // A mouse record that holds a click at (x, y).
  static std::uint32_t click_at(std::int32_t x, std::int32_t y);
};
