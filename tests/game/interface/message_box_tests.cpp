#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/debug/mouse_input.h"
#include "game/interface/dialog_text_panel.h"
#include "game/interface/message_box.h"
#include "game/interface/modal_dialog.h"
#include "game/locations/cursor_shape_state.h"
#include "game/screen/game_clock.h"
#include "game/shell/menu_controls.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/interface/dialog_test.h"
#include "tests/game/support/dialog_fakes.h"
#include "tests/game/support/game_call_recorder.h"

namespace {

constexpr std::uint32_t kBoxTexts = kControlTestData + 0x30000;
constexpr std::uint32_t kBoxLabels = kBoxTexts + 0x800;
constexpr std::uint32_t kBoxVoiceName = kBoxTexts + 0xC00;
constexpr std::uint32_t kBoxVoiceEntry = 0x00673000;
constexpr std::uint32_t kBoxPortraitName = kBoxTexts + 0xD00;

// A box in a style of 8-pixel tiles and borders; the test font's glyphs are
// 6 pixels wide. The sprite and sound layers are faked: the portrait is the
// record's own memory, the voice plays after a number of services.
class MessageBoxTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    poke_square_style(kDialogFrameStyle, 8);
    poke_text(kBoxPortraitName, "FACE");
    recorder_.fake(GameFn::get_numbered_text, 1, [](const RecordedCall&) { return kBoxPortraitName; });
    recorder_.fake(GameFn::sprite_create, 3, [](const RecordedCall& c) { return c.arguments[0]; });
    recorder_.fake(GameFn::sprite_delete, 2, [](const RecordedCall& c) { return c.arguments[0]; });
    for (GameFn fn : {GameFn::sprite_set_sequence, GameFn::sprite_show, GameFn::control_set_layer,
                      GameFn::sprite_set_position, GameFn::get_bundle_item,
                      GameFn::draw_picture_clipped})
      recorder_.fake(fn, 2);
    recorder_.fake(GameFn::resource_exists, 1, [this](const RecordedCall&) { return exists_; });
    recorder_.fake(GameFn::sound_load, 3, [this](const RecordedCall&) { return loaded_; });
    recorder_.fake(GameFn::sound_play, 2);
    recorder_.fake(GameFn::sound_release, 1);
    recorder_.fake(GameFn::sound_is_playing, 1, [this](const RecordedCall&) {
      return ++polls_ > starts_after_ ? 1u : 0u;
    });
    wr8(kVoicesSetting, 1);
  }

  void set_labels(const std::vector<std::string>& labels) {
    for (std::uint32_t i = 0; i < labels.size(); ++i) {
      poke_text(kBoxTexts + 0x100 + 0x80 * i, labels[i]);
      wr32(kBoxLabels + 4 * i, kBoxTexts + 0x100 + 0x80 * i);
    }
    wr32(kBoxLabels + 4 * static_cast<std::uint32_t>(labels.size()), 0);
  }
  static std::uint32_t open(std::int32_t x, std::int32_t y, const std::string& text,
                            std::uint32_t voice = 0) {
    poke_text(kBoxTexts, text);
    const std::uint32_t box =
        game_call<GameFn::mem_alloc_2>(MessageBox::kMessageBoxBytes, 0u, 0u);
    EXPECT_EQ(game_call<GameFn::open_message_box>(box, x, y, kBoxTexts, kBoxLabels, 4, voice), box);
    return box;
  }
  static void close(std::uint32_t box) {
    game_call<GameFn::mem_release>(game_call<GameFn::close_message_box>(box));
  }
  std::size_t services() const {
    std::size_t n = 0;
    for (const std::string& line : g_dialog_fakes.log) n += line == "sound";
    return n;
  }

  GameCallRecorder recorder_;
  std::uint32_t exists_ = 1, loaded_ = kBoxVoiceEntry;
  unsigned polls_ = 0, starts_after_ = 0;
};

TEST_F(MessageBoxTest, ButtonsShareTheTextWidthOrWidenIt) {
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> labels;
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
    EXPECT_EQ(MessageBox(box).top_margin().get(), 26);
    const std::vector<std::uint32_t> buttons = children_of(area);
    ASSERT_EQ(buttons.size(), c.labels.size());
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      const auto left = static_cast<std::int16_t>(29 + i * c.button_width);
      EXPECT_EQ(placement_of(buttons[i]),
                (std::vector<std::int16_t>{left, 83,
                                           static_cast<std::int16_t>(left + c.button_width), 104}));
    }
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
  EXPECT_TRUE(children_of(children.back()).empty());
  close(box);
  EXPECT_EQ(CursorShapeState::stack_depth.get(), 0);
}

TEST_F(MessageBoxTest, TheVoiceStartsWithinBoundedServicesAndCloseReleasesIt) {
  set_labels({"A"});
  poke_text(kBoxVoiceName, "LINE");
  const struct {
    const char* what;
    std::uint8_t voices;
    std::uint32_t exists, loaded, voice_name;
    unsigned starts_after;
    std::uint32_t voice;
    std::size_t services;
  } cases[] = {
      {"plays after three services", 1, 1, kBoxVoiceEntry, kBoxVoiceName, 2, kBoxVoiceEntry, 3},
      {"never loads", 1, 1, 0, kBoxVoiceName, 1000, 0, 100},
      {"voices off", 0, 1, kBoxVoiceEntry, kBoxVoiceName, 0, 0, 0},
      {"no such resource", 1, 0, kBoxVoiceEntry, kBoxVoiceName, 0, 0, 0},
      {"no name", 1, 1, kBoxVoiceEntry, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    wr8(kVoicesSetting, c.voices);
    exists_ = c.exists;
    loaded_ = c.loaded;
    starts_after_ = c.starts_after;
    polls_ = 0;
    g_dialog_fakes.log.clear();
    recorder_.clear();
    const std::uint32_t box = open(10, 10, "AB", c.voice_name);
    EXPECT_EQ(MessageBox(box).voice().get(), c.voice);
    EXPECT_EQ(services(), c.services);
    EXPECT_EQ(CursorShapeState::stack_depth.get(), 1);
    wr32(kDialogPassCallback, 0x1234);
    close(box);
    EXPECT_EQ(rd32(kDialogPassCallback), 0u);
    EXPECT_EQ(CursorShapeState::stack_depth.get(), 0);
    const auto releases = recorder_.calls_of(GameFn::sound_release);
    EXPECT_EQ(releases.size(), c.voice != 0 ? 1u : 0u);
    // The portrait goes before the record does.
    EXPECT_EQ(recorder_.calls_of(GameFn::sprite_delete),
              (std::vector<RecordedCall>{{GameFn::sprite_delete, {box + 140, 0}}}));
  }
}

TEST_F(MessageBoxTest, APressOnAButtonEndsTheLoopWithItsIndex) {
  set_labels({std::string(7, 'A'), std::string(10, 'A')});
  // The box at (10, 10): text area from (18, 18), buttons at x 47..197 and
  // 197..347, rows 101..122.
  const std::uint32_t controls = control_count();
  const struct {
    const char* what;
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
    for (const RecordedCall& call : recorder_.calls_of(GameFn::get_bundle_item))
      highlighted |= call.arguments[1] == 9;
    EXPECT_TRUE(highlighted);
    recorder_.clear();
  }
}

}  // namespace
