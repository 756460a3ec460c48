// A guest machine for the dialogs with a portrait, a text and a voice: the
// standard dialogs' machine in a style of 8-pixel tiles and borders, with
// the sprite and sound layers faked and recorded. The portrait is the
// record's own memory; the voice plays after a number of polls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/interface/dialog_text_panel.h"
#include "tests/game/interface/dialog_test.h"
#include "tests/game/support/game_call_recorder.h"

class TextDialogTest : public DialogTest {
 protected:
  static constexpr std::uint32_t kTextDialogText = kControlTestData + 0x30000;
  static constexpr std::uint32_t kTextDialogVoiceName = kTextDialogText + 0xC00;
  static constexpr std::uint32_t kTextDialogVoice = 0x00673000;
  static constexpr std::uint32_t kTextDialogLabels = kTextDialogText + 0x800;

  void SetUp() override;

  // Expects the text area of a one-line text (a 104-pixel panel) to hold
  // `count` buttons of `width` side by side from the left margin, along
  // its bottom.
  static void expect_button_row(std::uint32_t area, std::size_t count, std::int32_t width);
  // Pokes the label texts and their null-ended array at kTextDialogLabels.
  static void set_labels(const std::vector<std::string>& labels);
  // The number of sound-layer services so far.
  static std::size_t services();
  // From now on the portrait's numbered text is missing (the lookup answers
  // the data image's default text), and the sprites are made, animated and
  // deleted by the real sprite layer in memory that held garbage, so that
  // the portrait is what the player's game would make of the record.
  void lose_portrait_text();
  // Expects the record's portrait to have been made without a file: nothing
  // to draw, no sequence to start, its script ended so that the scene never
  // steps it.
  void expect_empty_portrait(std::uint32_t record) const;
  // From now on `create_dialog_panel` keeps the content size it is given in
  // panel_content_ before it sizes the panel.
  void record_panel_contents();

  GameCallRecorder recorder_;
  std::uint32_t exists_ = 1, loaded_ = kTextDialogVoice;
  unsigned polls_ = 0, starts_after_ = 0;
  TextExtent panel_content_{-1, -1};
};
