// The label line and the cursor over the location view and the item slots,
// the label of an action between two objects from the fields of an action
// text, and the start of a drag, over faked cursors and sprites.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/registry/registry.h"
#include "game/records/ui_control.h"
#include "game/records/location_screen_state.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/locations/location_view_test.h"
#include "tests/game/support/image_texts.h"
#include "tests/support/guest_machine_test.h"

namespace {

using Words = std::vector<std::uint32_t>;

// Address of the label text. The code under test puts this address in kLocationSliderLabel while
// the label is shown and 0 once it is cleared.
constexpr std::uint32_t kLabel = 0x60FD3C;
constexpr std::uint32_t kAreaUnderPointer = 6;
// Address the faked numbered-text lookup returns. The drag tests change the file name by writing
// other text here.
constexpr std::uint32_t kSpriteFileText = 0x00BC0000;
constexpr std::uint32_t kDashLine = 0x4F3ECB;

// Fixture for the hover and drag tests: it puts the format texts, the four mode verbs and an
// existing label in guest memory, and fakes the cursor and walk-area calls. Tests then move the
// pointer and read back the label, the label line's redraw flag and the last cursor call, so no
// drawing is needed.
class HoverTest : public LocationViewTest {
 protected:
  void SetUp() override {
    LocationViewTest::SetUp();
    static constexpr ImageText kTexts[] = {
        {0x4F3EC4, "Use"},         {0x4F3EC8, "on"},    {kDashLine, "dashes\n"},
        {0x4F3EE0, "%s %s %s %s"}, {0x4F3EEC, "%s %s"}, {0x4F3EF2, "%s/%s"},
        {0x4F3EF8, "%s %s"},       {0x4F3EFE, "NONE"}};
    poke_image_texts(kTexts, 0x4F3F10);
    const char* verbs[] = {"Look", "Walk", "Talk", "Take"};
    // One verb for each panel mode, 0 to 3. The table holds pointers, so each verb gets its own
    // block and its address goes to entry `mode`: in mode 2 the label starts with "Talk".
    for (std::uint32_t mode = 0; mode < 4; ++mode) {
      const std::uint32_t text = fixture_block(8);
      poke_text(text, verbs[mode]);
      wr32(kLocationModeVerbs + 4 * mode, text);
    }
    label_line_ = fixture_block(UiControl::kBytes);
    kLocationLabelLine.set(label_line_);
    // -1 means that no object is under the pointer. The word otherwise holds the id of the object
    // last hovered, so starting at -1 makes the first hover of a test count as a new object.
    kLocationHandlerWord.set(-1);
    // A text that no action produces, so a test can tell a label left alone from one that was
    // cleared or rewritten.
    poke_text(kLabel, "old label");
    fake_neighbour(GameFn::set_cursor_kind);
    fake_neighbour(GameFn::locate_walk_area, kAreaUnderPointer);
  }

  // All objects made here start on the same 40 by 30 rectangle at (100, 100). A test with several
  // of them on the view must move the others through kObjectPlaceX or kObjectPlaceY, or they
  // overlap.
  std::uint32_t named(std::int32_t id, const char* name, std::uint8_t kind = 0) {
    const std::uint32_t object = view_object(id, {100, 100, 40, 30}, 0, kind);
    poke_text(object + kObjectName, name);
    return object;
  }
  // Puts `fields` at the end of the object's action text, its last
  // character at +190.
  static void set_action_fields(std::uint32_t object, const std::string& fields) {
    // The fields are aligned to the end because they are read backwards from the last character.
    // The 11 characters of "x-put-into-" start at 191 - 11 = +180, which puts the closing dash at
    // +190.
    poke_text(object + 191 - static_cast<std::uint32_t>(fields.size()), fields);
  }
  std::string label() const { return peek_text(kLabel); }
  bool label_shown() const { return kLocationSliderLabel.get() == kLabel; }
  std::int32_t hover(std::int32_t x, std::int32_t y) {
    return static_cast<std::int32_t>(
        game_call<GameFn::hover_location_view>(0u, entry(kMouseFreeHandler), mouse(x, y)));
  }
  // Needs at least one recorded cursor call, as back() on an empty list is undefined. A test that
  // expects no call compares the number of calls instead.
  Words last_cursor() const {
    const NeighbourCall call = calls_of(GameFn::set_cursor_kind).back();
    return {call.arguments[0], call.arguments[1]};
  }

  std::uint32_t label_line_ = 0;
};

// compose_action_label: the action text's last fields, whether a second
// object is given, and the label.
struct LabelCase {
  // `fields` is the tail of the action text, `second` tells whether a target object is passed, and
  // `dash_line` whether the debug line about dashes is expected.
  std::string name, fields;
  bool second;
  std::string label;
  bool dash_line;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// raw bytes of the struct.
void PrintTo(const LabelCase& c, std::ostream* out) { *out << c.name; }

class ActionLabel : public HoverTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(ActionLabel, ComesFromTheActionTextsFields) {
  const LabelCase& c = GetParam();
  const std::uint32_t first = named(300, "key");
  const std::uint32_t second = named(301, "door");
  // This text lies where the backward search for a dash ends. When a dash is missing, the search
  // runs down to the text's start and takes "Give" as the field, which is how that word gets into
  // two of the expected labels.
  poke_text(first + kObjectConversation, "Give");
  set_action_fields(first, c.fields);
  game_call<GameFn::compose_action_label>(first, c.second ? second : 0u);
  EXPECT_EQ(label(), c.label);
  EXPECT_EQ(g_service_fakes.prints.size(), c.dash_line ? 1u : 0u);
  if (c.dash_line) {
    EXPECT_EQ(g_service_fakes.prints[0].at(0), kDashLine);
  }
}

// The closing dash decides whether the fields count at all: "x-put-into-x" lacks it and gives
// "Use" and "on". With it, the text between the last two dashes is the preposition and the one
// before that the verb. "-into-" has no dash ahead of its verb, so the verb is read from the
// text's start, and "-" does so for both fields; each such label prints the dash line once, not
// once per field. An empty preposition drops the second object even though one is given.
INSTANTIATE_TEST_SUITE_P(
    Fields, ActionLabel,
    ::testing::Values(
        LabelCase{"VerbAndPrepositionWithASecondObject", "x-put-into-", true, "put key into door",
                  false},
        LabelCase{"VerbAloneWithoutASecondObject", "x-put-into-", false, "put key", false},
        LabelCase{"AnEmptyPrepositionGivesTheShortForm", "x-open--", true, "open key", false},
        LabelCase{"NoClosingDashGivesTheDefaults", "x-put-into-x", true, "Use key on door", false},
        LabelCase{"AMissingDashStopsAtTheTextsStart", "-into-", true, "Give key into door", true},
        LabelCase{"NoInnerDashTakesTheTextsStartForBoth", "-", true, "Give key Give door", true},
        LabelCase{"ALongVerbFillsTheLabelsFirst51Characters",
                  "-" + std::string(60, 'v') + "-" + std::string(30, 'p') + "-", true,
                  std::string(51, 'v'), false}),
    [](const auto& test) { return test.param.name; });

TEST_F(HoverTest, TheLabelBufferIsNeverWrittenPastItsEnd) {
  const std::uint32_t first = named(300, "0123456789012345678");
  const std::uint32_t second = named(301, "0123456789012345678");
  // Uncut, this label would take 40 + 1 + 19 + 1 + 40 + 1 + 19 = 121 characters, so the verb, both
  // names and the preposition all add to the overflow.
  set_action_fields(first, "-" + std::string(40, 'v') + "-" + std::string(40, 'p') + "-");
  // A marker in the first byte behind the buffer. It is not zero, so a terminator written one
  // place too far would change it.
  wr8(kLabel + kLocationLabelBytes, 0x5A);
  game_call<GameFn::compose_action_label>(first, second);
  EXPECT_EQ(label().size(), kLocationLabelBytes - 1);
  EXPECT_EQ(rd8(kLabel + kLocationLabelBytes), 0x5A);
}

TEST_F(HoverTest, AnObjectIsLabelledOnceWithTheModesVerbWhileTheCursorFollows) {
  kLocationPanelMode.set(0);
  put_on(LocationList::placed, {named(60, "door")});
  EXPECT_EQ(hover(110, 110), kEventPassesOn);
  EXPECT_EQ(label(), "Look door");
  EXPECT_TRUE(label_shown());
  EXPECT_TRUE(UiControl(label_line_).has(kControlRedraw));
  EXPECT_EQ(kLocationHandlerWord.get(), 60);
  EXPECT_EQ(last_cursor(), (Words{0, 1}));
  // The pointer stays on object 60, so the label is not built again even though the mode has
  // changed. The marker text shows this, while the cursor call must still carry the new mode 2.
  poke_text(kLabel, "kept");
  kLocationPanelMode.set(2);
  hover(111, 111);
  EXPECT_EQ(label(), "kept");
  EXPECT_EQ(last_cursor(), (Words{2, 1}));
}

TEST_F(HoverTest, AnUnnamedObjectKeepsTheLabelAndEmptyGroundClearsIt) {
  kLocationPanelMode.set(1);
  const std::uint32_t named_one = named(60, "door");
  // Stands at x 300, clear of the named door, and has no name. Hovering it stores its id 61 but
  // leaves the door's label standing.
  const std::uint32_t unnamed = view_object(61, {300, 100, 40, 30});
  // Objects of kind 2 and 3 count as empty ground for the hover. They are moved down to y 200 and
  // 300 so that each can be hit on its own.
  const std::uint32_t ground = named(62, "floor", 2);
  wr32(ground + kObjectPlaceY, 200);
  const std::uint32_t area = named(63, "area", 3);
  wr32(area + kObjectPlaceY, 300);
  put_on(LocationList::placed, {named_one, unnamed, ground, area});
  hover(110, 110);
  hover(310, 110);
  EXPECT_EQ(label(), "Walk door");
  EXPECT_TRUE(label_shown());
  EXPECT_EQ(kLocationHandlerWord.get(), 61);
  // y 210 hits the kind 2 object, 310 the kind 3 object and 390 nothing, as the lowest rectangle
  // ends at 330. All three must end the hover in the same way.
  for (const std::int32_t y : {210, 310, 390}) {
    // The shown label, the hovered id and the redraw flag are put back before each hover. Without
    // this the second and third positions would find them already cleared and prove nothing.
    kLocationSliderLabel.set(kLabel);
    kLocationHandlerWord.set(61);
    UiControl(label_line_).clear_flags(kControlRedraw);
    hover(110, y);
    EXPECT_EQ(label(), "");
    EXPECT_EQ(kLocationSliderLabel.get(), 0u);
    EXPECT_TRUE(UiControl(label_line_).has(kControlRedraw));
    EXPECT_EQ(kLocationHandlerWord.get(), -1);
    EXPECT_EQ(last_cursor(), (Words{1, kAreaUnderPointer}));
  }
  // The last lookup belongs to y 390. Both output pointers are 0 because the hover wants just the
  // returned value, which becomes the second cursor argument in walk mode.
  const Words looked_up = calls_of(GameFn::locate_walk_area).back().arguments;
  EXPECT_EQ(Words(looked_up.begin(), looked_up.begin() + 5), (Words{0, 110, 390, 0, 0}));
  // Outside walk mode the cursor's second argument over ground is 0, although the faked lookup
  // would still answer 6.
  kLocationPanelMode.set(0);
  hover(110, 390);
  EXPECT_EQ(last_cursor(), (Words{0, 0}));
  // At y 390 the cursor is still set, at y 400 it is not: the event passes on and the number of
  // cursor calls stays the same.
  const std::size_t cursors = calls_of(GameFn::set_cursor_kind).size();
  EXPECT_EQ(hover(110, 400), kEventPassesOn);
  EXPECT_EQ(calls_of(GameFn::set_cursor_kind).size(), cursors);
}

TEST_F(HoverTest, AnObjectsSpecialCursorShowsOnlyInWalkModeWithItsFlagBit) {
  const std::uint32_t object = named(60, "door");
  put_on(LocationList::boxed, {object});
  wr8(object + kObjectByte49, 2);
  // In mode 1 the flags 3 give the special cursor {10, 0}. The value 2 lacks bit 0, and 0x81 has
  // bit 0 but not bit 1, with bit 7 set as well; both give the usual {1, 1}. In modes 0 and 3 even
  // the flags 3 change nothing. The pointer stays on one object throughout, so the cursor is
  // chosen anew at each hover.
  const struct {
    std::int8_t mode;
    std::uint8_t flags;
    Words cursor;
  } cases[] = {{1, 3, {10, 0}}, {0, 3, {0, 1}}, {3, 3, {3, 1}},
               {1, 2, {1, 1}},  {1, 0x81, {1, 1}}};
  for (const auto& c : cases) {
    kLocationPanelMode.set(c.mode);
    wr8(object + kObjectByte50, c.flags);
    hover(110, 110);
    EXPECT_EQ(last_cursor(), c.cursor) << int{c.mode} << " " << int{c.flags};
  }
}

TEST_F(HoverTest, AHeldItemADraggedObjectOrUseModeLabelTheAction) {
  const std::uint32_t door = named(60, "door");
  const std::uint32_t key = named(300, "key");
  // Id 12 is a character's. It is moved to x 300 so that the pointer can go back and forth between
  // it and the door, which makes each hover enter a different object and the label be considered
  // again.
  const std::uint32_t crew = named(12, "Ann");
  wr32(crew + kObjectPlaceX, 300);
  put_on(LocationList::boxed, {door, crew});

  kLocationPanelMode.set(3);
  hover(110, 110);
  EXPECT_EQ(label(), "Use door");
  hover(310, 110);
  EXPECT_EQ(label(), "Use door");  // a character is not used on its own
  EXPECT_TRUE(label_shown());

  // A flag of 1 means a drag is shown, and the second actor record is then the dragged object. It
  // becomes the first object of the label and the hovered door the second. The key has no action
  // fields, hence the default "Use" and "on".
  kLocationHandlerFlag.set(1);
  wr32(current_location() + kLocationSecondActorRecord, key);
  hover(110, 110);
  EXPECT_EQ(label(), "Use key on door");

  // With the drag over, the held item takes its place as the first object. A character can be the
  // target of an action, though it gave no label on its own above.
  kLocationHandlerFlag.set(0);
  hold(item(300));
  hover(310, 110);
  EXPECT_EQ(label(), "Use key on Ann");
}

class ItemSlotHover : public HoverTest {
 protected:
  // The slot travels in the handler entry and not in the pointer's position, which is why (0, 0)
  // serves for each slot.
  std::int32_t enter_slot(std::uint32_t slot) {
    return static_cast<std::int32_t>(
        game_call<GameFn::hover_item_slot>(0u, entry(kEnterHandler, slot), mouse(0, 0)));
  }
};

TEST_F(ItemSlotHover, LabelsTheItemInLookModeAndInUseModeWithNothingHeld) {
  named(300, "key");
  named(301, "rope");
  item(300);
  item(301);
  // Slots count from the first visible item: slot 0 shows item 0 + 1 = 1, the rope, and not the
  // key.
  kLocationFirstVisibleItem.set(1);
  // Cleared and checked in both modes. Item labels join verb and name with a slash, unlike those
  // of the location view, and mode 3 with nothing held takes the verb of its own table entry,
  // "Take", not "Use".
  for (const std::int8_t mode : {0, 3}) {
    kLocationPanelMode.set(mode);
    kLocationSliderLabel.set(0);
    EXPECT_EQ(enter_slot(0), kEventPassesOn);
    EXPECT_EQ(label(), mode == 0 ? "Look/rope" : "Take/rope");
    EXPECT_TRUE(label_shown());
    EXPECT_EQ(last_cursor(), (Words{static_cast<std::uint32_t>(mode), 1}));
  }
}

TEST_F(ItemSlotHover, AHeldItemLabelsItsUseOnTheSlotsItem) {
  named(300, "key");
  named(301, "rope");
  named(12, "Ann");
  const std::uint32_t key = item(300);
  item(301);
  const std::uint32_t ann = item(12);
  kLocationPanelMode.set(3);
  hold(key);
  enter_slot(1);
  EXPECT_EQ(label(), "Use key on rope");
  EXPECT_EQ(last_cursor(), (Words{3, 1}));
  poke_text(kLabel, "kept");
  hold(ann);  // a character's id is not used on items
  enter_slot(1);
  EXPECT_EQ(label(), "kept");
}

TEST_F(ItemSlotHover, ASlotBeyondTheCountOrTheHeldItemSetsThePlainCursor) {
  named(300, "key");
  const std::uint32_t key = item(300);
  kLocationPanelMode.set(0);
  // One item is carried, so slot 1 is the first one past the count and slot 5 lies well beyond it.
  for (const std::uint32_t slot : {1u, 5u}) {
    enter_slot(slot);
    EXPECT_EQ(last_cursor(), (Words{0, 0}));
  }
  // The pointer enters the slot of the very item being held. An item is not used on itself, so the
  // cursor is plain and the label stays.
  hold(key);
  enter_slot(0);
  EXPECT_EQ(last_cursor(), (Words{0, 0}));
  EXPECT_EQ(label(), "old label");
  kLocationPanelMode.set(1);
  // Nothing is held any more, which leaves walk mode as the one reason why neither cursor nor
  // label changes.
  kLocationHeldItem.set(0);
  const std::size_t cursors = calls_of(GameFn::set_cursor_kind).size();
  enter_slot(0);  // walk mode: nothing
  EXPECT_EQ(calls_of(GameFn::set_cursor_kind).size(), cursors);
  EXPECT_EQ(label(), "old label");
}

// Sets up a pending drag of a crate from (100, 200) with the sprite calls faked. Each test moves
// the pointer with the button held and checks whether the drag becomes visible.
class DragTest : public HoverTest {
 protected:
  void SetUp() override {
    HoverTest::SetUp();
    poke_text(kSpriteFileText, "CRATE.SPR");
    fake_neighbour(GameFn::get_numbered_text, kSpriteFileText);
    // Returns its first argument, the block to build the sprite in, as a constructor does. That
    // lets a test follow one address from allocation to release.
    fake_neighbour(GameFn::sprite_create, [](const RecordedCall& call) { return call.arguments[0]; });
    fake_neighbour(GameFn::sprite_animate);
    fake_neighbour(GameFn::sprite_delete, [](const RecordedCall& call) { return call.arguments[0]; });
    fake_neighbour(GameFn::mem_release);
    fake_neighbour(GameFn::cursor_from_sprite_frame);
    dragged_ = named(70, "crate");
    wr32(current_location() + kLocationSecondActorRecord, dragged_);
    kLocationPanelMode.set(3);
    // The x where the button went down; its y is the next word. The value -1 here would mean that
    // no drag is pending.
    kLocationHandlerValue.set(100);
    kLocationDragStartY.set(200);
  }
  std::int32_t move(std::int32_t x, std::int32_t y) {
    return static_cast<std::int32_t>(
        game_call<GameFn::drag_location_object>(0u, entry(kMouseHeldHandler), mouse(x, y)));
  }
  std::uint32_t dragged_ = 0;
};

TEST_F(DragTest, StartsOnlyBeyondFifteenPixelsWithTheObjectsPictureAsTheCursor) {
  // Each axis is measured by itself and must differ by more than 15: (115, 215) is 15 off on both
  // and does not start, although its straight distance is about 21, while (116, 200) starts on x
  // alone. Both directions count.
  const struct {
    std::int32_t x, y;
    bool starts;
  } moves[] = {{115, 215, false}, {85, 185, false}, {116, 200, true},
               {100, 184, true},  {84, 200, true}};
  for (const auto& m : moves) {
    // A started drag leaves the flag at 1, and the next move would then be handled as a drag
    // already shown. Clearing the recorded calls as well makes the checks after the loop speak of
    // the last move, (84, 200).
    kLocationHandlerFlag.set(0);
    clear_neighbour_calls();
    EXPECT_EQ(move(m.x, m.y), kEventConsumed);
    EXPECT_EQ(kLocationHandlerFlag.get(), m.starts ? 1 : 0) << m.x << "," << m.y;
    EXPECT_EQ(calls_of(GameFn::cursor_from_sprite_frame).size(), m.starts ? 1u : 0u);
  }
  // The same block must go through creation, animation, the making of the cursor, deletion and
  // release. The sprite exists just long enough to give the cursor its picture, and a release left
  // out would leak it on each drag.
  const std::uint32_t sprite = calls_of(GameFn::sprite_create).at(0).arguments[0];
  EXPECT_NE(sprite, 0u);
  EXPECT_EQ(peek_text(calls_of(GameFn::sprite_create).at(0).arguments[1]), "CRATE.SPR");
  EXPECT_EQ(calls_of(GameFn::get_numbered_text).at(0).arguments[0], 70u);
  EXPECT_EQ(calls_of(GameFn::sprite_animate).at(0).arguments[0], sprite);
  EXPECT_EQ(calls_of(GameFn::cursor_from_sprite_frame).at(0).arguments[0], sprite);
  EXPECT_EQ(calls_of(GameFn::cursor_from_sprite_frame).at(0).arguments[1], 70u);
  EXPECT_EQ(calls_of(GameFn::sprite_delete).at(0).arguments[0], sprite);
  EXPECT_EQ(calls_of(GameFn::mem_release).at(0).arguments[0], sprite);
}

TEST_F(DragTest, AFailedAllocationStillShowsTheDragWithoutASprite) {
  // With no block there is nothing to build or release, so the cursor call gets sprite 0. The drag
  // still counts as shown, otherwise it would be tried again on each further move.
  fake_neighbour(GameFn::mem_alloc_2, 0);
  move(200, 200);
  EXPECT_EQ(kLocationHandlerFlag.get(), 1);
  EXPECT_TRUE(calls_of(GameFn::sprite_create).empty());
  EXPECT_TRUE(calls_of(GameFn::sprite_animate).empty());
  EXPECT_EQ(calls_of(GameFn::cursor_from_sprite_frame).at(0).arguments[0], 0u);
  EXPECT_TRUE(calls_of(GameFn::mem_release).empty());
}

// The placeholder text, an object without a numbered text (the lookup's
// default text comes back), one whose numbered text is empty and a
// character: no picture is made, and the drag stays pending for the release
// to drop the object.
TEST_F(DragTest, NoPictureForThePlaceholderAMissingOrEmptyTextOrACharacter) {
  constexpr std::uint32_t kDefaultText = 0x4F1189;
  poke_text(kDefaultText, "???");
  const struct {
    const char* name;
    std::uint32_t text;
    const char* file;
    std::int32_t id;
  } cases[] = {{"placeholder", kSpriteFileText, "NONE", 70},
               {"no numbered text", kDefaultText, "???", 70},
               {"empty numbered text", kSpriteFileText, "", 70},
               {"character", kSpriteFileText, "CRATE.SPR", 16}};
  for (const auto& c : cases) {
    fake_neighbour(GameFn::get_numbered_text, c.text);
    poke_text(c.text, c.file);
    // The id is written in every case, because the character's id 16 would otherwise stay for a
    // case added behind it.
    wr32(dragged_ + kObjectId, static_cast<std::uint32_t>(c.id));
    kLocationHandlerFlag.set(0);
    clear_neighbour_calls();
    // The pointer is 100 pixels from the start on x, well past the limit, so the lack of a picture
    // is what holds the drag back.
    EXPECT_EQ(move(200, 200), kEventConsumed) << c.name;
    EXPECT_EQ(kLocationHandlerFlag.get(), 0) << c.name;
    EXPECT_EQ(kLocationHandlerValue.get(), 100) << c.name;
    EXPECT_TRUE(calls_of(GameFn::sprite_create).empty()) << c.name;
    EXPECT_TRUE(calls_of(GameFn::cursor_from_sprite_frame).empty()) << c.name;
    // A character is turned away before its text is looked up, so no lookup is recorded for id 16;
    // the other three cases are turned away by the text they get.
    EXPECT_EQ(calls_of(GameFn::get_numbered_text).size(), c.id > 16 ? 1u : 0u) << c.name;
  }
}

TEST_F(DragTest, AShownDragKeepsTheHoverRunningAndNoPendingDragIsConsumed) {
  kLocationHandlerFlag.set(1);
  put_on(LocationList::boxed, {named(71, "barrel")});
  // Moves the crate off (110, 110), leaving the barrel as the object under the pointer. The
  // held-button handler must then label the crate's use on it, as the hover would.
  wr32(dragged_ + kObjectPlaceX, 500);
  EXPECT_EQ(move(110, 110), kEventConsumed);
  EXPECT_EQ(label(), "Use crate on barrel");
  // Without a pending drag the move is still consumed, but it makes no neighbour call, even though
  // the flag is still 1.
  kLocationHandlerValue.set(-1);
  clear_neighbour_calls();
  EXPECT_EQ(move(300, 300), kEventConsumed);
  EXPECT_TRUE(neighbour_calls().empty());
  // With the companion's counter at 0 the same move is no longer consumed but passes on.
  wr8(rd32(player_ + kObjectCompanion) + kCompanionCounter, 0);
  EXPECT_EQ(move(300, 300), kEventPassesOn);
}

}  // namespace
