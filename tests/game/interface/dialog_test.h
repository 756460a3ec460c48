// A guest machine for the standard dialogs: the control system's machine
// with a frame style poked into the game's data, an interface bundle of
// small one-colour frame pieces, and the text fonts 2 (normal) and 3
// (highlight) loaded.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/interface/dialog_root.h"
#include "tests/game/interface/control_test.h"

// One frame piece of a style: its picture's colour (the first column of an
// edge tile is `mark`, so tiles can be counted), its size and its size as
// the style states it.
struct FramePiecePlan {
  std::uint8_t colour;
  std::uint8_t mark;
  std::int8_t width, height;
};

class DialogTest : public ControlTest {
 public:
  // Loads the fonts 2 and 3 described below and makes font 2 the current
  // one, for fixtures over another base that show standard dialogs.
  static void load_dialog_fonts();
  // Pokes a style whose pieces, in the style's order, are given, and the
  // matching interface bundle; tile steps and borders come from the pieces.
  static void poke_frame_style(std::uint32_t style, const std::vector<FramePiecePlan>& pieces);
  // A style whose corners and tiles are all `size` square.
  static void poke_square_style(std::uint32_t style, std::int8_t size);

 protected:
  // The fonts' colour of set pixels, and the colour of the frame's
  // surroundings.
  static constexpr std::uint8_t kTextColour = 0x0F;
  static constexpr std::uint8_t kBackground = '-';
  // The normal font's glyphs are this wide, the highlight font's one row
  // taller.
  static constexpr std::int32_t kGlyphWidth = 6;

  void SetUp() override;

  // A 132-byte (or `bytes`) dialog record from the heap.
  static std::uint32_t new_dialog(std::uint32_t bytes = UiDialog::kDialogBytes);
  // The frame's pixels in the rectangle, one string per row: the colour's
  // character, '#' for the panel colour.
  static std::vector<std::string> frame_picture(std::int32_t x0, std::int32_t y0,
                                                std::int32_t width, std::int32_t height);
  // `create_dialog_panel` on a content size; the inner size it answers.
  static std::pair<std::int32_t, std::int32_t> make_panel(std::uint32_t dialog, std::int32_t width,
                                                          std::int32_t height, std::uint32_t style);
  // A control's placement words, and its children, oldest first.
  static std::vector<std::int16_t> placement_of(std::uint32_t control);
  static std::vector<std::uint32_t> children_of(std::uint32_t control);
  // Fills the frame with kBackground.
  static void clear_frame();
};
