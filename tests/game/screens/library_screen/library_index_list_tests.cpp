// The library screen's index list: the folder path and the open folder's
// children in fifteen rows, how a click opens folders and selects entries,
// the list scroll, and the labels, bars and button states the list draws.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/screens/library_screen/library_screen_test.h"

namespace {

using Rows = std::vector<std::string>;

std::vector<std::uint32_t> first_words(const RecordedCall& call, std::size_t count) {
  return {call.arguments.begin(), call.arguments.begin() + static_cast<std::ptrdiff_t>(count)};
}

// Drives the list through the game's own functions on the shared state: a click is
// library_row_select, a scroll is a new list_scroll followed by a refill, and a draw makes the
// labels, bars and button states from what the state then holds.
class LibraryIndexList : public LibraryScreenTest {
 protected:
  static void select(std::int32_t row) { game_call<GameFn::library_row_select>(kState, row); }
  static void refill_at(std::int16_t scroll) {
    // The refill takes the scroll from the state, so it is set first.
    state().list_scroll().set(scroll);
    game_call<GameFn::library_list_refill>(kState);
  }
  static void draw() { game_call<GameFn::library_list_draw>(kState); }

  // Root, sub-folder A under it, sub-folder B under A with `children`
  // entries; B opened in row `depth` (0: B is the root).
  std::uint32_t open_at_depth(std::int32_t depth, std::int32_t children) {
    std::uint32_t folder = folder_of("B", children);
    if (depth == 0) {
      open_root(folder);
      return folder;
    }
    // The chain is built from the inside out, since a folder needs its children's addresses. For
    // depth 2, B is wrapped in A, and that in ROOT.
    for (std::int32_t d = depth; d > 0; --d) folder = record(d == 1 ? "ROOT" : "A", {folder});
    open_root(folder);
    // An opened folder moves to the row under its parent and its children follow it, so the next
    // one to open is one row further down.
    for (std::int32_t row = 1; row <= depth; ++row) select(row);
    return folder;
  }
};

TEST_F(LibraryIndexList, AnOpenedFolderListsWhatFitsAndMayScrollAsFarAsItsChildrenGoPastTheRows) {
  // A folder opened in row `depth` leaves 15 - (depth + 1) rows for children. With depth 2 and 20
  // children, 12 are listed and the scroll may go to 3 + 20 - 15 = 8; with 12 children nothing is
  // left to scroll.
  struct Case {
    std::int32_t depth, children, listed, largest_scroll;
  } const cases[] = {
      {0, 20, 14, 6}, {2, 20, 12, 8}, {0, 14, 14, 0}, {0, 15, 14, 1}, {2, 12, 12, 0}, {1, 3, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.children << " children in row " << c.depth);
    open_at_depth(c.depth, c.children);
    const Rows shown = rows();
    ASSERT_EQ(static_cast<std::int32_t>(shown.size()), c.depth + 1 + c.listed);
    EXPECT_EQ(shown[static_cast<std::size_t>(c.depth)], "/B");
    EXPECT_EQ(shown[static_cast<std::size_t>(c.depth) + 1], "E0");
    EXPECT_EQ(shown.back(), "E" + std::to_string(c.listed - 1));
    EXPECT_EQ(state().selected_slot().get(), c.depth);
    EXPECT_EQ(state().list_scroll().get(), 0);
    EXPECT_EQ(state().largest_list_scroll().get(), c.largest_scroll);
  }
}

TEST_F(LibraryIndexList, HiddenChildrenAreNeitherListedNorCountedButTheScrollCountsTheirIndexes) {
  std::vector<std::uint32_t> children;
  for (std::int32_t i = 0; i < 20; ++i)
    children.push_back(record("E" + std::to_string(i), {}, true, i == 1 || i == 3));
  const std::uint32_t root = record("ROOT", children);
  open_root(root);
  EXPECT_EQ(game_call<GameFn::library_folder_visible_count>(kState, root), 18u);
  EXPECT_EQ(state().largest_list_scroll().get(), 1 + 18 - 15);
  Rows expected{"/ROOT", "E0", "E2"};
  for (std::int32_t i = 4; i <= 15; ++i) expected.push_back("E" + std::to_string(i));
  EXPECT_EQ(rows(), expected);

  // Scroll 1 starts at index 1, which is hidden, so the first child shown is E2: a hidden child
  // uses up a scroll step although it takes no row.
  refill_at(1);
  expected = {"/ROOT", "E2"};
  for (std::int32_t i = 4; i <= 16; ++i) expected.push_back("E" + std::to_string(i));
  EXPECT_EQ(rows(), expected);
}

TEST_F(LibraryIndexList, AClickOnAnEmptyRowChangesNothing) {
  open_root(folder_of("ROOT", 3));
  // The selection is made first, so that losing it would show in the byte comparison. Three
  // children fill rows 1 to 3 and leave row 9 empty.
  select(2);
  state().list_scroll().set(0);
  const std::vector<std::uint8_t> before = peek_bytes(kState, LibraryState::kBytes);
  clear_neighbour_calls();
  select(9);
  EXPECT_EQ(peek_bytes(kState, LibraryState::kBytes), before);
  EXPECT_TRUE(calls_of(GameFn::draw_picture_clipped).empty());
}

TEST_F(LibraryIndexList, ASubFolderTakesTheRowUnderItsParentAndTheRootClosesEverythingUnderIt) {
  const std::uint32_t inner = folder_of("INNER", 2, "I");
  const std::uint32_t root = record("ROOT", {record("X"), inner, record("Y")});
  // Opening the root draws its page as well, so the list at the end has four pages for three
  // clicks.
  open_root(root);
  EXPECT_EQ(rows(), (Rows{"/ROOT", "X", "INNER", "Y"}));

  // INNER becomes part of the folder path and moves up to row 1; X and Y beside it are gone until
  // the root is clicked.
  select(2);
  EXPECT_EQ(rows(), (Rows{"/ROOT", "/INNER", "I0", "I1"}));
  EXPECT_EQ(state().selected_slot().get(), 1);
  EXPECT_EQ(state().slot(1).folder().get(), 1);

  select(3);
  EXPECT_EQ(state().selected_slot().get(), 3);
  select(0);
  EXPECT_EQ(rows(), (Rows{"/ROOT", "X", "INNER", "Y"}));
  EXPECT_EQ(state().selected_slot().get(), 0);
  // Each click drew the page of a record with a title.
  EXPECT_EQ(pages_drawn(),
            (std::vector<std::uint32_t>{root, inner, LibraryRecord(inner).child(1).get(), root}));
}

TEST_F(LibraryIndexList, AnEntryWithoutTitleIsSelectedButLeavesThePageAsItWas) {
  const std::uint32_t untitled = record("BARE", {}, false);
  open_root(record("ROOT", {record("TITLED"), untitled}));
  clear_neighbour_calls();
  select(2);
  EXPECT_EQ(state().selected_slot().get(), 2);
  EXPECT_TRUE(pages_drawn().empty());
  // The previous selection's bar was drawn plain.
  const std::vector<RecordedCall> bars = calls_of(GameFn::draw_picture_clipped);
  // The old selection was the root in row 0, whose bar lies at y 66; the rows below follow at
  // steps of 23 pixels.
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(first_words(bars[0], 3), (std::vector<std::uint32_t>{88, 66, picture(0)}));
}

TEST_F(LibraryIndexList, AListScrollDropsAChildRowsSelectionButNotAFolderRows) {
  open_root(folder_of("ROOT", 20));
  refill_at(0);
  EXPECT_EQ(state().selected_slot().get(), 0);
  select(3);
  // After the scroll row 3 holds another child, so the selection falls to -1. Row 0 belongs to the
  // folder path, which does not scroll, and kept its selection above.
  refill_at(1);
  EXPECT_EQ(state().selected_slot().get(), -1);
  EXPECT_EQ(rows()[1], "E1");
  EXPECT_EQ(rows().back(), "E14");
}

TEST_F(LibraryIndexList, ThePageButtonsFollowTheSelectionAndThePageScroll) {
  open_root(folder_of("ROOT", 2));
  // The page's largest scroll is 17 - 16 + 1 = 2, so page down is on at 0 and 1 and off at 2.
  // Without a selected row both buttons are off, even at scroll 1.
  state().body_line_count().set(17);
  state().body_lines_per_page().set(16);
  struct Case {
    std::int16_t selected, page_scroll;
    bool up, down;
  } const cases[] = {{-1, 0, false, false},
                     {-1, 1, false, false},
                     {1, 0, false, true},
                     {1, 1, true, true},
                     {1, 2, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.selected << ", scroll " << c.page_scroll);
    state().selected_slot().set(c.selected);
    state().page_scroll().set(c.page_scroll);
    UiControl(kPageUp).flags().set(0);
    draw();
    EXPECT_EQ(enabled(kPageUp), c.up);
    EXPECT_EQ(enabled(kPageDown), c.down);
    EXPECT_TRUE(UiControl(kPageUp).has(kControlRedraw));
  }
}

TEST_F(LibraryIndexList, TheListButtonsFollowTheListScrollAndItsLimit) {
  // Twenty children under the root give a limit of 1 + 20 - 15 = 6: up is on above 0, down below
  // 6.
  open_root(folder_of("ROOT", 20));
  struct Case {
    std::int16_t scroll;
    bool up, down;
  } const cases[] = {{0, false, true}, {3, true, true}, {6, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scroll " << c.scroll);
    state().list_scroll().set(c.scroll);
    draw();
    EXPECT_EQ(enabled(kListUp), c.up);
    EXPECT_EQ(enabled(kListDown), c.down);
  }
}

TEST_F(LibraryIndexList, LabelsAreIndentedByTheirFolderInCapitalsAndCutToTheListsEdge) {
  // Labels move 5 pixels right for each folder level, from 25 to 35, and INNER's children stand at
  // 40. Capitals reach bytes above 0x7F too: 0x81 becomes 0x9A, 0x82 a plain E and 0x87 becomes
  // 0x80, while 0x9F stays.
  const std::uint32_t inner =
      record("INNER", {record("a child label that runs far too long"), record("\x81\x82\x87q\x9F"),
                       record("SUB", {record("S")})});
  open_root(record("Root", {record("Mid", {inner})}));
  select(1);
  select(2);
  // Emptied once the folders are open, so that the checks below see a single draw.
  labels_.clear();
  clear_neighbour_calls();
  draw();
  EXPECT_EQ(labels_, (std::vector<DrawnLabel>{{25, 61, "ROOT"},
                                              {30, 84, "MID"},
                                              {35, 107, "INNER"},
                                              {40, 130, "A CHILD LABEL THAT "},
                                              {40, 153,
                                               "\x9A"
                                               "E\x80Q\x9F"},
                                              {40, 176, "SUB"}}));
  // Only the sub-folder among the children is marked.
  const std::vector<RecordedCall> marks = calls_of(GameFn::draw_line_in_clip);
  // The mark is two strokes that meet at (164, 180), one from 3 pixels below and one from 3 above,
  // beside the label of row 5 at y 176.
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(first_words(marks[0], 5), (std::vector<std::uint32_t>{161, 183, 164, 180, 255}));
  EXPECT_EQ(first_words(marks[1], 5), (std::vector<std::uint32_t>{161, 177, 164, 180, 255}));
  // The selected row (the inner folder) is highlighted after the labels.
  const std::vector<RecordedCall> bars = calls_of(GameFn::draw_picture_clipped);
  ASSERT_EQ(bars.size(), 1u);
  // INNER is in row 2, so its bar lies at 66 + 46 = 112; it gets picture 1, where a plain bar gets
  // picture 0.
  EXPECT_EQ(bars[0].arguments[1], 66u + 2 * 23);
  EXPECT_EQ(bars[0].arguments[2], picture(1));
}

}  // namespace
