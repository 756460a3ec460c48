/*
 * Tests the text-list window piece by piece while it is held open by `open`: which entries it
 * picks, how it splits them into pages, what its buttons do, how it switches to the conversation
 * record and what it releases. Button handlers are called directly through `press`; since they
 * only change state, a test calls `draw_area` before it looks at lines, numbers or pictures. Tests
 * with a table of cases run `TearDown` and `SetUp` per case, so anything planned or written to
 * guest memory has to follow `SetUp`.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/interface/beam_effect.h"
#include "game/interface/buttons.h"
#include "game/records/ui_control.h"
#include "game/locations/text_list_window.h"
#include "game/scripts/dialogue_chunk.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/locations/text_list_test.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

using TextListWindowTest = TextListTest;

// The sound entries of the page and entry buttons and of the switch.
constexpr std::uint32_t kButtonSoundEntry = 0x7B0000;
constexpr std::uint32_t kSwitchSoundEntry = 0x7C0000;
constexpr std::string_view kEmptyRecordText = "Nothing was said yet.";

// The end is exclusive, so equal bounds give no lines, as on a page filled by its picture.
std::vector<std::string> words(int from, int to) {
  std::vector<std::string> lines;
  for (int i = from; i < to; ++i) lines.push_back(text_list_line_word(i));
  return lines;
}

// Gives the two sound globals recognisable values and later finds them in the recorded
// `sound_play` calls. It writes to guest memory, so in a table of cases it is made after `SetUp`.
class TextListSounds {
 public:
  explicit TextListSounds(const GameCallRecorder& recorder) : recorder_(recorder) {
    wr32(0x61092C, kButtonSoundEntry);
    wr32(0x610924, kSwitchSoundEntry);
  }
  // The sound entries played so far.
  std::vector<std::uint32_t> played() const {
    std::vector<std::uint32_t> entries;
    for (const RecordedCall& call : recorder_.calls_of(GameFn::sound_play))
      entries.push_back(call.arguments[0]);
    return entries;
  }

 private:
  // A reference, so `played` also sees calls made after construction; the recorder must outlive
  // this object.
  const GameCallRecorder& recorder_;
};

// Runs a handler by its guest address with zero arguments, so no control is passed to it. The
// result is made signed because the handlers return -1.
std::int32_t press(GameFn handler) {
  return static_cast<std::int32_t>(game_call_address(guest_address_of(handler), 0u, 0u, 0u));
}

}  // namespace

// The category is the id divided by 10000, so 50011 is left out while the other three keep their
// order in the read list. Only the entry on show, 30022, is loaded; the others wait until a button
// reaches them.
TEST_F(TextListWindowTest, ReadEntriesShowTheNewestOfTheCategoryAsEntryOneOfThree) {
  library_ = {{30011, {3}}, {30022, {4}}, {30031, {2}}, {50011, {1}}};
  read_before({30022, 50011, 30011, 30031});
  const bool ran = open(3, kShowReadEntries, [&] {
    EXPECT_EQ(category_ids(), (std::vector<std::uint32_t>{30022, 30011, 30031}));
    draw_area();
    EXPECT_EQ(numbers(), (std::vector<std::string>{"1", "1", "1", "3"}));
    EXPECT_EQ(area_lines(), words(0, 4));
    EXPECT_TRUE(disabled(kEntryBack));
    EXPECT_FALSE(disabled(kEntryForward));
    EXPECT_TRUE(disabled(kPageBack));
    EXPECT_TRUE(disabled(kPageForward));
  });
  EXPECT_TRUE(ran);
  EXPECT_EQ(recorder_.calls_of(GameFn::library_entry_file_read),
            (std::vector<RecordedCall>{{GameFn::library_entry_file_read, {0x680000, 30022}}}));
}

// Group 4 of category 3 covers the ids 30040 to 30049. They are asked for from 9 down to 0, so the
// last one loaded, and thus shown, is 30042. A negative n loads and marks the same parts but opens
// no dialog and draws nothing.
TEST_F(TextListWindowTest, AGroupReadsItsPartsHighestFirstAndShowsTheLowest) {
  for (const std::int32_t n : {4, -4}) {
    SCOPED_TRACE(n);
    TearDown();
    SetUp();
    // 130041 ends like an id of the group but must not be taken for 30041.
    library_ = {{30047, {2}}, {30042, {5}}, {30011, {1}}, {30041 + 100000, {1}}};
    read_before({30011});
    const bool ran = open(3, n, [&] {
      draw_area();
      EXPECT_EQ(area_lines(), words(0, 5));
      // Three entries, not two: the category's count includes 30011, which was read earlier,
      // besides the group's two parts.
      EXPECT_EQ(numbers(), (std::vector<std::string>{"1", "1", "1", "3"}));
    });
    EXPECT_EQ(ran, n > 0);
    std::vector<RecordedCall> asked;
    // The test happens before the decrement, so the unsigned counter runs from 9 to 0 without
    // wrapping.
    for (std::uint32_t part = 10; part-- > 0;)
      asked.push_back({GameFn::library_link_exists, {0x680000, 30040 + part}});
    EXPECT_EQ(recorder_.calls_of(GameFn::library_link_exists), asked);
    EXPECT_EQ(recorder_.calls_of(GameFn::library_entry_file_read),
              (std::vector<RecordedCall>{{GameFn::library_entry_file_read, {0x680000, 30047}},
                                         {GameFn::library_entry_file_read, {0x680000, 30042}}}));
    // Each newly read part goes to the front, so the lowest part, read last, is the newest.
    EXPECT_EQ(read_ids(), (std::vector<std::uint32_t>{30042, 30047, 30011}));
    if (n < 0) {
      EXPECT_TRUE(texts_.empty());
      EXPECT_TRUE(pictures_.empty());
      EXPECT_TRUE(recorder_.calls_of(GameFn::fill_screen_rect).empty());
    }
  }
}

// Group 7 would be the ids 30070 to 30079, none of which is planned, and no read id belongs to
// category 4. Both openings have to clear what the first one left and show zeros rather than page
// 1 of 1.
TEST_F(TextListWindowTest, AnOpeningThatLoadsNothingShowsAnEmptyAreaWithCountsOfZero) {
  struct Case {
    const char* name;
    std::int32_t category, n;
  };
  library_ = {{30011, {12, 60}}, {30022, {3}}};
  read_before({30022, 30011});
  // A first opening leaves text, a picture and its second page behind.
  open(3, 1, [&] { press(GameFn::text_list_page_forward); });
  for (const Case& c : {Case{"a group without parts", 3, 7},
                        Case{"a category without read entries", 4, kShowReadEntries}}) {
    SCOPED_TRACE(c.name);
    open(c.category, c.n, [&] {
      EXPECT_EQ(TextListWindow::lines.get(), 0u);
      draw_area();
      EXPECT_TRUE(area_lines().empty());
      EXPECT_TRUE(pictures_.empty());
      EXPECT_EQ(numbers(), (std::vector<std::string>{"0", "0", "0", "0"}));
      for (const std::uint32_t b : {kPageBack, kPageForward, kEntryBack, kEntryForward})
        EXPECT_TRUE(disabled(b)) << b;
      // With nothing loaded the presses must not move the page or its line pointer.
      press(GameFn::text_list_page_forward);
      press(GameFn::text_list_entry_forward);
      press(GameFn::text_list_entry_back);
      EXPECT_EQ(TextListWindow::page.get(), 0);
      EXPECT_EQ(TextListWindow::page_line.get(), 0u);
    });
  }
  // The one sound comes from the page turned in the first opening; the presses on the empty window
  // are silent.
  EXPECT_TRUE(recorder_.calls_of(GameFn::sound_play).size() == 1u);
}

// Without a picture a page takes nine lines. A picture is drawn on the first page alone and takes
// rows from it: at 60 high five lines remain, so 20 lines split into 5, 9 and 6. From 176 high no
// line fits, and the text starts on the second page.
TEST_F(TextListWindowTest, PagesHoldNineLinesAndPageZeroLessThePicturesRows) {
  struct Case {
    const char* name;
    LibraryEntryPlan entry;
    // The lines of each page, by the index of their first line and count.
    std::vector<std::pair<int, int>> pages;
    // Checked on the first page when it has lines; the cases with 0 have none there.
    std::int32_t first_line_y;
  };
  const Case cases[] = {
      {"one full page", {9}, {{0, 9}}, 105},
      {"one line more", {10}, {{0, 9}, {9, 1}}, 105},
      {"a picture 60 high", {20, 60}, {{0, 5}, {5, 9}, {14, 6}}, 97 + 74},
      {"a picture 176 high", {3, 176}, {{0, 0}, {0, 3}}, 0},
      {"a picture as tall as the area", {3, 190}, {{0, 0}, {0, 3}}, 0},
      {"a picture taller than the frame", {2, 400}, {{0, 0}, {0, 2}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    const TextListSounds sounds(recorder_);
    library_ = {{30011, c.entry}};
    read_before({30011});
    const auto pages = static_cast<std::int32_t>(c.pages.size());
    open(3, kShowReadEntries, [&] {
      // Draws the page afresh and compares lines, numbers, button states and picture with the
      // plan. The drawn page number is one more than the index.
      auto expect_page = [&](std::int32_t page) {
        SCOPED_TRACE(page);
        draw_area();
        const auto [first, count] = c.pages[static_cast<std::size_t>(page)];
        EXPECT_EQ(area_lines(), words(first, first + count));
        EXPECT_EQ(numbers()[0], std::to_string(page + 1));
        EXPECT_EQ(numbers()[1], std::to_string(pages));
        EXPECT_EQ(disabled(kPageBack), page == 0);
        EXPECT_EQ(disabled(kPageForward), page == pages - 1);
        const bool picture = page == 0 && c.entry.picture_height > 0;
        ASSERT_EQ(pictures_.size(), picture ? 1u : 0u);
        if (picture) {
          // Centred between the area's edges: (121 + 343 - 40) / 2 = 212 for a picture 40 wide.
          EXPECT_EQ(pictures_[0].x, (121 + 343 - 40) / 2);
          EXPECT_EQ(pictures_[0].y, 103);
          // The height is the second 16-bit value of the picture.
          EXPECT_EQ(rds16(pictures_[0].picture + 2), c.entry.picture_height);
        }
        if (page == 0 && count > 0) {
          EXPECT_EQ(texts_[0].y, c.first_line_y);
        }
      };
      expect_page(0);
      // Already on the first page, so the press changes nothing, yet it still returns -1.
      EXPECT_EQ(press(GameFn::text_list_page_back), -1);
      for (std::int32_t page = 1; page < pages; ++page) {
        EXPECT_EQ(press(GameFn::text_list_page_forward), -1);
        expect_page(page);
      }
      // One press too many at the last page; the walk back would be off by one if it had counted.
      press(GameFn::text_list_page_forward);
      for (std::int32_t page = pages - 2; page >= 0; --page) {
        press(GameFn::text_list_page_back);
        expect_page(page);
      }
    });
    // A sound for every press that turned a page, none at the ends.
    EXPECT_EQ(sounds.played(), std::vector<std::uint32_t>(2 * (c.pages.size() - 1),
                                                          kButtonSoundEntry));
  }
}

// Going to another entry starts again at its first page, and a press beyond either end does
// nothing.
TEST_F(TextListWindowTest, EntryButtonsWalkTheCategoryAndStopAtItsEnds) {
  const TextListSounds sounds(recorder_);
  library_ = {{30011, {1}}, {30022, {12}}, {30031, {3}}};
  read_before({30011, 30022, 30031});
  open(3, kShowReadEntries, [&] {
    EXPECT_EQ(press(GameFn::text_list_entry_back), -1);
    EXPECT_EQ(press(GameFn::text_list_entry_forward), -1);
    // Entry 30022 has 12 lines and so a second page. Turning to it first shows that the next entry
    // does not inherit the page number.
    press(GameFn::text_list_page_forward);
    press(GameFn::text_list_entry_forward);
    draw_area();
    EXPECT_EQ(numbers(), (std::vector<std::string>{"1", "1", "3", "3"}));
    EXPECT_EQ(area_lines(), words(0, 3));
    EXPECT_FALSE(disabled(kEntryBack));
    EXPECT_TRUE(disabled(kEntryForward));
    // Already at entry 3, so only the press after it moves, back to entry 2 with its two pages.
    press(GameFn::text_list_entry_forward);
    press(GameFn::text_list_entry_back);
    draw_area();
    EXPECT_EQ(numbers(), (std::vector<std::string>{"1", "2", "2", "3"}));
    EXPECT_TRUE(UiControl(TextListWindow::text_area.get()).has(kControlRedraw));
  });
  // Six presses, four sounds: the first back and the last forward meet an end of the list.
  EXPECT_EQ(sounds.played(), std::vector<std::uint32_t>(4, kButtonSoundEntry));
  // Entries read again stay where the read list has them.
  EXPECT_EQ(read_ids(), (std::vector<std::uint32_t>{30011, 30022, 30031}));
}

// In record mode the nodes take the place of the entries. A later node without text shows the
// stock sentence and still counts, but if the first node has none, the whole record counts as a
// single empty entry, whatever follows it.
TEST_F(TextListWindowTest, TheSwitchShowsTheConversationRecordNodeByNode) {
  struct Case {
    const char* name;
    std::vector<std::string> history;
    // The lines of each entry in turn, and the entry count.
    std::vector<std::vector<std::string>> shown;
  };
  const std::string empty(kEmptyRecordText);
  const Case cases[] = {
      {"an empty record", {}, {{empty}}},
      {"three blocks", {"Ann: Hello", "", "Bob: Bye"}, {{"Ann: Hello"}, {empty}, {"Bob: Bye"}}},
      {"a first node without text", {"", "Bob: Bye"}, {{empty}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    const TextListSounds sounds(recorder_);
    library_ = {{30011, {2}}, {30022, {4}}};
    read_before({30022, 30011});
    set_history(c.history);
    const auto entries = std::to_string(c.shown.size());
    open(3, kShowReadEntries, [&] {
      // Moves to the second library entry, so that the return from the record can show that the
      // position is not kept.
      press(GameFn::text_list_entry_forward);
      draw_switch();
      // The switch draws picture 0 in library mode and picture 1 in record mode, at its own
      // corner.
      EXPECT_EQ(pictures_, (std::vector<TextListDrawnPicture>{
                               {49, 298, game_call<GameFn::get_bundle_item>(
                                             TextListWindow::bundle.get(), 0u)}}));
      for (std::size_t i = 0; i < c.shown.size(); ++i) {
        if (i == 0)
          click_switch();
        else
          press(GameFn::text_list_entry_forward);
        draw_area();
        EXPECT_EQ(TextListWindow::mode.get(), 1);
        EXPECT_EQ(area_lines(), c.shown[i]);
        EXPECT_EQ(numbers(), (std::vector<std::string>{"1", "1", std::to_string(i + 1), entries}));
      }
      // A press past the last node must leave the zero-based index where it is.
      press(GameFn::text_list_entry_forward);
      EXPECT_EQ(TextListWindow::current_entry.get(), static_cast<std::int32_t>(c.shown.size()) - 1);
      if (c.shown.size() > 1) {
        press(GameFn::text_list_entry_back);
        draw_area();
        EXPECT_EQ(area_lines(), c.shown[c.shown.size() - 2]);
      }
      draw_switch();
      EXPECT_EQ(pictures_[0].picture,
                game_call<GameFn::get_bundle_item>(TextListWindow::bundle.get(), 1u));
      EXPECT_TRUE(UiControl(mode_switch()).has(kControlRedraw));
      click_switch();
      draw_area();
      EXPECT_EQ(TextListWindow::mode.get(), 0);
      // Back in the library the newest entry, 30022 with its four lines, is shown again instead of
      // the one left behind.
      EXPECT_EQ(area_lines(), words(0, 4));
      EXPECT_EQ(numbers(), (std::vector<std::string>{"1", "1", "1", "2"}));
    });
    // The entry button came first, then the switch. Presses at the end of the record are silent,
    // so the second sound is the switch even with a single node.
    EXPECT_EQ(sounds.played().front(), kButtonSoundEntry);
    EXPECT_EQ(sounds.played()[1], kSwitchSoundEntry);
    EXPECT_EQ(sounds.played().back(), kSwitchSoundEntry);
  }
}

// The window is closed in record mode after two library entries were loaded, so the heap
// comparison covers the replaced entries as well as the conversation text.
TEST_F(TextListWindowTest, ClosingReleasesEverythingAndTheNextOpeningStartsInLibraryMode) {
  library_ = {{30011, {12, 60}}, {30022, {3}}};
  read_before({30022, 30011});
  set_history({"Ann: Hello"});
  // Taken after `set_history`, whose list nodes outlive the window.
  const std::vector<std::uint32_t> before = live_heap_addresses();
  std::vector<std::uint32_t> buttons;
  std::uint32_t window = 0, bundle = 0;
  open(3, kShowReadEntries, [&] {
    window = TextListWindow::window.get();
    bundle = TextListWindow::bundle.get();
    // Noted while the window is open, for comparison with the releases made on closing.
    for (std::uint32_t b = 0; b < 5; ++b) buttons.push_back(rd32(TextListWindow::kButtons + 4 * b));
    press(GameFn::text_list_entry_forward);
    click_switch();
    press(GameFn::text_list_page_forward);
  });
  EXPECT_EQ(live_heap_addresses(), before);
  for (const std::uint32_t released : buttons)
    EXPECT_NE(std::find(g_shell_fakes.releases.begin(), g_shell_fakes.releases.end(), released),
              g_shell_fakes.releases.end());
  EXPECT_EQ(recorder_.calls_of(GameFn::sprite_delete),
            (std::vector<RecordedCall>{{GameFn::sprite_delete, {window, 0}}}));
  EXPECT_EQ(recorder_.calls_of(GameFn::free_bundle),
            (std::vector<RecordedCall>{{GameFn::free_bundle, {bundle}}}));
  EXPECT_EQ(table(), (std::vector<std::uint32_t>{kScreenRoot}));
  // The globals outlive the window, so a value left here would point to released memory at the
  // next opening.
  for (const auto pointer : {TextListWindow::lines, TextListWindow::picture,
                             TextListWindow::entry_record, TextListWindow::page_line,
                             TextListWindow::window, TextListWindow::bundle})
    EXPECT_EQ(pointer.get(), 0u);

  open(3, kShowReadEntries, [&] {
    EXPECT_EQ(TextListWindow::mode.get(), 0);
    EXPECT_EQ(TextListWindow::current_entry.get(), 0);
    draw_area();
    EXPECT_EQ(numbers(), (std::vector<std::string>{"1", "1", "1", "2"}));
  });
  EXPECT_EQ(live_heap_addresses(), before);
}

// The order is fixed: five buttons, the mode switch, four number boxes, the text area.
// `mode_switch` finds its control by this position, so another order would break the fixture too.
TEST_F(TextListWindowTest, TheWindowsControlsAreMadeInTheirOrderWithTheirPicturesAndFlags) {
  open(3, kShowReadEntries, [&] {
    const std::uint32_t window = TextListWindow::window.get();
    EXPECT_EQ(UiControl(window).flags().get() & kDialogRootFlags, kDialogRootFlags);
    EXPECT_EQ(UiControl(window).layer().get(), -2000);
    const std::vector<std::uint32_t> children = children_of(window);
    ASSERT_EQ(children.size(), 11u);
    for (std::uint32_t b = 0; b < 5; ++b) EXPECT_EQ(children[b], rd32(TextListWindow::kButtons + 4 * b));
    for (std::uint32_t b = 0; b < 4; ++b)
      EXPECT_EQ(children[6 + b], rd32(TextListWindow::kNumberBoxes + 4 * b));
    EXPECT_EQ(children[10], TextListWindow::text_area.get());
    EXPECT_EQ(placement_of(children[1]), (std::vector<std::int16_t>{48, 192, 74, 230}));
    EXPECT_EQ(placement_of(children[5]), (std::vector<std::int16_t>{49, 298, 72, 361}));
    EXPECT_EQ(placement_of(children[10]), (std::vector<std::int16_t>{121, 97, 343, 287}));
    const auto item = [](std::uint32_t n) {
      return game_call<GameFn::get_bundle_item>(TextListWindow::bundle.get(), n);
    };
    const UiButton entry_forward(children[3]);
    // This button's three pictures follow one another in the bundle: inactive 11, normal 12,
    // pressed 13.
    EXPECT_EQ(entry_forward.normal_picture().get(), item(12));
    EXPECT_EQ(entry_forward.pressed_picture().get(), item(13));
    EXPECT_EQ(entry_forward.inactive_picture().get(), item(11));
    // The fifth button has no picture for an inactive state, unlike the entry button above.
    EXPECT_EQ(UiButton(children[4]).inactive_picture().get(), 0u);
    for (std::uint32_t b = 0; b < 4; ++b)
      EXPECT_EQ(UiControl(children[b]).flags().get() & 0x3000u, 0x3000u) << b;
    EXPECT_FALSE(UiControl(children[4]).has(kControlDisabled | kControlOpaque));
    EXPECT_FALSE(UiControl(children[5]).has(kControlOpaque));
    for (std::uint32_t c = 6; c < 11; ++c) EXPECT_TRUE(UiControl(children[c]).has(kControlOpaque));
    // One bit per kind of handler: the switch answers the mouse and draws itself, matching its two
    // handler entries.
    EXPECT_EQ(UiControl(children[5]).kind_mask().get(), (1u << kMouseEventHandler) | (1u << kDrawHandler));
  });
  // The fixture put the file names at these addresses; the window has to pass the addresses
  // themselves.
  EXPECT_EQ(recorder_.calls_of(GameFn::sprite_create).at(0).arguments[1], 0x4F4A02u);
  EXPECT_EQ(recorder_.calls_of(GameFn::sprite_create).at(0).arguments[2], 1u);
  EXPECT_EQ(recorder_.calls_of(GameFn::load_bundle).at(0).arguments[1], 0x4F4A25u);
}

// A block is picked by its size and its turn among blocks of that size. For 56 bytes the mode
// switch is first and the four number boxes follow, which makes the text area the sixth.
TEST_F(TextListWindowTest, ABlockThatCannotBeAllocatedEndsTheGame) {
  struct Case {
    const char* name;
    std::uint32_t size;
    int nth;
  };
  for (const Case& c : {Case{"the window", 184, 1}, Case{"the bundle record", 16, 1},
                        Case{"the first button", 76, 1}, Case{"the close button", 76, 5},
                        Case{"the mode switch", 56, 1}, Case{"the text area", 56, 6}}) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // Nothing was marked read, so the opening loads no entry and the allocations are those of the
    // window's own parts.
    expect_out_of_memory_end(c.size, c.nth, [this] { open(3, kShowReadEntries); });
  }
}

// Two controls at different places lead to the same call with the same record, so the control has
// no influence on what is passed.
TEST_F(TextListWindowTest, EveryControlOfTheSharedBoxDrawsTheOneSharedRecord) {
  GameCallRecorder beam;
  beam.fake(GameFn::draw_beam_effect, 2);
  for (const std::int32_t x : {10, 300}) {
    const std::uint32_t control = make_control(kScreenRoot, x, 20, x + 30, 60);
    add_entry(control, kDrawHandler, guest_address_of(GameFn::draw_shared_framed_box));
  }
  redraw();
  // Compared before the direct call below, which would add a third one to the record.
  EXPECT_EQ(beam.calls(), (std::vector<RecordedCall>(2, {GameFn::draw_beam_effect, {kBeamEffect, 1}})));
  // Works without a control, as the handler does not need the one it is given.
  EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::draw_shared_framed_box>(0u, 0u, 0u)), -1);
}

// A function missing from the binding would otherwise show up only when some test happened to call
// it.
TEST_F(TextListWindowTest, EveryFunctionIsBound) {
  const GameFn functions[] = {
      GameFn::run_text_list_window,   GameFn::build_text_list_controls,
      GameFn::load_library_entry_text, GameFn::get_library_read_list,
      GameFn::paginate_text_lines,    GameFn::text_list_page_back,
      GameFn::text_list_page_forward, GameFn::text_list_entry_back,
      GameFn::text_list_entry_forward, GameFn::text_list_switch_mode,
      GameFn::text_list_close,        GameFn::draw_text_list_area,
      GameFn::draw_shared_framed_box};
  EXPECT_TRUE(unbound_game_functions(functions).empty());
  // The read list is part of the library's record, 556 bytes in, so the getter is plain address
  // arithmetic.
  EXPECT_EQ(game_call<GameFn::get_library_read_list>(0x680000u), 0x680000u + 556);
}

// The format gives "entries: 1 and more", of which the first eleven characters remain: "entries: 1
// " with its closing space.
TEST_F(TextListWindowTest, ANumberLongerThanItsBufferIsCutToElevenCharacters) {
  poke_text(0x4F48D4, "entries: %d and more");
  library_ = {{30011, {1}}};
  read_before({30011});
  open(3, kShowReadEntries, [&] {
    draw_area();
    EXPECT_EQ(number_in(kEntryCountBox), "entries: 1 ");
    // The page number has a format of its own and keeps its value beside the cut text.
    EXPECT_EQ(number_in(kPageNumberBox), "1");
  });
}
