// The draw handlers the conversation window and the message box share or
// own, and the screens' conversation settings.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/interface/conversation_window.h"
#include "game/interface/dialog_root.h"
#include "game/interface/message_box.h"
#include "game/interface/numbered_texts.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/interface/dialog_test.h"
#include "tests/game/support/game_call_recorder.h"

namespace {

// Scratch memory holding the line pointers or a label, with the handler entry 0x1000 bytes above.
// The bundle and sprite values are only compared, not read through.
constexpr std::uint32_t kDrawingTexts = kControlTestData + 0x30000;
constexpr std::uint32_t kDrawingEntry = kDrawingTexts + 0x1000;
constexpr std::uint32_t kDrawingBundle = 0x00671000;
constexpr std::uint32_t kDrawingSprite = 0x00672000;

// Handlers return words, so a result of -1 is compared as 0xFFFFFFFF.
std::uint32_t arg(std::int32_t value) { return static_cast<std::uint32_t>(value); }

class DialogPartDrawing : public DialogTest {
 protected:
  // Everything the handlers draw with is faked, so a test sees the exact calls and their order
  // instead of pixels.
  void SetUp() override {
    DialogTest::SetUp();
    NumberedTexts::interface_bundle.set(kDrawingBundle);
    for (GameFn fn : {GameFn::save_text_state, GameFn::restore_text_state})
      recorder_.fake(fn, 0);
    recorder_.fake(GameFn::select_font, 1);
    recorder_.fake(GameFn::draw_text, 3);
    recorder_.fake(GameFn::mark_rect_dirty, 4);
    recorder_.fake(GameFn::draw_picture_clipped, 3);
    recorder_.fake(GameFn::sprite_set_position, 4);
    // The item number is kept in the returned address, so item 8 becomes 0xB008 and a picture
    // argument shows which item was fetched.
    recorder_.fake(GameFn::get_bundle_item, 2, [](const RecordedCall& call) {
      return 0xB000u + call.arguments[1];
    });
  }

  // A dialog of font 2 and unit 8 with one child at the absolute rectangle.
  static std::pair<std::uint32_t, std::uint32_t> dialog_with_child(std::int16_t x0, std::int16_t y0,
                                                                   std::int16_t x1,
                                                                   std::int16_t y1) {
    const std::uint32_t dialog = new_dialog();
    const UiDialog root(dialog);
    root.font().set(2);
    root.unit().set(8);
    // The placement given here does not matter: the absolute edges set next are the ones the
    // expected drawing positions are worked out from.
    const std::uint32_t child = make_control(dialog, 0, 0, 1, 1);
    set_absolute(child, x0, y0, x1, y1);
    return {dialog, child};
  }
  static void set_absolute(std::uint32_t control, std::int16_t x0, std::int16_t y0,
                           std::int16_t x1, std::int16_t y1) {
    const UiControl view(control);
    view.left().set(x0);
    view.top().set(y0);
    view.right().set(x1);
    view.bottom().set(y1);
  }
  // There is one shared entry, and each call overwrites the last, so it must be used before the
  // next is made.
  static std::uint32_t entry(std::uint8_t kind, std::uint32_t value) {
    UiHandler(kDrawingEntry).kind().set(kind);
    UiHandler(kDrawingEntry).caller_value().set(value);
    return kDrawingEntry;
  }

  GameCallRecorder recorder_;
};

TEST_F(DialogPartDrawing, TheAnchorKeepsLowWordsAndTheLayoutItsSpeaker) {
  // Coordinates keep their low 16 bits as signed numbers: 0x12340050 becomes 0x50 and 0xFFFFFFFF
  // becomes -1. The call returns its last argument, the sprite.
  EXPECT_EQ(game_call<GameFn::set_conversation_anchor>(0x12340050u, 0xFFFFFFFFu, kDrawingSprite),
            kDrawingSprite);
  EXPECT_EQ(ConversationSettings::anchor_x.get(), 0x50);
  EXPECT_EQ(ConversationSettings::anchor_y.get(), -1);
  EXPECT_EQ(ConversationSettings::anchor_sprite.get(), kDrawingSprite);

  // The layout setter likewise returns its last argument, the speaker, and sprite 0 with speaker
  // -1 is stored as given.
  EXPECT_EQ(arg(-1), game_call<GameFn::set_conversation_layout>(0u, -1));
  EXPECT_EQ(ConversationSettings::layout_sprite.get(), 0u);
  EXPECT_EQ(ConversationSettings::layout_speaker.get(), -1);
  EXPECT_EQ(game_call<GameFn::set_conversation_layout>(kDrawingSprite, 7), 7u);
  EXPECT_EQ(ConversationSettings::layout_sprite.get(), kDrawingSprite);
}

TEST_F(DialogPartDrawing, TextLinesGoUnderEachOtherAtTheDialogsMargins) {
  const auto [dialog, area] = dialog_with_child(100, 50, 300, 120);
  const UiDialog root(dialog);
  root.left_margin().set(29);
  root.top_margin().set(27);
  root.line_height().set(16);
  root.line_gap().set(8);
  const std::uint32_t lines = kDrawingTexts;
  // The handler's value points to a list of text addresses that a zero word ends. The texts
  // themselves are left unwritten, since draw_text is faked and only the addresses are checked.
  for (std::uint32_t i = 0; i < 3; ++i) wr32(lines + 4 * i, kDrawingTexts + 0x100 + 16 * i);
  wr32(lines + 12, 0);

  EXPECT_EQ(game_call<GameFn::draw_dialog_text_lines>(area, entry(kDrawHandler, lines), 0u),
            arg(-1));
  // Lines start at 100 + 29 = 129 across and 50 + 27 = 77 down, and each next one is 16 + 8 = 24
  // lower. The text state is saved before the font changes and restored last, and the dirty
  // rectangle is the whole area, not just the lines.
  EXPECT_EQ(recorder_.calls(),
            (std::vector<RecordedCall>{
                {GameFn::save_text_state, {}},
                {GameFn::select_font, {2}},
                {GameFn::draw_text, {129, 77, kDrawingTexts + 0x100}},
                {GameFn::draw_text, {129, 101, kDrawingTexts + 0x110}},
                {GameFn::draw_text, {129, 125, kDrawingTexts + 0x120}},
                {GameFn::mark_rect_dirty, {100, 50, 300, 120}},
                {GameFn::restore_text_state, {}},
            }));

  recorder_.clear();
  // With zero as the first word the list is empty: nothing is drawn, yet the area is still marked
  // dirty.
  wr32(lines, 0);
  game_call<GameFn::draw_dialog_text_lines>(area, entry(kDrawHandler, lines), 0u);
  EXPECT_TRUE(recorder_.calls_of(GameFn::draw_text).empty());
  EXPECT_EQ(recorder_.calls_of(GameFn::mark_rect_dirty).size(), 1u);
}

TEST_F(DialogPartDrawing, ThePortraitFrameDrawsItsPictureAndPlacesTheSpriteInIt) {
  // The frame's top edge is negative, so the offsets must hold off the screen too. The picture
  // goes 29 right of and 29 below the corner, to (104, 19), and the sprite is placed afterwards at
  // (105, 44).
  const auto [dialog, frame] = dialog_with_child(75, -10, 105, 47);
  EXPECT_EQ(game_call<GameFn::draw_portrait_frame>(frame, entry(kDrawHandler, kDrawingSprite), 0u),
            arg(-1));
  EXPECT_EQ(recorder_.calls(),
            (std::vector<RecordedCall>{
                {GameFn::get_bundle_item, {kDrawingBundle, 8}},
                {GameFn::draw_picture_clipped, {104, 19, 0xB008}},
                {GameFn::sprite_set_position, {kDrawingSprite, 105, 44, 0}},
            }));
}

// A button from x 100 to 250 (rows 60 to 81) under a text area of the box;
// the test font's glyphs are 6 pixels wide, the box's unit 8.
TEST_F(DialogPartDrawing, AButtonShowsItsHighlightAndCentresItsLabelGroup) {
  // Left is the x where the icon and label begin as one group, and highlighted is the look
  // expected.
  struct Case {
    const char* name;
    std::uint8_t kind;
    bool hover;
    std::string label;
    bool highlighted;
    std::int32_t left;
  };
  // Entering highlights though the hover flag is clear, and leaving removes the highlight though
  // it is set; the flag decides only for a plain draw. A group wider than the button has a
  // negative margin, (150 - 217) / 2, which is not used: the group starts at the left edge, 100.
  const Case cases[] = {
      // Group 12 + 4 + 33 = 49: (150 - 49) / 2 = 50 right of the left edge.
      {"entered", kEnterHandler, false, "AB", true, 150},
      {"left", kLeaveHandler, true, "AB", false, 150},
      {"drawn while hovered", kDrawHandler, true, "AB", true, 150},
      {"drawn", kDrawHandler, false, "AB", false, 150},
      // Group 180 + 37 = 217 is wider than the button: from its left edge.
      {"label wider than the button", kDrawHandler, false, std::string(30, 'A'), false, 100},
      // Group 72 + 37 = 109: (150 - 109) / 2 = 20 (truncated).
      {"odd margin", kDrawHandler, false, std::string(12, 'A'), false, 120},
  };
  const auto [box, area] = dialog_with_child(80, 20, 300, 90);
  // The button is a child of the text area, not of the box, so the font 2 expected for a plain
  // button has to be found further up, at the dialog.
  const std::uint32_t button = make_control(area, 0, 0, 1, 1);
  set_absolute(button, 100, 60, 250, 81);
  const std::uint32_t label = kDrawingTexts;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder_.clear();
    poke_text(label, c.label);
    UiControl(button).flags().set(c.hover ? kControlHover : 0);
    EXPECT_EQ(game_call<GameFn::draw_message_box_button>(button, entry(c.kind, label), 0u),
              arg(-1));
    // The highlight changes two things together: item 9 with font 3 in place of item 10 with font
    // 2.
    const std::uint32_t icon = c.highlighted ? 9 : 10;
    // For the label "AB" the group starts at 150, so the icon is drawn at 161 and the text at 176.
    // The dirty rectangle begins at row 56, four rows above the button's top edge of 60.
    EXPECT_EQ(recorder_.calls(),
              (std::vector<RecordedCall>{
                  {GameFn::save_text_state, {}},
                  {GameFn::select_font, {c.highlighted ? 3u : 2u}},
                  {GameFn::get_bundle_item, {kDrawingBundle, icon}},
                  {GameFn::draw_picture_clipped, {arg(c.left + 11), 65, 0xB000 + icon}},
                  {GameFn::draw_text, {arg(c.left + 26), 60, label}},
                  {GameFn::mark_rect_dirty, {100, 56, 250, 81}},
                  {GameFn::restore_text_state, {}},
              }));
  }
}

}  // namespace
