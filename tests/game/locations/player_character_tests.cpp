// The player character's entry points over a faked refresh: what each
// stores, reads and asks the refresh for, and the handler's answer; then
// the refresh itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/binding/game_function.h"
#include "game/registry/registry.h"
#include "game/records/ui_control.h"
#include "game/records/location_screen_state.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/locations/location_objects_test.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"
#include "tests/game/support/script_test.h"

namespace {

// Fixture that puts a fake in place of the refresh, so these tests cover only the thin entry
// points round it. The fake chooses no character and answers 0. It copies the stored id at the
// moment it is called, which turns the order of store and refresh into something a test can
// compare.
class PlayerCharacterTest : public ScriptTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, as the fake is laid over the machine that it builds.
    ScriptTest::SetUp();
    // The refresh sees the id already stored when it is asked to keep it.
    fake_neighbour(GameFn::refresh_location_objects, [this](const RecordedCall&) {
      seen_by_refresh_ = kLocationPlayerCharacter.get();
      return 0u;
    });
  }
  std::int32_t seen_by_refresh_ = 0;
};

// The id starts at 3, so that a 17 seen inside the refresh can come only from a store made before
// the call. Storing afterwards would leave `seen_by_refresh_` at 3.
TEST_F(PlayerCharacterTest, SettingStoresTheIdBeforeARefreshThatKeepsIt) {
  kLocationPlayerCharacter.set(3);
  game_call<GameFn::set_player_character>(17);
  EXPECT_EQ(kLocationPlayerCharacter.get(), 17);
  EXPECT_EQ(seen_by_refresh_, 17);
  const auto refreshes = calls_of(GameFn::refresh_location_objects);
  ASSERT_EQ(refreshes.size(), 1u);
  // Argument 0 asks the refresh to keep the character just stored; a 1 would move on from it at
  // once.
  EXPECT_EQ(refreshes[0].arguments[0], 0u);
  EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::get_player_character>()), 17);
  // The count is still 1 after the getter, which thus reads the id without a refresh of its own.
  EXPECT_EQ(calls_of(GameFn::refresh_location_objects).size(), 1u);
}

// The three arguments are arbitrary words that lead to no record, so the handler has to work
// without reading through them. It leaves the choice to the refresh: as the fake chooses nobody,
// the id is still -1 afterwards.
TEST_F(PlayerCharacterTest, ThePanelHandlerAdvancesAndConsumesTheEvent) {
  kLocationPlayerCharacter.set(-1);
  EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::get_player_character>()), -1);
  EXPECT_EQ(static_cast<std::int32_t>(
                game_call<GameFn::next_player_character>(0xDEAD0000u, 0xBEEF0000u, 0xF00D0000u)),
            kEventConsumed);
  const auto refreshes = calls_of(GameFn::refresh_location_objects);
  ASSERT_EQ(refreshes.size(), 1u);
  EXPECT_EQ(refreshes[0].arguments[0], 1u);
  EXPECT_EQ(kLocationPlayerCharacter.get(), -1);
}

}  // namespace

// The refresh itself over faked sprites, numbered texts and gauge: the
// choice round the placed list, the portrait made anew, the gauge of the
// condition, and the ends with no objects or an unknown player character.
namespace {

constexpr std::uint32_t kPanelPictures = 0x00690000;
constexpr std::int16_t kPanelLeft = 10;
constexpr std::int16_t kPanelTop = 400;
constexpr std::uint32_t kOldPortrait = 0x00B00000;
// Put into the location's two actor words before a refresh, so that a word left alone can be told
// from one written with any id or record used here.
constexpr std::uint32_t kActorSentinel = 0xA5A5A5A5;
// Well above the ids of the placed objects, which count up from 1, so it cannot match one of them.
constexpr std::int32_t kOffListId = 99;

// A character that no numbered text names: its lookup gives the default
// text.
constexpr std::int32_t kUnnamedId = 7;
constexpr std::uint32_t kDefaultText = 0x4F1189;

// The others' texts lie within one run of letters, so that every one is a
// name.
constexpr std::uint32_t kPortraitNames = 0x00B80000;
// Must stay larger than the highest id in use: id 99 gives a text that starts at offset 99 of
// these 256 letters.
constexpr std::size_t kPortraitNamesSpan = 0x100;

// Each named id gets an address of its own, id 3 for example 0x00B80003, so the address handed to
// `sprite_create` shows whose portrait was made.
std::uint32_t numbered_text_of(std::int32_t id) {
  return id == kUnnamedId ? kDefaultText : kPortraitNames + static_cast<std::uint32_t>(id);
}

// Fixture for the real refresh with its neighbours faked. Sprite calls, text lookups and gauge
// draws go to one recorder, which keeps their order across the different functions; memory for the
// portrait comes from the shell heap fakes and is checked there.
class RefreshLocationObjects : public LocationObjectsTest {
 protected:
  void SetUp() override {
    LocationObjectsTest::SetUp();
    poke_text(kPortraitNames, std::string(kPortraitNamesSpan, 'P'));
    sprites_.fake(GameFn::get_numbered_text, 1, [](const RecordedCall& call) {
      return numbered_text_of(static_cast<std::int32_t>(call.arguments[0]));
    });
    // The sprite is made at the start of its block and deleted back to it.
    sprites_.fake(GameFn::sprite_create, 3, [](const RecordedCall& call) { return call.arguments[0]; });
    // Deleting only answers the block's address. Giving the memory back is a separate step, seen
    // in `g_shell_fakes.releases`.
    sprites_.fake(GameFn::sprite_delete, 2, [](const RecordedCall& call) { return call.arguments[0]; });
    sprites_.fake(GameFn::sprite_set_sequence, 2);
    sprites_.fake(GameFn::sprite_set_position, 3);
    sprites_.fake(GameFn::draw_gauge_bar, 4);
    // Only the panel's place is set, as the gauge's position is reckoned from it: 10 + 100 and 400
    // + 26 give (110, 426).
    const UiControl panel(fixture_block(UiControl::kBytes));
    panel.left().set(kPanelLeft);
    panel.top().set(kPanelTop);
    kLocationPanelControl.set(panel.address());
    // Has to be nonzero for a gauge to be drawn; one test below sets it to 0 for that reason.
    kLocationPanelPictures.set(kPanelPictures);
    wr32(kTestLocation + kLocationActor, kActorSentinel);
    wr32(kTestLocation + kLocationActorRecord, kActorSentinel);
  }

  // 0 keeps a placed player character, 1 moves on to the next able one. A player character off the
  // placed list is moved on from in either case.
  void refresh(std::int32_t advance) {
    game_call<GameFn::refresh_location_objects>(static_cast<std::uint32_t>(advance));
  }

  // The gauge's value and mark, as drawn.
  std::vector<std::int32_t> gauge() const {
    const auto draws = sprites_.calls_of(GameFn::draw_gauge_bar);
    // No draw and more than one draw both give an empty list, so a comparison with two expected
    // values also checks that the gauge was drawn exactly once.
    if (draws.size() != 1) return {};
    return {static_cast<std::int32_t>(draws[0].arguments[2]),
            static_cast<std::int32_t>(draws[0].arguments[3])};
  }

  // Picks the portrait's block out of the allocations by its size of 184 bytes. The count runs
  // over the whole test, not over one refresh.
  static long portrait_allocations() {
    return std::count_if(g_shell_fakes.allocs.begin(), g_shell_fakes.allocs.end(),
                         [](const AllocCall& call) { return call.size == 184; });
  }

  // The sprite calls, the numbered texts and the gauge.
  GameCallRecorder sprites_;
};

// Placed objects by letter: 'a' a character able to act (condition 30 of
// 50, critical 10), 'u' one that cannot (5), 'x' an object able to act
// that is no character. Ids are 1 + the index.
struct ChoiceCase {
  const char* name;
  const char* placed;
  // Turned into an id as index + 1, or into `kOffListId` for -1.
  int player;  // index on the placed list; -1 a character off the list
  std::int32_t advance;
  int chosen;  // index, or -1 for the character off the list
  // Whether the refresh writes the chosen id and record into the location. Keeping the character
  // without an advance leaves both words as they were.
  bool written;
};

// The search starts behind the current character, wraps at the end and tests the start last. With
// "auua" from index 0 it passes 1 and 2, both unable, and takes 3, whose id is 4. With "au" and a
// player character off the list the start is the head: index 1 is unable, so the head itself is
// taken. When nobody is able the start is taken if it is a character; otherwise the player
// character stays, but is still written.
const ChoiceCase kChoiceCases[] = {
    {"keeps without advance", "aa", 1, 0, 1, false},
    {"moves on to the next able character", "auua", 0, 1, 3, true},
    {"passes over non-characters and unable ones", "axua", 0, 1, 3, true},
    {"wraps round to the head", "aua", 2, 1, 0, true},
    {"the one able character comes back to itself", "auu", 0, 1, 0, true},
    {"none able keeps the start's character", "uuu", 1, 1, 1, true},
    {"off the list: advance forced from the head", "ua", -1, 0, 1, true},
    {"off the list: the head's own character is tested last", "au", -1, 0, 0, true},
    {"off the list: an unable head is taken", "uu", -1, 1, 0, true},
    {"off the list with no character placed: the player character stays", "xx", -1, 1, -1, true},
    {"a start without character and none able: the player character stays", "xu", 0, 1, 0, true},
};

TEST_F(RefreshLocationObjects, ChoosesRoundThePlacedList) {
  for (const ChoiceCase& test : kChoiceCases) {
    SCOPED_TRACE(test.name);
    sprites_.clear();
    // Each case uses the ids from 1 again, so the objects of the case before must go, or an id
    // could resolve to one of them.
    wr32(kLoadedObjects, 0);
    std::vector<std::uint32_t> placed;
    for (int i = 0; test.placed[i] != 0; ++i) {
      const char kind = test.placed[i];
      // 30 lies above the critical 10 and 5 below it, which is what separates able from unable. An
      // 'x' has the condition of an able one and lacks only the character flag, so the flag alone
      // rules it out.
      placed.push_back(make_character(i + 1, {50, static_cast<std::int8_t>(kind == 'u' ? 5 : 30), 10},
                                      kind == 'x' ? 0 : kCharacterFlag));
    }
    // On the waiting list it can be resolved by its id but not be met in the round. It is unable
    // to act as well, so where it stays the player character its condition had no part in that.
    const std::uint32_t off_list = make_character(kOffListId, {50, 5, 10});
    set_list(LocationList::placed, placed);
    set_list(LocationList::waiting, {off_list});
    // The case before may have written these words, so they are reset for each case.
    wr32(kTestLocation + kLocationActor, kActorSentinel);
    wr32(kTestLocation + kLocationActorRecord, kActorSentinel);
    kLocationPlayerCharacter.set(test.player < 0 ? kOffListId : test.player + 1);

    refresh(test.advance);

    const std::uint32_t chosen = test.chosen < 0 ? off_list : placed[test.chosen];
    const std::int32_t id = test.chosen < 0 ? kOffListId : test.chosen + 1;
    EXPECT_EQ(kLocationPlayerCharacter.get(), id);
    EXPECT_EQ(rd32(kTestLocation + kLocationActor),
              test.written ? static_cast<std::uint32_t>(id) : kActorSentinel);
    EXPECT_EQ(rd32(kTestLocation + kLocationActorRecord), test.written ? chosen : kActorSentinel);
    const auto names = sprites_.calls_of(GameFn::get_numbered_text);
    // One lookup in every case, also where the character is kept: the portrait is made again
    // whether or not the choice changed.
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].arguments[0], static_cast<std::uint32_t>(id));
    // With a maximum of 50 the percentage is twice the value: 30 gives 60, 5 gives 10, and the
    // critical 10 gives the mark 20.
    EXPECT_EQ(gauge(), (std::vector<std::int32_t>{current_of(chosen) * 2, 20}));
  }
}

TEST_F(RefreshLocationObjects, MakesThePortraitAnewAndDrawsTheGaugeOnThePanel) {
  const std::uint32_t character = make_character(3, {50, 25, 10});
  set_list(LocationList::placed, {character});
  kLocationPlayerCharacter.set(3);
  kLocationPortraitSprite.set(kOldPortrait);

  refresh(0);

  EXPECT_EQ(portrait_allocations(), 1);
  // Only the old portrait's block goes back; the new one stays allocated as long as the location
  // shows it.
  EXPECT_EQ(g_shell_fakes.releases, std::vector<std::uint32_t>{kOldPortrait});
  const std::uint32_t block = kLocationPortraitSprite.get();
  EXPECT_GE(block, kFakeHeapBase);
  // The whole sequence is compared, so the old sprite has to be deleted before the new one is made
  // in its block, and the gauge drawn last. A condition of 25 out of 50 gives the 50, the critical
  // 10 the 20.
  EXPECT_EQ(sprites_.calls(), (std::vector<RecordedCall>{
                                  {GameFn::sprite_delete, {kOldPortrait, 0}},
                                  {GameFn::get_numbered_text, {3}},
                                  {GameFn::sprite_create, {block, numbered_text_of(3), 0}},
                                  {GameFn::sprite_set_sequence, {block, 1}},
                                  {GameFn::sprite_set_position, {block, 75, 476}},
                                  {GameFn::draw_gauge_bar, {kPanelLeft + 100, kPanelTop + 26, 50, 20}},
                              }));
}

// Without memory for the portrait, or without a numbered text to name its
// file (its block goes back then), there is none but the gauge is drawn.
TEST_F(RefreshLocationObjects, WithoutMemoryOrANumberedTextThereIsNoPortraitButTheGauge) {
  for (const bool memory : {false, true}) {
    SCOPED_TRACE(memory ? "no numbered text" : "no memory");
    // With memory at hand the unnamed id makes the text lookup the step that fails; without memory
    // an id with a text leaves the allocation as the only cause.
    const std::int32_t id = memory ? kUnnamedId : 3;
    sprites_.clear();
    g_shell_fakes.releases.clear();
    set_list(LocationList::placed, {make_character(id, {50, 25, 10})});
    kLocationPlayerCharacter.set(id);
    kLocationPortraitSprite.set(kOldPortrait);
    // Set on both passes, so the second one has its memory again.
    g_shell_fakes.alloc_fails = !memory;

    refresh(0);

    EXPECT_EQ(kLocationPortraitSprite.get(), 0u);
    EXPECT_EQ(sprites_.calls_of(GameFn::sprite_delete).size(), 1u);
    EXPECT_TRUE(sprites_.calls_among({GameFn::sprite_create, GameFn::sprite_set_sequence,
                                      GameFn::sprite_set_position})
                    .empty());
    // Without memory only the old portrait's block is released. Without a text the new block had
    // already been allocated, so it is released too, which makes two.
    EXPECT_EQ(g_shell_fakes.releases.size(), memory ? 2u : 1u);
    EXPECT_EQ(gauge(), (std::vector<std::int32_t>{50, 20}));
  }
}

TEST_F(RefreshLocationObjects, GaugeInPercentOfTheMaximum) {
  struct Case {
    const char* name;
    Condition condition;
    bool with_companion;
    std::vector<std::int32_t> gauge;
  };
  // Truncation by example: 10 * 100 / 30 is 33.3 and gives 33, 29 * 100 / 30 is 96.7 and gives 96.
  // A value above the maximum is not capped: 60 out of 50 gives 120. A maximum of 0 must be caught
  // before the division.
  const Case cases[] = {
      {"a condition below 0 counts as 0", {50, -5, 10}, true, {0, 20}},
      {"divisions truncate", {30, 10, 29}, true, {33, 96}},
      {"above the maximum is handed on", {50, 60, 10}, true, {120, 20}},
      {"a maximum of 0 shows an empty gauge", {0, 5, 2}, true, {0, 0}},
      {"no companion shows an empty gauge", {50, 25, 10}, false, {0, 0}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    sprites_.clear();
    // Every case makes its character under id 4, so the one before has to be unloaded first.
    wr32(kLoadedObjects, 0);
    set_list(LocationList::placed,
             {make_character(4, test.condition, kCharacterFlag, 0, test.with_companion)});
    kLocationPlayerCharacter.set(4);
    refresh(0);
    EXPECT_EQ(gauge(), test.gauge);
  }
}

TEST_F(RefreshLocationObjects, WithoutThePanelPicturesThePortraitIsMadeButNoGauge) {
  set_list(LocationList::placed, {make_character(3, {50, 25, 10})});
  kLocationPlayerCharacter.set(3);
  kLocationPanelPictures.set(0);
  refresh(0);
  EXPECT_NE(kLocationPortraitSprite.get(), 0u);
  EXPECT_TRUE(sprites_.calls_of(GameFn::draw_gauge_bar).empty());
}

// The id -1 would end the game if the refresh tried to resolve it, as the last test shows. With no
// objects loaded it returns before that, and the old portrait stays in place.
TEST_F(RefreshLocationObjects, WithNoObjectsNothingIsResolvedOrMade) {
  kLocationPlayerCharacter.set(-1);
  kLocationPortraitSprite.set(kOldPortrait);
  refresh(1);
  EXPECT_TRUE(sprites_.calls().empty());
  EXPECT_TRUE(g_service_fakes.prints.empty());
  EXPECT_EQ(kLocationPortraitSprite.get(), kOldPortrait);
}

// The id resolves through the waiting list, so the game does not end. The empty placed list then
// stops the refresh before it writes the actor words or touches the portrait, even with an advance
// asked for.
TEST_F(RefreshLocationObjects, WithNothingPlacedTheCharacterIsResolvedButNothingMade) {
  const std::uint32_t character = make_character(3, {50, 25, 10});
  set_list(LocationList::waiting, {character});
  kLocationPlayerCharacter.set(3);
  refresh(1);
  EXPECT_TRUE(sprites_.calls().empty());
  EXPECT_EQ(portrait_allocations(), 0);
  EXPECT_EQ(kLocationPlayerCharacter.get(), 3);
  EXPECT_EQ(rd32(kTestLocation + kLocationActorRecord), kActorSentinel);
}

TEST_F(RefreshLocationObjects, AnUnresolvablePlayerCharacterEndsTheGame) {
  // One object has to be loaded, or the refresh would return early and not reach the failing
  // lookup.
  set_list(LocationList::waiting, {make_character(3, {50, 25, 10})});
  kLocationPlayerCharacter.set(-1);
  expect_game_end([this] { refresh(0); });
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].code, 0u);
  EXPECT_EQ(peek_text(g_service_fakes.fatals[0].message), "The player character is not an object");
  // Two lines are printed on the way to the end, read here from the back: the last carries 309,
  // the one before it the id that was not found, -1 as an unsigned word.
  ASSERT_GE(g_service_fakes.prints.size(), 2u);
  const auto& where = g_service_fakes.prints.back();
  ASSERT_EQ(where.size(), 2u);
  EXPECT_EQ(where[1], 309u);
  const auto& which = g_service_fakes.prints[g_service_fakes.prints.size() - 2];
  ASSERT_EQ(which.size(), 2u);
  EXPECT_EQ(which[1], 0xFFFFFFFFu);
  EXPECT_TRUE(sprites_.calls().empty());
}

}  // namespace
