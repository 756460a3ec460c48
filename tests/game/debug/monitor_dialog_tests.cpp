/*
 * Runs the monitor's text entry and query box against scripted mouse and key reads, then compares
 * the returned 0 or 1, the guest result buffer and the screen cells. A pass of the waiting loop
 * takes one mouse step and, if no click ends it, one key, so the two scripts have to be laid out
 * together. The query box wraps the text entry: it opens a window, hands over the field's place
 * and buffer, and passes the entry's answer back. An accepted text is copied out with its nul,
 * while a cancel must leave the buffer untouched.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/debug/monitor_records.h"
#include "game/debug/monitor_window.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/poll.h"
#include "tests/game/debug/monitor_test.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

class MonitorDialogs : public MonitorTest {
 protected:
  void SetUp() override {
    MonitorTest::SetUp();
    set_up_for_boxes();
  }

  // The mouse resting off every window for `reads` reads.
  void rest_mouse(std::size_t reads) {
    script_mouse(std::vector<MouseStep>(reads, mouse_on(0, 24, 0, 0)));
  }

  // A result buffer of `bytes` filled with 'Z'.
  std::uint32_t result_buffer(std::uint32_t bytes) {
    const std::uint32_t at = guest_buffer(bytes);
    // The filler shows how far a copy went: after "ab" and its nul, byte 3 must still be 'Z'.
    for (std::uint32_t i = 0; i < bytes; ++i) wr8(at + i, 'Z');
    return at;
  }

  // The field sits at column 10 of row 12, where the tests read the screen. A zero `default_text`
  // starts it empty, and `n` counts both its cells and the result bytes, nul included.
  static std::uint32_t edit(std::uint32_t default_text, std::uint32_t result, std::int32_t n) {
    return game_call<GameFn::debug_monitor_edit_text>(10, 12, default_text, result, n);
  }
};

}  // namespace

// A box waiting for its answer must not keep a core busy: every pass that
// finds no answer ends with the waiting poll, which sleeps while nothing
// new comes.
TEST_F(MonitorDialogs, EveryPassWithoutAnAnswerEndsWithTheWaitingPoll) {
  const struct {
    const char* loop;
    std::uint32_t (*wait)(std::uint32_t result);
  } cases[] = {
      {"the question's", [](std::uint32_t) { return game_call<GameFn::debug_monitor_wait_answer>(); }},
      {"the text entry's", [](std::uint32_t result) { return edit(0, result, 12); }},
  };
  for (const auto& c : cases) {
    const std::uint32_t result = result_buffer(16);
    rest_mouse(3);
    // A key of 0 means none is waiting, so two passes end without an answer and Enter ends the
    // third: three mouse reads but two waiting polls.
    script_keys({0, 0, 13});
    std::size_t waiting_polls = 0;
    watch_waiting_polls([&waiting_polls] { ++waiting_polls; });
    EXPECT_EQ(c.wait(result), 1u) << c.loop;
    // The callback refers to a counter local to this iteration, so it has to be removed before the
    // iteration ends.
    watch_waiting_polls(nullptr);
    EXPECT_EQ(waiting_polls, 2u) << c.loop;
    EXPECT_EQ(mouse_steps_left(), 0u) << c.loop;
  }
}

TEST_F(MonitorDialogs, TheTextEntryShowsItsDotsTakesCharactersAndBackspaces) {
  const std::uint32_t result = result_buffer(16);
  rest_mouse(5);
  script_keys({'a', 'b', 'c', 8, 13});
  EXPECT_EQ(edit(0, result, 12), 1u);
  // Twelve cells: two letters, the cursor block on the erased 'c', eight dots for the free places
  // and the closing nul.
  EXPECT_EQ(screen_text(10, 12, 12), std::string("ab\xFE") + std::string(8, '.') + '\0');
  // The cursor cell carries the blink bit, 0x80, on top of the 0x07 its neighbour has.
  EXPECT_EQ(attribute_at(12, 12), 0x87);
  EXPECT_EQ(attribute_at(13, 12), 0x07);
  EXPECT_EQ(peek_text(result), "ab");
  EXPECT_EQ(rd8(result + 3), 'Z');
}

TEST_F(MonitorDialogs, TheTextEntryTakesNMinusOneCharactersAndCopiesThemWithTheirNul) {
  const std::uint32_t result = result_buffer(16);
  // Twelve letters and Enter take 13 reads; the twelfth letter finds the field full and is
  // dropped.
  rest_mouse(13);
  std::vector<std::uint32_t> keys;
  for (char c : std::string("abcdefghijkl")) keys.push_back(static_cast<std::uint8_t>(c));
  keys.push_back(13);
  script_keys(keys);
  EXPECT_EQ(edit(0, result, 12), 1u);
  // The explicit length keeps the nul inside the expected string: eleven letters, the nul at byte
  // 11, then an untouched 'Z' at byte 12.
  EXPECT_EQ(peek_string(result, 13), std::string("abcdefghijk\0Z", 13));
  EXPECT_EQ(screen_text(10, 12, 12), "abcdefghijk\xFE");
}

TEST_F(MonitorDialogs, EscapeOrTheCancelButtonLeaveTheResultAsItWas) {
  const std::uint32_t result = result_buffer(8);
  rest_mouse(3);
  script_keys({'x', 'y', 27});
  EXPECT_EQ(edit(guest_text("ab"), result, 8), 0u);
  EXPECT_EQ(peek_string(result, 8), std::string(8, 'Z'));

  // The query box at (20, 5) over a one-line prompt: its field on row 10,
  // "Enter" at screen columns 25 to 31 and "Quit" at 48 to 53 of row 12.
  const std::uint32_t windows_before = monitor_state().windows().get();
  script_mouse({mouse_on(0, 24, 0, 0), mouse_on(50, 12, 1, 1)});
  script_keys({'q'});
  EXPECT_EQ(game_call<GameFn::debug_monitor_query_box>(guest_text("Name?"), 0u, result, 8), 0u);
  EXPECT_EQ(peek_string(result, 8), std::string(8, 'Z'));
  EXPECT_EQ(monitor_state().windows().get(), windows_before);

  // The 'q' is typed behind the default "ab" before the click on "Enter" accepts, which gives
  // "abq".
  script_mouse({mouse_on(0, 24, 0, 0), mouse_on(0, 24, 0, 0), mouse_on(27, 12, 1, 1)});
  script_keys({'q'});
  EXPECT_EQ(
      game_call<GameFn::debug_monitor_query_box>(guest_text("Name?"), guest_text("ab"), result, 8),
      1u);
  EXPECT_EQ(peek_text(result), "abq");
  EXPECT_TRUE(overrun_heap_blocks().empty());
}

TEST_F(MonitorDialogs, AClickWithNoWindowLeftCancels) {
  const std::uint32_t result = result_buffer(8);
  // One step and no keys are scripted, so the click itself has to end the loop on its first pass.
  script_mouse({mouse_on(5, 5, 1, 1)});
  EXPECT_EQ(edit(0, result, 8), 0u);
  script_mouse({mouse_on(5, 5, 1, 1)});
  EXPECT_EQ(game_call<GameFn::debug_monitor_wait_answer>(), 0u);
}

// 50 characters with a space at 25: pieces of 25 characters, the second
// beginning with the space; height 50 / 30 + 8.
TEST_F(MonitorDialogs, TheQueryBoxLaysOutItsPromptFieldAndButtons) {
  const std::string prompt = std::string(25, 'p') + " " + std::string(24, 'q');
  const std::uint32_t result = result_buffer(12);
  std::vector<EntryShape> entries;
  std::int32_t h = 0;
  GameCallRecorder editor;
  // The window is looked at from inside the faked text entry, while the box is still open. Its 1
  // is what the box returns.
  editor.fake(GameFn::debug_monitor_edit_text, 5, [&](const RecordedCall&) {
    entries = top_window_entries();
    h = MonitorWindow(list_data(monitor_state().windows().get()).back()).h().get();
    return 1u;
  });
  rest_mouse(1);
  EXPECT_EQ(game_call<GameFn::debug_monitor_query_box>(guest_text(prompt), 0u, result, 12), 1u);
  EXPECT_EQ(h, 9);
  EXPECT_EQ(entries, (std::vector<EntryShape>{{8, 2, "", std::string(25, 'p'), 0},
                                              {8, 3, "", " " + std::string(24, 'q'), 0},
                                              {5, 8, "Enter", "", 1},
                                              {28, 8, "Quit", "", 2}}));
  // The field lies at window column 14 and row h - 3, so the box at (20, 5) with height 9 puts it
  // at (34, 11). The buttons are on row h - 1 = 8.
  EXPECT_EQ(
      editor.calls(),
      (std::vector<RecordedCall>{{GameFn::debug_monitor_edit_text, {34, 11, 0, result, 12}}}));

  // Without monitor state the box answers 0 before it reaches the text entry, so the recorder
  // still holds one call.
  wr32(kMonitorStatePointer, 0);
  EXPECT_EQ(game_call<GameFn::debug_monitor_query_box>(guest_text(prompt), 0u, result, 12), 0u);
  EXPECT_EQ(editor.calls().size(), 1u);
}
