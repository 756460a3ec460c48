/*
 * Tests the message box: its layout, its voice, its portrait and the buttons that end it. Text and
 * labels go into guest memory, a box is opened from them and inspected as a tree of controls, and
 * one test also runs it through the modal loop with scripted mouse input. The panel's children are
 * the border strips, the portrait frame and, last, the text area, which has the buttons as its own
 * children. A recorder shows which sound, sprite and bundle functions were called.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/debug/mouse_input.h"
#include "game/interface/control_tree.h"
#include "game/pictures/sprite_globals.h"
#include "game/interface/dialog_text_panel.h"
#include "game/interface/message_box.h"
#include "game/interface/modal_dialog.h"
#include "game/records/cursor_shape_state.h"
#include "game/records/game_clock.h"
#include "game/shell/menu_controls.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/interface/text_dialog_test.h"
#include "tests/game/support/dialog_fakes.h"
#include "tests/game/support/heap_expectations.h"

namespace {

// The test font's glyphs are 6 pixels wide.
class MessageBoxTest : public TextDialogTest {
 protected:
  // Puts the text at one fixed address, so opening a second box would overwrite the text of the
  // first. The labels have to be set beforehand with set_labels. A voice of 0 means that there is
  // no voice name.
  static std::uint32_t open(std::int32_t x, std::int32_t y, const std::string& text,
                            std::uint32_t voice = 0) {
    poke_text(kTextDialogText, text);
    const std::uint32_t box = game_call<GameFn::mem_alloc_2>(MessageBox::kMessageBoxBytes, 0u, 0u);
    EXPECT_EQ(game_call<GameFn::open_message_box>(box, x, y, kTextDialogText, kTextDialogLabels, 4,
                                                  voice),
              box);
    return box;
  }
  // Closing returns the address of the block for the release, so the box must not be used after
  // this call.
  static void close(std::uint32_t box) {
    game_call<GameFn::mem_release>(game_call<GameFn::close_message_box>(box));
  }
};

TEST_F(MessageBoxTest, ButtonsShareTheTextWidthOrWidenIt) {
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> labels;
    // In the first case 300 + 37 = 337 rounds up to 43 tiles of 8 pixels, or 344. In the second
    // 417 + 37 = 454 rounds up to 456. A button needs the widest label plus 37, and gets an equal
    // share of the text width where that is larger.
    std::int32_t inner_width;  // text width + 37, in whole tiles
    std::int32_t button_width;
  } cases[] = {
      // 300-pixel text, labels of 42 and 60: 2 x 97 fits, 150 each.
      {"sharing", std::string(50, 'A'), {std::string(7, 'A'), std::string(10, 'A')}, 344, 150},
      // 198-pixel text, three labels of 102: 3 x 139 = 417 widens the text.
      {"widening", std::string(33, 'A'), {std::string(17, 'A'), "A", "A"}, 456, 139},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    set_labels(c.labels);
    const std::uint32_t box = open(10, 10, c.text);
    const std::vector<std::uint32_t> children = children_of(box);
    ASSERT_GE(children.size(), 2u);
    const std::uint32_t area = children[children.size() - 1];
    // One line: margins 26 and 16, 38 + 20 = 58 high, a 104-pixel panel.
    EXPECT_EQ(placement_of(area), (std::vector<std::int16_t>{8, 8, static_cast<std::int16_t>(
                                                                       8 + c.inner_width), 112}));
    // The margins and the 58 pixels between them make 26 + 58 + 16 = 100, which whole tiles round
    // up to 104. The area starts at 8 and so ends at 112.
    EXPECT_EQ(MessageBox(box).top_margin().get(), 26);
    expect_button_row(area, c.labels.size(), c.button_width);
    // The portrait frame hangs 25 pixels over the panel's left edge, and the left limit of the box
    // is negative to match.
    EXPECT_EQ(placement_of(children[children.size() - 2]),
              (std::vector<std::int16_t>{-25, 33, 5, 90}));
    EXPECT_EQ(MessageBox(box).limit_left().get(), -24);
    close(box);
  }
}

TEST_F(MessageBoxTest, ABoxPastTheRightOrBottomEdgeMovesBackOntoTheScreen) {
  set_labels({"A"});
  // 344 + 16 = 360 wide, 104 + 16 = 120 high.
  const struct {
    // The last position that fits is x 640 - 360 = 280 and y 480 - 120 = 360. A box at (600, 400)
    // is brought back to it, while a negative position stays as given.
    std::int32_t x, y;
    std::vector<std::int16_t> placed;
  } cases[] = {
      {600, 400, {280, 360, 639, 479}},
      {-50, -20, {-50, -20, 309, 99}},
      {280, 360, {280, 360, 639, 479}},
  };
  for (const auto& c : cases) {
    const std::uint32_t box = open(c.x, c.y, std::string(50, 'A'));
    EXPECT_EQ(placement_of(box), c.placed);
    EXPECT_TRUE(UiControl(box).has(kControlRedrawMoved));
    close(box);
  }
}

TEST_F(MessageBoxTest, ABoxWithoutLabelsHasNoButtons) {
  set_labels({});
  const std::uint32_t box = open(10, 10, "AB");
  const std::vector<std::uint32_t> children = children_of(box);
  // The buttons hang below the text area, the last child, so an empty list there means that none
  // were made.
  EXPECT_TRUE(children_of(children.back()).empty());
  close(box);
  EXPECT_EQ(CursorShapeState::stack_depth.get(), 0);
}

TEST_F(MessageBoxTest, TheVoiceStartsWithinBoundedServicesAndCloseReleasesIt) {
  set_labels({"A"});
  const struct {
    const char* what;
    std::uint8_t voices;
    std::uint32_t exists, loaded, voice_name;
    // With 2 here the sound plays at the third service. A sound that does not load is given up
    // after 100 services and leaves the voice at 0, so opening cannot hang. With voices off, no
    // resource or no name there is no wait.
    unsigned starts_after;
    std::uint32_t voice;
    std::size_t services;
  } cases[] = {
      {"plays after three services", 1, 1, kTextDialogVoice, kTextDialogVoiceName, 2, kTextDialogVoice, 3},
      {"never loads", 1, 1, 0, kTextDialogVoiceName, 1000, 0, 100},
      {"voices off", 0, 1, kTextDialogVoice, kTextDialogVoiceName, 0, 0, 0},
      {"no such resource", 1, 0, kTextDialogVoice, kTextDialogVoiceName, 0, 0, 0},
      {"no name", 1, 1, kTextDialogVoice, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    wr8(kVoicesSetting, c.voices);
    exists_ = c.exists;
    loaded_ = c.loaded;
    starts_after_ = c.starts_after;
    polls_ = 0;
    // The log and the recorder keep growing, so they are emptied before the calls of a case are
    // counted.
    g_dialog_fakes.log.clear();
    recorder_.clear();
    const std::uint32_t box = open(10, 10, "AB", c.voice_name);
    EXPECT_EQ(MessageBox(box).voice().get(), c.voice);
    EXPECT_EQ(services(), c.services);
    EXPECT_EQ(CursorShapeState::stack_depth.get(), 1);
    // The modal loop calls the address in this word during its passes. Closing has to clear it, or
    // the callback would run on in the next dialog.
    wr32(kDialogPassCallback, 0x1234);
    close(box);
    EXPECT_EQ(rd32(kDialogPassCallback), 0u);
    EXPECT_EQ(CursorShapeState::stack_depth.get(), 0);
    const auto releases = recorder_.calls_of(GameFn::sound_release);
    // A voice that was obtained is released once, and a voice of 0 is not released.
    EXPECT_EQ(releases.size(), c.voice != 0 ? 1u : 0u);
    // The portrait goes before the record does.
    EXPECT_EQ(recorder_.calls_of(GameFn::sprite_delete),
              (std::vector<RecordedCall>{{GameFn::sprite_delete, {box + 140, 0}}}));
  }
}

// A portrait without a numbered text: the box is built as ever, with an
// empty portrait that close takes out of the sprite list.
TEST_F(MessageBoxTest, APortraitWithoutANumberedTextIsEmpty) {
  lose_portrait_text();
  set_labels({"YES", "NO"});
  const std::uint32_t box = open(10, 10, "AB");
  expect_empty_portrait(box);
  // The panel's four strips, the portrait frame and the text area.
  EXPECT_EQ(children_of(box).size(), 6u);
  // The portrait lies inside the box's own block, at offset 140, and is linked into the sprite
  // list. Closing must unlink it, or the list would point into released memory.
  EXPECT_EQ(rd32(kSpriteListHead), box + 140);
  close(box);
  EXPECT_EQ(rd32(kSpriteListHead), 0u);
}

TEST_F(MessageBoxTest, APressOnAButtonEndsTheLoopWithItsIndex) {
  set_labels({std::string(7, 'A'), std::string(10, 'A')});
  // The box at (10, 10): text area from (18, 18), buttons at x 47..197 and
  // 197..347, rows 101..122.
  const std::uint32_t controls = control_count();
  const struct {
    const char* what;
    // The first record is read before the first pass and lies outside the box. The second moves
    // onto a button, so the arrival is an event of its own ahead of the press. An x of 250 falls
    // into the second button and gives index 1, an x of 60 into the first and gives 0.
    std::vector<ScriptedMouse> mouse;
    std::int32_t result;
  } cases[] = {
      {"a click on the second",
       {{5, 5}, {250, 110}, {250, 110, 1, 1}, {250, 110, 0, 0, 1}},
       1},
      {"press, hold, release on the first",
       {{5, 5}, {60, 110}, {60, 110, 1, 1}, {60, 110, 1}, {61, 110, 0, 0, 1}},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_dialog_fakes.mouse.assign(c.mouse.begin(), c.mouse.end());
    g_dialog_fakes.mouse_reads = 0;
    wr32(kGameClock, 700);
    const std::uint32_t box = open(10, 10, std::string(50, 'A'));
    EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::run_modal_dialog>(box, 1u)), c.result);
    close(box);
    EXPECT_TRUE(g_dialog_fakes.mouse.empty());
    EXPECT_EQ(MouseInput(kCurrentMouseInput).left_releases().get(), 0);
    EXPECT_EQ(rd32(kGameClock), 700u);
    EXPECT_EQ(control_count(), controls);
    // The pointer's arrival drew the button with the highlight icon.
    bool highlighted = false;
    // The second argument is the index of the item in its bundle.
    for (const RecordedCall& call : recorder_.calls_of(GameFn::get_bundle_item))
      highlighted |= call.arguments[1] == 9;
    EXPECT_TRUE(highlighted);
    // Without this the next case would find the highlight call of this one and pass without its
    // own.
    recorder_.clear();
  }
}

TEST_F(MessageBoxTest, AControlThatCannotBeAllocatedEndsTheGame) {
  // The 56-byte blocks are the root's four strips, the portrait frame, the
  // text area and the buttons in turn.
  set_labels({"A", "B"});
  // Strips are allocations 1 to 4, so 5 is the portrait frame, 6 the text area and 8 the second
  // button.
  for (const int nth : {5, 6, 8}) expect_out_of_memory_end(UiControl::kBytes, nth, [] { open(10, 10, "AB"); });
}

}  // namespace
