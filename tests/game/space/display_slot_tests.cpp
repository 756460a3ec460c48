// The display list of view 4: groups and entries added and removed by the
// ship AI, opened and closed, scrolled, shown on seven lines and cleared.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/space/scene/display_slots.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/display_view_test.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

// Marking opens the group whose key is the named source and unmarking closes it. Scrolling uses no
// source: it writes the first line to show and then has the lines filled.
enum class Op { add_group, add_entry, remove_entry, remove_group, mark, unmark, scroll };

// An operation on the source named `name`; `scroll` sets the first line
// shown to `by` and fills the lines.
struct Step {
  Op op;
  std::string name;
  std::int32_t by = 0;
};

// Runs the game's own list functions and reads the result back from the seven slot buttons of view
// 4. Tests speak of sources by name: source() turns a name into a guest record, run() turns a Step
// into the matching call, and shown_lines() gives the texts to compare.
class DisplaySlotTest : public DisplayViewTest {
 protected:
  void SetUp() override {
    DisplayViewTest::SetUp();
    // Filling the lines draws them while view 4 shows. The fake records those calls, so a test can
    // check which lines were drawn, and in what order, without a real frame.
    fake_neighbour(GameFn::panel_draw_frame_element);
  }

  // The source of a name, made on first use: its text is the name, its id
  // the order of making from 1 on, its count 0 for names that start with
  // 'z', -1 for 'n', else 1.
  std::uint32_t source(const std::string& name) {
    // A name keeps one address for the whole case, because the list looks up groups and entries by
    // the address of their source.
    if (const auto known = sources_.find(name); known != sources_.end()) return known->second;
    const DisplaySlotSource made(allocate(16 + static_cast<std::uint32_t>(name.size()) + 1));
    // The map has not grown yet at this point, so the first name gets id 1 and the second id 2.
    made.id().set(static_cast<std::int32_t>(sources_.size()) + 1);
    made.count().set(name[0] == 'z' ? 0 : name[0] == 'n' ? -1 : 1);
    poke_text(made.text(), name);
    return sources_[name] = made.address();
  }

  void run(const Step& step) {
    switch (step.op) {
      case Op::add_group:
        game_call<GameFn::display_slot_add_group>(source(step.name));
        break;
      case Op::add_entry:
        game_call<GameFn::display_slot_add>(source(step.name));
        break;
      case Op::remove_entry:
        game_call<GameFn::display_slot_remove>(source(step.name));
        break;
      case Op::remove_group:
        game_call<GameFn::display_slot_remove_group>(
            DisplaySlotSource(source(step.name)).id().get());
        break;
      case Op::mark:
      case Op::unmark: {
        // The lines hand over a slot of their own; only its key counts.
        const DisplaySlot shown(allocate(DisplaySlot::kBytes));
        shown.key().set(source(step.name));
        // The function is picked at run time, which game_call cannot do because it takes the
        // function as a template argument, so the call goes through the guest address.
        game_call_address(guest_address_of(step.op == Op::mark ? GameFn::display_slot_mark
                                                               : GameFn::display_slot_unmark),
                          shown.address());
        break;
      }
      case Op::scroll:
        // The lines hold what the last fill put there, so a new first line has no effect on them
        // until they are filled again.
        DisplaySlotState::first_shown.set(step.by);
        game_call<GameFn::display_slots_fill>();
        break;
    }
  }

  // A line as the player sees it: "" empty, a group's text with '+' open or
  // '-' closed, an entry's text. A line that is not consistent says so.
  static std::string shown(std::uint32_t index) {
    // Slot, label, mode and pictures are checked in turn. The first that does not fit gives a text
    // with '?', which no expected line contains, so a half-updated line fails the comparison.
    const PanelSlotButton item = line(index);
    const std::uint32_t slot = item.display_slot().get();
    if (slot == 0) {
      const bool empty = item.label().get() == 0 && item.off_bitmap().get() == picture(112) &&
                         item.on_bitmap().get() == picture(111);
      return empty ? "" : "?empty";
    }
    // Addresses are compared, not letters: the button must point at the text inside the source
    // that the slot's key names.
    if (item.label().get() != DisplaySlotSource(DisplaySlot(slot).key().get()).text())
      return "?label";
    const std::string text = read_text(item.label().get());
    // Mode 1 is an entry line. Its selection is its own line number, where a group has -1, and its
    // pictures are those of an empty line.
    if (item.mode().get() == 1)
      return item.selection().get() == static_cast<std::int32_t>(index) &&
                     item.off_bitmap().get() == picture(112) &&
                     item.on_bitmap().get() == picture(111)
                 ? text
                 : "?entry";
    if (item.mode().get() != 0 || item.selection().get() != -1) return "?group";
    // Mode and selection are the same for open and closed groups, so the pictures alone tell them
    // apart: 108 and 107 against 110 and 109.
    if (item.off_bitmap().get() == picture(108) && item.on_bitmap().get() == picture(107))
      return text + "+";
    if (item.off_bitmap().get() == picture(110) && item.on_bitmap().get() == picture(109))
      return text + "-";
    return "?pictures";
  }

  static std::vector<std::string> shown_lines() {
    std::vector<std::string> lines;
    for (std::uint32_t i = 0; i < kLines; ++i) lines.push_back(shown(i));
    return lines;
  }

  static std::string read_text(std::uint32_t address) {
    std::string text;
    for (std::uint8_t c = rd8(address); c != 0; c = rd8(++address))
      text.push_back(static_cast<char>(c));
    return text;
  }

  std::map<std::string, std::uint32_t> sources_;
};

struct ListCase {
  const char* what;
  std::vector<Step> steps;
  std::vector<std::string> lines;  // trailing empty lines left out
  std::int32_t first_shown = 0;
  // Prints expected over the whole case, such as the one for an entry added while no group is
  // current.
  std::size_t debug_lines = 0;
};

// Plays each case on an emptied list and checks the lines, the first line shown and the number of
// debug prints. The print count tells a step that is ignored silently, such as removing the
// unknown x9, from one that reports, such as adding an entry without a group.
TEST_F(DisplaySlotTest, OperationsOnAFreshListShowTheirLines) {
  const std::vector<ListCase> cases = {
      {"an entry before any group is not kept",
       {{Op::add_entry, "e1"}, {Op::add_group, "G1"}, {Op::mark, "G1"}},
       {"G1+"},
       0,
       1},
      {"entries go to the group added last, also while an earlier one is open",
       {{Op::add_group, "G1"},
        {Op::mark, "G1"},
        {Op::add_group, "G2"},
        {Op::add_entry, "e1"},
        {Op::mark, "G2"}},
       {"G1+", "G2+", "e1"}},
      {"a new group is closed until it is marked",
       {{Op::add_group, "G1"}, {Op::add_entry, "e1"}, {Op::add_entry, "e2"}},
       {"G1-"}},
      {"marking lists the entries in the order of adding",
       {{Op::add_group, "G1"}, {Op::add_entry, "e1"}, {Op::add_entry, "e2"}, {Op::mark, "G1"}},
       {"G1+", "e1", "e2"}},
      {"opening does not scroll",
       {{Op::add_group, "G1"},
        {Op::add_group, "G2"},
        {Op::add_entry, "e1"},
        {Op::scroll, "", 1},
        {Op::mark, "G2"}},
       {"G2+", "e1"},
       1},
      {"closing scrolls to the first line",
       {{Op::add_group, "G1"},
        {Op::add_entry, "e1"},
        {Op::mark, "G1"},
        {Op::add_group, "G2"},
        {Op::scroll, "", 1},
        {Op::unmark, "G1"}},
       {"G1-", "G2-"}},
      {"a source counting 0 or less holds its place as an empty line",
       {{Op::add_group, "G1"},
        {Op::add_entry, "e1"},
        {Op::add_entry, "z1"},
        {Op::add_entry, "n1"},
        {Op::add_entry, "e2"},
        {Op::mark, "G1"},
        {Op::add_group, "z2"}},
       {"G1+", "e1", "", "", "e2", ""}},
      {"lines past the end of the list are empty",
       {{Op::add_group, "G1"},
        {Op::add_entry, "e1"},
        {Op::add_entry, "e2"},
        {Op::mark, "G1"},
        {Op::scroll, "", 2}},
       {"e2"},
       2},
      {"removing an entry takes out the first showing its source",
       {{Op::add_group, "G1"},
        {Op::add_entry, "e1"},
        {Op::add_entry, "e2"},
        {Op::mark, "G1"},
        {Op::remove_entry, "e1"},
        {Op::remove_entry, "x9"}},
       {"G1+", "e2"}},
      {"removing the current group makes the last one left current",
       {{Op::add_group, "G1"},
        {Op::add_group, "G2"},
        {Op::add_group, "G3"},
        {Op::remove_group, "G3"},
        {Op::add_entry, "e1"},
        {Op::mark, "G2"}},
       {"G1-", "G2+", "e1"}},
      {"removing another group keeps the current one",
       {{Op::add_group, "G1"},
        {Op::add_group, "G2"},
        {Op::remove_group, "G1"},
        {Op::add_entry, "e1"},
        {Op::mark, "G2"}},
       {"G2+", "e1"}},
      {"removing the only group leaves seven empty lines and no current group",
       {{Op::add_group, "G1"},
        {Op::add_entry, "e1"},
        {Op::mark, "G1"},
        {Op::remove_group, "G1"},
        {Op::add_entry, "e2"}},
       {},
       0,
       1},
      {"marking a key that no group shows changes nothing",
       {{Op::add_group, "G1"}, {Op::add_entry, "e1"}, {Op::mark, "e1"}},
       {"G1-"}},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one fixture, so the list of the case before must go first. The prints are
    // reset after the clearing, so whatever it may print is not counted.
    game_call<GameFn::display_slots_clear>();
    sources_.clear();
    g_service_fakes = {};
    for (const Step& step : c.steps) run(step);
    std::vector<std::string> expected = c.lines;
    expected.resize(kLines);
    EXPECT_EQ(shown_lines(), expected);
    EXPECT_EQ(DisplaySlotState::first_shown.get(), c.first_shown);
    EXPECT_EQ(g_service_fakes.prints.size(), c.debug_lines);
  }
}

TEST_F(DisplaySlotTest, RemovingAGroupFreesItsEntriesButNotTheirSources) {
  run({Op::add_group, "G1"});
  run({Op::add_entry, "e1"});
  run({Op::add_entry, "e2"});
  run({Op::add_group, "G2"});
  // The slot addresses are looked up before the removal, since afterwards they can no longer be
  // found by source.
  const std::uint32_t group = game_call<GameFn::display_slot_find_group>(source("G1"));
  const std::uint32_t e1 = game_call<GameFn::display_slot_find_entry>(source("e1"));
  const std::uint32_t e2 = game_call<GameFn::display_slot_find_entry>(source("e2"));
  ASSERT_NE(e1, 0u);
  EXPECT_EQ(
      game_call<GameFn::display_slot_find_group_by_id>(DisplaySlotSource(source("G2")).id().get()),
      game_call<GameFn::display_slot_find_group>(source("G2")));
  g_shell_fakes.frees.clear();

  run({Op::remove_group, "G1"});

  std::vector<std::uint32_t> freed;
  for (const FreeCall& free : g_shell_fakes.frees) freed.push_back(free.block);
  // Entries go before their group, in the order of adding. The whole list is compared, so a source
  // released along with them would show up as a further block.
  EXPECT_EQ(freed, (std::vector<std::uint32_t>{e1, e2, group}));
  EXPECT_EQ(game_call<GameFn::display_slot_find_entry>(source("e1")), 0u);
  EXPECT_EQ(list_data(DisplaySlotState::groups.get()),
            std::vector<std::uint32_t>{game_call<GameFn::display_slot_find_group>(source("G2"))});
}

TEST_F(DisplaySlotTest, AFailedAllocationAddsNothing) {
  run({Op::add_group, "G1"});
  // Both sources exist before allocations start to fail, so just the two add steps run under the
  // failure.
  source("e1");
  source("G2");
  g_shell_fakes.alloc_fails = true;
  g_service_fakes = {};
  run({Op::add_entry, "e1"});
  run({Op::add_group, "G2"});
  // G1 is opened with allocation working again, so the empty line below it means that e1 was not
  // kept, not that showing it failed.
  g_shell_fakes.alloc_fails = false;
  run({Op::mark, "G1"});

  EXPECT_EQ(shown_lines(), (std::vector<std::string>{"G1+", "", "", "", "", "", ""}));
  EXPECT_EQ(g_service_fakes.prints.size(), 2u);
  EXPECT_EQ(DisplaySlotState::current_group.get(),
            game_call<GameFn::display_slot_find_group>(source("G1")));
}

TEST_F(DisplaySlotTest, ASlotOfAnotherKindShowsAnEmptyLineWithADebugLine) {
  run({Op::add_group, "G1"});
  // Kind 3 is written straight into G1's slot, which stays in the list and is met by the next
  // fill.
  DisplaySlot(game_call<GameFn::display_slot_find_group>(source("G1"))).kind().set(3);
  g_service_fakes = {};
  game_call<GameFn::display_slots_fill>();
  EXPECT_EQ(shown(0), "");
  EXPECT_EQ(g_service_fakes.prints.size(), 1u);
}

// The lines' pictures are items 107 to 112 of the mode-7 bundle. With a
// bundle of 110 items an empty line's (112 and 111) and a closed group's
// first (110, the bundle's count) show nothing; its second (109) shows.
TEST_F(DisplaySlotTest, LinePicturesPastTheBundlesItemsShowNothing) {
  // 110 items have the numbers 0 to 109, so 109 is the last picture that can be shown.
  serve_bitmap_bundle(kPanelBitmapBundle, 110);
  run({Op::add_group, "G1"});
  game_call<GameFn::display_slots_fill>();
  EXPECT_EQ(line(0).display_slot().get(), game_call<GameFn::display_slot_find_group>(source("G1")));
  EXPECT_EQ(line(0).off_bitmap().get(), 0u);
  EXPECT_EQ(line(0).on_bitmap().get(), picture(109));
  EXPECT_EQ(line(1).display_slot().get(), 0u);
  EXPECT_EQ(line(1).off_bitmap().get(), 0u);
  EXPECT_EQ(line(1).on_bitmap().get(), 0u);
}

TEST_F(DisplaySlotTest, LinesAreDrawnOnlyWhileViewFourOfTheModeSevenScreenShows) {
  struct DrawCase {
    std::int32_t screen, view;
    bool drawn;
  };
  run({Op::add_group, "G1"});
  line(2).on().set(1);
  for (const DrawCase& c : {DrawCase{7, 4, true}, DrawCase{9, 4, false}, DrawCase{7, 3, false}}) {
    SCOPED_TRACE(testing::Message() << "screen " << c.screen << " view " << c.view);
    kCurrentSpaceScreen.set(c.screen);
    SpaceFrameState::current_view.set(c.view);
    line(0).display_slot().set(0);
    clear_neighbour_calls();
    game_call<GameFn::display_slots_fill>();
    EXPECT_EQ(shown(0), "G1-");
    std::vector<std::uint32_t> drawn;
    for (const NeighbourCall& call : calls_of(GameFn::panel_draw_frame_element))
      drawn.push_back(call.arguments[0]);
    std::vector<std::uint32_t> expected;
    if (c.drawn) {
      for (std::uint32_t i = 0; i < kLines; ++i) expected.push_back(line(i).address());
      expected.push_back(line(2).address());  // the line that is on, on top
    }
    EXPECT_EQ(drawn, expected);
  }
}

TEST_F(DisplaySlotTest, ClearingFreesEverythingAndEmptiesTheLinesButKeepsTheLock) {
  run({Op::add_group, "G1"});
  run({Op::add_entry, "e1"});
  run({Op::mark, "G1"});
  run({Op::add_group, "G2"});
  run({Op::scroll, "", 1});
  const std::uint32_t g1 = game_call<GameFn::display_slot_find_group>(source("G1"));
  const std::uint32_t g2 = game_call<GameFn::display_slot_find_group>(source("G2"));
  const std::uint32_t e1 = game_call<GameFn::display_slot_find_entry>(source("e1"));
  // The nodes are noted now because clearing sets the head of the list to 0, and they could not be
  // reached from it any more.
  const std::vector<std::uint32_t> nodes = list_nodes(DisplaySlotState::visible.get());
  line(1).on().set(1);
  line(1).time().set(99);
  kSelectedSlotRow.set(1);
  DisplaySlotState::control_lock.set(1);
  g_shell_fakes.frees.clear();

  game_call<GameFn::display_slots_clear>();

  std::vector<std::uint32_t> freed;
  for (const FreeCall& free : g_shell_fakes.frees) freed.push_back(free.block);
  EXPECT_EQ(freed, (std::vector<std::uint32_t>{e1, g1, g2}));
  // The freed slot's memory can still be read here, and its kind must have become 0.
  EXPECT_EQ(DisplaySlot(g1).kind().get(), 0);
  for (const std::uint32_t node : nodes) EXPECT_FALSE(node_in_use(node));
  for (std::uint32_t i = 0; i < kLines; ++i) {
    const PanelSlotButton item = line(i);
    EXPECT_EQ(item.on().get(), 0);
    EXPECT_EQ(item.time().get(), 0);
    EXPECT_EQ(item.selection().get(), -1);
    EXPECT_EQ(item.display_slot().get(), 0u);
    EXPECT_EQ(item.label().get(), 0u);
    EXPECT_EQ(item.mode().get(), 0xFFFFFFFFu);
  }
  EXPECT_EQ(kSelectedSlotRow.get(), -1);
  EXPECT_EQ(DisplaySlotState::current_group.get(), 0u);
  EXPECT_EQ(DisplaySlotState::groups.get(), 0u);
  EXPECT_EQ(DisplaySlotState::visible.get(), 0u);
  EXPECT_EQ(DisplaySlotState::first_shown.get(), 0);
  EXPECT_EQ(DisplaySlotState::control_lock.get(), 1);
}

TEST_F(DisplaySlotTest, AGroupLineOfTheSlotButtonsOpensAndClosesItsGroup) {
  for (const GameFn faked : {GameFn::draw_bitmap_keyed, GameFn::mark_rect_dirty,
                             GameFn::select_font, GameFn::draw_text_alt_entry})
    fake_neighbour(faked);
  run({Op::add_group, "G1"});
  run({Op::add_entry, "e1"});
  set_game_clock(50000);

  game_call<GameFn::panel_slot_button_click>(line(0).address());
  EXPECT_EQ(shown_lines(), (std::vector<std::string>{"G1+", "e1", "", "", "", "", ""}));

  set_game_clock(60000);
  game_call<GameFn::panel_slot_button_click>(line(0).address());
  EXPECT_EQ(shown_lines(), (std::vector<std::string>{"G1-", "", "", "", "", "", ""}));
}

}  // namespace
