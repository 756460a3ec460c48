/*
 * Checks the debug monitor's menus by calling the game's functions on guest memory and comparing
 * the item lists, the text screen and the recorded calls. The tests build a tree through the add
 * helpers, where a parent of zero means the menu bar, and then remove, draw or click parts of it.
 * The two commands are faked, so a chosen item shows up as a recorded call with the item's address
 * and does nothing else. Clicks come from a scripted mouse, and a test that uses one also checks
 * that the script was used up.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/debug/monitor_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/poll.h"
#include "tests/game/debug/monitor_test.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

// Two commands of the monitor's, faked to record the record they are
// called with.
constexpr GameFn kCommandA = GameFn::debug_monitor_cmd_quit;
constexpr GameFn kCommandB = GameFn::debug_monitor_cmd_show_file;

constexpr std::uint32_t kFreeItemSourceFile = 0x4F3042;

// Fixture with a set-up monitor and an empty menu bar. It records commands instead of running
// them, so that tests can compare which item was handed to which command.
class MonitorMenus : public MonitorTest {
 protected:
  // The base fixture must be ready before the monitor's state is set up. The number given to a
  // fake is how many arguments it records: one here, the item.
  void SetUp() override {
    MonitorTest::SetUp();
    set_up_state();
    neighbours_.fake(kCommandA, 1);
    neighbours_.fake(kCommandB, 1);
  }

  // Returns the guest address of the new item, which also serves as the parent for nested items.
  std::uint32_t add(const std::string& name, GameFn command, std::uint32_t parent) {
    return game_call<GameFn::debug_monitor_add_item>(guest_text(name), guest_address_of(command),
                                                     parent);
  }
  // Adds an item with a handler of zero: a plain menu, a separator or an item that does nothing
  // when chosen.
  std::uint32_t add(const std::string& name, std::uint32_t parent = 0) {
    return game_call<GameFn::debug_monitor_add_item>(guest_text(name), 0u, parent);
  }
  // Keeps the order of the calls and drops those to other faked functions, such as the mouse
  // reads.
  std::vector<RecordedCall> commands_run() const {
    std::vector<RecordedCall> calls;
    for (const RecordedCall& call : neighbours_.calls())
      if (call.function == kCommandA || call.function == kCommandB) calls.push_back(call);
    return calls;
  }
};

// What a fatal exit is expected to report. All fields are guest addresses except line, which is a
// number.
struct Failure {
  std::uint32_t format, text, where_format, source_file, line, message;
};

}  // namespace

TEST_F(MonitorMenus, ItemsJoinTheirMenuAndMenusTheBarInTheOrderOfTheCalls) {
  const std::uint32_t first = add("First");
  const std::uint32_t second = add("Second");
  // Nineteen characters is the longest name accepted; twenty ends the game, as a later test shows.
  const std::uint32_t a = add("Nineteen characters", kCommandA, first);
  const std::uint32_t b = add("-", first);
  const std::uint32_t c = add("Last", kCommandB, first);
  EXPECT_EQ(list_data(rd32(kMonitorMenus)), (std::vector<std::uint32_t>{first, second}));
  EXPECT_EQ(list_data(MonitorMenuItem(first).items().get()), (std::vector<std::uint32_t>{a, b, c}));
  // A menu has no item list until its first item is added, so the field is still zero and not an
  // empty list.
  EXPECT_EQ(MonitorMenuItem(second).items().get(), 0u);

  const MonitorMenuItem item(a);
  EXPECT_EQ(peek_text(item.name()), "Nineteen characters");
  EXPECT_EQ(item.name_length().get(), 19u);
  EXPECT_EQ(item.handler().get(), guest_address_of(kCommandA));
  EXPECT_EQ(g_shell_fakes.allocs.back(), (AllocCall{MonitorMenuItem::kBytes, 0, 0, 2396}));
  // The longest name has been stored by now, so a write past the end of an item's record would
  // show here.
  EXPECT_TRUE(overrun_heap_blocks().empty());
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

TEST_F(MonitorMenus, WithoutAMonitorAddingAnItemAnswersZeroAndAllocatesNothing) {
  wr32(kMonitorStatePointer, 0);
  // Setting up the monitor may already have allocated, so the count is compared with this one and
  // not with zero.
  const std::size_t allocations = g_shell_fakes.allocs.size();
  EXPECT_EQ(add("Menu"), 0u);
  EXPECT_EQ(g_shell_fakes.allocs.size(), allocations);
  EXPECT_EQ(rd32(kMonitorMenus), 0u);
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

TEST_F(MonitorMenus, ANameOfTwentyCharactersOrAFailedAllocationEndsTheGameWithTheirTexts) {
  struct Case {
    const char* what;
    std::string name;
    bool allocation_fails;
    Failure failure;
  };
  const Case cases[] = {
      {"twenty characters", std::string(20, 'n'), false,
       {0x4F2FF6, 0x4F2FE1, 0x4F3009, 0x4F2FFA, 2402, 0x4F302D}},
      {"no memory", "Menu", true, {0x4F2F8C, 0x4F2F6E, 0x4F2F9F, 0x4F2F90, 2399, 0x4F2FC3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    poke_text(c.failure.format, "%s\n");
    poke_text(c.failure.where_format, "%s %d\n");
    // Clears the prints and fatals of the case before, which would otherwise be compared again.
    g_service_fakes = {};
    g_shell_fakes.alloc_fails = c.allocation_fails;
    expect_game_end([&] { add(c.name); });
    EXPECT_EQ(g_service_fakes.prints,
              (std::vector<std::vector<std::uint32_t>>{
                  {c.failure.format, c.failure.text},
                  {c.failure.where_format, c.failure.source_file, c.failure.line}}));
    EXPECT_EQ(g_service_fakes.fatals,
              (std::vector<FatalCall>{{0, c.failure.message, 0xFFFFFFFF}}));
    // The failed item must not have joined the bar in either case.
    EXPECT_EQ(rd32(kMonitorMenus), 0u);
  }
}

TEST_F(MonitorMenus, RemovingFromAMenuFreesOnlyTheNodeAndRemovingAMenuReleasesItsTreeDepthFirst) {
  const std::uint32_t menu = add("Menu");
  const std::uint32_t other = add("Other");
  const std::uint32_t kept = add("Kept", kCommandA, menu);
  const std::uint32_t nested = add("Nested", menu);
  const std::uint32_t deep = add("Deep", kCommandB, nested);
  // Taken is removed from the menu first, so it must not appear among the frees when the menu
  // itself goes.
  const std::uint32_t taken = add("Taken", menu);

  g_shell_fakes.frees.clear();
  game_call<GameFn::debug_monitor_remove_item>(taken, menu);
  EXPECT_EQ(list_data(MonitorMenuItem(menu).items().get()),
            (std::vector<std::uint32_t>{kept, nested}));
  EXPECT_TRUE(g_shell_fakes.frees.empty()) << "the item stays allocated";

  // A record that is in no list: removing it must change nothing and free nothing.
  const std::uint32_t stranger = guest_buffer(MonitorMenuItem::kBytes);
  game_call<GameFn::debug_monitor_remove_item>(stranger, 0u);
  EXPECT_EQ(list_data(rd32(kMonitorMenus)), (std::vector<std::uint32_t>{menu, other}));
  EXPECT_TRUE(g_shell_fakes.frees.empty());

  game_call<GameFn::debug_monitor_remove_item>(menu, 0u);
  EXPECT_EQ(list_data(rd32(kMonitorMenus)), (std::vector<std::uint32_t>{other}));
  EXPECT_EQ(MonitorMenuItem(menu).items().get(), 0u);
  // Children go before their parent: Kept has none, then Deep is freed before Nested, which holds
  // it. The menu itself is not in the list.
  EXPECT_EQ(g_shell_fakes.frees, (std::vector<FreeCall>{{kept, kFreeItemSourceFile, 2446},
                                                        {deep, kFreeItemSourceFile, 2446},
                                                        {nested, kFreeItemSourceFile, 2446}}));
  EXPECT_TRUE(g_shell_fakes.bad_frees.empty());
  EXPECT_EQ(MonitorMenuItem(menu).handler().get(), 0u) << "the menu's own record is the caller's";
  EXPECT_TRUE(commands_run().empty());
}

// A name starts three columns after the end of the one before: Menu at 1, Else at 8, the two long
// names at 15 and 37, Sixty at 59. The next start, 59 + 5 + 3 = 67, is past column 60, so Gone is
// not drawn.
TEST_F(MonitorMenus, TheBarShowsNamesThreeColumnsApartUpToColumnSixty) {
  add("Menu");
  add("Else");
  add(std::string(19, 'L'));
  add(std::string(19, 'M'));
  add("Sixty");  // starts at column 59
  add("Gone");   // would start at column 67
  // The dots and attribute 0 mark the cells that drawing leaves alone.
  fill_screen('.', 0);
  game_call<GameFn::debug_monitor_draw_menu_bar>();
  EXPECT_EQ(screen_text(0, 0, 80), ".Menu...Else..." + std::string(19, 'L') + "..." +
                                       std::string(19, 'M') + "...Sixty" + std::string(16, '.'));
  EXPECT_EQ(attribute_at(1, 0), kReverseVideo);
  EXPECT_EQ(attribute_at(63, 0), kReverseVideo);
  EXPECT_EQ(attribute_at(5, 0), 0) << "gaps are not written";
  EXPECT_EQ(attribute_at(67, 0), 0);
}

TEST_F(MonitorMenus, AClickOnTheBarHitsANameFromItsFirstColumnToTheOneAfterItsLast) {
  // Menu has a command and no items, so a click runs the command. Else has an item and no command,
  // so a click opens its menu at the column where its name starts.
  const std::uint32_t menu = add("Menu", kCommandA, 0);
  const std::uint32_t other = add("Else");
  add(std::string(19, 'L'));
  add(std::string(19, 'M'));
  add("Sixty");
  const std::uint32_t far = add("Gone", kCommandB, 0);
  add("Item", other);
  neighbours_.fake(GameFn::debug_monitor_run_menu, 2);
  neighbours_.fake(GameFn::monitor_redraw, 0);
  struct Case {
    std::int32_t column;
    std::vector<RecordedCall> calls;  // commands, menu runs and redraws in order
    std::int32_t highlighted;          // -1: none
  };
  const RecordedCall redraw{GameFn::monitor_redraw, {}};
  // Menu covers columns 1 to 4 and is still hit at 5, while 6 and 7 belong to no name. Gone would
  // start at 67 and is hit at 71, although the bar does not draw it. The redraw comes last whether
  // or not a name was hit.
  const Case cases[] = {
      {1, {{kCommandA, {menu}}, redraw}, 1},
      {5, {{kCommandA, {menu}}, redraw}, 1},
      {6, {redraw}, -1},
      {7, {redraw}, -1},
      {8, {{GameFn::debug_monitor_run_menu, {other, 8}}, redraw}, 8},
      {71, {{kCommandB, {far}}, redraw}, 67},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "column " << c.column);
    // Starting from reverse video makes the clicked name's normal video stand out. It is still
    // there after the call because the redraw is faked.
    fill_screen('.', kReverseVideo);
    neighbours_.clear();
    script_mouse({mouse_on(c.column, 10, 1, 1), mouse_on(c.column, 10, 0, 0)});
    game_call<GameFn::debug_monitor_menu_bar_click>(c.column);
    std::vector<RecordedCall> seen;
    for (const RecordedCall& call : neighbours_.calls()) {
      // The mouse is read through the fakes too, and those reads are not part of the sequence
      // under test.
      if (call.function == GameFn::mouse_input_read) continue;
      seen.push_back(call);
    }
    EXPECT_EQ(seen, c.calls);
    EXPECT_EQ(mouse_steps_left(), 0u) << "it waits for the button to be let go";
    if (c.highlighted >= 0) {
      EXPECT_EQ(attribute_at(c.highlighted, 0), kNormalVideo);
    }
  }
}

TEST_F(MonitorMenus, TheDropDownBoxIsLongestNamePlusTwoWideAndFramesOneRowPerItem) {
  const std::uint32_t menu = add("Menu");
  add("Alpha", menu);
  add("Bravo12", kCommandA, menu);
  add("-", menu);
  fill_screen('.', 0);
  // Two 32-bit results: the width goes to the first and the height to the second.
  const std::uint32_t size = guest_buffer(8);
  game_call<GameFn::debug_monitor_draw_menu_box>(menu, 8, size, size + 4);
  // Bravo12 has 7 characters, and 7 + 2 = 9; three items and one more give 4. Both are distances
  // from the first edge to the last, so the box covers columns 8 to 17 and rows 1 to 5.
  EXPECT_EQ(rd32(size), 9u);
  EXPECT_EQ(rd32(size + 4), 4u);
  // The view starts one column to the left of the box and ends one row below it, so drawing
  // outside the frame would show.
  const std::vector<std::string> rows = {
      ".1--------3.", ".|Alpha   |.", ".|Bravo12 |.", ".]--------[.", ".2--------4.", "............"};
  for (std::int32_t row = 0; row < 6; ++row)
    EXPECT_EQ(screen_text(7, row + 1, 12), rows[static_cast<std::size_t>(row)]) << "row " << row + 1;
  EXPECT_EQ(attribute_at(8, 1), kReverseVideo);
  EXPECT_EQ(attribute_at(17, 5), kReverseVideo);

  // Without items the width is 0 + 2 and the height 0 + 1, which leaves a frame of three columns
  // and two rows.
  const std::uint32_t empty = add("Empty");
  game_call<GameFn::debug_monitor_draw_menu_box>(empty, 30, size, size + 4);
  EXPECT_EQ(rd32(size), 2u);
  EXPECT_EQ(rd32(size + 4), 1u);
  EXPECT_EQ(screen_text(30, 1, 3), "1-3");
  EXPECT_EQ(screen_text(30, 2, 3), "2-4");
}

TEST_F(MonitorMenus, ARunningMenuTakesAPressOnAnItemAndClosesOnAnyOtherButASeparator) {
  const std::uint32_t menu = add("Menu");
  add("Alpha", menu);
  const std::uint32_t bravo = add("Bravo12", kCommandA, menu);
  add("-", menu);
  struct Case {
    const char* what;
    std::vector<MouseStep> presses;
    std::vector<RecordedCall> commands;
    std::int32_t shown_row;  // the item written again in normal video, -1: none
  };
  // The box covers columns 8 to 17 and rows 1 to 5, with the items on rows 2 to 4. The side
  // borders count as part of an item's row, so column 17 chooses while 7 and 18 close. A separator
  // neither chooses nor closes, so that case needs a second press to end.
  const Case cases[] = {
      {"the second item, at the box's right edge", {mouse_on(17, 3, 1, 1)},
       {{kCommandA, {bravo}}}, 3},
      {"an item without a command", {mouse_on(9, 2, 1, 1)}, {}, 2},
      {"the bottom border", {mouse_on(10, 5, 1, 1)}, {}, -1},
      {"below the box", {mouse_on(10, 6, 1, 1)}, {}, -1},
      {"left of the box", {mouse_on(7, 3, 1, 1)}, {}, -1},
      {"right of the box", {mouse_on(18, 3, 1, 1)}, {}, -1},
      {"the top border", {mouse_on(10, 1, 1, 1)}, {}, -1},
      {"a separator, then outside", {mouse_on(10, 4, 1, 1), mouse_on(30, 10, 1, 1)}, {}, -1},
      {"a pass without activity, then an item",
       {mouse_on(30, 10, 0, 0), mouse_on(12, 3, 1, 1)}, {{kCommandA, {bravo}}}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    neighbours_.clear();
    fill_screen('.', 0);
    // The click that opened the menu and its release come first; the menu must wait them out
    // before it takes a press as a choice.
    std::vector<MouseStep> steps = {mouse_on(8, 0, 1, 1), mouse_on(8, 0, 0, 0)};
    steps.insert(steps.end(), c.presses.begin(), c.presses.end());
    script_mouse(steps);
    // One poll belongs to the wait for the release, and one to each later step except the last,
    // which closes the menu. With n presses that makes 1 + (n - 1) = n.
    std::size_t waiting_polls = 0;
    watch_waiting_polls([&waiting_polls] { ++waiting_polls; });
    game_call<GameFn::debug_monitor_run_menu>(menu, 8);
    // The watcher refers to a local counter of this turn, so it has to be taken off before the
    // counter goes out of scope.
    watch_waiting_polls(nullptr);
    EXPECT_EQ(mouse_steps_left(), 0u);
    // An open menu must not keep a core busy: the wait for the opening
    // click's release and every pass that stays in the box end with the
    // waiting poll, which sleeps while nothing new comes.
    EXPECT_EQ(waiting_polls, c.presses.size());
    EXPECT_EQ(commands_run(), c.commands);
    for (std::int32_t row = 2; row <= 3; ++row)
      EXPECT_EQ(attribute_at(9, row), row == c.shown_row ? kNormalVideo : kReverseVideo)
          << "row " << row;
  }
}
