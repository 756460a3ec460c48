/*
 * Drives the text-list window through its real dialog loop with queued mouse reads, where other
 * tests replace the loop by `open`. A hook after the mouse reads turns the recorded draws into a
 * list of distinct screens, and closing must leave heap, control table and window globals as they
 * were.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/locations/text_list_window.h"
#include "tests/game/locations/text_list_test.h"
#include "tests/game/support/dialog_fakes.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

using TextListEndToEnd = TextListTest;

std::vector<std::string> entry_page(int from, int to, const std::vector<std::string>& numbers) {
  std::vector<std::string> shown;
  for (int i = from; i < to; ++i) shown.push_back(text_list_line_word(i));
  shown.insert(shown.end(), numbers.begin(), numbers.end());
  return shown;
}

}  // namespace

TEST_F(TextListEndToEnd, ClicksWalkThePagesAndEntriesAndCloseReleasesTheWindow) {
  library_ = {{30011, {12, 60}}, {30022, {4, 30}}, {30031, {2}}};
  read_before({30011, 30022, 30031});
  // Taken after `read_before`, so that only blocks made by the window itself can differ at the
  // end.
  const std::vector<std::uint32_t> before = live_heap_addresses();

  // What the text area showed between two mouse reads: its lines and the
  // four numbers.
  std::vector<std::vector<std::string>> screens;
  g_dialog_fakes.after_mouse_read = [&](unsigned) {
    std::vector<std::string> shown = area_lines();
    if (!shown.empty()) {
      const std::vector<std::string> counts = numbers();
      shown.insert(shown.end(), counts.begin(), counts.end());
      // A move or a repeated redraw shows the same screen again, so equal neighbours count once.
      if (screens.empty() || screens.back() != shown) screens.push_back(shown);
    }
    // Without this the next read would add its lines to those already seen.
    forget_draws();
  };
  // Next page, next entry, close: each a move onto the button and a click.
  g_dialog_fakes.mouse = {{60, 210}, {60, 210, 0, 1, 1},   {277, 338},
                          {277, 338, 0, 1, 1}, {316, 455}, {316, 455, 0, 1, 1}};
  game_call<GameFn::run_text_list_window>(3, kShowReadEntries);

  // Entry 30011 has 12 lines and a picture 60 high, which leaves 5 lines on the first page and 7
  // on the second.
  EXPECT_EQ(screens, (std::vector<std::vector<std::string>>{
                         entry_page(0, 5, {"1", "2", "1", "3"}),
                         entry_page(5, 12, {"2", "2", "1", "3"}),
                         entry_page(0, 4, {"1", "1", "2", "3"})}));
  EXPECT_TRUE(g_dialog_fakes.mouse.empty());
  EXPECT_EQ(live_heap_addresses(), before);
  EXPECT_EQ(table(), (std::vector<std::uint32_t>{kScreenRoot}));
  EXPECT_EQ(TextListWindow::lines.get(), 0u);
  EXPECT_EQ(TextListWindow::entry_record.get(), 0u);
}
