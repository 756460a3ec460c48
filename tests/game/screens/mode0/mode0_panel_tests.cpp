// The lower part of the mode-0 screen: the message-log rows and their scroll
// buttons, a row's click, the game-menu button and the keys, the text panel,
// and the view picture kept in step with the journey object.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/records/sprite_record.h"
#include "game/planets/world_locations.h"
#include "game/screens/interface_sounds.h"
#include "game/screens/message_log.h"
#include "game/screens/mode0/mode0_state.h"
#include "game/starmap/database/world_database.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/screens/mode0/mode0_test.h"

namespace {

// The tests place controls, log records and world data in guest memory, run one handler, and
// compare what was drawn, the control flags and the game's global words. Drawing the log rows also
// updates the scroll buttons, so button flags are read after `draw_rows`. `Mode0Panel` holds the
// shared controls and log, and the fixtures for the text panel and the view picture add their own
// data on top, so their `SetUp` must call its base first. Counts of recorded calls cover
// everything since the last clearing.
constexpr std::uint32_t kPanelEntry = 0x00E07000;
constexpr std::uint32_t kKeyEvent = 0x00E07100;
constexpr std::uint32_t kLogRecords = 0x00E08000;
// A record's text starts 0x100 bytes into it, which leaves another 0x100 before the next record.
constexpr std::uint32_t kLogRecordBytes = 0x200;

// The handler entry and the key event are single fixed records, refilled for each call.
class Mode0Panel : public Mode0Test {
 protected:
  // Its own handle, so a scroll cannot be mistaken for a row's click.
  static constexpr std::uint32_t kScrollSound = kClickSound + 0x20;

  void SetUp() override {
    Mode0Test::SetUp();
    build_controls();
    interface_sound_slot(static_cast<std::uint32_t>(InterfaceSound::scroll)).set(kScrollSound);
    // The rows' rectangles, 20 pixels apart.
    for (std::uint32_t k = 0; k < kMode0ListRowCount; ++k) {
      // The tops are 423, 443 and 463, and `draw_rows` expects each text at its row's left and top
      // edge.
      const UiControl row(mode0_list_row(k).get());
      row.left().set(171);
      row.top().set(static_cast<std::int16_t>(423 + 20 * k));
      row.right().set(465);
      row.bottom().set(static_cast<std::int16_t>(438 + 20 * k));
    }
    // These words are game globals that the handlers read, so each test starts from an empty log
    // at its top with no place change waiting.
    kMessageLog.set(0);
    kMessageLogTop.set(0);
    kPlaceChangePending.set(0);
  }

  // A log of `n` entries "E0" (the newest) to "E<n-1>"; entry i leads to
  // the place words 10 i + 1 to 10 i + 5.
  static void make_log(std::uint32_t n) {
    // The list order is the display order. Entry 4, for example, shows "E4" and carries the place
    // words 41 to 45, so a wrong entry can be told from either.
    std::uint32_t list = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
      const MessageRecord record(kLogRecords + kLogRecordBytes * i);
      poke_text(record.address() + 0x100, "E" + std::to_string(i));
      record.first_text().set(record.address() + 0x100);
      for (std::uint32_t w = 0; w < 5; ++w)
        record.place_word(w).set(static_cast<std::int16_t>(10 * i + w + 1));
      list = game_call<GameFn::list_append>(list, record.address());
    }
    kMessageLog.set(list);
  }
  // The kind decides whether a handler acts at all, and the value is the row's number for the log
  // rows.
  static std::uint32_t entry_with(std::uint8_t kind, std::uint32_t value) {
    UiHandler(kPanelEntry).kind().set(kind);
    UiHandler(kPanelEntry).caller_value().set(value);
    return kPanelEntry;
  }
  // Draws the three rows; the texts they drew, "" for none.
  std::vector<std::string> draw_rows() {
    std::vector<std::string> texts;
    for (std::uint32_t k = 0; k < kMode0ListRowCount; ++k) {
      // Cleared for each row, so a text can be assigned to the row that drew it, and a row that
      // draws nothing gives "".
      drawn_.clear();
      EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::mode0_log_row_draw>(
                    mode0_list_row(k).get(), entry_with(kDrawHandler, k), 0u)),
                -1);
      EXPECT_LE(drawn_.size(), 1u);
      texts.push_back(drawn_.empty() ? "" : drawn_[0].text);
      if (!drawn_.empty()) {
        EXPECT_EQ(drawn_[0].x, 171);
        EXPECT_EQ(drawn_[0].y, static_cast<std::int32_t>(423 + 20 * k));
      }
    }
    return texts;
  }
  static std::uint32_t flags_of(GuestField<std::uint32_t> control) {
    return UiControl(control.get()).flags().get();
  }
  static bool disabled(GuestField<std::uint32_t> button) {
    return (flags_of(button) & kControlDisabled) != 0;
  }
  // The row's number arrives as the caller value; the handler adds the log's top to it to find the
  // entry.
  static std::int32_t click_row(std::uint32_t k) {
    return static_cast<std::int32_t>(game_call<GameFn::mode0_log_row_click>(
        mode0_list_row(k).get(), entry_with(kMouseEventHandler, k), 0u));
  }
  static std::vector<std::int16_t> place_words() {
    std::vector<std::int16_t> words;
    for (std::uint32_t w = 0; w < 5; ++w) words.push_back(kCurrentWorldLocation.place_word(w).get());
    return words;
  }
};

// Five entries in three rows allow tops from 0 to 5 - 3 = 2. The up button is disabled at 0, the
// down button at 2, and both work at 1.
TEST_F(Mode0Panel, RowsShowTheLogFromTheTopAndTheButtonsStopAtItsEnds) {
  make_log(5);
  EXPECT_EQ(draw_rows(), (std::vector<std::string>{"E0", "E1", "E2"}));
  EXPECT_EQ(flags_of(kMode0ScrollUpButton) & 0x1004u, 0x1004u);
  EXPECT_FALSE(disabled(kMode0ScrollDownButton));
  for (int click = 0; click < 2; ++click) {
    // The redraw flags are cleared first, so finding them afterwards proves that this scroll step
    // set them.
    for (std::uint32_t k = 0; k < kMode0ListRowCount; ++k)
      UiControl(mode0_list_row(k).get()).clear_flags(kControlRedraw);
    EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::mode0_log_scroll_down>(
                  kMode0ScrollDownButton.get(), kPanelEntry, 0u)),
              -2);
    for (std::uint32_t k = 0; k < kMode0ListRowCount; ++k)
      EXPECT_TRUE(UiControl(mode0_list_row(k).get()).has(kControlRedraw));
  }
  EXPECT_EQ(kMessageLogTop.get(), 2);
  EXPECT_EQ(draw_rows(), (std::vector<std::string>{"E2", "E3", "E4"}));
  EXPECT_FALSE(disabled(kMode0ScrollUpButton));
  EXPECT_EQ(flags_of(kMode0ScrollDownButton) & 0x1004u, 0x1004u);
  // Back up one: the scroll sound each time.
  game_call<GameFn::mode0_log_scroll_up>(kMode0ScrollUpButton.get(), kPanelEntry, 0u);
  EXPECT_EQ(kMessageLogTop.get(), 1);
  EXPECT_EQ(draw_rows(), (std::vector<std::string>{"E1", "E2", "E3"}));
  EXPECT_FALSE(disabled(kMode0ScrollDownButton));
  for (const RecordedCall& call : calls_of(GameFn::sound_play))
    EXPECT_EQ(call.arguments[0], kScrollSound);
  // Two steps down and one up, each with a single sound.
  EXPECT_EQ(calls_of(GameFn::sound_play).size(), 3u);
}

TEST_F(Mode0Panel, AShortLogLeavesRowsEmptyAndAnEmptyLogDisablesBothButtonsWithoutDrawing) {
  make_log(2);
  EXPECT_EQ(draw_rows(), (std::vector<std::string>{"E0", "E1", ""}));
  EXPECT_TRUE(disabled(kMode0ScrollDownButton));
  // The third row has no entry but is still cleared, or an old text would stay on the screen.
  EXPECT_EQ(calls_of(GameFn::fill_screen_rect).size(), 3u);

  clear_neighbour_calls();
  kMessageLog.set(0);
  // Starting from 0 allows an exact comparison: drawing with an empty log must set the bits of
  // 0x1004 and no others.
  UiControl(kMode0ScrollUpButton.get()).flags().set(0);
  UiControl(kMode0ScrollDownButton.get()).flags().set(0);
  EXPECT_EQ(draw_rows(), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(flags_of(kMode0ScrollUpButton), 0x1004u);
  EXPECT_EQ(flags_of(kMode0ScrollDownButton), 0x1004u);
  // With no log at all the rows return before they clear or mark anything, unlike the row past the
  // end of a short log.
  EXPECT_TRUE(calls_of(GameFn::fill_screen_rect).empty());
  EXPECT_TRUE(calls_of(GameFn::mark_rect_dirty).empty());
}

TEST_F(Mode0Panel, ALongLogTextIsCutToItsBufferAndThenToTheRow) {
  make_log(1);
  // The first word of a list node is the record's address, so one read of the list's head gives
  // the newest entry.
  const MessageRecord record(rd32(kMessageLog.get()));
  // The 303 characters run past the 0x100 bytes kept for a text, into room that a log of one entry
  // does not use.
  poke_text(record.address() + 0x100, std::string(300, 'M') + "END");
  EXPECT_EQ(draw_rows()[0], std::string(290 / kGlyphPixels, 'M'));
  // Two cuts follow each other: the copy keeps 255 characters and a closing zero, and then the
  // text is shortened to 290 pixels. The length recorded here is the one before the second cut.
  EXPECT_EQ(truncated_lengths_, std::vector<std::size_t>{255});
  const std::vector<RecordedCall> cuts = calls_of(GameFn::truncate_text_to_width);
  EXPECT_EQ(cuts[0].arguments[1], 290u);
}

// The entry is the top plus the row: top 3 and row 1 give entry 4 with the words 41 to 45. With
// four entries the same click finds nothing and answers -2.
TEST_F(Mode0Panel, ARowClickTakesItsEntrysPlaceUnlessAChangeWaits) {
  struct Case {
    const char* name;
    std::uint32_t entries;
    std::int32_t top;
    std::uint32_t row;
    bool pending;
    std::int32_t result;
    std::vector<std::int16_t> words;
  };
  // -7 is not a word that `make_log` writes, so it shows that no place was copied.
  const std::vector<std::int16_t> untouched = {-7, -7, -7, -7, -7};
  const Case cases[] = {
      {"row 1 at top 3", 5, 3, 1, false, 0x104, {41, 42, 43, 44, 45}},
      {"row 0 at top 0", 5, 0, 0, false, 0x104, {1, 2, 3, 4, 5}},
      {"past the end", 4, 3, 1, false, -2, untouched},
      {"pending change", 5, 3, 1, true, 0x104, untouched},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_neighbour_calls();
    make_log(c.entries);
    kMessageLogTop.set(c.top);
    kPlaceChangePending.set(c.pending ? 1 : 0);
    for (std::uint32_t w = 0; w < 5; ++w) kCurrentWorldLocation.place_word(w).set(-7);
    EXPECT_EQ(click_row(c.row), c.result);
    EXPECT_EQ(place_words(), c.words);
    // The click sound plays in every case, even when the row has no entry.
    EXPECT_EQ(calls_of(GameFn::sound_play).size(), 1u);
    EXPECT_EQ(calls_of(GameFn::sound_play)[0].arguments[0], kClickSound);
  }
}

// A menu result of 0 becomes -2, which keeps the screen open, and 0x203 is passed on. While a
// place change waits, the button answers -1 without opening the menu, but Escape still opens it.
TEST_F(Mode0Panel, EscapeAndTheButtonRunTheGameMenuButOnlyEscapeWhileAPlaceChangeWaits) {
  struct Case {
    bool key, pending;
    std::uint32_t menu_result;
    std::int32_t result;
    std::size_t menus;
  };
  const Case cases[] = {
      {true, false, 0, -2, 1},         {true, true, 0x203, 0x203, 1},
      {false, false, 0x203, 0x203, 1}, {false, false, 0, -2, 1},
      {false, true, 0x203, -1, 0},
  };
  std::uint32_t menu_result = 0;
  fake_neighbour(GameFn::run_game_menu,
                 [&menu_result](const RecordedCall&) { return menu_result; });
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << c.pending << c.menu_result);
    clear_neighbour_calls();
    menu_result = c.menu_result;
    kPlaceChangePending.set(c.pending ? 1 : 0);
    // 27 is the code of Escape, held in the first word of the event. The button call gets no
    // event.
    wr32(kKeyEvent, 27);
    const std::uint32_t result =
        c.key ? game_call<GameFn::mode0_key_handler>(kRoot, entry_with(kKeyHandler, 0), kKeyEvent)
              : game_call<GameFn::mode0_game_menu_button>(0u, kPanelEntry, 0u);
    EXPECT_EQ(static_cast<std::int32_t>(result), c.result);
    const std::vector<RecordedCall> menus = calls_of(GameFn::run_game_menu);
    ASSERT_EQ(menus.size(), c.menus);
    if (!menus.empty()) {
      EXPECT_EQ(menus[0].arguments[0], 1u);
    }
  }
}

// The handler checks the kind before the key, so a draw entry ignores even 8 and 27. Backspace,
// code 8, replays the voices and still answers -2.
TEST_F(Mode0Panel, BackspaceReplaysTheVoicesAndOtherKeysOrEntriesDoNothing) {
  struct Case {
    std::uint8_t kind;
    std::uint32_t key;
    std::size_t replays;
  };
  const Case cases[] = {{kKeyHandler, 8, 1}, {kKeyHandler, 'a', 0}, {kDrawHandler, 8, 0},
                        {kDrawHandler, 27, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.kind} << " " << c.key);
    clear_neighbour_calls();
    wr32(kKeyEvent, c.key);
    EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::mode0_key_handler>(
                  kRoot, entry_with(c.kind, 0), kKeyEvent)),
              -2);
    EXPECT_EQ(calls_of(GameFn::dialogue_play_voice).size(), c.replays);
    EXPECT_TRUE(calls_of(GameFn::run_game_menu).empty());
  }
}

// The text panel.

class Mode0TextPanel : public Mode0Panel {
 protected:
  void SetUp() override {
    Mode0Panel::SetUp();
    // The formats and the two divisors live at fixed guest addresses that the panel code reads, so
    // they have to be in place before the first drawing.
    poke_text(0x4F6A24, "AT ");
    poke_text(0x4F6A36, "%.1f");
    poke_text(0x4F6A49, "%.2f");
    poke_text(0x4F6A2D, "%.0f LY");
    wrf64(0x4F6A41, 10.0);
    wrf64(0x4F6A54, 100.0);
    poke_text(0x4F6A63, "LAST ");
    poke_text(0x4F6A5C, "TO ");
    poke_text(kPlaceText, "DOCK");
    fake_neighbour(GameFn::world_text_line, kPlaceText);
    kMode0JourneyShown.set(0);
    kMode0Cell.set(12);
    const WorldDatabase world(kWorld);
    // Chosen for exact results: 125 gives 12.5 or 1.25, and three quarters of 400 done leaves 400
    // x 0.25 = 100.
    world.journey_speed().set(125);
    world.journey_progress().set(0.75F);
    world.journey_distance().set(400);
    poke_text(world.target_name(), "VEGA");
    const UiControl panel(kMode0TextPanel.get());
    panel.left().set(3);
    panel.top().set(387);
    panel.right().set(466);
    panel.bottom().set(416);
  }
  std::vector<DrawnText> draw_panel() {
    drawn_.clear();
    // The flag for a journey shown earlier can change here, so the order of drawings within a test
    // matters.
    EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::mode0_text_panel_draw>(
                  kMode0TextPanel.get(), entry_with(kDrawHandler, 3), 0u)),
              -1);
    return drawn_;
  }
  static constexpr std::uint32_t kPlaceText = 0x00E07200;
};

TEST_F(Mode0TextPanel, TheJourneyFigureAlternatesWithTheBlink) {
  struct Case {
    std::uint16_t blink;
    std::uint8_t drive;
    const char* figure;
  };
  // With blink 0 the speed is shown, 125 / 10 with one decimal for drive 0 and 125 / 100 with two
  // for drive 1. With blink 1 the remaining distance is shown whatever the drive is.
  const Case cases[] = {{0, 0, "12.5"}, {0, 1, "1.25"}, {1, 0, "100 LY"}, {1, 1, "100 LY"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.blink << " " << int{c.drive});
    kMode0Blink.set(c.blink);
    set_world(false, c.drive);
    EXPECT_EQ(draw_panel(),
              (std::vector<DrawnText>{{9, 395, "AT DOCK"}, {168, 395, c.figure}}));
  }
  // The place text is asked for the current cell, set to 12 in `SetUp`.
  EXPECT_EQ(calls_of(GameFn::world_text_line)[0].arguments[0], 12u);
}

TEST_F(Mode0TextPanel, TheDestinationLineAppearsFromTheFirstDrawingDuringAJourneyOn) {
  // Before any journey: nothing in the third field.
  set_world(false, 0);
  EXPECT_EQ(draw_panel().size(), 2u);
  // Drawing without a journey must not set the flag, or "LAST" would appear before any journey was
  // made.
  EXPECT_EQ(kMode0JourneyShown.get(), 0);
  set_world(true, 0);
  std::vector<DrawnText> drawn = draw_panel();
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[2], (DrawnText{255, 395, "TO VEGA"}));
  // Set by the drawing itself and not cleared when the journey ends; this is what keeps the line
  // afterwards.
  EXPECT_EQ(kMode0JourneyShown.get(), 1);
  // After the journey the line stays, with the other start.
  set_world(false, 0);
  drawn = draw_panel();
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[2], (DrawnText{255, 395, "LAST VEGA"}));
  // Without a destination name the line is not drawn.
  poke_text(WorldDatabase(kWorld).target_name(), "");
  EXPECT_EQ(draw_panel().size(), 2u);
  // Three fields cleared each time, the panel marked, the texts cut to 208.
  const std::vector<RecordedCall> fills = calls_of(GameFn::fill_screen_rect);
  // Four drawings with three fields each. The third field is cleared even when it gets no text, so
  // an old destination disappears.
  ASSERT_EQ(fills.size(), 12u);
  EXPECT_EQ(std::vector<std::uint32_t>(fills[2].arguments.begin(), fills[2].arguments.begin() + 5),
            (std::vector<std::uint32_t>{251, 391, 466, 410, 128}));
  const std::vector<RecordedCall> marks = calls_of(GameFn::mark_rect_dirty);
  EXPECT_EQ(std::vector<std::uint32_t>(marks[0].arguments.begin(), marks[0].arguments.begin() + 4),
            (std::vector<std::uint32_t>{3, 387, 466, 416}));
  // Only the destination line is cut to a width; its text starts at 255, four pixels inside the
  // cleared field.
  EXPECT_EQ(calls_of(GameFn::truncate_text_to_width)[0].arguments[1], 208u);
}

// Both texts are held to 63 characters and a closing zero: "AT " leaves room for 60 of the 100
// letters, and "TO " with 63 letters is 66 long and loses three. The single recorded length shows
// that the place text is not cut by width.
TEST_F(Mode0TextPanel, LongPanelTextsAreCutToTheBuffer) {
  poke_text(kPlaceText, std::string(100, 'P'));
  poke_text(WorldDatabase(kWorld).target_name(), std::string(63, 'V'));
  kMode0JourneyShown.set(1);
  set_world(true, 0);
  const std::vector<DrawnText> drawn = draw_panel();
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[0].text, "AT " + std::string(60, 'P'));
  EXPECT_EQ(truncated_lengths_, std::vector<std::size_t>{63});
}

// The view picture.

class Mode0ViewPicture : public Mode0Panel {
 protected:
  // The shown flag of view sprite 0 tells the code that the view is open. Picture 779 counts as
  // the current one, so a test has to name another to cause a change. The calls are cleared last,
  // so counts start at the test itself.
  void SetUp() override {
    Mode0Panel::SetUp();
    const std::uint32_t frame = game_call<GameFn::mem_alloc_2>(Sprite::kBytes, 0u, 0u);
    mode0_view_sprite(0).set(frame);
    Sprite(frame).set_flags(Sprite::kShown);
    kMode0ViewPicture.set(779);
    clear_neighbour_calls();
  }
  static void start() { game_call<GameFn::mode0_sprite_animation_start>(); }
  // The picture is stored as a 16-bit word, so -1 goes in as 0xFFFF and has to be read back as
  // signed.
  static void set_marker_picture(std::int16_t picture) {
    wr16(kMarkerRecord + kMarkerPictureWord, static_cast<std::uint16_t>(picture));
  }
};

TEST_F(Mode0ViewPicture, ANewPictureReplacesTheThirdSprite) {
  const std::uint32_t old_third = game_call<GameFn::mem_alloc_2>(Sprite::kBytes, 0u, 0u);
  mode0_view_sprite(2).set(old_third);
  // -1 stands for no picture of its own and gives the default 783; 790 is taken as it is. The
  // second pass replaces the sprite that the first one made.
  for (const auto& [word, picture] : {std::pair<std::int16_t, std::int32_t>{-1, 783}, {790, 790}}) {
    SCOPED_TRACE(picture);
    clear_neighbour_calls();
    set_marker_picture(word);
    start();
    EXPECT_EQ(kMode0ViewPicture.get(), picture);
    const std::vector<std::uint32_t> made = sprites_named(picture_name(picture));
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(mode0_view_sprite(2).get(), made[0]);
    // One deletion per pass, of the sprite that held the third slot before; the slot then holds
    // the new one.
    EXPECT_EQ(calls_of(GameFn::sprite_delete).size(), 1u);
    EXPECT_EQ(calls_of(GameFn::sprite_create)[0].arguments[2], 0u);
    // A sprite record begins with the fields of a control, so its layer can be read through
    // `UiControl`.
    EXPECT_EQ(UiControl(made[0]).layer().get(), -1501);
    const RecordedCall sequence = calls_of(GameFn::sprite_set_sequence).back();
    EXPECT_EQ(sequence.arguments[0], made[0]);
    EXPECT_EQ(sequence.arguments[1], 0u);
  }
}

// Each case breaks one condition while the other two would allow the change, so no check can hide
// behind another.
TEST_F(Mode0ViewPicture, AClosedViewAMissingObjectOrTheSamePictureChangeNothing) {
  struct Case {
    const char* name;
    bool open, resolves;
    std::int16_t word;
  };
  const Case cases[] = {
      {"closed view", false, true, 790},
      {"missing object", true, false, 790},
      {"same picture", true, true, 779},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_neighbour_calls();
    Sprite frame(mode0_view_sprite(0).get());
    if (c.open)
      frame.set_flags(Sprite::kShown);
    else
      frame.clear_flags(Sprite::kShown);
    marker_resolves_ = c.resolves;
    set_marker_picture(c.word);
    start();
    EXPECT_EQ(kMode0ViewPicture.get(), 779);
    EXPECT_TRUE(calls_of(GameFn::sprite_create).empty());
  }
  // Without a view sprite at all the view counts as closed.
  marker_resolves_ = true;
  // The block is freed before the slot is zeroed, since the slot holds its only address here. The
  // start must then cope with a slot of 0 and not read flags through it.
  game_call<GameFn::mem_release>(mode0_view_sprite(0).get());
  mode0_view_sprite(0).set(0);
  start();
  EXPECT_TRUE(calls_of(GameFn::sprite_create).empty());
}

TEST_F(Mode0ViewPicture, NoMemoryForTheSpriteEndsTheGameWithExitCodeSix) {
  set_marker_picture(790);
  g_shell_fakes.alloc_fails_for = [](std::uint32_t size) { return size == Sprite::kBytes; };
  // The exception leaves the guest code in the middle of a call, so its stack pointer is not wound
  // back. It is saved here and put back afterwards, or later guest calls would start from the
  // wrong place.
  const std::uint32_t esp = g_cpu.esp;
  EXPECT_THROW(start(), GuestProgramExit);
  g_cpu.esp = esp;
  g_shell_fakes.alloc_fails_for = nullptr;
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].code, 6u);
  // The failed allocation ends the game before the sprite is set up, so nothing is created in a
  // block at address 0.
  EXPECT_TRUE(calls_of(GameFn::sprite_create).empty());
}

}  // namespace
