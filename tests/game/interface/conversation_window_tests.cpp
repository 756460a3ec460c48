/*
 * Drives the conversation window's open, close, input and pass-check routines through game_call
 * and judges them by guest memory and by the calls that recorder_ logs. SetUp puts the
 * conversation settings back to a neutral state, and a test then changes the few it needs before
 * calling open. Opening lays out the children, starts the talk sequences and installs the pass
 * callback; closing undoes this, after which the block is released. The settings, the clock and
 * the text buffer are shared guest memory, so their values must be in place before the window is
 * opened.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/registry/registry.h"
#include "game/debug/mouse_input.h"
#include "game/interface/conversation_window.h"
#include "game/interface/control_tree.h"
#include "game/pictures/sprite_globals.h"
#include "game/interface/modal_dialog.h"
#include "game/records/cursor_shape_state.h"
#include "game/records/game_clock.h"
#include "game/records/dialogue_state.h"
#include "game/shell/menu_controls.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/interface/text_dialog_test.h"
#include "tests/game/support/dialog_fakes.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

// Guest addresses that mostly serve as identities to compare in recorded calls. Words are written
// at just two of them, kTalkPartnerRecord and kTalkObject.
constexpr std::uint32_t kTalkLayoutSprite = 0x00674000;
constexpr std::uint32_t kTalkPartner = 0x00675000;
constexpr std::uint32_t kTalkPartnerRecord = 0x00676000;
constexpr std::uint32_t kTalkObject = 0x00677000;
constexpr std::uint32_t kTalkObjectSprite = 0x00678000;
constexpr std::uint32_t kTalkAnchorSprite = 0x00679000;

// Guest calls take 32-bit words, so -1 travels as 0xFFFFFFFF.
std::uint32_t word(std::int32_t value) { return static_cast<std::uint32_t>(value); }

// The test font's glyphs are 6 pixels wide; the style's tiles and borders
// are 8 pixels.
class ConversationWindowTest : public TextDialogTest {
 protected:
  // The base SetUp comes first. An anchor x of -1 selects the text presentation, and remembered
  // coordinates of -1 let a window open where the caller asks.
  void SetUp() override {
    TextDialogTest::SetUp();
    set_conversation_anchor(word(-1), word(-1), 0);
    set_conversation_layout(0, -1);
    ConversationSettings::remembered_x.set(-1);
    ConversationSettings::remembered_y.set(-1);
    kDialogueSpeakerSprite.set(0);
    wr8(kMenuSwitchSetting, 0);
    // Reads object_speaker_ at call time, so a test can change the answer after SetUp. Any other
    // speaker resolves to 0, meaning no object.
    recorder_.fake(GameFn::object_resolve, 1, [this](const RecordedCall& c) {
      return static_cast<std::int32_t>(c.arguments[0]) == object_speaker_ ? kTalkObject : 0u;
    });
    // Every sprite links to the same record, whose first word a test sets to the partner's speaker
    // number.
    recorder_.fake(GameFn::sprite_get_linked_record, 1,
                   [](const RecordedCall&) { return kTalkPartnerRecord; });
    recorder_.fake(GameFn::sprite_get_state_flags, 1, [](const RecordedCall&) { return 1u; });
    recorder_.fake(GameFn::sprite_get_flags, 1,
                   [this](const RecordedCall&) { return scene_shown_ ? 1u : 0u; });
    recorder_.fake(GameFn::invalidate_control, 4);
    wr32(kTalkObject + kObjectSprite, kTalkObjectSprite);
    wr32(kTalkObject + kObjectSpriteState, 1);
  }

  // Allocates the block, opens the window in it and returns the address, which the caller must
  // hand to close. The text goes into one shared buffer, so a second open overwrites it. By
  // default speaker 3 talks without a voice; sequence 30 is for the scene sprite at opening and 32
  // at closing.
  static std::uint32_t open(std::int32_t x, std::int32_t y, const std::string& text,
                            std::int32_t speaker = 3, std::uint32_t voice = 0,
                            std::int32_t talk = 30, std::int32_t end = 32) {
    poke_text(kTextDialogText, text);
    const std::uint32_t window =
        game_call<GameFn::mem_alloc_2>(ConversationWindow::kWindowBytes, 0u, 0u);
    EXPECT_EQ(game_call<GameFn::open_conversation_window>(window, x, y, kTextDialogText, speaker,
                                                          voice, talk, end),
              window);
    return window;
  }
  // The close routine returns the window's address and leaves the block allocated, so the release
  // has to follow it.
  static void close(std::uint32_t window) {
    game_call<GameFn::mem_release>(game_call<GameFn::close_conversation_window>(window));
  }
  std::vector<RecordedCall> sequences() const {
    return recorder_.calls_of(GameFn::sprite_set_sequence);
  }

  // The default of -100 equals no speaker number used here, so nothing resolves until a test sets
  // it.
  std::int32_t object_speaker_ = -100;
  bool scene_shown_ = true;
};

TEST_F(ConversationWindowTest, AOneLineTextRaisesTheTopMarginAndSizesThePanel) {
  // 44 below 78: top margin 16 + 11, height 12 + 44 - 27 = 29; with the
  // margins 68, a 72-pixel panel; 10 characters (60 pixels) + 37 -> 104.
  wr32(kGameClock, 1000);
  const std::uint32_t window = open(100, 50, "ABCDEFGHIJ");
  const ConversationWindow view(window);
  EXPECT_EQ(view.top_margin().get(), 27);
  EXPECT_EQ(view.bottom_margin().get(), 12);
  EXPECT_EQ(view.left_margin().get(), 29);
  EXPECT_EQ(view.line_gap().get(), 8);
  // Ten characters add no reading time, so the deadline equals the clock. The 25 characters below
  // add 300, which is 150 for each of the two steps.
  EXPECT_EQ(view.deadline().get(), 1000);
  EXPECT_EQ(rd32(kDialogPassCallback), guest_address_of(GameFn::conversation_pass_check));
  const std::vector<std::uint32_t> children = children_of(window);
  ASSERT_GE(children.size(), 3u);
  // The last child is the text area and the one before it the portrait frame, whose negative left
  // edge lets it stick out of the window.
  EXPECT_EQ(placement_of(children.back()), (std::vector<std::int16_t>{8, 8, 112, 80}));
  EXPECT_EQ(placement_of(children[children.size() - 2]),
            (std::vector<std::int16_t>{-25, 17, 5, 74}));
  // The panel plus an 8-pixel border on both sides gives 104 + 16 = 120 by 72 + 16 = 88. The far
  // edges are inclusive: 100 + 120 - 1 = 219 and 50 + 88 - 1 = 137.
  EXPECT_EQ(placement_of(window), (std::vector<std::int16_t>{100, 50, 219, 137}));
  close(window);
  EXPECT_EQ(rd32(kDialogPassCallback), 0u);
  EXPECT_EQ(CursorShapeState::stack_depth.get(), 0);

  // 25 characters: two reading steps.
  wr32(kGameClock, 1000);
  const std::uint32_t longer = open(100, 50, std::string(25, 'A'));
  EXPECT_EQ(ConversationWindow(longer).deadline().get(), 1300);
  close(longer);
}

TEST_F(ConversationWindowTest, PlacementKeepsTheWindowOnTheScreenAndFollowsADrag) {
  // 120 wide: from x 600 to 520; 60 characters wrap into two lines.
  const struct {
    std::int32_t x;
    std::int16_t placed;
  } cases[] = {{600, 520}, {-50, -50}, {520, 520}};
  // Only the right side is limited here: 520 + 120 - 1 = 639 is the last column, so 520 stays and
  // 600 is pulled back, while -50 is kept. These windows close with press_x untouched and the next
  // still opens where asked, so an undragged close remembers nothing.
  for (const auto& c : cases) {
    const std::uint32_t window = open(c.x, 50, "ABCDEFGHIJ");
    EXPECT_EQ(placement_of(window)[0], c.placed);
    close(window);
  }
  // A dragged window is remembered: the next opens there whatever asked.
  const std::uint32_t dragged = open(100, 50, "ABCDEFGHIJ");
  // A press_x set by hand marks the window as dragged, which makes close store left and top as the
  // remembered position.
  ConversationWindow(dragged).press_x().set(5);
  ConversationWindow(dragged).left().set(44);
  ConversationWindow(dragged).top().set(66);
  close(dragged);
  EXPECT_EQ(ConversationSettings::remembered_x.get(), 44);
  EXPECT_EQ(ConversationSettings::remembered_y.get(), 66);
  const std::uint32_t next = open(300, 300, "ABCDEFGHIJ");
  EXPECT_EQ(placement_of(next)[0], 44);
  EXPECT_EQ(placement_of(next)[1], 66);
  close(next);
}

// Two choices are checked separately. The talker is the layout sprite when its speaker matches and
// is not -1, otherwise the window's own portrait. The scene sprite is the dialogue partner or the
// object resolved for the speaker, and may be absent.
TEST_F(ConversationWindowTest, TheTalkingSpriteIsTheLayoutThePartnerOrTheResolvedObject) {
  // The portrait lives inside the window's block, so its address is known only once the window is
  // open.
  const std::uint32_t portrait_offset = 140;
  struct Case {
    const char* what;
    std::int32_t speaker, layout_speaker;
    std::uint32_t partner;
    std::int32_t partner_speaker, object_speaker;
    std::uint32_t talker;  // the sprite playing 2 and 1, or the portrait (0)
    std::uint32_t scene;   // the scene sprite playing 30 and 32, or 0
    bool shown = true;
  };
  // In the case named "the resolved object" speaker 20 matches the partner's record as well as the
  // object, and the object's sprite is the one expected. In the last case the partner matches, but
  // scene_shown_ is false, so only the portrait talks.
  const Case cases[] = {
      {"layout", 5, 5, 0, 0, -100, kTalkLayoutSprite, 0},
      {"no speaker never uses the layout", -1, -1, 0, 0, -100, 0, 0},
      {"the dialogue partner", 3, 9, kTalkPartner, 3, -100, 0, kTalkPartner},
      {"a partner for another speaker, the object", 3, 9, kTalkPartner, 4, 3, 0,
       kTalkObjectSprite},
      {"the resolved object", 20, 9, kTalkPartner, 20, 20, 0, kTalkObjectSprite},
      {"nobody in the scene", 3, 9, 0, 0, -100, 0, 0},
      {"the partner not shown", 3, 9, kTalkPartner, 3, -100, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_conversation_layout(kTalkLayoutSprite, c.layout_speaker);
    kDialogueSpeakerSprite.set(c.partner);
    wr32(kTalkPartnerRecord, word(c.partner_speaker));
    object_speaker_ = c.object_speaker;
    scene_shown_ = c.shown;
    recorder_.clear();
    const std::uint32_t window = open(100, 50, "ABCDEFGHIJ", c.speaker);
    const std::uint32_t talker = c.talker != 0 ? c.talker : window + portrait_offset;
    // Order counts in this comparison: the talker starts sequence 2 before the scene sprite gets
    // its talk sequence 30.
    std::vector<RecordedCall> expected{{GameFn::sprite_set_sequence, {talker, 2}}};
    if (c.scene != 0) expected.push_back({GameFn::sprite_set_sequence, {c.scene, 30}});
    EXPECT_EQ(sequences(), expected);
    // Cleared so that the second comparison sees just what closing does: sequence 1 for the
    // talker, then 32 for the scene sprite.
    recorder_.clear();
    close(window);
    expected = {{GameFn::sprite_set_sequence, {talker, 1}}};
    if (c.scene != 0) expected.push_back({GameFn::sprite_set_sequence, {c.scene, 32}});
    EXPECT_EQ(sequences(), expected);
  }
}

TEST_F(ConversationWindowTest, KeysAndPressesEndTheLineOrReplayTheVoices) {
  const std::uint32_t window = open(100, 50, "ABCDEFGHIJ", 3, kTextDialogVoiceName);
  const std::uint32_t area = children_of(window).back();
  // Scratch guest memory for one handler entry and, 0x100 bytes above it, the event record. The
  // handler finds its window through the entry's caller value.
  const std::uint32_t entry = kControlTestData + 0x38000, event = entry + 0x100;
  UiHandler(entry).caller_value().set(window);
  // The entry's kind decides whether the event is read as a key or as a mouse record. A result of
  // 0 ends the line, and -1 keeps the window open.
  const auto handle = [&](std::uint8_t kind) {
    UiHandler(entry).kind().set(kind);
    return static_cast<std::int32_t>(
        game_call<GameFn::conversation_input_handler>(area, entry, event));
  };
  wr32(event, 'x');
  EXPECT_EQ(handle(kKeyHandler), 0);
  wr32(event, 8);
  EXPECT_EQ(handle(kKeyHandler), 0);  // the window's own voice
  EXPECT_TRUE(recorder_.calls_of(GameFn::dialogue_play_voice).empty());
  // With no voice of its own, the same key 8 takes the other path: it asks for the dialogue's
  // voice once and the line stays open.
  ConversationWindow(window).voice().set(0);
  EXPECT_EQ(handle(kKeyHandler), -1);
  EXPECT_EQ(recorder_.calls_of(GameFn::dialogue_play_voice).size(), 1u);

  // A press already released ends without waiting or stopping the talk.
  recorder_.clear();
  MouseInput(event).buttons().set(0);
  EXPECT_EQ(handle(kMouseEventHandler), 0);
  EXPECT_TRUE(sequences().empty());
  EXPECT_EQ(g_dialog_fakes.mouse_reads, 0u);
  // A held press stops the talk and waits for the release.
  MouseInput(event).buttons().set(1);
  // Two records still hold the button and the third carries the release, so the wait must read
  // exactly three. The release count is then cleared from the current record, so it cannot be
  // taken for a new release.
  g_dialog_fakes.mouse.assign({{0, 0, 1}, {0, 0, 1}, {0, 0, 0, 0, 1}});
  EXPECT_EQ(handle(kMouseEventHandler), 0);
  EXPECT_EQ(g_dialog_fakes.mouse_reads, 3u);
  EXPECT_EQ(MouseInput(kCurrentMouseInput).left_releases().get(), 0);
  EXPECT_EQ(sequences().size(), 1u);
  close(window);
}

TEST_F(ConversationWindowTest, ThePassCheckEndsTheLineByVoiceOrDeadline) {
  // The deadline itself does not end the line: with a deadline of 1000, clock 1000 continues and
  // 1001 ends. A window with a voice ignores the clock, so 5000 goes on while it plays and 0 ends
  // once it has stopped. With the text option set, the pass callback goes but the result stays -1,
  // so the window remains up.
  const struct {
    const char* what;
    std::uint32_t voice;
    std::uint32_t clock;
    bool playing;
    std::uint8_t text_option;
    std::int32_t result;
    bool ended;
  } cases[] = {
      {"before the deadline", 0, 1000, false, 0, -1, false},
      {"past the deadline", 0, 1001, false, 0, 0, true},
      {"past the deadline, text kept", 0, 1001, false, 1, -1, true},
      {"voice playing", kTextDialogVoice, 5000, true, 0, -1, false},
      {"voice stopped", kTextDialogVoice, 0, false, 0, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    wr32(kGameClock, 1000);
    const std::uint32_t window = open(100, 50, "ABC");
    // The voice is set after opening, so every case starts from the same window and the same
    // deadline of 1000.
    ConversationWindow(window).voice().set(c.voice);
    wr8(kMenuSwitchSetting, c.text_option);
    wr32(kGameClock, c.clock);
    // Zero gives the playing case and 1000 the stopped one; the poll count restarts because
    // earlier cases have already polled.
    starts_after_ = c.playing ? 0 : 1000;
    polls_ = 0;
    EXPECT_EQ(static_cast<std::int32_t>(
                  game_call<GameFn::conversation_pass_check>(window, 0u, 0u)),
              c.result);
    // An ended line has removed its own callback and zeroed its voice, even where the result is
    // -1.
    EXPECT_EQ(rd32(kDialogPassCallback) == 0, c.ended);
    EXPECT_EQ(ConversationWindow(window).voice().get(), c.ended ? 0u : c.voice);
    wr8(kMenuSwitchSetting, 0);
    close(window);
  }
}

// An anchor together with a voice selects the voice-only presentation: no text lines are built,
// the anchor's sprite is hidden and the portrait takes its place at (75, 400). Closing reverses
// the exchange.
TEST_F(ConversationWindowTest, AHeardLineStandsThePortraitAtTheAnchor) {
  set_conversation_anchor(75, 400, kTalkAnchorSprite);
  const std::uint32_t window = open(100, 50, "ABCDEFGHIJ", 3, kTextDialogVoiceName);
  EXPECT_EQ(children_of(window).size(), 1u);  // the catcher alone
  EXPECT_EQ(ConversationWindow(window).lines().get(), 0u);
  EXPECT_EQ(recorder_.calls_of(GameFn::sprite_hide),
            (std::vector<RecordedCall>{{GameFn::sprite_hide, {kTalkAnchorSprite, 0}}}));
  EXPECT_EQ(recorder_.calls_of(GameFn::sprite_set_position),
            (std::vector<RecordedCall>{{GameFn::sprite_set_position, {window + 140, 75, 400, 0}}}));
  // The portrait can be viewed as a control, so its rectangle is moved by hand to see which area
  // closing paints over.
  const UiControl portrait(window + 140);
  portrait.left().set(60);
  portrait.top().set(430);
  portrait.right().set(90);
  portrait.bottom().set(500);  // leaves the screen: the fill stays inside
  recorder_.fake(GameFn::fill_screen_rect, 5);
  recorder_.clear();
  close(window);
  // Three edges pass through unchanged; the bottom edge of 500 is cut to 479, the last row of the
  // screen.
  EXPECT_EQ(recorder_.calls_of(GameFn::fill_screen_rect),
            (std::vector<RecordedCall>{{GameFn::fill_screen_rect, {60, 430, 90, 479, 128}}}));
  EXPECT_EQ(recorder_.calls_of(GameFn::sprite_show).back(),
            (RecordedCall{GameFn::sprite_show, {kTalkAnchorSprite, 0}}));
  // The portrait is invalidated before the window goes; the third argument points 32 bytes into
  // the portrait, since 140 + 32 = 172.
  EXPECT_EQ(recorder_.calls_of(GameFn::invalidate_control).front(),
            (RecordedCall{GameFn::invalidate_control, {window + 140, 4, window + 172, 1}}));
  EXPECT_FALSE(portrait.has(kControlOpaque | kControlLayerGuard));
}

// A speaker without a numbered text: the line is shown or heard as ever,
// with an empty portrait in either presentation, and close takes the
// portrait out of the sprite list.
TEST_F(ConversationWindowTest, ASpeakerWithoutANumberedTextTalksWithAnEmptyPortrait) {
  lose_portrait_text();
  // The seven children are the root's four strips, the catcher, the portrait frame and the text
  // area. The voice-only window keeps the catcher alone.
  const struct {
    const char* what;
    std::int16_t anchor_x;
    std::uint32_t voice;
    std::size_t children;
  } cases[] = {{"text presentation", -1, 0, 7}, {"voice-only presentation", 75, kTextDialogVoiceName, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    set_conversation_anchor(word(c.anchor_x), 400, 0);
    recorder_.clear();
    const std::uint32_t window = open(100, 50, "ABCDEFGHIJ", 3, c.voice);
    expect_empty_portrait(window);
    EXPECT_EQ(children_of(window).size(), c.children);
    // The window holds the loaded voice, not the address of the name that open was given.
    EXPECT_EQ(ConversationWindow(window).voice().get(), c.voice != 0 ? kTextDialogVoice : 0u);
    EXPECT_EQ(rd32(kSpriteListHead), window + 140);
    close(window);
    EXPECT_EQ(rd32(kSpriteListHead), 0u);
  }
}

// The cursor depth must balance even when busy_deadline changes while the window is open, so
// opening and closing see different combinations of zero and 77.
TEST_F(ConversationWindowTest, OpenAndCloseCyclesLeaveTheCursorDepthWhereItWas) {
  set_conversation_anchor(75, 400, 0);
  for (int cycle = 0; cycle < 45; ++cycle) {
    // By cycle modulo 3 the deadline is 0 then 77, 77 then 0, or 77 at both ends. The voice
    // alternates by 2, so all six combinations recur every six cycles and a leak would add up.
    CursorShapeState::busy_deadline.set(cycle % 3 == 0 ? 0 : 77);
    const std::uint32_t voice = cycle % 2 == 0 ? kTextDialogVoiceName : 0u;
    const std::uint32_t window = open(100, 50, "ABC", 3, voice);
    CursorShapeState::busy_deadline.set(cycle % 3 == 1 ? 0 : 77);
    close(window);
    ASSERT_EQ(CursorShapeState::stack_depth.get(), 0) << cycle;
  }
}

TEST_F(ConversationWindowTest, TheDialogueEnginesThreeStepsLeaveNothingBehind) {
  loaded_ = kTextDialogVoice;
  starts_after_ = 0;
  // Baselines are taken before the window exists, so they count nothing of its own.
  const std::uint32_t controls = control_count();
  const std::size_t blocks = live_heap_blocks().size();
  wr32(kGameClock, 900);
  g_dialog_fakes.mouse_reads = 0;
  const std::uint32_t window = open(320, 240, "Hello there, traveller.", 3, kTextDialogVoiceName);
  // The voice stops after a few passes.
  g_dialog_fakes.after_mouse_read = [this](unsigned reads) {
    if (reads == 4) starts_after_ = 1'000'000, polls_ = 0;
  };
  // From the fourth mouse read the voice counts as stopped, so the pass check ends the loop with
  // 0. The clock stays at 900 throughout, so no deadline can be what ended it.
  EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::run_modal_dialog>(window, 1u)), 0);
  close(window);
  // The hook captures this test object while g_dialog_fakes is global, so it must not outlive the
  // test.
  g_dialog_fakes.after_mouse_read = nullptr;
  EXPECT_EQ(rd32(kGameClock), 900u);
  EXPECT_EQ(control_count(), controls);
  EXPECT_EQ(live_heap_blocks().size(), blocks);
  EXPECT_EQ(CursorShapeState::stack_depth.get(), 0);
  EXPECT_EQ(recorder_.calls_of(GameFn::sound_release).size(), 1u);
}

// The failing allocation is picked by size and position. The window's own block is larger than 56
// bytes, since the portrait alone starts at 140, so it does not shift the count.
TEST_F(ConversationWindowTest, AControlThatCannotBeAllocatedEndsTheGame) {
  // The 56-byte blocks are the catcher, the portrait frame and the text
  // area in turn (the root's four strips come first).
  for (const int nth : {5, 6, 7}) expect_out_of_memory_end(UiControl::kBytes, nth, [] { open(100, 50, "ABC"); });
}

}  // namespace
