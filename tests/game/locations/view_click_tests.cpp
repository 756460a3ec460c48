// Presses and releases on the location view over faked actions: the hit
// test and the choice among the lists, the action each panel mode does on
// empty ground and on objects, the held-item rule with the sound item, the
// drag start and the drop, the player character's response with the
// dialogue log switched off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/registry/registry.h"
#include "game/records/ui_control.h"
#include "game/records/location_screen_state.h"
#include "game/records/dialogue_state.h"
#include "game/locations/location_screen_redraw.h"
#include "game/locations/view_clicks.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/locations/location_view_test.h"
#include "tools/synthetic_install/location_tables.h"

namespace {

using Words = std::vector<std::uint32_t>;

// All bits set, the word of -1. The tests expect it wherever an action or a dialogue run is given
// no item or object as its argument.
constexpr std::uint32_t kNone = 0xFFFFFFFF;

std::uint32_t word(std::int32_t value) { return static_cast<std::uint32_t>(value); }

// Drives handle_view_click, the one function behind both presses and releases, through guest
// memory that the base fixture prepares. A test places objects on the location's lists, sets the
// panel mode and the held item, presses or releases at a point, and then reads back the recorded
// actions and responses.
class ViewClickTest : public LocationViewTest {
 protected:
  void SetUp() override {
    LocationViewTest::SetUp();
    // handle_view_click picks its case through this table in guest memory, one four-byte entry for
    // each panel mode, so it has to be filled before a press reaches it.
    poke_view_click_case_table();
    // Faking the response keeps the dialogue code out of these tests and records what it would be
    // given. ResponseTest derives from LocationViewTest directly, so there the real function runs.
    fake_neighbour(GameFn::say_action_response);
  }

  // Press and release call the same function and differ only in the handler entry passed second.
  // The result is cast to signed so that it compares with the kEvent constants.
  std::int32_t press(std::int32_t x, std::int32_t y) {
    return static_cast<std::int32_t>(game_call<GameFn::handle_view_click>(
        kLocationScreenRoot.get(), entry(kMouseEventHandler), mouse(x, y)));
  }
  std::int32_t release(std::int32_t x, std::int32_t y) {
    return static_cast<std::int32_t>(game_call<GameFn::handle_view_click>(
        kLocationScreenRoot.get(), entry(kReleaseHandler), mouse(x, y)));
  }
  std::uint32_t object_at(std::int32_t x, std::int32_t y) {
    return game_call<GameFn::find_object_at_point>(mouse(x, y));
  }
  // Gives one pair for each response: the action's result after any adjustment, then the action
  // code. An action that gets no response leaves the list empty.
  std::vector<Words> responses() const {
    std::vector<Words> said;
    for (const NeighbourCall& call : calls_of(GameFn::say_action_response))
      said.push_back({call.arguments[0], call.arguments[1]});
    return said;
  }
};

// Width and height count pixels, so x 100 with width 10 covers 100 to 109 and y 50 with height 20
// covers 50 to 69. The sprite's right and bottom are themselves inside: 209,69 is a hit and x 210
// is a miss.
TEST_F(ViewClickTest, AHitBoxOfItsOwnCoversExactlyItsWidthAndTheSpritesRectangleStandsIn) {
  const std::uint32_t own = view_object(40, {100, 50, 10, 20});
  // With a place of -1 and no size this object has no box of its own, so the hit test falls back
  // on the rectangle of its sprite control, set below.
  const std::uint32_t drawn = view_object(41, {-1, -1, 0, 0});
  UiControl sprite(rd32(drawn + kObjectSprite));
  sprite.left().set(200);
  sprite.top().set(60);
  sprite.right().set(209);
  sprite.bottom().set(69);
  const std::uint32_t list = make_list({own, drawn});
  const struct {
    std::int32_t x, y;
    std::uint32_t found;
  } points[] = {{99, 60, 0},     {100, 60, own}, {109, 50, own},   {110, 60, 0},
                {105, 69, own},  {105, 70, 0},   {200, 60, drawn}, {209, 69, drawn},
                {210, 65, 0}};
  for (const auto& point : points)
    EXPECT_EQ(game_call<GameFn::hit_test_object_list>(list, mouse(point.x, point.y)), point.found)
        << point.x << "," << point.y;
}

// Lower layer numbers win. The object of another view and the hidden one both sit on layer -9 and
// would win if they were not skipped. That leaves layers 5, 2 and 2, and of the two equal ones the
// earlier in the list is kept.
TEST_F(ViewClickTest, TheHitTestPassesOverOtherViewsHiddenSpritesAndTakesTheLowerLayer) {
  const std::uint32_t back = view_object(40, {0, 0, 50, 50}, 5);
  const std::uint32_t front = view_object(41, {0, 0, 50, 50}, 2);
  const std::uint32_t same_layer = view_object(42, {0, 0, 50, 50}, 2);
  const std::uint32_t elsewhere = view_object(43, {0, 0, 50, 50}, -9);
  wr8(elsewhere + kObjectScene, kView + 1);
  const std::uint32_t hidden = view_object(44, {0, 0, 50, 50}, -9);
  UiControl(rd32(hidden + kObjectSprite)).add_flags(kControlHidden);
  EXPECT_EQ(game_call<GameFn::hit_test_object_list>(
                make_list({back, elsewhere, front, hidden, same_layer}), mouse(10, 10)),
            front);
}

TEST_F(ViewClickTest, TheChoiceAmongListsTakesAMuchSmallerObjectElseTheLowerLayer) {
  // 100 x 100 on layer 1 against 40 x 50 (2000 < 10000 / 4) on layer 9 and
  // 60 x 50 (3000) on layer 9 or 0.
  const std::uint32_t large = view_object(40, {0, 0, 100, 100}, 1);
  const std::uint32_t small = view_object(41, {10, 10, 40, 50}, 9);
  put_on(LocationList::boxed, {large});
  put_on(LocationList::placed, {small});
  EXPECT_EQ(object_at(20, 20), small);
  wr16(small + kObjectWidth, 60);
  EXPECT_EQ(object_at(20, 20), large);
  UiControl(rd32(small + kObjectSprite)).layer().set(0);
  EXPECT_EQ(object_at(20, 20), small);
  // With both objects on layer 1 and 3000 not below a quarter of 10000, neither rule favours the
  // small one, and the boxed object stays the choice.
  UiControl(rd32(small + kObjectSprite)).layer().set(1);
  EXPECT_EQ(object_at(20, 20), large);
}

// The boxes are all of one size, so the size rule never applies and only the layer decides. That
// makes the result show which lists were searched: boxed on layer 4 can win only if placed on 3
// and waiting on 2 were left out.
TEST_F(ViewClickTest, UseModeWithNothingHeldFindsOnlyTheBoxedAndAccompanyingObjects) {
  const std::uint32_t boxed = view_object(40, {0, 0, 10, 10}, 4);
  const std::uint32_t placed = view_object(41, {0, 0, 10, 10}, 3);
  const std::uint32_t waiting = view_object(42, {0, 0, 10, 10}, 2);
  const std::uint32_t accompanying = view_object(43, {0, 0, 10, 10}, 1);
  put_on(LocationList::boxed, {boxed});
  put_on(LocationList::placed, {placed});
  put_on(LocationList::waiting, {waiting});
  EXPECT_EQ(object_at(5, 5), waiting);
  kLocationPanelMode.set(3);
  EXPECT_EQ(object_at(5, 5), boxed);
  put_on(LocationList::accompanying, {accompanying});
  EXPECT_EQ(object_at(5, 5), accompanying);
  put_on(LocationList::accompanying, {});
  // Holding an item lifts the limit of use mode, so the waiting object on layer 2 is found again
  // ahead of the boxed one on layer 4.
  hold(item(200));
  EXPECT_EQ(object_at(5, 5), waiting);
}

// The player's own record is moved under the point and is the sole object on the list, so a result
// of zero means it was passed over. Once an item is held, the same point finds it.
TEST_F(ViewClickTest, ThePlayerCharacterIsFoundOnlyWhileAnItemIsHeld) {
  wr32(player_ + kObjectPlaceX, 0);
  wr32(player_ + kObjectPlaceY, 0);
  wr16(player_ + kObjectWidth, 20);
  wr16(player_ + kObjectHeight, 20);
  put_on(LocationList::placed, {player_});
  EXPECT_EQ(object_at(5, 5), 0u);
  hold(item(200));
  EXPECT_EQ(object_at(5, 5), player_);
}

// The view ends at y 399. A press below it, or one made while the acting character cannot act,
// passes on to other handlers and leaves the handled flag as it was. The action count therefore
// stays at the one walk to the end of the test.
TEST_F(ViewClickTest, ThePanelBelowTheViewAndACharacterUnableToActAreNotTheViews) {
  kLocationPressHandled.set(0);
  EXPECT_EQ(press(10, 400), kEventPassesOn);
  EXPECT_EQ(kLocationPressHandled.get(), 0);
  EXPECT_EQ(press(10, 399), kEventConsumed);
  EXPECT_EQ(kLocationPressHandled.get(), 1);
  EXPECT_EQ(actions().size(), 1u);  // a walk to the point of the last row

  kLocationPressHandled.set(0);
  const std::uint32_t companion = rd32(player_ + kObjectCompanion);
  wr8(companion + kCompanionCounter, 1);  // not above its critical level 1
  EXPECT_EQ(press(10, 100), kEventPassesOn);
  wr8(companion + kCompanionCounter, 0xFB);  // -5 against -4: signed
  wr8(companion + kCompanionThreshold, 0xFC);
  EXPECT_EQ(release(10, 100), kEventPassesOn);
  // A missing companion record, and after it a missing actor record, must also make the press pass
  // on instead of being read through.
  wr32(player_ + kObjectCompanion, 0);
  EXPECT_EQ(press(10, 100), kEventPassesOn);
  wr32(current_location() + kLocationActorRecord, 0);
  EXPECT_EQ(press(10, 100), kEventPassesOn);
  EXPECT_EQ(actions().size(), 1u);
  EXPECT_EQ(kLocationPressHandled.get(), 0);
}

// One press in a panel mode: what is under the pointer, the location's walk
// byte, what is held, and the action done (none when empty) with the
// response given to its result.
struct PressCase {
  std::string name;
  std::int8_t mode;
  int under;  // -1 empty ground, else the object's kind
  // Matters for kind 2: a press in walk mode on one 40 wide walks to the bare point, as on empty
  // ground, while one 1 wide is walked to as an object with its id as the argument.
  std::int16_t width;
  // In order: the location's walking-off byte is set, the player keeps the flags that let it walk
  // (false clears them all), and item 200 is held before the press.
  bool no_free_walk, walker, holding;
  // An object of 0 is the ground. An empty list means the press is consumed without any action.
  Words action;  // object (1 = the one pressed on), action code, argument
  // Kept apart from the action because an action can be done without a response, as when look mode
  // uses a ground object where walking is not free.
  bool responds;
};

void PrintTo(const PressCase& c, std::ostream* out) { *out << c.name; }

// A marker for the case table, since the object's guest address is known only once the test has
// created it. The test body swaps it for that address before comparing.
constexpr std::uint32_t kPressed = 1;
constexpr std::int32_t kPressedId = 60;
constexpr std::int32_t kHeldId = 200;

class PressInMode : public ViewClickTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(PressInMode, ActsThroughThePlayerCharacter) {
  const PressCase& c = GetParam();
  kLocationPanelMode.set(c.mode);
  wr8(current_location() + kLocationWalkingOff, c.no_free_walk ? 1 : 0);
  if (!c.walker) wr32(player_ + kObjectFlags, 0);
  if (c.holding) hold(item(kHeldId));
  // The box is centred on the press at x 110: width 40 gives 90 to 129, and width 1 gives 110
  // alone because 1 / 2 is 0. For empty ground the object is still created but goes on no list, so
  // the hit test cannot find it.
  const std::uint32_t pressed =
      view_object(kPressedId, {110 - c.width / 2, 100, c.width, 30}, 0,
                  static_cast<std::uint8_t>(c.under));
  if (c.under >= 0) put_on(LocationList::placed, {pressed});
  // Another actor was left in the location.
  wr32(current_location() + kLocationActor, 77);
  action_result_ = 0x10;

  EXPECT_EQ(press(110, 120), kEventConsumed);
  EXPECT_EQ(kLocationPressHandled.get(), 1);
  if (c.action.empty()) {
    EXPECT_TRUE(actions().empty());
    EXPECT_TRUE(calls_of(GameFn::object_run_pending).empty());
    return;
  }
  const std::uint32_t object = c.action[0] == kPressed ? pressed : c.action[0];
  // Each recorded action holds the object, the action code, the acting character's id, the
  // argument and the point pressed.
  EXPECT_EQ(actions(), (std::vector<Words>{{object, c.action[1], kPlayer, c.action[2], 110, 120}}));
  EXPECT_EQ(calls_of(GameFn::object_run_pending).at(0).arguments[0], player_);
  EXPECT_EQ(calls_of(GameFn::object_run_pending).at(0).arguments[1], 2u);
  // The press has to replace the 77 left above with the player's id and set the matching record,
  // so that the action is done by the player and not by whoever acted last.
  EXPECT_EQ(rds32(current_location() + kLocationActor), kPlayer);
  EXPECT_EQ(rd32(current_location() + kLocationActorRecord), player_);
  if (c.under >= 0) {
    EXPECT_EQ(rd32(current_location() + kLocationSecondActorRecord), pressed);
  }
  // Only use mode with a held item marks the result, by setting bit 2: 0x10 becomes 0x12. Talk
  // mode with the same item held passes 0x10 on unchanged.
  const std::uint32_t result = c.holding && c.mode == 3 ? 0x12u : 0x10u;
  const std::vector<Words> expected =
      c.responds ? std::vector<Words>{{result, c.action[1]}} : std::vector<Words>{};
  EXPECT_EQ(responses(), expected);
}

// Mode 0 looks with action 2, mode 1 walks with 4, mode 2 talks with 5 and mode 3 uses with 0.
// Where walking is not free, look and walk modes turn into a use of a kind 2 object, but only the
// walk passes its id and gets a response. A mode past the table consumes the press and does
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Modes, PressInMode,
    ::testing::Values(
        PressCase{"WalkOnGround", 1, -1, 1, false, true, false, {0, 4, kNone}, true},
        PressCase{"WalkOnGroundWhereWalkingIsNotFree", 1, -1, 1, true, true, false, {}, false},
        PressCase{"WalkOnGroundByANonWalker", 1, -1, 1, false, false, false, {}, false},
        PressCase{"WalkOnAWideGroundObject", 1, 2, 40, false, true, false, {0, 4, kNone}, true},
        PressCase{"WalkOnANarrowGroundObject", 1, 2, 1, false, true, false,
                  {kPressed, 4, kPressedId}, true},
        PressCase{"WalkToAnObject", 1, 0, 40, false, true, false, {kPressed, 4, kPressedId}, true},
        PressCase{"WalkUsesAGroundObjectWhereWalkingIsNotFree", 1, 2, 40, true, true, false,
                  {kPressed, 0, kPressedId}, true},
        PressCase{"WalkOnAnObjectWhereWalkingIsNotFree", 1, 0, 40, true, true, false, {}, false},
        PressCase{"LookAtAnObject", 0, 0, 40, false, true, false, {kPressed, 2, kNone}, true},
        PressCase{"LookAtAGroundObject", 0, 2, 40, false, true, false, {kPressed, 2, kNone}, true},
        PressCase{"LookUsesAGroundObjectWhereWalkingIsNotFree", 0, 2, 40, true, true, false,
                  {kPressed, 0, kNone}, false},
        PressCase{"TalkWithNothingHeld", 2, 0, 40, false, true, false, {kPressed, 5, kNone}, true},
        PressCase{"TalkOfferingTheHeldItem", 2, 0, 40, false, true, true,
                  {kPressed, 5, kHeldId}, true},
        PressCase{"UseTheHeldItem", 3, 0, 40, false, true, true, {kPressed, 0, kHeldId}, true},
        PressCase{"LookOnEmptyGround", 0, -1, 1, false, true, false, {}, false},
        PressCase{"AModeOutsideTheTable", 4, 0, 40, false, true, false, {}, false}),
    [](const auto& test) { return test.param.name; });

// In use mode with empty hands a press does not act yet, because it may begin a drag. It stores
// the object as the second actor and the point as the drag start, and the release decides what is
// done.
TEST_F(ViewClickTest, AUsePressWithNothingHeldOnlyRecordsTheDragStart) {
  kLocationPanelMode.set(3);
  const std::uint32_t pressed = view_object(70, {100, 100, 40, 30});
  put_on(LocationList::boxed, {pressed});
  kLocationHandlerFlag.set(1);
  // A press that hits nothing starts no drag, and the start x reads -1, the value that stands for
  // no drag in the release tests too.
  EXPECT_EQ(press(-3, 120), kEventConsumed);  // the box starts at x 100
  EXPECT_EQ(kLocationHandlerValue.get(), -1);
  EXPECT_EQ(press(105, 125), kEventConsumed);
  EXPECT_EQ(kLocationHandlerValue.get(), 105);
  EXPECT_EQ(kLocationDragStartY.get(), 125);
  EXPECT_EQ(kLocationHandlerFlag.get(), 0);
  // The flag must stay 0 here. A release that finds it set merely clears it, and the drag would
  // never be finished.
  EXPECT_EQ(kLocationPressHandled.get(), 0);
  EXPECT_EQ(rd32(current_location() + kLocationSecondActorRecord), pressed);
  EXPECT_TRUE(actions().empty());
}

// The held-item rule after a use with a held item: which item is held after
// the action, the action's result, and what the response gets.
struct HeldItemCase {
  std::string name;
  std::int32_t held_after;  // 0: the action dropped it
  // What the faked action returns, and what the response must then receive.
  std::uint32_t result, adjusted;
  bool sound;
};

void PrintTo(const HeldItemCase& c, std::ostream* out) { *out << c.name; }

class HeldItemRule : public ViewClickTest, public ::testing::WithParamInterface<HeldItemCase> {};

TEST_P(HeldItemRule, AdjustsTheResultOfAUseWithAHeldItem) {
  const HeldItemCase& c = GetParam();
  constexpr std::uint32_t kSound = 0x00BA0000;
  fake_neighbour(GameFn::sound_load, kSound);
  fake_neighbour(GameFn::sound_is_playing, 0);
  fake_neighbour(GameFn::sound_play);
  fake_neighbour(GameFn::get_sound_volume, 90);
  kLocationPanelMode.set(3);
  // When the action is to drop the item, the test still begins with item 200 held, and the fake
  // clears the held item while the action runs. The rule must therefore look at what is held after
  // the action, not before it.
  const std::uint32_t first_item = item(c.held_after == 0 ? 200 : c.held_after);
  hold(first_item);
  fake_neighbour(GameFn::object_do_action, [&](const RecordedCall&) {
    if (c.held_after == 0) kLocationHeldItem.set(0);
    return c.result;
  });
  put_on(LocationList::placed, {view_object(70, {100, 100, 40, 30})});
  press(110, 110);
  EXPECT_EQ(responses(), (std::vector<Words>{{c.adjusted, 0}}));
  if (c.sound) {
    EXPECT_EQ(calls_of(GameFn::sound_load).at(0).arguments[0], 0x4F3F2Fu);
    EXPECT_EQ(calls_of(GameFn::sound_play).at(0).arguments[0], kSound);
    EXPECT_EQ(calls_of(GameFn::sound_play).at(0).arguments[1], 90u);
    // The loaded sound is kept in this entry, which is what lets a later use skip the load.
    EXPECT_EQ(kLocationSoundEntries[2].get(), kSound);
  } else {
    EXPECT_TRUE(calls_of(GameFn::sound_load).empty());
    EXPECT_TRUE(calls_of(GameFn::sound_play).empty());
  }
}

// An ordinary item sets bit 2, so 0x10 gives 0x12. Item 0x7001 plays its sound and sets 0x100000
// instead, so 0x12 gives 0x100012. With a result of 0x8000 it stays silent and is marked like any
// other item, giving 0x8002. With nothing held afterwards bit 2 is cleared, and 0x13 gives 0x11.
INSTANTIATE_TEST_SUITE_P(
    Results, HeldItemRule,
    ::testing::Values(HeldItemCase{"AnItemMarksTheResult", 200, 0x10, 0x12, false},
                      HeldItemCase{"TheSoundItemSounds", 0x7001, 0x12, 0x100012, true},
                      HeldItemCase{"TheSoundItemKeptSilentMarksTheResult", 0x7001, 0x8000,
                                   0x8002, false},
                      HeldItemCase{"AnItemGoneWithTheActionClearsTheMark", 0, 0x13, 0x11, false}),
    [](const auto& test) { return test.param.name; });

TEST_F(ViewClickTest, TheSoundItemsSoundIsLoadedOnceAndNotRestartedWhileItSounds) {
  constexpr std::uint32_t kSound = 0x00BA0000;
  kLocationSoundEntries[2].set(kSound);
  fake_neighbour(GameFn::sound_load);
  // The low byte is 1 and the whole word is not zero, so this counts as playing whichever of the
  // two is tested.
  fake_neighbour(GameFn::sound_is_playing, 0xFFFFFF01);
  fake_neighbour(GameFn::sound_play);
  kLocationPanelMode.set(3);
  hold(item(0x7001));
  put_on(LocationList::placed, {view_object(70, {100, 100, 40, 30})});
  action_result_ = 1;
  press(110, 110);
  EXPECT_TRUE(calls_of(GameFn::sound_load).empty());
  EXPECT_EQ(calls_of(GameFn::sound_is_playing).at(0).arguments[0], kSound);
  EXPECT_TRUE(calls_of(GameFn::sound_play).empty());
  // Even when the sound is not restarted, the result gets the sound mark: 1 becomes 0x100001. Bit
  // 2 is not added, which shows that the sound mark takes the place of the ordinary one.
  EXPECT_EQ(responses(), (std::vector<Words>{{0x100001, 0}}));
}

// Every test here begins in the middle of a drag. The set-up presses at 110,110 on the first
// object in use mode with nothing held, so the start point and the second actor record are already
// stored when the test releases.
class ReleaseTest : public ViewClickTest {
 protected:
  void SetUp() override {
    ViewClickTest::SetUp();
    fake_neighbour(GameFn::cursor_from_sprite_frame);
    kLocationPanelMode.set(3);
    // The item row's six slots from x 100 to 399, y 410 to 469.
    for (std::uint32_t slot = 0; slot < kLocationItemSlotCount; ++slot) {
      const UiControl control(fixture_block(UiControl::kBytes));
      control.left().set(static_cast<std::int16_t>(100 + 50 * slot));
      control.top().set(410);
      control.right().set(static_cast<std::int16_t>(149 + 50 * slot));
      control.bottom().set(469);
      wr32(kLocationItemSlots + 4 * slot, control.address());
    }
    dragged_ = view_object(70, {100, 100, 40, 30});
    other_ = view_object(71, {300, 100, 40, 30});
    put_on(LocationList::boxed, {dragged_, other_});
    press(110, 110);
    action_result_ = 0x13;
  }
  std::uint32_t dragged_ = 0, other_ = 0;
};

// The point is one pixel inside the row's left and top edges. Taking is action 1, it makes no
// object_run_pending call, and its result 0x13 reaches the response as it is, where a use with
// nothing held would clear bit 2. The drag ends with both start coordinates at -1 and the cursor
// set anew.
TEST_F(ReleaseTest, ADropIntoTheItemRowsBoxTakesTheObjectWithoutCancellingOrAdjusting) {
  EXPECT_EQ(release(101, 411), kEventConsumed);
  EXPECT_EQ(actions(), (std::vector<Words>{{dragged_, 1, kPlayer, kNone, 101, 411}}));
  EXPECT_TRUE(calls_of(GameFn::object_run_pending).empty());
  EXPECT_EQ(rd32(current_location() + kLocationActorRecord), player_);
  EXPECT_EQ(responses(), (std::vector<Words>{{0x13, 1}}));
  EXPECT_EQ(calls_of(GameFn::cursor_from_sprite_frame).at(0).arguments[0], 0u);
  EXPECT_EQ(calls_of(GameFn::cursor_from_sprite_frame).at(0).arguments[1], kNone);
  EXPECT_EQ(kLocationHandlerValue.get(), -1);
  EXPECT_EQ(kLocationDragStartY.get(), -1);
  EXPECT_EQ(kLocationPressHandled.get(), 0);
}

TEST_F(ReleaseTest, TheItemRowsBoxExcludesItsEdges) {
  // The points lie on the left, right, top and bottom edge in turn, and none of them counts as a
  // drop into the row.
  for (const auto& [x, y] : {std::pair{100, 420}, {399, 420}, {200, 410}, {200, 469}}) {
    // A finished drag leaves the start x at -1, so it is put back before each release. Otherwise
    // the later points would be handled as an item dragged out of the row.
    kLocationHandlerValue.set(110);
    EXPECT_EQ(release(x, y), kEventConsumed);
  }
  EXPECT_TRUE(actions().empty());
}

// The point 120,120 is still inside the dragged object's box, so the release acts as a plain use
// without a second object. Nothing is held, and 0x13 therefore loses bit 2 and becomes 0x11.
TEST_F(ReleaseTest, ADropOntoTheObjectItselfUsesItWithTheHeldItemMark) {
  EXPECT_EQ(release(120, 120), kEventConsumed);
  EXPECT_EQ(actions(), (std::vector<Words>{{dragged_, 0, kPlayer, kNone, 120, 120}}));
  EXPECT_EQ(responses(), (std::vector<Words>{{0x11, 0}}));
}

// The dragged object stays the one acted on, and the id of the object under the pointer, 71, goes
// along as the argument. The press did no action, so the single object_run_pending call comes from
// the release.
TEST_F(ReleaseTest, ADropOntoAnotherObjectUsesTheDraggedOneOnIt) {
  EXPECT_EQ(release(310, 110), kEventConsumed);
  EXPECT_EQ(actions(), (std::vector<Words>{{dragged_, 0, kPlayer, 71, 310, 110}}));
  EXPECT_EQ(calls_of(GameFn::object_run_pending).size(), 1u);
  EXPECT_EQ(responses(), (std::vector<Words>{{0x11, 0}}));
}

TEST_F(ReleaseTest, ADropOnEmptyGroundOnlyClosesTheDrag) {
  EXPECT_EQ(release(500, 300), kEventConsumed);
  EXPECT_TRUE(actions().empty());
  EXPECT_EQ(kLocationHandlerValue.get(), -1);
  EXPECT_EQ(calls_of(GameFn::cursor_from_sprite_frame).size(), 1u);
}

// A start x of -1 means that no drag began in the view. Such a release passes on from y 400
// downwards, and inside the view it acts only if a second actor record is set. The cursor is left
// alone, unlike at the end of a drag from the view.
TEST_F(ReleaseTest, AnItemDraggedOutOfTheRowNeedsATargetAndTheView) {
  kLocationHandlerValue.set(-1);
  EXPECT_EQ(release(310, 400), kEventPassesOn);
  wr32(current_location() + kLocationSecondActorRecord, 0);
  EXPECT_EQ(release(310, 110), kEventConsumed);
  EXPECT_TRUE(actions().empty());
  wr32(current_location() + kLocationSecondActorRecord, dragged_);
  EXPECT_EQ(release(310, 110), kEventConsumed);
  EXPECT_EQ(actions().size(), 1u);
  EXPECT_TRUE(calls_of(GameFn::cursor_from_sprite_frame).empty());
}

TEST_F(ReleaseTest, AReleaseAfterAHandledPressOrOutsideUseModeOnlyClearsTheFlag) {
  for (const std::int8_t mode : {0, 1, 2, 3}) {
    kLocationPanelMode.set(mode);
    // Modes 0, 1 and 2 get flags 0, 1 and 2, and use mode gets 1, so the flag is seen to be
    // cleared from each value. The drag start of 110 must survive all four releases, as none of
    // them finishes the drag.
    kLocationPressHandled.set(mode == 3 ? 1 : mode);
    EXPECT_EQ(release(310, 110), kEventConsumed);
    EXPECT_EQ(kLocationPressHandled.get(), 0);
  }
  EXPECT_TRUE(actions().empty());
  EXPECT_EQ(kLocationHandlerValue.get(), 110);
}

// With both leading arguments zero, the third is taken as the object itself and not as a mouse
// event. The object is on no list, so no hit test could have found it, and the words at offsets 12
// and 16 become the point 33,44.
TEST_F(ViewClickTest, ADirectCallActsOnTheGivenObjectWithItsWordsAsThePoint) {
  kLocationPanelMode.set(0);
  const std::uint32_t target = view_object(80, {0, 0, 5, 5});
  wr32(target + 12, 33);
  wr32(target + 16, 44);
  EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::handle_view_click>(0u, 0u, target)),
            kEventConsumed);
  EXPECT_EQ(actions(), (std::vector<Words>{{target, 2, kPlayer, kNone, 33, 44}}));
}

using ResponseTest = LocationViewTest;

TEST_F(ResponseTest, TheResponseRunsWithTheDialogueLogSwitchedOff) {
  constexpr std::uint32_t kResponse = 0x00BB0000;
  std::vector<std::int32_t> log_while_running;
  // The result is the third argument of the lookup, so a response exists for result 9 alone. The
  // second call below, with 8, takes the path where none is found.
  fake_neighbour(GameFn::dialogue_find_response, [](const RecordedCall& call) {
    return call.arguments[2] == 9 ? kResponse : 0u;
  });
  fake_neighbour(GameFn::dialogue_run, [&](const RecordedCall&) {
    // Read while the dialogue runs, since the switch is back at 1 by the time the call returns and
    // a later check could not show that it was ever off.
    log_while_running.push_back(kDialogueLogSwitch.get());
    return 0u;
  });
  wr32(current_location() + kLocationNumber, 12);
  const std::uint32_t target = view_object(80, {0, 0, 5, 5});
  wr32(current_location() + kLocationSecondActorRecord, target);
  kDialogueLogSwitch.set(1);
  game_call<GameFn::say_action_response>(9u, 5u);
  EXPECT_EQ(calls_of(GameFn::dialogue_find_response).at(0).arguments[0], 5u);
  EXPECT_EQ(calls_of(GameFn::dialogue_find_response).at(0).arguments[1], word(kPlayer));
  EXPECT_EQ(calls_of(GameFn::dialogue_run).at(0).arguments,
            (Words{12, target, word(kPlayer), kResponse, kNone, kNone}));
  EXPECT_EQ(log_while_running, std::vector<std::int32_t>{0});
  EXPECT_EQ(kDialogueLogSwitch.get(), 1);
  // With no response found, no dialogue is run and the log switch still reads 1.
  game_call<GameFn::say_action_response>(8u, 5u);
  EXPECT_EQ(calls_of(GameFn::dialogue_run).size(), 1u);
  EXPECT_EQ(kDialogueLogSwitch.get(), 1);
}

using ViewClickDeathTest = ViewClickTest;

// A mode inside the table whose entry is no known case must stop the program with a message naming
// the target, unlike a mode beyond the table, which is ignored. The exit happens in the child
// process of the death test.
TEST_F(ViewClickDeathTest, ATableEntryThatNamesNoCaseGoesToTheJumpDispatcher) {
  kLocationPanelMode.set(2);
  // Mode 2 reads the third four-byte entry, at offset 8, so this changes the case of talk mode
  // alone.
  wr32(kViewClickCases + 8, 0x438700);
  put_on(LocationList::placed, {view_object(70, {100, 100, 40, 30})});
  EXPECT_EXIT(press(110, 110), ::testing::ExitedWithCode(1),
              "jump to unknown code 00438700 from 00437f93");
}

}  // namespace
