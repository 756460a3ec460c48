// The presses of the party screen and the drags they start: what a press
// records or moves, the double press and its interval, the pointer's
// picture past the motion threshold, and each drop area by source.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/records/ui_control.h"
#include "game/partyscreen/party_screen_state.h"
#include "game/records/sprite_record.h"
#include "game/records/game_clock.h"
#include "game/screens/interface_sounds.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/partyscreen/party_screen_test.h"

namespace {

// The tests call the press and drag handlers directly with a filled entry and mouse record, then
// check the drag state, the click times and the calls made. A press records its source, index and
// start point, or acts at once when it is a double press. Later hold and release calls to the drag
// handler work from that record. The moves themselves are faked and only recorded, so the pools
// and slots keep what the test set unless a handler writes them itself.
constexpr std::uint32_t kPressEntry = 0x00D00100;
constexpr std::uint32_t kPressMouse = 0x00D00200;
constexpr std::uint32_t kListClick = 0x00D10000;
constexpr std::uint32_t kStrip = 0x00D20000;
constexpr std::uint32_t kVoiceName = 0x00D30000;
constexpr std::uint32_t kPictureName = 0x00D30100;
// The click fields start at 0, so a first press at 50000 lies far outside the double press
// interval and counts as single.
constexpr std::uint32_t kNow = 50000;

class PartyPresses : public PartyScreenTest {
 protected:
  void SetUp() override {
    PartyScreenTest::SetUp();
    interface_sound_slot(0).set(kListClick);
    wr32(kGameClock, kNow);
    for (std::uint32_t s = 0; s < Mode1Slot::kCount; ++s) {
      const Mode1Slot slot = PartyState::slot(s);
      // The areas start at x 20, 120, 220 and 320, all at y 40. The drop points used below follow
      // from this: x 45 falls in slot 0 and x 245 in slot 2.
      slot.area_x().set(20 + 100 * static_cast<std::int32_t>(s));
      slot.area_y().set(40);
      slot.walker().set(Mode1Slot::kEmpty);
      slot.leaving_walker().set(Mode1Slot::kEmpty);
      slot.sprite().set(0);
    }
    // A strip press finds its cell from the pointer's x and these positions: 72 and 100 fall in
    // cell 0, 130 in cell 1 and 200 in cell 2.
    poke_words(PartyState::kStripCellX, {71, 121, 171, 221, 271, 321, 371, 421, 471, 521});
    PartyState::strip_control.set(kStrip);
    for (const auto& [offset, value] : {std::pair{32u, 71}, {34u, 424}, {36u, 570}, {38u, 471}})
      wr16(kStrip + offset, static_cast<std::uint16_t>(value));
    PartyState::panel_control.set(0);
    PartyState::view.set(0);
    PartyState::drag_index.set(kNoPress);
    PartyState::drag_start.set(kNoPressPoint);
    PartyState::list_focus.set(kWalkerPoolFocus);
    for (const GuestField<std::int32_t> click :
         {PartyState::item_pool_click, PartyState::walker_pool_click, PartyState::slot_click,
          PartyState::strip_click})
      click.set(0);
    // With the first rows at 0, the row passed to a pool press is also the index in its list.
    // Tests of scrolled lists set them again.
    for (const GuestField<std::int32_t> row :
         {PartyState::item_first_row, PartyState::item_selected_row, PartyState::walker_first_row,
          PartyState::walker_selected_row, PartyState::chosen_first_cell})
      row.set(0);
    set_pools({0x7101, 0x7102, 0x7103}, {1, 2, 3});
    // The handlers check an index against this count, so it has to be set along with the list.
    PartyState::chosen_count.set(2);
    PartyState::item_chosen.set(list_of({0x7201, 0x7202}));
    for (const GameFn quiet :
         {GameFn::sound_play, GameFn::mode1_choose_item, GameFn::mode1_unchoose_item,
          GameFn::mode1_place_walker, GameFn::mode1_walk_slot, GameFn::mode1_remove_walker,
          GameFn::cursor_from_sprite_frame, GameFn::scene_update})
      fake_neighbour(quiet);
    // The text is copied during the call because the recorded argument is only an address, whose
    // contents may change before the test looks.
    fake_neighbour(GameFn::play_sound_and_wait, [this](const NeighbourCall& call) {
      voices_.push_back(read_guest_text(call.arguments[0]));
      return 0u;
    });
    // The fake reads walking_ at each call, so a test can make the walkers busy after SetUp.
    fake_neighbour(GameFn::sprite_is_walking,
                   [this](const NeighbourCall&) { return walking_ ? 1u : 0u; });
    poke_text(kPictureName, "PICTURE.SPR");
    // Each id gives the same name here, so a test that cares which object was looked up must check
    // the call's argument.
    fake_neighbour(GameFn::get_numbered_text, kPictureName);
  }

  // Only a distinct address is stored and no sprite record is built there, which is enough while
  // the calls that would use the sprite are faked.
  static void place(std::uint32_t s, std::int32_t id) {
    PartyState::slot(s).walker().set(id);
    PartyState::slot(s).sprite().set(0x00D40000 + Sprite::kBytes * s);
  }

  // Calls a handler as the dialog loop would: entry kind and caller value,
  // the pointer at (x, y).
  static std::int32_t handle(GameFn handler, std::uint8_t kind, std::uint32_t value, std::int32_t x,
                             std::int32_t y) {
    // The same two records are filled again for each call. What lasts from a press to its hold and
    // release is therefore only what the handlers keep in PartyState.
    UiHandler(kPressEntry).kind().set(kind);
    UiHandler(kPressEntry).caller_value().set(value);
    UiEvent(kPressMouse).mouse_x().set(x);
    UiEvent(kPressMouse).mouse_y().set(y);
    return static_cast<std::int32_t>(
        game_call_address(guest_address_of(handler), 0x00D00000u, kPressEntry, kPressMouse));
  }
  static std::int32_t press(GameFn handler, std::uint32_t value, std::int32_t x = 60,
                            std::int32_t y = 80) {
    return handle(handler, kMouseEventHandler, value, x, y);
  }
  // Hold and release go to the same drag handler, which tells them apart by the entry's kind
  // alone.
  static void hold(std::int32_t x, std::int32_t y) {
    handle(GameFn::mode1_drag_handler, kMouseHeldHandler, 0, x, y);
  }
  static void release(std::int32_t x, std::int32_t y) {
    handle(GameFn::mode1_drag_handler, kReleaseHandler, 0, x, y);
  }

  // A pending press is marked by both the index and the start point, so both must be reset. The
  // source is not checked, as it means nothing without them.
  static void expect_no_press() {
    EXPECT_EQ(PartyState::drag_index.get(), kNoPress);
    EXPECT_EQ(PartyState::drag_start.get(), kNoPressPoint);
  }

  // The moves the presses and drops made, "choose 2 0".
  std::vector<std::string> moves() const {
    std::vector<std::string> lines;
    for (const NeighbourCall& call : calls_among(
             {GameFn::mode1_choose_item, GameFn::mode1_unchoose_item, GameFn::mode1_place_walker,
              GameFn::mode1_walk_slot, GameFn::mode1_remove_walker})) {
      // The last name is reached by elimination, so a function added to the list above needs its
      // own branch here or it would be reported as a remove.
      const char* name = call.function == GameFn::mode1_choose_item     ? "choose"
                         : call.function == GameFn::mode1_unchoose_item ? "unchoose"
                         : call.function == GameFn::mode1_place_walker  ? "place"
                         : call.function == GameFn::mode1_walk_slot     ? "walk"
                                                                        : "remove";
      std::string line = name;
      // mode1_remove_walker takes only the slot. The others take two arguments, printed as signed
      // so that -1 reads as -1.
      const unsigned arity = call.function == GameFn::mode1_remove_walker ? 1 : 2;
      for (unsigned i = 0; i < arity; ++i)
        line += " " + std::to_string(static_cast<std::int32_t>(call.arguments[i]));
      lines.push_back(line);
    }
    return lines;
  }

  std::vector<std::string> voices_;
  bool walking_ = false;
};

using Moves = std::vector<std::string>;

TEST_F(PartyPresses, APressOnNothingRecordsNothing) {
  place(1, 2);
  struct Case {
    const char* what;
    GameFn handler;
    std::uint32_t value;
    std::int32_t x;
  };
  // Slot 1 is taken, so slot 0 is a real but empty slot. x 200 is cell 2, past the two chosen
  // items, and rows 3 and 4 lie past pools of three entries.
  for (const Case& c : {Case{"empty slot", GameFn::mode1_slot_press, 0, 60},
                        Case{"empty strip cell", GameFn::mode1_chosen_item_press, 0, 200},
                        Case{"between the strip's halves", GameFn::mode1_chosen_item_press, 0, 300},
                        Case{"left of the strip", GameFn::mode1_chosen_item_press, 0, 70},
                        Case{"item row past the pool", GameFn::mode1_item_pool_press, 3, 60},
                        Case{"walker row past the pool", GameFn::mode1_walker_pool_press, 4, 60}}) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(press(c.handler, c.value, c.x), -1);
    expect_no_press();
  }
  EXPECT_TRUE(calls_of(GameFn::sound_play).empty());
  EXPECT_TRUE(moves().empty());
}

TEST_F(PartyPresses, ASinglePressRecordsTheObjectAndItsTime) {
  place(2, 7);
  PartyState::item_first_row.set(1);
  PartyState::chosen_first_cell.set(0);
  struct Case {
    GameFn handler;
    std::uint32_t value;
    std::int32_t x;
    PressSource source;
    std::int32_t index;
    GuestField<std::int32_t> click;
    bool sound;
  };
  // The index is the first row plus the pressed row for a pool: 1 + 1 = 2 for the items. For the
  // strip it comes from the pointer, so x 130 gives 1 and the caller value 5 plays no part. All
  // four presses happen at the same clock time, yet each is single, because each source keeps its
  // own click time.
  for (const Case& c :
       {Case{GameFn::mode1_item_pool_press, 1, 90, PressSource::item_pool, 2,
             PartyState::item_pool_click, true},
        Case{GameFn::mode1_walker_pool_press, 2, 91, PressSource::walker_pool, 2,
             PartyState::walker_pool_click, true},
        Case{GameFn::mode1_slot_press, 2, 92, PressSource::slot, 2, PartyState::slot_click, false},
        Case{GameFn::mode1_chosen_item_press, 5, 130, PressSource::strip, 1,
             PartyState::strip_click, true}}) {
    clear_neighbour_calls();
    // Set beforehand to show that a new press resets it, so that its drag can make a picture of
    // its own.
    PartyState::drag_picture_made.set(1);
    EXPECT_EQ(press(c.handler, c.value, c.x, 301), -1);
    EXPECT_EQ(PartyState::drag_source.get(), static_cast<std::uint8_t>(c.source));
    EXPECT_EQ(PartyState::drag_index.get(), c.index);
    EXPECT_EQ(PartyState::drag_start_x.get(), c.x);
    EXPECT_EQ(PartyState::drag_start_y.get(), 301);
    EXPECT_EQ(PartyState::drag_picture_made.get(), 0);
    EXPECT_EQ(c.click.get(), static_cast<std::int32_t>(kNow));
    EXPECT_EQ(calls_of(GameFn::sound_play).size(), c.sound ? 1u : 0u);
  }
  // The pool presses select and focus their row.
  EXPECT_EQ(PartyState::item_selected_row.get(), 2);
  EXPECT_EQ(PartyState::walker_selected_row.get(), 2);
  // The walker press came after the item press, so its pool has the focus.
  EXPECT_EQ(PartyState::list_focus.get(), kWalkerPoolFocus);
  // The clock has not moved since the last item press, so without this reset the next one would be
  // a double press.
  PartyState::item_pool_click.set(0);
  press(GameFn::mode1_item_pool_press, 0);
  EXPECT_EQ(PartyState::list_focus.get(), kItemPoolFocus);
  EXPECT_TRUE(moves().empty());
}

TEST_F(PartyPresses, ASecondPressWithin125UnitsIsADoublePressAndTheThirdASingleOne) {
  struct Case {
    std::uint32_t second_after;
    bool twice;
  };
  // 124 units still make a pair and 125 do not. The case that ends in a double press must stay
  // last, because the third press after the loop relies on the click time it leaves.
  for (const Case& c : {Case{124, true}, Case{125, false}, Case{0, true}}) {
    SCOPED_TRACE(c.second_after);
    clear_neighbour_calls();
    PartyState::item_pool_click.set(0);
    wr32(kGameClock, kNow);
    EXPECT_EQ(press(GameFn::mode1_item_pool_press, 0), -1);
    wr32(kGameClock, kNow + c.second_after);
    // The two presses are on different rows and still pair up: only the time is compared, and the
    // second row is the one chosen.
    EXPECT_EQ(press(GameFn::mode1_item_pool_press, 1), c.twice ? -2 : -1);
    EXPECT_EQ(moves(), c.twice ? Moves{"choose 1 0"} : Moves{});
    // A double press stores -1 in place of the time, which puts the next press far outside the
    // interval: 50000 - (-1) is 50001.
    EXPECT_EQ(PartyState::item_pool_click.get(),
              c.twice ? -1 : static_cast<std::int32_t>(kNow + c.second_after));
  }
  // The third quick press is a single one again.
  clear_neighbour_calls();
  EXPECT_EQ(press(GameFn::mode1_item_pool_press, 2, 77), -1);
  EXPECT_TRUE(moves().empty());
  EXPECT_EQ(PartyState::drag_index.get(), 2);
}

TEST_F(PartyPresses, ADoublePressMovesTheObjectToWhereItGoes) {
  // Slot 0 is taken, so the walker pressed twice goes to slot 1, the first free one.
  place(0, 9);
  poke_text(0x4F734F, "V%s.WAV");
  // The voice table holds four-byte text addresses indexed by walker id, not by row: row 1 of the
  // pool is walker 2, so entry 2 supplies the name and the format makes VBEN.WAV.
  wr32(0x56125C + 4 * 2, kVoiceName);
  poke_text(kVoiceName, "BEN");
  press(GameFn::mode1_walker_pool_press, 1);
  EXPECT_EQ(press(GameFn::mode1_walker_pool_press, 1), -1);
  press(GameFn::mode1_slot_press, 0);
  press(GameFn::mode1_slot_press, 0);
  // With the strip scrolled by one, x 100 and x 72 both lie in cell 0 and give index 1.
  PartyState::chosen_first_cell.set(1);
  press(GameFn::mode1_chosen_item_press, 0, 100);
  press(GameFn::mode1_chosen_item_press, 0, 72);
  // The second argument of a walk is 1 for walking in and 0 for walking out. A walker is placed
  // before it walks in.
  EXPECT_EQ(moves(), (Moves{"place 1 1", "walk 1 1", "walk 0 0", "unchoose 1 0"}));
  EXPECT_EQ(voices_, std::vector<std::string>{"VBEN.WAV"});
  // The slot is free at once, while the walker on its way out is kept in the leaving field.
  EXPECT_EQ(PartyState::slot(0).walker().get(), Mode1Slot::kEmpty);
  EXPECT_EQ(PartyState::slot(0).leaving_walker().get(), 9);
  for (const GuestField<std::int32_t> click :
       {PartyState::walker_pool_click, PartyState::slot_click, PartyState::strip_click})
    EXPECT_EQ(click.get(), -1);
}

TEST_F(PartyPresses, ADoublePressMovesNothingWhenItCannot) {
  // The slots hold walkers 10 to 13, so slot 3 must still hold 13 at the end.
  for (std::uint32_t s = 0; s < Mode1Slot::kCount; ++s) place(s, 10 + static_cast<std::int32_t>(s));
  // No free slot for a walker; a walker still walking stays.
  walking_ = true;
  press(GameFn::mode1_walker_pool_press, 0);
  press(GameFn::mode1_walker_pool_press, 0);
  press(GameFn::mode1_slot_press, 3);
  press(GameFn::mode1_slot_press, 3);
  EXPECT_TRUE(moves().empty());
  EXPECT_TRUE(voices_.empty());
  EXPECT_EQ(PartyState::slot(3).walker().get(), 13);
  // A double press that moves nothing still uses up the pair, so the next press on a slot starts
  // anew.
  EXPECT_EQ(PartyState::slot_click.get(), -1);
}

TEST_F(PartyPresses, AVoiceNameLongerThanItsBufferIsCut) {
  poke_text(0x4F734F, "%s");
  wr32(0x56125C + 4 * 1, kVoiceName);
  poke_text(kVoiceName, std::string(200, 'v'));
  press(GameFn::mode1_walker_pool_press, 0);
  press(GameFn::mode1_walker_pool_press, 0);
  ASSERT_EQ(voices_.size(), 1u);
  // The 79 letters kept and the terminator make 80 bytes, so the other 121 letters must not be
  // written.
  EXPECT_EQ(voices_[0], std::string(79, 'v'));
}

TEST_F(PartyPresses, ThePointerTakesThePicturePast15PixelsOutsideView1) {
  struct Case {
    std::int32_t dx, dy;
    bool made;
  };
  // One axis past 15 is enough, in either direction: (-16, 15) makes the picture, while 15 on both
  // axes does not.
  for (const Case& c : {Case{15, 15, false}, Case{-15, -15, false}, Case{16, 0, true},
                        Case{0, -16, true}, Case{-16, 15, true}}) {
    SCOPED_TRACE(std::to_string(c.dx) + " " + std::to_string(c.dy));
    clear_neighbour_calls();
    PartyState::walker_pool_click.set(0);
    press(GameFn::mode1_walker_pool_press, 2, 100, 320);
    hold(100 + c.dx, 320 + c.dy);
    EXPECT_EQ(PartyState::drag_picture_made.get(), c.made ? 1 : 0);
    const std::vector<NeighbourCall> cursor = calls_of(GameFn::cursor_from_sprite_frame);
    ASSERT_EQ(cursor.size(), c.made ? 1u : 0u);
    // These cases leave their press pending, and the next press simply records over it.
    if (!c.made) continue;
    EXPECT_NE(cursor[0].arguments[0], 0u);
    EXPECT_EQ(cursor[0].arguments[1], 3u);
    // Row 2 of the pool is walker 3, so the picture's name is looked up by the id and not by the
    // row.
    EXPECT_EQ(calls_of(GameFn::get_numbered_text).at(0).arguments[0], 3u);
    EXPECT_EQ(calls_of(GameFn::sprite_create).at(0).arguments[1], kPictureName);
    const std::vector<std::uint32_t> update = calls_of(GameFn::scene_update).at(0).arguments;
    EXPECT_EQ(update[0], 0x60FA10u);
    EXPECT_EQ(update[1], 1u);
    // The pointer keeps its own copy: the sprite goes at once.
    ASSERT_EQ(calls_of(GameFn::sprite_delete).size(), 1u);
    // Made once per press.
    hold(200, 400);
    // The second hold is far past the threshold too, but drag_picture_made stops it from making
    // another.
    EXPECT_EQ(calls_of(GameFn::cursor_from_sprite_frame).size(), 1u);
    // (1, 1) lies outside every drop area, so the release ends the drag without a move.
    release(1, 1);
  }
  // Without a block for the picture, or without a numbered text to name its
  // file (the lookup's default text), the drag goes on with the standard
  // shape.
  for (const bool memory : {false, true}) {
    SCOPED_TRACE(memory ? "no numbered text" : "no memory");
    clear_neighbour_calls();
    PartyState::walker_pool_click.set(0);
    if (memory) fake_neighbour(GameFn::get_numbered_text, 0x4F1189u);
    if (!memory)
      g_shell_fakes.alloc_fails_for = [](std::uint32_t size) { return size == Sprite::kBytes; };
    press(GameFn::mode1_walker_pool_press, 2, 100, 320);
    hold(200, 320);
    g_shell_fakes.alloc_fails_for = nullptr;
    ASSERT_EQ(calls_of(GameFn::cursor_from_sprite_frame).size(), 1u);
    EXPECT_EQ(calls_of(GameFn::cursor_from_sprite_frame)[0].arguments[0], 0u);
    EXPECT_TRUE(calls_of(GameFn::sprite_create).empty());
    // The flag is set even though there is no picture, so the attempt is not repeated at each
    // following hold.
    EXPECT_EQ(PartyState::drag_picture_made.get(), 1);
    release(1, 1);
  }
}

TEST_F(PartyPresses, InView1ADragMovesOnReleaseWithTheStandardPointer) {
  PartyState::view.set(1);
  press(GameFn::mode1_walker_pool_press, 0, 300, 330);
  // The pointer has moved 270 pixels, far past the threshold, and view 1 still makes no picture.
  hold(30, 60);
  EXPECT_TRUE(calls_of(GameFn::cursor_from_sprite_frame).empty());
  release(30, 60);
  // A dropped walker is placed without walking in, unlike one sent by a double press.
  EXPECT_EQ(moves(), Moves{"place 0 0"});
  ASSERT_EQ(calls_of(GameFn::cursor_from_sprite_frame).size(), 1u);
  // The release puts the standard pointer back with -1, even though this drag never changed it.
  EXPECT_EQ(static_cast<std::int32_t>(calls_of(GameFn::cursor_from_sprite_frame)[0].arguments[1]),
            -1);
  expect_no_press();
}

TEST_F(PartyPresses, EachSourceDropsWhereItBelongs) {
  struct Case {
    const char* what;
    GameFn handler;
    std::uint32_t value;
    std::int32_t press_x;
    std::vector<std::uint32_t> occupied;
    std::int32_t drop_x, drop_y;
    Moves moves;
  };
  const GameFn walker = GameFn::mode1_walker_pool_press, item = GameFn::mode1_item_pool_press,
               slot = GameFn::mode1_slot_press, strip = GameFn::mode1_chosen_item_press;
  // A walker dropped on a taken slot goes to the first free one: with 0 and 2 taken, a drop on
  // slot 2 places it in slot 1. The edges count as outside, as x 220 for slot 2 and x 417 for the
  // pools show. An item moves only to the strip, and a slot's walker or a strip item only back to
  // the pools.
  for (const Case& c :
       {Case{"walker on a free slot", walker, 1, 60, {}, 245, 100, {"place 1 2"}},
        Case{"walker on a taken slot", walker, 1, 60, {0, 2}, 245, 100, {"place 1 1"}},
        Case{"walker on the slot's edge", walker, 1, 60, {}, 220, 100, {}},
        Case{"walker with every slot taken", walker, 1, 60, {0, 1, 2, 3}, 45, 100, {}},
        Case{"item on a slot", item, 0, 60, {}, 45, 100, {}},
        Case{"slot walker on another slot", slot, 1, 60, {1}, 45, 100, {}},
        Case{"slot walker on the pools", slot, 1, 60, {1}, 200, 350, {"remove 1"}},
        Case{"strip item on the pools", strip, 0, 130, {}, 60, 301, {"unchoose 2 0"}},
        Case{"item on the strip", item, 2, 60, {}, 400, 450, {"choose 2 0"}},
        Case{"walker on the strip", walker, 0, 60, {}, 400, 450, {}},
        Case{"item on the pools' edge", item, 0, 60, {}, 417, 350, {}},
        Case{"item outside every area", item, 0, 60, {}, 600, 20, {}}}) {
    SCOPED_TRACE(c.what);
    for (std::uint32_t s = 0; s < Mode1Slot::kCount; ++s)
      PartyState::slot(s).walker().set(Mode1Slot::kEmpty);
    for (const std::uint32_t s : c.occupied) place(s, 20 + static_cast<std::int32_t>(s));
    // First cell 1 plus cell 1 at x 130 gives index 2, which passes the range check only because
    // the count is raised to 3.
    PartyState::chosen_first_cell.set(c.handler == strip ? 1 : 0);
    PartyState::chosen_count.set(3);
    for (const GuestField<std::int32_t> click :
         {PartyState::item_pool_click, PartyState::walker_pool_click, PartyState::slot_click,
          PartyState::strip_click})
      click.set(0);
    press(c.handler, c.value, c.press_x, 80);
    // Clearing after the press leaves only the moves that the release makes.
    clear_neighbour_calls();
    release(c.drop_x, c.drop_y);
    EXPECT_EQ(moves(), c.moves);
    expect_no_press();
  }
}

TEST_F(PartyPresses, APressMadeStaleByADoublePressMovesNothing) {
  press(GameFn::mode1_walker_pool_press, 2, 100, 320);
  // The recorded index 2 now equals the count and is out of range. Both the hold and the release
  // must check it again, and the release still clears the press.
  PartyState::walker_count.set(2);  // a double press took an entry away
  hold(200, 200);
  EXPECT_TRUE(calls_of(GameFn::sprite_create).empty());
  release(45, 100);
  EXPECT_TRUE(moves().empty());
  expect_no_press();
  // A release with no press pending does nothing at all.
  clear_neighbour_calls();
  release(45, 100);
  EXPECT_TRUE(calls_of(GameFn::cursor_from_sprite_frame).empty());
}

TEST_F(PartyPresses, TheSelectionButtonPressesTheFocusedPoolsSelectedEntry) {
  // The selected row counts from the top of the list, while a pool press adds the first row to the
  // row it gets. The button must therefore pass 2 - 1 = 1, which comes back as index 2. Passing 2
  // would give 3, past the pool's end.
  PartyState::walker_first_row.set(1);
  PartyState::walker_selected_row.set(2);
  PartyState::item_first_row.set(0);
  PartyState::item_selected_row.set(2);
  EXPECT_EQ(press(GameFn::mode1_press_selection, 0), -1);
  EXPECT_EQ(PartyState::drag_source.get(), static_cast<std::uint8_t>(PressSource::walker_pool));
  EXPECT_EQ(PartyState::drag_index.get(), 2);
  PartyState::list_focus.set(kItemPoolFocus);
  EXPECT_EQ(press(GameFn::mode1_press_selection, 0), -1);
  EXPECT_EQ(PartyState::drag_source.get(), static_cast<std::uint8_t>(PressSource::item_pool));
  EXPECT_EQ(PartyState::drag_index.get(), 2);
  PartyState::list_focus.set(0);
  // With the focus on neither pool there is nothing to press, and the answer is -2 instead of a
  // press handler's -1.
  EXPECT_EQ(press(GameFn::mode1_press_selection, 0), -2);
}

}  // namespace
