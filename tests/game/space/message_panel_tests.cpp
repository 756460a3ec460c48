// The message panels: the ring of lines each post fills, muting, the drawing
// of the newest shown lines with its scroll step, and the posting of the
// ships' own texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/host/diagnostic_entries.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/panel_test.h"
#include "tests/game/support/space_test.h"

namespace {

void post(std::int32_t panel, std::uint32_t text) {
  game_call_named_entry<GameFn::N_dbg_msg>(panel, text);
}

// The address comes from the block pointer as it stands at this call, so a panel taken before the
// block is freed or made anew must be asked for again. The number is not checked: panel 3 simply
// starts three panel sizes into the block.
MessagePanel panel_of(std::int32_t number) {
  return MessagePanel(kMessagePanelBlock.get() +
                      MessagePanel::kBytes * static_cast<std::uint32_t>(number));
}

class MessagePanelTest : public SpaceTest {
 protected:
  static constexpr std::uint32_t kText = 0x5F0000;

  static void post_text(std::int32_t panel, const std::string& text) {
    // The bytes are made non-zero first, so whatever follows the end of the text is 0xEE. A post
    // that copied past the end would leave 0xEE in the line instead of zeros. The longest text
    // posted here, 54 characters, fits in the 64 bytes.
    poke_bytes(kText, std::vector<std::uint8_t>(64, 0xEE));
    poke_text(kText, text);
    post(panel, kText);
  }
};

TEST_F(MessagePanelTest, TheWriterThatLapsTheShownLineMovesItOn) {
  for (int i = 0; i < 15; ++i) post_text(3, "line " + std::to_string(i));
  const MessagePanel panel = panel_of(3);
  EXPECT_EQ(panel.write_index().get(), 0);
  EXPECT_EQ(panel.shown_index().get(), 1);
  EXPECT_EQ(peek_text(panel.line(14)), "line 14");

  post_text(3, "line 15");
  EXPECT_EQ(peek_text(panel.line(0)), "line 15");
  EXPECT_EQ(panel.write_index().get(), 1);
  EXPECT_EQ(panel.shown_index().get(), 2);
}

TEST_F(MessagePanelTest, ALineTakesFiftyCharactersPaddedWithZeros) {
  struct Case {
    std::string text, line;
  };
  const std::string fifty(50, 'x');
  const Case cases[] = {{"Hull breach", "Hull breach"}, {fifty, fifty}, {fifty + "tail", fifty}, {"", ""}};
  std::int32_t index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    post_text(0, c.text);
    const std::vector<std::uint8_t> line = peek_bytes(panel_of(0).line(index), MessagePanel::kLineBytes);
    std::vector<std::uint8_t> expected(c.line.begin(), c.line.end());
    // The whole line is compared, so the part behind the text must be zero and not the 0xEE of the
    // posting buffer.
    expected.resize(MessagePanel::kLineBytes, 0);
    EXPECT_EQ(line, expected);
    EXPECT_EQ(panel_of(0).write_index().get(), ++index);
  }
}

TEST_F(MessagePanelTest, AMutedPanelDropsPostsUntilUnmuted) {
  // The panel number picks a mask bit modulo 32: 33 sets bit 1, so panel 1 falls silent, and
  // unmuting panel 1 below clears that same bit.
  game_call<GameFn::message_panel_mute>(33);
  post_text(1, "dropped");
  post_text(2, "kept");
  EXPECT_EQ(panel_of(1).write_index().get(), 0);
  EXPECT_EQ(peek_text(panel_of(1).line(0)), "");
  EXPECT_EQ(panel_of(2).write_index().get(), 1);

  game_call<GameFn::message_panel_unmute>(1);
  post_text(1, "taken");
  EXPECT_EQ(peek_text(panel_of(1).line(0)), "taken");
  EXPECT_EQ(kMessagePanelMuteMask.get(), 0u);
}

TEST_F(MessagePanelTest, PostsWithNoBlockOrOutsideThePanelsWriteNothing) {
  struct Case {
    const char* what;
    bool block_to_be_had;
    std::int32_t panel;
  };
  // The allocation that answers 0 stays faked: that case comes last.
  const Case cases[] = {{"panel 11", true, 11}, {"panel -1", true, -1}, {"no block", false, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kMessagePanelBlock.set(0);
    if (!c.block_to_be_had) fake_neighbour(GameFn::mem_alloc, 0);
    if (c.block_to_be_had) game_call<GameFn::message_panels_alloc>();
    const std::uint32_t block = kMessagePanelBlock.get();
    ASSERT_EQ(block != 0, c.block_to_be_had);
    // The watched range reaches one panel beyond the block on either side, and a panel -1 would
    // start exactly at `around`. With no block the range starts at 0.
    const std::uint32_t around = block == 0 ? 0 : block - MessagePanel::kBytes;
    const std::uint32_t span = kMessagePanelBlockBytes + 2 * MessagePanel::kBytes;
    // A post that used a zero block pointer as its base would write at low addresses, so these are
    // watched too.
    const std::vector<std::uint8_t> low = peek_bytes(0, 0x4000);
    const std::vector<std::uint8_t> near = peek_bytes(around, span);
    post_text(c.panel, "lost");
    EXPECT_EQ(peek_bytes(0, 0x4000), low);
    EXPECT_EQ(peek_bytes(around, span), near);
    game_call<GameFn::message_panel_draw>(c.panel);
    EXPECT_EQ(peek_bytes(around, span), near);
  }
}

TEST_F(MessagePanelTest, ABlockFreedAtTheEndIsMadeAfreshByTheNextPostAndTheMuteMaskStays) {
  post_text(4, "first visit");
  game_call<GameFn::message_panel_mute>(5);
  game_call<GameFn::message_panels_free>();
  EXPECT_EQ(kMessagePanelBlock.get(), 0u);

  post_text(4, "second visit");
  EXPECT_NE(kMessagePanelBlock.get(), 0u);
  EXPECT_EQ(peek_text(panel_of(4).line(0)), "second visit");
  EXPECT_EQ(panel_of(4).write_index().get(), 1);
  EXPECT_EQ(kMessagePanelMuteMask.get(), 1u << 5);
}

class MessagePanelDrawTest : public MessagePanelTest {
 protected:
  void SetUp() override {
    MessagePanelTest::SetUp();
    for (const GameFn f : {GameFn::mark_rect_dirty, GameFn::fill_screen_rect,
                           GameFn::draw_text_alt_entry})
      fake_neighbour(f);
    game_call<GameFn::message_panels_alloc>();
  }
  static void set_line(const MessagePanel& panel, std::int32_t index, const std::string& text) {
    poke_text(panel.line(index), text);
  }
};

TEST_F(MessagePanelDrawTest, TheShownLineIsAtTheBottomUnderTheTwoBeforeItAndEmptyLinesAreSkipped) {
  const MessagePanel panel = panel_of(6);
  set_line(panel, 0, "newest");
  set_line(panel, 14, "");
  set_line(panel, 13, "oldest");
  panel.shown_index().set(0);
  panel.write_index().set(1);
  set_game_clock(1000);
  panel.scroll_time().set(2000);
  game_call<GameFn::message_panel_draw>(6);

  const std::vector<NeighbourCall> calls = neighbour_calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0], (NeighbourCall{GameFn::mark_rect_dirty, {130, 440, 383, 474, calls[0].arguments[4], calls[0].arguments[5]}}));
  EXPECT_EQ(calls[1].function, GameFn::fill_screen_rect);
  EXPECT_EQ((std::vector<std::uint32_t>(calls[1].arguments.begin(), calls[1].arguments.begin() + 5)),
            (std::vector<std::uint32_t>{130, 440, 383, 474, 0}));
  for (std::size_t i = 2; i < 4; ++i) EXPECT_EQ(calls[i].function, GameFn::draw_text_alt_entry);
  EXPECT_EQ(calls[2].arguments[0], 130u);
  EXPECT_EQ(calls[2].arguments[1], 464u);
  EXPECT_EQ(peek_text(calls[2].arguments[2]), "newest");
  EXPECT_EQ(calls[3].arguments[1], 440u);
  EXPECT_EQ(peek_text(calls[3].arguments[2]), "oldest");
}

// A step is due when the clock is past the scroll time, and the new time is the clock plus 72: 501
// against 500 gives 573, while 500 against 500 changes nothing. The time moves on even when the
// shown index may not, as with 4 shown and the writer at 5. A scroll time too far behind or ahead
// is set to the clock itself, without a step.
TEST_F(MessagePanelDrawTest, AScrollStepMovesOnlyWhenItsTimeHasComeAndNeverOntoTheNextLineWritten) {
  struct Case {
    const char* what;
    std::int32_t scroll_time, clock, write, shown;
    std::int32_t shown_after, scroll_time_after;
  };
  const Case cases[] = {
      {"a fresh panel steps on", 0, 100, 0, 0, 1, 172},
      {"time has come", 500, 501, 5, 2, 3, 573},
      {"not yet", 500, 500, 5, 2, 2, 500},
      {"the line before the writer is at the bottom", 500, 600, 5, 4, 4, 672},
      {"14 with the writer at 0 stays", 500, 600, 0, 14, 14, 672},
      {"13 with the writer at 0 steps to 14", 500, 600, 0, 13, 14, 672},
      {"a stale time is set anew, no step", 0, 50000, 5, 2, 2, 50000},
      {"a time far ahead is set anew", 100000, 1000, 5, 2, 2, 1000},
  };
  const MessagePanel panel = panel_of(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    panel.scroll_time().set(c.scroll_time);
    panel.write_index().set(c.write);
    panel.shown_index().set(c.shown);
    set_game_clock(static_cast<std::uint32_t>(c.clock));
    game_call<GameFn::message_panel_draw>(2);
    EXPECT_EQ(panel.shown_index().get(), c.shown_after);
    EXPECT_EQ(panel.scroll_time().get(), c.scroll_time_after);
    EXPECT_EQ(panel.write_index().get(), c.write);
  }
}

TEST_F(MessagePanelDrawTest, NoBlockDrawsNothing) {
  game_call<GameFn::message_panels_free>();
  clear_neighbour_calls();
  game_call<GameFn::message_panel_draw>(0);
  EXPECT_TRUE(neighbour_calls().empty());
}

class ShipTextTest : public MessagePanelTest {
 protected:
  static constexpr std::uint32_t kSeparator = 0x4FC7BC;

  void SetUp() override {
    MessagePanelTest::SetUp();
    poke_text(kSeparator, "//");
    // Each piece is read while the call runs, because it lies in a buffer on the guest stack that
    // does not outlive the posting routine. No ring is involved in these tests.
    fake_neighbour(GameFn::N_dbg_msg, [this](const RecordedCall& call) {
      posts_.push_back(std::to_string(call.arguments[0]) + ":" + peek_text(call.arguments[1]));
      return 0u;
    });
  }
  std::vector<std::string> posts_;
};

// Spaces at the front of a piece are skipped, and a piece with nothing left is not posted: the
// first text has an empty piece before Gamma, the last one ends in a piece of spaces. The ship
// with the text is the second one added, hence panel 1.
TEST_F(ShipTextTest, EachPieceBetweenSeparatorsGoesToTheShipsPanel) {
  struct Case {
    std::string text;
    std::vector<std::string> posts;
  };
  const Case cases[] = {
      {"Alpha//  Beta////Gamma", {"1:Alpha", "1:Beta", "1:Gamma"}},
      {"//Beta", {"1:Beta"}},
      {"Only one line", {"1:Only one line"}},
      {"Trailing//   ", {"1:Trailing"}},
  };
  add_ship({.kind = kPlayerShipKind});
  const ShipRecord ship = add_ship({.kind = 5});
  add_ship({.kind = 6});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    posts_.clear();
    const std::uint32_t text = allocate(static_cast<std::uint32_t>(c.text.size()) + 1);
    poke_text(text, c.text);
    ship.text().set(text);
    game_call<GameFn::space_post_ship_texts>();
    EXPECT_EQ(posts_, c.posts);
  }
}

// Of the 300 characters the first 255 are used: 250 times a, two for the separator and three more,
// which leaves bcd as the second piece. With the closing zero they fill 256 bytes, and nothing
// behind those may change.
TEST_F(ShipTextTest, ATextIsCutAt255CharactersAndTheStackAboveItsBufferStays) {
  const ShipRecord ship = add_ship({.kind = kPlayerShipKind});
  const std::uint32_t address = allocate(301);
  ship.text().set(address);
  // A short text first: the buffer's place, and the stack above it as the
  // call itself leaves it.
  poke_text(address, "short");
  std::uint32_t buffer = 0;
  fake_neighbour(GameFn::N_dbg_msg, [&buffer](const RecordedCall& call) {
    buffer = call.arguments[1];
    return 0u;
  });
  game_call<GameFn::space_post_ship_texts>();
  ASSERT_NE(buffer, 0u);
  const std::uint32_t above = buffer + 256;
  // The call has returned and the stack pointer is back, so the range runs from the first byte
  // behind the buffer to 64 bytes above the caller's stack top.
  const std::uint32_t span = g_cpu.esp + 64 - above;
  const std::vector<std::uint8_t> stack = peek_bytes(above, span);

  fake_neighbour(GameFn::N_dbg_msg, [this](const RecordedCall& call) {
    posts_.push_back(std::to_string(call.arguments[0]) + ":" + peek_text(call.arguments[1]));
    return 0u;
  });
  const std::string text =
      std::string(250, 'a') + "//bcdefghijklmnopqrstuvwxyz" + std::string(23, 'z');
  ASSERT_EQ(text.size(), 300u);
  poke_text(address, text);
  game_call<GameFn::space_post_ship_texts>();
  EXPECT_EQ(posts_, (std::vector<std::string>{"0:" + std::string(250, 'a'), "0:bcd"}));
  EXPECT_EQ(peek_bytes(above, span), stack);
}

// The diagnostic state is global and outlives a test, so it is reset before and after: logging
// turned on here must not reach another test, nor the other way round.
class MessagePanelEndToEnd : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    g_diagnostic_entries = DiagnosticEntryState{};
  }
  void TearDown() override {
    g_diagnostic_entries = DiagnosticEntryState{};
    PanelTest::TearDown();
  }
};

TEST_F(MessagePanelEndToEnd, APostThroughTheMapIsLoggedAndItsLineDrawnWithTheRealFont) {
  set_env("MX_MSGLOG", "1");
  constexpr std::uint32_t kLine = 0x5F0000;
  poke_text(kLine, "AB");
  set_game_clock(10);
  post(7, kLine);
  EXPECT_EQ(log_count("msg t=10 panel=7 'AB'"), 1u) << log_text();

  game_call<GameFn::select_font>(0u);
  game_call<GameFn::set_text_colours>(std::uint32_t{'T'}, std::uint32_t{'S'});
  game_call<GameFn::message_panel_draw>(7);
  // The first post is the shown line: at the bottom of the cleared area.
  EXPECT_EQ(region(129, 463, 9, 3), (PixelRows{".kkkkkkkk", ".TTTTTTkk", ".kkkkkkkk"}));
  EXPECT_EQ(changed_outside(130, 440, 254, 35), 0u);
  EXPECT_EQ(dirty_spans(), spans_of({{130, 440, 383, 474}}));
}

}  // namespace
