/*
 * Checks how monitor entries are allocated, labelled and freed, and how the message and question
 * boxes build on them. A box cuts its text into centred pieces, adds its buttons as entries of a
 * new window, lets go of any mouse button still held, waits for an answer and closes the window
 * again. Layout is captured from a faked wait, while the click and key cases run the real one on
 * scripted input. The fakes' records of allocations, prints and fatal ends carry the remaining
 * results.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/debug/monitor_records.h"
#include "game/debug/monitor_window.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/debug/monitor_test.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

// Guest address of the message format. The print fake records argument words, so the test compares
// this address, not the formatted text.
constexpr std::uint32_t kLabelTooLongMessage = 0x4F2F15;

class MonitorEntriesAndBoxes : public MonitorTest {
 protected:
  void SetUp() override {
    MonitorTest::SetUp();
    set_up_for_boxes();
  }

  // Runs the box with its answer wait faked: the box's entries and window
  // as the wait saw them.
  struct BoxSeen {
    std::vector<EntryShape> entries;
    std::int32_t h;
    std::string title;
  };
  BoxSeen box_layout(std::uint32_t text, bool question) {
    BoxSeen seen;
    GameCallRecorder wait;
    // The box closes its window before it returns, so entries, height and title have to be copied
    // while the faked wait runs. Its 1 is an answer that lets the box finish.
    wait.fake(GameFn::debug_monitor_wait_answer, 0, [&seen](const RecordedCall&) {
      seen.entries = top_window_entries();
      const MonitorWindow window(list_data(monitor_state().windows().get()).back());
      seen.h = window.h().get();
      seen.title = peek_text(window.title());
      EXPECT_EQ(window.kind().get(), MonitorWindowKind::whole);
      return 1u;
    });
    // The box reads the mouse before it waits, to see that no button is held; one released step
    // satisfies that.
    script_mouse({mouse_on(0, 24, 0, 0)});
    if (question)
      game_call<GameFn::debug_monitor_question_box>(text, 0u);
    else
      game_call<GameFn::debug_monitor_message_box>(text);
    EXPECT_TRUE(list_data(monitor_state().windows().get()).empty()) << "the box closes";
    return seen;
  }
};

}  // namespace

TEST_F(MonitorEntriesAndBoxes, AnEntryHasATextBufferForItsWidthButNoFewerThanTenBytes) {
  const struct {
    std::int32_t width;
    // The width plus one byte for the nul, but at least 10: width 0 gives 10, width 10 gives 11.
    std::int32_t capacity;
  } cases[] = {{0, 10}, {10, 11}, {30, 31}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    const std::uint32_t address =
        game_call<GameFn::monitor_entry_create>(4, 7, c.width, guest_text("Label"));
    const MonitorEntry entry(address);
    // Searching from the newest allocation backwards finds this entry's record, not one of the
    // same size from an earlier case.
    const auto made =
        std::find_if(g_shell_fakes.allocs.rbegin(), g_shell_fakes.allocs.rend(),
                     [](const AllocCall& a) { return a.size == MonitorEntry::kBytes; });
    ASSERT_NE(made, g_shell_fakes.allocs.rend());
    EXPECT_EQ(*made, (AllocCall{MonitorEntry::kBytes, 0, 0, 1989}));
    EXPECT_EQ(entry.capacity().get(), c.capacity);
    EXPECT_EQ(peek_text(entry.text().get()), "");
    EXPECT_EQ((std::vector{entry.column().get(), entry.row().get(), entry.width().get()}),
              (std::vector{4, 7, c.width}));
    EXPECT_EQ(peek_text(entry.label()), "Label");
    // The five letters and the blank that follows them.
    EXPECT_EQ(entry.label_width().get(), 6);
    EXPECT_EQ(entry.button().get(), 0);
    EXPECT_EQ(entry.watched().get(), 0u);
    game_call<GameFn::monitor_entry_free>(address);
    // The record itself is the last block to be freed.
    EXPECT_EQ(g_shell_fakes.frees.back(), (FreeCall{address, 0, 2037}));
  }
  EXPECT_TRUE(overrun_heap_blocks().empty());
}

TEST_F(MonitorEntriesAndBoxes, ALabelOfMoreThanSeventeenCharactersIsReportedAndDropped) {
  poke_text(kLabelTooLongMessage, "label too long: %s");
  const std::uint32_t kept =
      game_call<GameFn::monitor_entry_create>(0, 0, 5, guest_text("seventeen letters"));
  EXPECT_EQ(MonitorEntry(kept).label_width().get(), 18);
  EXPECT_TRUE(g_service_fakes.prints.empty());

  // Eighteen characters with the double blank, one over the limit. The entry is still created, but
  // with an empty label of width 0.
  const std::uint32_t label = guest_text("eighteen  letters!");
  const std::uint32_t dropped = game_call<GameFn::monitor_entry_create>(0, 0, 5, label);
  ASSERT_NE(dropped, 0u);
  EXPECT_EQ(MonitorEntry(dropped).label_width().get(), 0);
  EXPECT_EQ(peek_text(MonitorEntry(dropped).label()), "");
  EXPECT_EQ(g_service_fakes.prints,
            (std::vector<std::vector<std::uint32_t>>{{kLabelTooLongMessage, label}}));

  g_shell_fakes.alloc_fails = true;
  EXPECT_EQ(game_call<GameFn::monitor_entry_create>(0, 0, 5, 0u), 0u);
}

TEST_F(MonitorEntriesAndBoxes, ATextIsCutIntoCentredPiecesOfAtMostThirtyCharacters) {
  // Exactly thirty characters. With a blank behind them the cut falls at index 30, so the full
  // piece survives and the blank alone forms the next one.
  const std::string thirty = "abcdefghij abcdefghij abcdefgh";
  const std::string no_blank(45, 'x');
  // The sole blank is at index 0, where a cut would leave an empty piece, so the text is split
  // after thirty characters instead.
  const std::string blank_first = " " + std::string(40, 'y');
  const struct {
    std::string text;
    // Length / 30 + 6, whatever the number of pieces: thirty characters in one piece give 7, as do
    // 45 in two.
    std::int32_t h;
    std::vector<std::string> pieces;
  } cases[] = {
      {"", 6, {""}},
      {thirty, 7, {thirty}},
      {thirty + " ", 7, {thirty, " "}},
      {"a short text with a blank later on", 7, {"a short text with a blank", " later on"}},
      {no_blank, 7, {std::string(30, 'x'), std::string(15, 'x')}},
      {blank_first, 7, {blank_first.substr(0, 30), std::string(11, 'y')}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const BoxSeen seen = box_layout(guest_text(c.text), false);
    EXPECT_EQ(seen.h, c.h);
    EXPECT_EQ(seen.title, "Say");
    std::vector<EntryShape> expected;
    for (std::size_t i = 0; i < c.pieces.size(); ++i) {
      const auto length = static_cast<std::int32_t>(c.pieces[i].size());
      // Centred on column 20: a piece of 25 characters starts at 20 - 12 = 8. Pieces start on row
      // 2, and a blank at a cut stays at the front of the later piece.
      expected.push_back({20 - length / 2, static_cast<std::int32_t>(i) + 2, "", c.pieces[i], 0});
    }
    expected.push_back({17, static_cast<std::int32_t>(c.pieces.size()) + 4, "OK", "", 1});
    EXPECT_EQ(seen.entries, expected);
  }

  const BoxSeen question = box_layout(guest_text("Go?"), true);
  EXPECT_EQ(question.title, "Ask");
  EXPECT_EQ(
      question.entries,
      (std::vector<EntryShape>{{19, 2, "", "Go?", 0}, {5, 5, "Yes", "", 1}, {28, 5, "No", "", 2}}));
  EXPECT_TRUE(overrun_heap_blocks().empty());
}

// The question box at (20, 5) over "Go?": "Yes" at screen column 25 and
// "No" at 48, both on row 10.
TEST_F(MonitorEntriesAndBoxes, TheBoxesTakeAClickOnlyAfterTheButtonIsReleased) {
  const std::uint32_t question = guest_text("Go?");
  const std::uint32_t answer = guest_buffer(4);
  const MouseStep held_on_no = mouse_on(48, 10, 1, 1);
  const MouseStep released = mouse_on(48, 10, 0, 0);
  const struct {
    std::vector<MouseStep> steps;
    std::vector<std::uint32_t> keys;
    std::uint8_t answer;
  } cases[] = {
      {{held_on_no, held_on_no, released, mouse_on(25, 10, 1, 1)}, {}, 1},
      {{released, mouse_on(48, 10, 1, 1)}, {}, 0},
      {{released, mouse_on(33, 10, 1, 1), mouse_on(33, 10, 0, 0)}, {0, 13}, 1},
      {{released, mouse_on(0, 24, 0, 0)}, {27}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.steps.size() << " steps");
    // A value that is neither 0 nor 1 reveals an answer that was never written.
    wr8(answer, 0x5A);
    script_mouse(c.steps);
    script_keys(c.keys);
    game_call<GameFn::debug_monitor_question_box>(question, answer);
    EXPECT_EQ(rd8(answer), c.answer);
    EXPECT_EQ(mouse_steps_left(), 0u);
    EXPECT_TRUE(list_data(monitor_state().windows().get()).empty());
  }

  // Without an answer byte the question box is a message box with two
  // buttons; the message box takes its one button.
  script_mouse({released, mouse_on(48, 10, 1, 1)});
  game_call<GameFn::debug_monitor_question_box>(question, 0u);
  // "OK" starts at window column 17, so in the box at (20, 5) it is clicked at screen column 37 of
  // row 10.
  script_mouse({released, mouse_on(37, 10, 1, 1)});
  game_call<GameFn::debug_monitor_message_box>(question);
  EXPECT_EQ(mouse_steps_left(), 0u);
}

TEST_F(MonitorEntriesAndBoxes, WithoutMonitorTheBoxesReturnAtOnceAndLeaveTheAnswer) {
  wr32(kMonitorStatePointer, 0);
  // Counted just before the calls, so a box that allocated anything before noticing the missing
  // state would be caught.
  const std::size_t allocations = g_shell_fakes.allocs.size();
  const std::uint32_t answer = guest_buffer(4);
  wr8(answer, 0x5A);
  game_call<GameFn::debug_monitor_question_box>(guest_text("Go?"), answer);
  game_call<GameFn::debug_monitor_message_box>(guest_text("Go?"));
  EXPECT_EQ(rd8(answer), 0x5A);
  EXPECT_EQ(g_shell_fakes.allocs.size(), allocations);
}

TEST_F(MonitorEntriesAndBoxes, AnEntryTheBoxCannotAllocateEndsTheGame) {
  // Other sizes still succeed, so the failure strikes at an entry's record and not at the box's
  // other allocations.
  g_shell_fakes.alloc_fails_for = [](std::uint32_t size) { return size == MonitorEntry::kBytes; };
  expect_game_end([this] { game_call<GameFn::debug_monitor_message_box>(guest_text("Go?")); });
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].code, 1u);
}
