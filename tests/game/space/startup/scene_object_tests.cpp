// The ships and special objects that a scene's world objects become: the
// classification by name, what a ship takes from its object, the start
// sounds, the strength by level, the item slots and the bounds of the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/space/motion/ship_motion_fields.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/space_scene_start.h"

namespace {

// Table of one word per ship kind; the sound test writes the entry at 4 * kind.
constexpr std::uint32_t kStartSoundTable = 0x495C50;
constexpr std::uint32_t kNoShipFormat = 0x4FCFC2;
constexpr std::uint32_t kStrengthFormat = 0x4FD03F;
// These factors are read from guest memory, so a test has to set them before it starts a scene
// whose results depend on them.
constexpr GuestField<double> kHeadingDivisor{0x4FD01F};
constexpr GuestField<double> kHeadingFactor{0x4FD027};
constexpr GuestField<double> kCompanionValueDivisor{0x4FD037};

// Each test describes world objects, starts a scene made of them and reads the resulting ship
// list. The player's object is always there and always first, so a test's own ships begin at slot
// 1.
class SceneObjects : public SpaceSceneTest {
 protected:
  void SetUp() override {
    SpaceSceneTest::SetUp();
    const std::uint32_t location = allocate(kLocationRecordBytes);
    wr32(kCurrentLocation, location);
    add_scene_object({.id = kPlayerObject, .name = kPlayerClassName});
  }

  // Scene 8: the player's ship, then the objects `ids`; started.
  void start_with(const std::vector<std::int32_t>& ids) {
    std::vector<std::int32_t> all = {kPlayerObject};
    all.insert(all.end(), ids.begin(), ids.end());
    add_scene(kDuelScene, all);
    start_scene(kDuelScene);
  }
  static ShipRecord ship_in(std::uint32_t slot) { return ShipRecord(ship_list().ship(slot).get()); }
  // A companion record with only the two bytes that matter here: the strength that the level
  // multiplies and the value behind the script threshold.
  static std::uint32_t companion(std::uint8_t strength, std::uint8_t value) {
    const std::uint32_t record = allocate(kCompanionBytes);
    wr8(record + kCompanionCounterStart, strength);
    wr8(record + kCompanionByte8, value);
    return record;
  }
  // Reads all slots, empty ones included, so that a comparison also covers the zeros after the
  // last item.
  static std::vector<std::uint32_t> item_slots(const ShipRecord& ship) {
    std::vector<std::uint32_t> slots;
    for (std::uint32_t i = 0; i < ShipRecord::kEventScripts; ++i)
      slots.push_back(ship.event_script(i).get());
    return slots;
  }
};

// A result above 0 is a ship kind, -2 a special object and -1 neither. A ship's flags are added to
// those already set, as 0x1 becomes 0xFE01 for "RAIDER"; a special object's flags replace them, as
// 0x1 becomes 0x40000 for "sTrT"; an unknown name leaves them alone. The name is cut to ten
// characters in the object itself, so "PlayerShip42" matches and stays "PlayerShip", while the
// nine letters of "PlayerShi" do not match.
TEST_F(SceneObjects, NamesAreClassifiedCaseBlindInTheirFirstTenCharacters) {
  struct Case {
    std::string name;
    std::uint32_t flags_before;
    std::int32_t kind;
    std::uint32_t flags_after;
    std::string name_after;
  };
  const std::vector<Case> cases = {
      {"RAIDER", 0x1, 1, 0xFE01, "RAIDER"},
      {"Wreck", 0x0, 9, 0x08007E00, "Wreck"},
      {"PlayerShip42", 0x0, 2, 0xDE00, "PlayerShip"},
      {"PlayerShi", 0x5, -1, 0x5, "PlayerShi"},
      {"sTrT", 0x1, -2, 0x40000, "sTrT"},
      {"arrv", 0x1, -2, 0x10000, "arrv"},
      {"unknown", 0x7, -1, 0x7, "unknown"},
  };
  // The flags are passed by address, as the call reads and updates them in place.
  const std::uint32_t flags = allocate(4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint32_t object = allocate(kObjectRecordBytes);
    poke_text(object + kObjectName, c.name);
    wr32(flags, c.flags_before);
    EXPECT_EQ(static_cast<std::int32_t>(
                  game_call<GameFn::ship_classify_by_name>(object + kObjectName, flags)),
              c.kind);
    EXPECT_EQ(rd32(flags), c.flags_after);
    EXPECT_EQ(peek_text(object + kObjectName), c.name_after);
  }
}

// The name has no terminating zero within its field, so code that looked for the end would run
// into the next field.
TEST_F(SceneObjects, ANameThatFillsItsFieldIsCutWithoutTouchingTheRest) {
  const std::uint32_t object = allocate(kObjectRecordBytes);
  std::vector<std::uint8_t> name(kObjectNameBytes, 'r');
  name.push_back(0xA5);  // the field after the name
  poke_bytes(object + kObjectName, name);
  const std::uint32_t flags = allocate(4);

  EXPECT_EQ(static_cast<std::int32_t>(
                game_call<GameFn::ship_classify_by_name>(object + kObjectName, flags)),
            -1);
  std::vector<std::uint8_t> expected = name;
  // The cut writes one zero at index 10; the letters behind it and the 0xA5 after the field stay.
  expected[10] = 0;
  EXPECT_EQ(peek_bytes(object + kObjectName, name.size()), expected);
}

// Only the player's ship is created. Object 0x200 is an absent opponent, 0x304 has a name without
// a kind, and 0x999 has no object at all. The arrival object is absent as well but is kept, since
// presence matters only for ships.
TEST_F(SceneObjects, AbsentShipsAreNotMadeNorCountedAndSpecialObjectsAreKeptAnyway) {
  add_scene_object({.id = 0x200, .name = kOpponentClassName, .present = false});
  const std::uint32_t arrival = add_scene_object({.id = 0x301, .name = "ARRV", .present = false});
  const std::uint32_t warp = add_scene_object({.id = 0x302, .name = "warp"});
  const std::uint32_t start = add_scene_object({.id = 0x303, .name = "strt"});
  add_scene_object({.id = 0x304, .name = "rock"});
  fake_neighbour(GameFn::ship_do_action_subscreen);

  start_with({0x200, 0x301, 0x302, 0x303, 0x304, 0x999});

  EXPECT_EQ(ship_list().count().get(), 1u);
  EXPECT_EQ(ship_kind_count(kOpponentKind).get(), 0);
  EXPECT_EQ(ship_list().arrival_object().get(), arrival);
  // The arrival object is noted in two places, the ship list and the location record, and they
  // must agree.
  EXPECT_EQ(rd32(current_location() + kLocationSecondActorRecord), arrival);
  EXPECT_EQ(ship_list().warp_object().get(), warp);
  EXPECT_EQ(ship_list().start_object().get(), start);
  EXPECT_EQ(calls_of(GameFn::ship_create).size(), 1u);
}

// The marker object in the scene decides whether certain sounds may play. Entry 0x495BC8 gives no
// sound beside marker 0x103401 but effect 56 beside 0x103402. Entry 0x495BFE plays effect 58 even
// beside 0x103406, and 0x495C4C plays nothing even beside 0x103402.
TEST_F(SceneObjects, MarkedObjectsSilenceTheStartSoundsThatNeedTheSceneFlag) {
  struct Case {
    std::int32_t marker_id;
    std::uint32_t sound_entry;
    std::vector<std::uint32_t> effects;
  };
  const std::vector<Case> cases = {
      {0x103401, 0x495BC8, {}},   {0x103405, 0x495BE3, {}},   {0x103406, 0x495BFE, {58}},
      {0x103402, 0x495BC8, {56}}, {0x103402, 0x495BE3, {57}}, {0x103402, 0x495C2E, {60}},
      {0x103402, 0x495C4C, {}},
  };
  fake_neighbour(GameFn::sound_play_effect);
  add_scene_object({.id = 0x200, .name = kOpponentClassName});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.marker_id << " " << c.sound_entry);
    // Makes the opponent's kind use the entry under test; the other kinds keep theirs.
    poke_words(kStartSoundTable + 4 * kOpponentKind, {c.sound_entry});
    add_scene_object({.id = c.marker_id, .name = "marker"});
    // Calls from the case before would otherwise be counted with this one.
    clear_neighbour_calls();
    start_with({c.marker_id, 0x200});
    std::vector<std::uint32_t> effects;
    for (const NeighbourCall& call : calls_of(GameFn::sound_play_effect)) {
      EXPECT_EQ(call.arguments[1], 0u);
      effects.push_back(call.arguments[0]);
    }
    EXPECT_EQ(effects, c.effects);
  }
}

// A delay of 0 or -1 means no fade. Any other delay in the table fades the ship, negative ones
// too: -3 gives a fade-in time of 10000 - 3 * 291 = 9127, already past on the clock. The sound is
// scheduled for 1 and -3 but not for 2.
TEST_F(SceneObjects, AnAppearanceDelayFadesTheShipOutUntilItIsOver) {
  struct Case {
    std::int16_t delay;
    bool faded;
    bool announced;
  };
  const std::vector<Case> cases = {
      {0, false, false}, {-1, false, false}, {1, true, true}, {2, true, false}, {-3, true, true}};
  fake_neighbour(GameFn::sound_schedule_effect);
  // A clock well above zero keeps the times positive for the negative delay and makes them differ
  // from an unset 0.
  set_game_clock(10000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delay);
    add_scene_object({.id = 0x200, .name = kOpponentClassName, .appearance_delay = c.delay});
    clear_neighbour_calls();
    start_with({0x200});
    const ShipRecord ship = ship_in(1);
    const std::vector<NeighbourCall> parts = calls_of(GameFn::ship_set_parts_value);
    const std::vector<NeighbourCall> sounds = calls_of(GameFn::sound_schedule_effect);
    if (!c.faded) {
      EXPECT_TRUE(parts.empty());
      EXPECT_EQ(ship.fade_in_time().get(), 0);
      EXPECT_EQ(ship.fade_level().get(), 0);
    } else {
      ASSERT_EQ(parts.size(), 1u);
      EXPECT_EQ(parts[0].arguments[0], ship.address());
      EXPECT_EQ(parts[0].arguments[1], 0x4000u);
      // A delay of 1 gives 10291 here and 10145 for the next shot, so the ship may fire about
      // halfway through its fade.
      EXPECT_EQ(ship.fade_in_time().get(), 10000 + c.delay * 291);
      EXPECT_EQ(ShipMotion(ship.address()).next_fire().get(), 10000 + c.delay * 145);
    }
    ASSERT_EQ(sounds.size(), c.announced ? 1u : 0u);
    if (c.announced) {
      // The sound's arguments are the same for each delay that announces the ship; the 291 is not
      // multiplied by the delay.
      EXPECT_EQ(std::vector<std::uint32_t>(sounds[0].arguments.begin(),
                                           sounds[0].arguments.begin() + 3),
                (std::vector<std::uint32_t>{63, 291, 0}));
    }
  }
}

// The strength of a companion is multiplied by the level: 100 at level 2 gives 200, and 80 at
// level 1 gives 80. A product of exactly 100, as 50 at level 2, makes no scaling call. Without a
// companion, level 0 gives 50 and level 1 no call. The player's ship is left alone even at level
// 0.
TEST_F(SceneObjects, TheLevelScalesOtherShipsStrengthButNeverThePlayers) {
  struct Case {
    const char* what;
    std::int32_t level;
    bool player;
    std::int32_t strength;  // -1: no companion
    std::int32_t scaled;    // 0: not scaled
  };
  const std::vector<Case> cases = {
      {"no companion, level 0", 0, false, -1, 50},
      {"no companion, level 1", 1, false, -1, 0},
      {"strength 50, level 2", 2, false, 50, 0},
      {"strength 100, level 2", 2, false, 100, 200},
      {"strength 80, level 1", 1, false, 80, 80},
      {"the player's ship, level 0", 0, true, -1, 0},
  };
  fake_neighbour(GameFn::ship_scale_systems);
  // Must be set before the start, since the script threshold is divided by it.
  kCompanionValueDivisor.set(80.0);
  poke_text(kStrengthFormat, "%d");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kComputerControlOption.set(c.level);
    // A record of 0 stands for an object without a companion; the value byte is 40 in all other
    // cases.
    const std::uint32_t record =
        c.strength < 0 ? 0 : companion(static_cast<std::uint8_t>(c.strength), 40);
    if (c.player) {
      add_scene_object({.id = kPlayerObject, .name = kPlayerClassName, .companion = record});
    } else {
      add_scene_object({.id = kPlayerObject, .name = kPlayerClassName});
      add_scene_object({.id = 0x200, .name = kOpponentClassName, .companion = record});
    }
    // Cleared after the objects are added and before the start, so that the calls and prints below
    // come from this start alone.
    clear_neighbour_calls();
    g_service_fakes = {};
    start_with(c.player ? std::vector<std::int32_t>{} : std::vector<std::int32_t>{0x200});

    const ShipRecord ship = ship_in(c.player ? 0 : 1);
    const std::vector<NeighbourCall> scales = calls_of(GameFn::ship_scale_systems);
    if (c.scaled == 0) {
      EXPECT_TRUE(scales.empty());
    } else {
      ASSERT_EQ(scales.size(), 1u);
      EXPECT_EQ(scales[0].arguments[0], ship.systems().get());
      EXPECT_EQ(scales[0].arguments[1], 0x100Eu);
      EXPECT_EQ(static_cast<std::int32_t>(scales[0].arguments[2]), c.scaled);
      const std::vector<std::uint32_t> line = {kStrengthFormat,
                                               static_cast<std::uint32_t>(c.scaled)};
      // Other lines may be printed during the start, so the line is searched for and not expected
      // at a fixed place.
      EXPECT_NE(std::find(g_service_fakes.prints.begin(), g_service_fakes.prints.end(), line),
                g_service_fakes.prints.end());
    }
    // A companion's value v gives the script threshold v * (v / 80): 20.
    EXPECT_EQ(ship.script_threshold().get(), c.strength < 0 ? 50 : 20);
    EXPECT_EQ(ship.overall_condition().get(), 100);
  }
}

// Two opponents are started together, because some values of the second depend on the first or on
// their absence.
TEST_F(SceneObjects, AShipTakesItsPlaceHeadingTextProfileAndSystemBytesFromItsObject) {
  // With these factors a heading of 45 becomes 45 / 90 * 4096 = 2048.
  kHeadingDivisor.set(90.0);
  kHeadingFactor.set(4096.0);
  // Pairs an object id with a word: object 0x200 is found and its ship is created with 0x4F0000 as
  // third argument, while 0x201 is not listed and gets 0.
  poke_words(0x5680B8, {0x200, 0x4F0000, 0xFFFFFFFFu});
  const std::uint32_t first = add_scene_object({.id = 0x200,
                                                .name = kOpponentClassName,
                                                .position = {1, -2, 3},
                                                .heading = 45,
                                                .system_profile = 3,
                                                .text = "Vega"});
  // The byte is read as signed, so 0xFD must arrive as -3.
  wr8(first + kObjectByte49, 0xFD);
  wr8(first + kObjectByte50, 7);
  add_scene_object({.id = 0x201, .name = kOpponentClassName, .system_profile = 6});

  start_with({0x200, 0x201});

  const ShipRecord ship = ship_in(1);
  EXPECT_EQ(ship.world_object().get(), first);
  // Each coordinate is multiplied by ten, and the second and third change places: {1, -2, 3}
  // becomes {10, 30, -20}.
  EXPECT_EQ(ship.position().get(), (Vec3fValue{10.0F, 30.0F, -20.0F}));
  EXPECT_EQ(ship.angles().angle(0).get(), 2048u);
  EXPECT_EQ(peek_text(ship.text().get()), "Vega");
  // The ship's profile is not the object's number: 3 gives 2 here, and 6 gives 0 for the second
  // ship.
  EXPECT_EQ(ship.system_profile().get(), 2);
  const ShipSystemSet systems(ship.systems().get());
  EXPECT_EQ(systems.scene_object_value(0).get(), -3);
  EXPECT_EQ(systems.scene_object_value(1).get(), 7);
  // Call 0 made the player's ship, so calls 1 and 2 belong to the two opponents.
  EXPECT_EQ(calls_of(GameFn::ship_create)[1].arguments[2], 0x4F0000u);

  // Without a heading of its own the next ship keeps the last heading word.
  const ShipRecord second = ship_in(2);
  EXPECT_EQ(second.angles().angle(0).get(), 2048u);
  EXPECT_EQ(second.text().get(), 0u);
  EXPECT_EQ(second.system_profile().get(), 0);
  EXPECT_EQ(calls_of(GameFn::ship_create)[2].arguments[2], 0u);
  // The player's ship came first, without a heading: the word starts at 0.
  EXPECT_EQ(ship_in(0).angles().angle(0).get(), 0u);
}

// The items move up over zero words, so {5, 0, 0, 7, 0} fills slots 0 and 1 with 5 and 7 and
// clears the rest. Of eighteen words the last two are dropped.
TEST_F(SceneObjects, ItemListsArePackedIntoTheSixteenSlots) {
  struct Case {
    const char* what;
    std::vector<std::uint32_t> words;
    std::vector<std::uint32_t> slots;
  };
  std::vector<std::uint32_t> many, first_sixteen;
  for (std::uint32_t i = 1; i <= 18; ++i) many.push_back(i);
  for (std::uint32_t i = 1; i <= 16; ++i) first_sixteen.push_back(i);
  std::vector<std::uint32_t> gaps(16, 0);
  gaps[0] = 5;
  gaps[1] = 7;
  const std::vector<Case> cases = {
      {"zero words left out", {5, 0, 0, 7, 0}, gaps},
      {"words beyond sixteen ignored", many, first_sixteen},
      {"an empty list clears", {}, std::vector<std::uint32_t>(16, 0)},
  };
  // Four bytes more than the record, so the test's own marks stay inside the block.
  const ShipRecord ship(allocate(ShipRecord::kBytes + 4));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Marks the sixteen slots and the word after them. A slot that is not cleared keeps 0xEE, and
    // a seventeenth write would wipe the last mark.
    for (std::uint32_t i = 0; i < 17; ++i) wr32(ship.event_script(0).address() + 4 * i, 0xEE);
    // 0 is the empty list; each append returns the list to go on with, and the case without words
    // passes 0 itself.
    std::uint32_t list = 0;
    for (const std::uint32_t word : c.words) list = game_call<GameFn::list_append>(list, word);
    game_call<GameFn::ship_copy_object_items>(ship.address(), list);
    EXPECT_EQ(item_slots(ship), c.slots);
    EXPECT_EQ(ship.fade_level().get(), 0xEE) << "the word after the slots";
  }
}

// The list holds eight ships. Ten objects are offered: the player's, eight opponents and the
// player's again in their midst. The second player's ship and the eighth opponent, 0x207, are left
// out, with one debug line each.
TEST_F(SceneObjects, ANinthShipAndASecondPlayersShipAreSkippedWithADebugLine) {
  poke_text(kNoShipFormat, "%d");
  std::vector<std::int32_t> ids;
  for (std::int32_t i = 0; i < 8; ++i) {
    add_scene_object({.id = 0x200 + i, .name = kOpponentClassName});
    ids.push_back(0x200 + i);
  }
  // Placed between the opponents, so that a skipped ship which still used up a slot would shift
  // those after it.
  ids.insert(ids.begin() + 3, kPlayerObject);
  g_service_fakes = {};

  start_with(ids);

  const ShipList list = ship_list();
  EXPECT_EQ(list.count().get(), 8u);
  EXPECT_EQ(calls_of(GameFn::ship_create).size(), 8u);
  EXPECT_EQ(ship_kind_count(kPlayerShipKind).get(), 1);
  EXPECT_EQ(ship_kind_count(kOpponentKind).get(), 7);
  // Slot 4 must hold 0x203, the opponent right after the repeated player's object, which shows
  // that the skip leaves no gap.
  for (std::uint32_t slot = 1; slot < 8; ++slot)
    EXPECT_EQ(rds32(ship_in(slot).world_object().get() + kObjectId),
              0x200 + static_cast<std::int32_t>(slot) - 1);
  EXPECT_EQ(list.start_object().get(), 0u);
  EXPECT_EQ(list.arrival_object().get(), 0u);
  EXPECT_EQ(list.warp_object().get(), 0u);
  // Without a special object in the scene the index stays at -1 and the three object pointers at
  // 0.
  EXPECT_EQ(list.special_index().get(), -1);
  // Both skips print the same format with the scene number, so the line is counted and must occur
  // twice.
  const std::vector<std::uint32_t> line = {kNoShipFormat, static_cast<std::uint32_t>(kDuelScene)};
  EXPECT_EQ(std::count(g_service_fakes.prints.begin(), g_service_fakes.prints.end(), line), 2);
}

}  // namespace
