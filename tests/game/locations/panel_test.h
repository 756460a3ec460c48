// The location panel's handlers over real controls: the location screen's
// machine with the four mode buttons made at their places (each with a
// picture of its own for either state), an item row to hold items from,
// and the handlers' neighbours faked by one recorder: the cursor stack keeps
// a depth, the game menu and the confirmation box answer what the test
// sets.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/game/locations/location_screen_test.h"

class PanelTest : public LocationScreenTest {
 protected:
  static constexpr std::uint32_t kConfirmSound = 0x00680000;
  static constexpr std::uint32_t kSoundVolume = 77;

  void SetUp() override;

  // The pictures of mode button n.
  static constexpr std::uint32_t normal_picture(std::uint32_t n) { return picture(13 + 2 * n); }
  static constexpr std::uint32_t selected_picture(std::uint32_t n) { return picture(14 + 2 * n); }
  // The object record that the faked `object_resolve` gives for an id.
  static constexpr std::uint32_t resolved(std::uint32_t id) { return 0x00670000 + id; }

  // An item row of three items with sprites, item `index` held as taking it
  // leaves it: its sprite hidden, the cursor showing it.
  void hold_item(std::uint32_t index);
  static std::uint32_t item_sprite(std::uint32_t index);
  // A handler entry of `kind` with caller value `value`, and a mouse event
  // at (x, y); each a record of its own.
  static std::uint32_t entry(std::uint8_t kind, std::uint32_t value = 0);
  static std::uint32_t mouse_event(std::int32_t x, std::int32_t y = 0);
  // A key event with `code` in its first word.
  static std::uint32_t key_event(std::uint32_t code);

  // The functions of the recorded calls, in order.
  std::vector<GameFn> called() const;
  // The held item was put back: its sprite shown, the normal cursor, no
  // item held.
  void expect_put_back(std::uint32_t index) const;

  std::uint32_t mode_button_control(std::uint32_t n) const { return mode_buttons_[n]; }

  GameCallRecorder calls_;
  std::int32_t cursor_depth_ = 0;
  std::uint32_t menu_result_ = 0;
  std::uint32_t box_answer_ = 0;

 private:
  std::uint32_t mode_buttons_[4] = {};
};
