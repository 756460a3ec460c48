// The game menu's controls over faked neighbours: a menu sprite, panel,
// lights control, status line and two option buttons at fixed places with
// their globals set; pictures of distinct sizes by item number; the slot
// descriptions in one block; and a recorder for every neighbour the handlers
// call (the option buttons exchange their values as `control_get_values`
// does).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/machine/function_table.h"
#include "tests/game/shell/shell_test_fixture.h"
#include "tests/game/support/game_call_recorder.h"

// Where the fixture's controls lie and their absolute rectangles.
inline constexpr std::uint32_t kTestMenuSprite = 0x00B00000;
inline constexpr std::int16_t kSpriteLeft = 108, kSpriteTop = 1;
inline constexpr std::uint32_t kTestPanel = 0x00B00100;
inline constexpr std::int16_t kPanelLeft = 170, kPanelTop = 41, kPanelRight = 466,
                              kPanelBottom = 246;
inline constexpr std::uint32_t kTestLights = 0x00B00200;
inline constexpr std::uint32_t kTestStatusLine = 0x00B00300;
inline constexpr std::uint32_t kTestSwitchButton = 0x00B00400;
inline constexpr std::uint32_t kTestLevelButton = 0x00B00500;
inline constexpr std::uint32_t kTestBundle = 0x00B00600;

// The click sounds the three guest pointers name.
inline constexpr std::uint32_t kPanelClickSound = 0x00B01000;
inline constexpr std::uint32_t kOptionClickSound = 0x00B01100;
inline constexpr std::uint32_t kStateClickSound = 0x00B01200;

// The cursor text of the image.
inline constexpr std::uint32_t kCursorText = 0x4F022A;
inline constexpr char kCursor[] = "<";

// The current location record.
inline constexpr std::uint32_t kTestLocation = 0x00B02000;

inline constexpr std::uint32_t kTestSoundVolume = 0x6000;

// A text drawn with `draw_text`.
struct DrawnText {
  std::int32_t x, y;
  std::string text;
  friend bool operator==(const DrawnText&, const DrawnText&) = default;
};
void PrintTo(const DrawnText& text, std::ostream* out);

class MenuControlsTest : public ShellTest {
 protected:
  void SetUp() override;

  // The address of picture `item`: width 8 + 2 x item, height 4 + item.
  static std::uint32_t picture(std::uint32_t item);
  static std::int32_t picture_width(std::uint32_t item) {
    return 8 + 2 * static_cast<std::int32_t>(item);
  }
  static std::int32_t picture_height(std::uint32_t item) {
    return 4 + static_cast<std::int32_t>(item);
  }

  // Calls a handler as the dialog dispatch does: with the control, an entry
  // of `kind` and an event record holding the mouse at x, y or the key.
  static std::int32_t handle(GameFn handler, std::uint32_t control, std::uint8_t kind,
                             std::int32_t x = 0, std::int32_t y = 0);
  static std::int32_t click_panel(std::int32_t x, std::int32_t y, std::uint8_t kind = 3);
  static std::int32_t press_key(std::uint8_t key);

  static std::string description(std::uint32_t slot);
  static void set_description(std::uint32_t slot, const std::string& bytes);

  // The y in the middle of slot row `slot` as the panel is clicked.
  static std::int32_t row_y(std::uint32_t slot) {
    return kPanelTop + 18 + 21 * static_cast<std::int32_t>(slot) + 10;
  }

  GameCallRecorder recorder_;
  std::vector<DrawnText> drawn_;
  std::uint32_t measured_width_ = 0;
  std::uint32_t load_result_ = 0xFF2A;
  std::uint32_t save_result_ = 1;  // saved
};
