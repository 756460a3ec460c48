// The handlers of the library screen's controls: the buttons that leave it
// (one taking the page's place along), the page and list scrolls, the row
// click, the root's drawing, and the status messages of the first pass.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/planets/world_locations.h"
#include "game/screens/library_screen/library_place_text.h"
#include "game/space/scene/space_scene_records.h"
#include "game/starmap/database/world_database.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/screens/library_screen/library_screen_test.h"

namespace {

// Calls the handlers of the library screen's controls directly, with a control and a handler entry
// at fixed guest addresses, and checks the number they return together with the state, sounds and
// drawing they leave behind. The three buttons that leave the screen return 1 to 3, the other
// handlers tested here a negative number. A second fixture sends the per-pass event and plays the
// spoken messages through a fake that sends the same event again, since the handler has to bear
// being entered while it is still running.
constexpr std::uint32_t kEntry = 0x00B30000;
constexpr std::uint32_t kControl = 0x00B30100;
constexpr std::uint32_t kPassBusy = 0x6107B8;

// The names behind the four message pointers and the screen's track.
constexpr std::uint32_t kOpening = 0x00B40000, kFull = 0x00B40100, kPart = 0x00B40200,
                        kNone = 0x00B40300;
constexpr std::uint32_t kTrack = 0x4F6455;

class LibraryHandlers : public LibraryScreenTest {
 protected:
  void SetUp() override {
    LibraryScreenTest::SetUp();
    // One clear covers the entry and the control 0x100 bytes behind it, so a test sets just the
    // fields it needs.
    guest_zero_range(kEntry, 0x200);
  }

  // The result is read as signed because several handlers answer with negative numbers.
  static std::int32_t press(GameFn handler) {
    return static_cast<std::int32_t>(game_call_entry(handler, kControl, kEntry, 0u));
  }
  std::vector<std::uint32_t> sounds_played() const {
    std::vector<std::uint32_t> sounds;
    for (const RecordedCall& call : calls_of(GameFn::sound_play))
      sounds.push_back(call.arguments[0]);
    return sounds;
  }
  static std::array<std::int16_t, kLibraryPlaceNumbers> place_words() {
    std::array<std::int16_t, kLibraryPlaceNumbers> words{};
    for (std::uint32_t i = 0; i < kLibraryPlaceNumbers; ++i)
      words[i] = kCurrentWorldLocation.place_word(i).get();
    return words;
  }
};

TEST_F(LibraryHandlers, ThePageScrollsLineByLineUntilItsLastLineHasComeIntoView) {
  state().page_record().set(0x00A50000);
  // With 17 lines and 16 to a page the scroll may go as far as 17 - 16 + 1 = 2.
  state().body_line_count().set(17);
  state().body_lines_per_page().set(16);
  struct Step {
    GameFn button;
    std::int16_t scroll;
    bool up, down;
  } const steps[] = {
      {GameFn::library_on_page_down, 1, true, true},
      {GameFn::library_on_page_down, 2, true, false},
      {GameFn::library_on_page_down, 2, true, false},
      {GameFn::library_on_page_up, 1, true, true},
      {GameFn::library_on_page_up, 0, false, true},
      {GameFn::library_on_page_up, 0, false, true},
  };
  int step = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "step " << step++);
    clear_neighbour_calls();
    // A press at either end still clicks and returns -4, but the page is drawn again only when the
    // scroll has moved.
    const std::int16_t before = state().page_scroll().get();
    EXPECT_EQ(press(s.button), -4);
    EXPECT_EQ(state().page_scroll().get(), s.scroll);
    EXPECT_EQ(enabled(kPageUp), s.up);
    EXPECT_EQ(enabled(kPageDown), s.down);
    EXPECT_EQ(sounds_played(), std::vector<std::uint32_t>{kScrollSound});
    EXPECT_EQ(pages_drawn().size(), before != s.scroll ? 1u : 0u);
  }
}

TEST_F(LibraryHandlers, ThePlaceButtonTakesThePlaceOfAPageThatNamesOne) {
  // Up to five numbers are read and stored as 16-bit words: 70000 becomes 70000 - 65536 = 4464, a
  // sixth number is ignored, and numbers that the text lacks become 0.
  struct Case {
    std::optional<std::string> place;
    std::array<std::int16_t, 5> words;
  } const cases[] = {
      {"12 -3 7 400 5", {12, -3, 7, 400, 5}},
      {"1 2 3 4 5 6", {1, 2, 3, 4, 5}},
      {"70000 2", {4464, 2, 0, 0, 0}},
      {"9", {9, 0, 0, 0, 0}},
      {"", {0, 0, 0, 0, 0}},
      {"4 ", {4, 0, 0, 0, 0}},
  };
  const std::uint32_t page = record("PLACE");
  state().page_record().set(page);
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.place);
    // The words start at -7, a value no case expects, so a 0 in the result was written by the
    // handler and not left over.
    for (std::uint32_t i = 0; i < kLibraryPlaceNumbers; ++i)
      kCurrentWorldLocation.place_word(i).set(-7);
    // Reset for each case, so that the 1 checked below comes from this press.
    kPlaceChangePending.set(0);
    poke_text(page + 0xC0, *c.place);
    LibraryRecord(page).attachment().set(page + 0xC0);
    LibraryRecord(page).flags().set(LibraryRecord::kHasPlace);
    EXPECT_EQ(press(GameFn::library_on_place_button), 2);
    EXPECT_EQ(place_words(), c.words);
    EXPECT_EQ(kPlaceChangePending.get(), 1);
  }
}

TEST_F(LibraryHandlers, TheButtonsThatLeaveClickAndAPageWithoutPlaceLeavesTheWorldAlone) {
  const std::uint32_t page = record("PLAIN");
  // The page has a text of five numbers, but the test does not set kHasPlace: the flag, not the
  // text, decides whether the world is changed.
  poke_text(page + 0xC0, "1 2 3 4 5");
  LibraryRecord(page).attachment().set(page + 0xC0);
  state().page_record().set(page);
  for (std::uint32_t i = 0; i < kLibraryPlaceNumbers; ++i)
    kCurrentWorldLocation.place_word(i).set(-7);
  // Taken after the words are set and before the first press, so a change to these bytes by any of
  // the three buttons shows.
  const std::vector<std::uint8_t> world_before = peek_bytes(0x610344, 16);
  EXPECT_EQ(press(GameFn::library_on_exit_button_1), 1);
  EXPECT_EQ(press(GameFn::library_on_place_button), 2);
  EXPECT_EQ(press(GameFn::library_on_exit_button_3), 3);
  EXPECT_EQ(peek_bytes(0x610344, 16), world_before);
  EXPECT_EQ(sounds_played(), (std::vector<std::uint32_t>{kExitSound, kExitSound, kExitSound}));
}

TEST_F(LibraryHandlers, TheListButtonsScrollWithinTheirLimitAndRedrawTheScreen) {
  // The root takes one of the 15 rows, so with 16 children the largest scroll is 1 + 16 - 15 = 2.
  // A press at a limit still sounds and redraws.
  open_root(folder_of("ROOT", 16));
  ASSERT_EQ(state().largest_list_scroll().get(), 2);
  struct Step {
    GameFn button;
    std::int16_t scroll;
    const char* first_child;
  } const steps[] = {{GameFn::library_on_list_up, 0, "E0"},
                     {GameFn::library_on_list_down, 1, "E1"},
                     {GameFn::library_on_list_down, 2, "E2"},
                     {GameFn::library_on_list_down, 2, "E2"},
                     {GameFn::library_on_list_up, 1, "E1"}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.first_child);
    clear_neighbour_calls();
    // Cleared so that the redraw mark found below was set by this press.
    UiControl(kRoot).flags().set(0);
    EXPECT_EQ(press(s.button), -4);
    EXPECT_EQ(state().list_scroll().get(), s.scroll);
    EXPECT_EQ(rows()[1], s.first_child);
    EXPECT_TRUE(UiControl(kRoot).has(kControlRedraw));
    EXPECT_EQ(sounds_played(), std::vector<std::uint32_t>{kScrollSound});
  }
}

TEST_F(LibraryHandlers, ARowClickBarsTheRowActsOnItAndRedrawsTheScreen) {
  open_root(folder_of("ROOT", 3));
  const UiControl row(kControl);
  // The bar is placed at the middle of these edges: x is (18 + 158) / 2 = 88, and y is (102 + 123)
  // / 2, rounded down to 112.
  row.left().set(18);
  row.top().set(102);
  row.right().set(158);
  row.bottom().set(123);
  // The entry's caller value carries the row number, which ends up as the selected slot.
  UiHandler(kEntry).caller_value().set(2);
  clear_neighbour_calls();
  EXPECT_EQ(press(GameFn::library_on_row_click), -2);
  EXPECT_EQ(sounds_played(), std::vector<std::uint32_t>{kRowSound});
  const std::vector<RecordedCall> bars = calls_of(GameFn::draw_picture_clipped);
  ASSERT_FALSE(bars.empty());
  EXPECT_EQ(bars[0].arguments[0], 88u);
  EXPECT_EQ(bars[0].arguments[1], 112u);
  EXPECT_EQ(bars[0].arguments[2], picture(0));
  EXPECT_EQ(state().selected_slot().get(), 2);
  EXPECT_TRUE(UiControl(kRoot).has(kControlRedraw));
}

TEST_F(LibraryHandlers, TheRootsDrawingDrawsTheListAndThePageWhenThereIsOne) {
  // The list's drawing is replaced by a fake, so its own calls do not mix with those of the
  // handler, and its two calls can be counted.
  fake_neighbour(GameFn::library_list_draw);
  // These two words bound the last dirty mark, which ends one short of them, at 639 and 479.
  wr32(0x505340, 640);
  wr32(0x505344, 480);
  EXPECT_EQ(press(GameFn::library_on_draw), -1);
  EXPECT_TRUE(pages_drawn().empty());
  state().page_record().set(0x00A50000);
  EXPECT_EQ(press(GameFn::library_on_draw), -1);
  EXPECT_EQ(pages_drawn(), std::vector<std::uint32_t>{0x00A50000});
  EXPECT_EQ(calls_of(GameFn::library_list_draw).size(), 2u);
  const std::vector<RecordedCall> marks = calls_of(GameFn::mark_rect_dirty);
  ASSERT_FALSE(marks.empty());
  EXPECT_EQ(marks.back().arguments[2], 639u);
  EXPECT_EQ(marks.back().arguments[3], 479u);
}

class LibraryStatusMessages : public LibraryHandlers {
 protected:
  void SetUp() override {
    LibraryHandlers::SetUp();
    // heard() tells the messages apart by these addresses alone, so no names have to be written
    // behind them.
    wr32(0x55A42C, kOpening);
    wr32(0x55A430, kFull);
    wr32(0x55A434, kPart);
    wr32(0x55A438, kNone);
    for (const GameFn quiet : {GameFn::wait_ticks, GameFn::music_play, GameFn::service_sound_and_ui,
                               GameFn::ship_systems_step})
      fake_neighbour(quiet);
    // A message's own dialog passes send the per-pass event again.
    fake_neighbour(GameFn::play_sound_and_wait, [this](const RecordedCall&) {
      // This enters the handler again before the outer pass has returned. If the inner pass spoke
      // too, the two would call each other without end.
      nested_results_.push_back(press(GameFn::library_on_pass));
      return 0u;
    });
  }

  // What the first pass did, in order: the messages by name, the waits by
  // their units, the music.
  std::vector<std::string> heard() const {
    std::vector<std::string> what;
    for (const RecordedCall& call :
         calls_among({GameFn::play_sound_and_wait, GameFn::wait_ticks, GameFn::music_play})) {
      if (call.function == GameFn::wait_ticks)
        what.push_back("wait " + std::to_string(call.arguments[0]));
      else if (call.function == GameFn::music_play)
        what.push_back(call.arguments[0] == kTrack && call.arguments[1] == 1 &&
                               call.arguments[2] == 104256 && call.arguments[3] == 0x3FFF
                           ? "music"
                           : "other music");
      else
        what.push_back(call.arguments[0] == kOpening ? "opening"
                       : call.arguments[0] == kFull  ? "full"
                       : call.arguments[0] == kPart  ? "part"
                       : call.arguments[0] == kNone  ? "none"
                                                     : "unknown");
    }
    return what;
  }

  // Holds one result for each message played, so its length also tells how many there were.
  std::vector<std::int32_t> nested_results_;
};

TEST_F(LibraryStatusMessages, TheFirstPassSpeaksTheStatusOnceByTheStrengthOfTheSystems) {
  // A status of 0 skips the opening and has a message of its own, 100 is full, and 1 and 50 both
  // count as partial.
  struct Case {
    std::int32_t status;
    std::vector<std::string> heard;
  } const cases[] = {
      {0, {"wait 60", "none", "music"}},
      {100, {"opening", "wait 60", "full", "music"}},
      {50, {"opening", "wait 60", "part", "music"}},
      {1, {"opening", "wait 60", "part", "music"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    clear_neighbour_calls();
    nested_results_.clear();
    state().status_percentage().set(c.status);
    // Set back for each case, because once the messages are marked as played the passes stay
    // silent, as the second press below shows.
    state().messages_played().set(0);
    EXPECT_EQ(press(GameFn::library_on_pass), -1);
    EXPECT_EQ(press(GameFn::library_on_pass), -1);
    EXPECT_EQ(heard(), c.heard);
    // The passes inside the messages came back at once.
    EXPECT_EQ(nested_results_, std::vector<std::int32_t>(c.status == 0 ? 1 : 2, -1));
    // Two presses give two calls, so the inner passes return before they reach this service.
    EXPECT_EQ(calls_of(GameFn::service_sound_and_ui).size(), 2u);
    EXPECT_EQ(rd32(kPassBusy), 0u);
  }
}

TEST_F(LibraryStatusMessages, EveryPassDrawsTheGaugesOfThePlayersShipWhenThereIsOne) {
  state().messages_played().set(1);
  kPlayerShipSystemsPointer.set(0);
  press(GameFn::library_on_pass);
  EXPECT_TRUE(calls_of(GameFn::ship_systems_step).empty());
  // The handler hands this pointer on as it is; the step is faked, so no ship has to lie there.
  kPlayerShipSystemsPointer.set(0x00B50000);
  press(GameFn::library_on_pass);
  const std::vector<RecordedCall> gauges = calls_of(GameFn::ship_systems_step);
  ASSERT_EQ(gauges.size(), 1u);
  EXPECT_EQ(gauges[0].arguments[0], 0x00B50000u);
  EXPECT_TRUE(heard().empty());
}

}  // namespace
