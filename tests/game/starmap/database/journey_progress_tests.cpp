// A journey under way: the ship moved along its line by the clock, the
// arrival at the target, the speed check that holds the journey to what the
// ship allows, the place set from six words and the random event variants.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/records/event_records.h"
#include "game/space/scene/space_scene_records.h"
#include "game/records/object_records.h"
#include "game/starmap/database/journey_progress.h"
#include "game/starmap/database/world_database.h"
#include "game/starmap/database/world_screen_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/starmap/database/journey_test.h"

namespace {

// Runs the travel update, the speed check, the place setter and the event roll on a prepared world
// database. JourneyProgress sets up a journey under way and fakes the object and event lookups
// from its own members, so a test can take a ship, a gate or an event away between calls. An
// update first holds the journey to the ship's speed, then moves the ship or completes the
// arrival, which copies the target's place and may enable an event. EventVariants adds the guest
// tables and a scripted random source for the roll.
constexpr std::uint32_t kClockFactors = 0x4F5286;
constexpr std::uint32_t kShip = 0x00340000;
constexpr std::uint32_t kEvents = 0x00350000;
// The second gate object lies 0x100 bytes after this one.
constexpr std::uint32_t kGates = 0x00360000;

// Event `id`'s record.
EventRecord event_record(std::uint32_t id) { return EventRecord(kEvents + 64 * id); }

// Prepares a journey from the origin to 10, -20, 30 that starts at clock 1000 and lasts 100. The
// mixed signs let the tests see which way positions are rounded.
class JourneyProgress : public JourneyTest {
 protected:
  void SetUp() override {
    JourneyTest::SetUp();
    // With 0.5 and 2.0 one clock tick counts as one unit of the duration: 1100 less 1000 over
    // 100.0 gives a progress of 1.0.
    poke_double(kClockFactors, 0.5);
    poke_double(kClockFactors + 8, 2.0);
    fake_neighbour(GameFn::world_refresh_highest_speed, [this](const NeighbourCall&) {
      kWorldSettings.highest_drive0_speed().set(highest_);
      return 0u;
    });
    // Answers from the members at call time. A member set to 0 makes that object missing, as does
    // an id that is not listed here.
    fake_neighbour(GameFn::object_resolve, [this](const NeighbourCall& call) {
      if (call.arguments[0] == 0x5F0100) return ship_object_;
      if (call.arguments[0] == 0x5F0605) return gates_[0];
      if (call.arguments[0] == 0x5F0606) return gates_[1];
      return 0u;
    });
    // An event exists for the code under test only while its id is in events_; otherwise the
    // lookup gives 0, even though its record still has memory.
    fake_neighbour(GameFn::event_find, [this](const NeighbourCall& call) {
      return events_.contains(call.arguments[0]) ? event_record(call.arguments[0]).address() : 0u;
    });
    fake_neighbour(GameFn::mark_place_scanned);
    // The faked start reports 1, so a restart by the speed check leaves the journey under way.
    fake_neighbour(GameFn::journey_start, 1);
    kWorldScreensRunning.set(0);
    kSpeedCheckRunning.set(0);
    const WorldDatabase record = database();
    record.journey_start().set(1000);
    record.journey_duration().set(100.0F);
    record.travelling().set(1);
    record.journey_speed().set(300);
    record.saved_drive().set(0);
    for (std::uint32_t axis = 0; axis < 3; ++axis) {
      record.journey_origin(axis).set(0);
      record.journey_destination(axis).set(Triple{10, -20, 30}[axis]);
      record.target_term(axis).set(static_cast<std::int32_t>(40 + axis));
      record.place_term(axis).set(0);
    }
    for (std::uint32_t index = 0; index < kPlaceWordCount; ++index) {
      // Word 2 of the place is the planet, and -1 there means none. The current place is filled
      // with -1, so the other words show whether the arrival copied them.
      record.target_place_word(index).set(static_cast<std::int16_t>(index == 2 ? -1 : 5 + index));
      record.place_word(index).set(-1);
    }
    // A kind other than 131, so an arrival enables no event unless a test changes the kind or the
    // planet.
    record.target_kind().set(0x41);
    record.target_place_number().set(3);
    set_ship({0, 0, 0});
  }
  // Sets the clock first, since the update derives the progress from it.
  void update_at(std::uint32_t clock) {
    wr32(kGameClock, clock);
    game_call<GameFn::world_update_travel>();
  }
  // Reads the position kept in the ship object, which the update writes in addition to the
  // position in the database.
  static Triple ship_object_position() {
    return {rds32(kShip + kObjectPlaceX), rds32(kShip + kObjectPlaceY), rds32(kShip + kObjectPlace36)};
  }

  // Equal to the journey's speed code of 300, so the speed check lets an update pass unless a test
  // lowers it.
  std::int32_t highest_ = 300;
  std::uint32_t ship_object_ = kShip;
  std::uint32_t gates_[2] = {kGates, kGates + 0x100};
  // The two events an arrival can enable: 10 for a planet and 131 for the kind of that number.
  std::set<std::uint32_t> events_ = {10, 131};
};

// A progress of exactly 1.0 already counts as arrived. The arrival places the ship on the
// destination, copies the target's terms, words and kind over the current place, clears the speed
// and the travelling flag and marks place 3 as scanned.
TEST_F(JourneyProgress, TheJourneyArrivesWhenItsTimeHasRunOutExactly) {
  update_at(1100);
  const WorldDatabase record = database();
  EXPECT_EQ(record.journey_progress().get(), 1.0F);
  EXPECT_EQ(ship(), (Triple{10, -20, 30}));
  for (std::uint32_t axis = 0; axis < 3; ++axis)
    EXPECT_EQ(record.place_term(axis).get(), static_cast<std::int32_t>(40 + axis));
  EXPECT_EQ(record.journey_speed().get(), 0);
  for (std::uint32_t index = 0; index < kPlaceWordCount; ++index)
    EXPECT_EQ(record.place_word(index).get(), index == 2 ? -1 : 5 + static_cast<std::int32_t>(index));
  EXPECT_EQ(record.place_kind().get(), 0x41);
  EXPECT_EQ(record.travelling().get(), 0);
  EXPECT_EQ(calls_of(GameFn::mark_place_scanned).at(0).arguments[0], 3u);
  EXPECT_TRUE(calls_of(GameFn::event_find).empty()) << "no planet and no kind 131";
  EXPECT_EQ(ship_object_position(), (Triple{10, -20, 30}));
  EXPECT_EQ(rd8(kShip + kObjectChanges) & 0x02, 0x02);
}

TEST_F(JourneyProgress, UnderWayTheShipLiesOnTheLineTruncatedTowardZero) {
  // A bit set beforehand shows that the update adds 0x02 to the change flags and keeps the others,
  // giving 0x22.
  wr8(kShip + kObjectChanges, 0x20);
  update_at(1099);
  EXPECT_EQ(database().journey_progress().get(), 0.99F);
  // At 0.99 the exact position is 9.9, -19.8, 29.7. Cutting toward zero gives -19 on the second
  // axis, where rounding down would give -20.
  EXPECT_EQ(ship(), (Triple{9, -19, 29}));
  EXPECT_EQ(ship_object_position(), (Triple{9, -19, 29}));
  EXPECT_EQ(rd8(kShip + kObjectChanges), 0x22);
  EXPECT_EQ(database().travelling().get(), 1);

  // Without a ship object the database position still moves, to half the way at 1050, while the
  // object's memory keeps the earlier values.
  ship_object_ = 0;
  update_at(1050);
  EXPECT_EQ(ship(), (Triple{5, -10, 15})) << "a missing ship object is passed over";
  EXPECT_EQ(ship_object_position(), (Triple{9, -19, 29}));
}

// A duration of zero gives infinity for 50 ticks and not a number for none, and both arrive: the
// journey goes on only while the progress compares below 1. The elapsed time is signed, so clock
// 990 gives -0.1 and the position -1, 2, -3.
TEST_F(JourneyProgress, NoDurationArrivesAndAClockBehindTheStartDoesNot) {
  struct Case {
    const char* what;
    float duration;
    std::uint32_t clock;
    Triple position;
    bool arrives;
  };
  const std::vector<Case> cases = {
      {"no duration arrives at once", 0.0F, 1050, {10, -20, 30}, true},
      {"no duration and no time gone is not comparable and arrives", 0.0F, 1000, {10, -20, 30}, true},
      {"a clock behind the start lies behind the origin", 100.0F, 990, {-1, 2, -3}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An arrival clears this flag, so it is set again for the next case.
    database().travelling().set(1);
    database().journey_duration().set(c.duration);
    set_ship({0, 0, 0});
    update_at(c.clock);
    EXPECT_EQ(database().travelling().get(), c.arrives ? 0 : 1);
    EXPECT_EQ(ship(), c.position);
  }
}

// Kind 131 goes before the planet: with both present event 131 alone is enabled and scene 80 is
// chosen. Event 10 needs a planet and closed world screens, and leaves the scene as it was.
TEST_F(JourneyProgress, ArrivalEnablesTheEventOfTheKindOrOfAPlanetOutsideTheWorldScreens) {
  struct Case {
    const char* what;
    std::int16_t kind, planet;
    std::uint8_t screens;
    std::vector<std::uint32_t> enabled;
    std::int32_t scene;
  };
  const std::vector<Case> cases = {
      {"kind 131", 131, -1, 0, {131}, 80},
      {"kind 131 with a planet", 131, 2, 0, {131}, 80},
      {"a planet outside the screens", 0x41, 2, 0, {10}, 5},
      {"a planet inside the screens", 0x41, 2, 1, {}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_neighbour_calls();
    // A start value other than 80 shows whether the arrival chose a scene.
    kSpaceSceneToStart.set(5);
    for (const std::uint32_t id : {10u, 131u}) {
      event_record(id).active().set(0);
      event_record(id).changed().set(0);
    }
    database().travelling().set(1);
    database().target_kind().set(c.kind);
    database().target_place_word(2).set(c.planet);
    kWorldScreensRunning.set(c.screens);
    update_at(1200);
    std::vector<std::uint32_t> enabled;
    // Enabling means both fields: active switches the event on, and changed has to be set with it.
    for (const std::uint32_t id : {10u, 131u})
      if (event_record(id).active().get() == 1 && event_record(id).changed().get() == 1) enabled.push_back(id);
    EXPECT_EQ(enabled, c.enabled);
    EXPECT_EQ(kSpaceSceneToStart.get(), c.scene);
  }
}

// The arrival needs its event record: a missing one ends the game, with a separate message for
// kind 131 and for the planet.
TEST_F(JourneyProgress, AMissingArrivalEventEndsTheGame) {
  events_.clear();
  database().target_kind().set(131);
  expect_game_end([this] { update_at(1200); });
  database().travelling().set(1);
  database().target_kind().set(0x41);
  database().target_place_word(2).set(2);
  expect_game_end([this] { update_at(1200); });
  EXPECT_EQ(g_service_fakes.fatals,
            (std::vector<FatalCall>{{1, 0x4F5296, 0xFFFFFFFF}, {1, 0x4F52A6, 0xFFFFFFFF}}));
}

// A highest code below the journey's 300 forces a new speed. Outside the world screens it is
// lowered by a further 25, from 150 to 125; inside it stays 150. At 100 no speed is left and the
// journey stops without a restart. With drive 1 saved, the highest code is still stored as 125,
// but drive 0's code becomes the journey's 300.
TEST_F(JourneyProgress, TheSpeedCheckHoldsTheJourneyToWhatTheShipAllows) {
  struct Case {
    const char* what;
    std::int32_t highest;
    std::uint8_t screens, drive;
    std::int32_t stored_highest, drive0_code;
    std::vector<std::uint32_t> sounds;
    bool restarted, travelling;
  };
  const std::vector<Case> cases = {
      {"the ship allows the speed", 300, 0, 0, 300, 111, {}, false, true},
      {"lowered a step outside the screens", 150, 0, 0, 125, 125, {kLoweredName}, true, true},
      {"not lowered inside the screens", 150, 1, 0, 150, 150, {kLoweredName}, true, true},
      {"no speed left stops the journey", 100, 0, 0, 100, 100, {kNoDriveName}, false, false},
      {"drive 1 restarts without a sound", 150, 0, 1, 125, 300, {}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_neighbour_calls();
    highest_ = c.highest;
    kWorldScreensRunning.set(c.screens);
    kWorldSettings.drive().set(0);
    // The code 111 appears in no other expectation, so it survives only where the check left the
    // setting alone.
    kWorldSettings.drive_speed(0).set(111);
    database().saved_drive().set(c.drive);
    database().travelling().set(1);
    database().journey_speed().set(300);
    update_at(1010);
    EXPECT_EQ(kWorldSettings.highest_drive0_speed().get(), c.stored_highest);
    EXPECT_EQ(kWorldSettings.drive_speed(0).get(), c.drive0_code);
    EXPECT_EQ(kWorldSettings.drive().get(), c.drive);
    EXPECT_EQ(waited_sounds(), c.sounds);
    EXPECT_EQ(calls_of(GameFn::journey_start).size(), c.restarted ? 1u : 0u);
    if (c.restarted) {
      // Compares the low byte alone, as the upper bits of the argument word are not part of what
      // is tested.
      EXPECT_EQ(calls_of(GameFn::journey_start)[0].arguments[0] & 0xFF, 0u);
    }
    EXPECT_EQ(database().travelling().get(), c.travelling ? 1 : 0);
    // The ship object is looked up once when the update goes on to move the ship, and not at all
    // when the check has stopped the journey.
    EXPECT_EQ(calls_of(GameFn::object_resolve).size(), c.travelling ? 1u : 0u);
    EXPECT_EQ(kSpeedCheckRunning.get(), 0);
  }
}

// The faked sound wait calls the check again, as could happen while a sound plays. The inner call
// must return 1 without another sound, or the two would call each other without end. The running
// flag has to be cleared on the passing path and on the stopping one, since a flag left set would
// switch off later checks.
TEST_F(JourneyProgress, ACheckInsideTheSpeedChecksOwnSoundWaitPassesAtOnce) {
  highest_ = 150;
  std::vector<std::uint32_t> nested;
  fake_neighbour(GameFn::play_sound_and_wait, [&nested](const NeighbourCall&) {
    nested.push_back(game_call<GameFn::world_travel_speed_check>() & 0xFF);
    return 0u;
  });
  EXPECT_EQ(game_call<GameFn::world_travel_speed_check>() & 0xFF, 1u);
  EXPECT_EQ(nested, (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(calls_of(GameFn::world_refresh_highest_speed).size(), 2u);
  EXPECT_EQ(kSpeedCheckRunning.get(), 0);

  highest_ = 100;
  // Set again so that the second check has a speed above the highest code of 100 to refuse.
  database().journey_speed().set(300);
  EXPECT_EQ(game_call<GameFn::world_travel_speed_check>() & 0xFF, 0u);
  EXPECT_EQ(kSpeedCheckRunning.get(), 0);
}

// Words keep their low 16 bits: 0x10005 becomes 5 and 0x7FFF0004 becomes 4. The object id, set to
// 0x1234 beforehand, is reset to -1.
TEST_F(JourneyProgress, TheCurrentPlaceIsSetFromTheLowHalvesOfSixWords) {
  kCurrentPlace.object_id().set(0x1234);
  game_call<GameFn::world_set_current_place>(0x10005, 0x20001, -1, 3, 0x7FFF0004, 2);
  EXPECT_EQ(place_words_at(kCurrentPlace.address()), (PlaceWords{{5, 1, -1, 3, 4, 2}, -1}));
}

// Adds the tables the roll reads, the events they name and two open gates. Random numbers come
// from rolls_ in order, and at() throws if the code draws more than the test supplied.
class EventVariants : public JourneyProgress {
 protected:
  void SetUp() override {
    JourneyProgress::SetUp();
    fake_neighbour(GameFn::rand, [this](const NeighbourCall&) { return rolls_.at(roll_++); });
    // One word per cell event, holding the code it belongs to. Entries 2 and 5 carry code 7 and
    // match events 210 and 213, so leaving code 7 disables those two. The other previous codes
    // used in these tests match no entry.
    for (std::uint32_t code = 0; code < 16; ++code) wr16(0x55A12C + 2 * code, static_cast<std::uint16_t>(code == 2 || code == 5 ? 7 : 99));
    // The lists lie end to end in guest memory: the 16 words above end at 0x55A14C, and the five
    // words there end at 0x55A156. A longer list would overwrite the start of the next one.
    const std::map<std::uint32_t, std::vector<std::uint16_t>> tables = {
        {0x55A172, {300, 301}},
        {0x55A15E, {310, 311, 312, 313}},
        {0x55A156, {320, 321, 322, 323}},
        {0x55A14C, {330, 331, 332, 333, 334}},
        {0x55A166, {340, 341, 342, 343, 344, 345}}};
    for (const auto& [address, ids] : tables)
      for (std::uint32_t i = 0; i < ids.size(); ++i) {
        wr16(address + 2 * i, ids[i]);
        events_.insert(ids[i]);
      }
    events_.insert({210, 213});
    gate(0, 1);
    gate(1, 1);
  }
  // The gate is the byte at offset 8 of the gate object; 0 closes it.
  void gate(std::uint32_t index, std::uint8_t value) { wr8(gates_[index] + 8, value); }
  // The events enabled by the roll (periodic ones), with their periods'
  // starts cleared.
  std::vector<std::uint32_t> roll(std::int32_t current, std::int32_t previous) {
    roll_ = 0;
    for (std::uint32_t id = 300; id < 350; ++id) {
      // The range covers the ids in the tables. A start of 0xAAAA, made periodic here, shows that
      // enabling resets the period's start to 0.
      event_record(id).kind().set(kPeriodicEventKind);
      event_record(id).active().set(0);
      event_record(id).period_start().set(0xAAAA);
    }
    game_call<GameFn::world_roll_event_variant>(current, previous);
    std::vector<std::uint32_t> enabled;
    for (std::uint32_t id = 300; id < 350; ++id)
      if (event_record(id).active().get() == 1) {
        EXPECT_EQ(event_record(id).period_start().get(), 0u);
        EXPECT_EQ(event_record(id).changed().get(), 1);
        enabled.push_back(id);
      }
    return enabled;
  }

  std::vector<std::uint32_t> rolls_;
  std::size_t roll_ = 0;
};

// The random number is reduced by the length of the list: for code 1, 6 modulo 4 is 2 and picks
// 312. Code 1 uses another list when the first gate is closed. Staying on code 1 first needs a
// draw that reduces to 3, as 7 does, and then a second draw picks the variant. Codes 0 and 2 go by
// the first gate in these cases, code 3 by the second.
TEST_F(EventVariants, TheNewCellCodeChoosesAVariantByItsGateAndTheRoll) {
  struct Case {
    const char* what;
    std::int32_t current, previous;
    std::uint8_t first_gate, second_gate;
    std::vector<std::uint32_t> rolls;
    std::vector<std::uint32_t> enabled;
  };
  const std::vector<Case> cases = {
      {"code 0", 0, 9, 1, 0, {3}, {301}},
      {"code 0 closed", 0, 9, 0, 1, {}, {}},
      {"code 1 after another", 1, 0, 1, 0, {6}, {312}},
      {"code 1 with the first gate closed", 1, 0, 0, 0, {5}, {321}},
      {"code 1 after 1 with a roll of 3", 1, 1, 1, 0, {7, 1}, {311}},
      {"code 1 after 1 with another roll", 1, 1, 1, 0, {6}, {}},
      {"code 2", 2, 9, 1, 0, {8}, {333}},
      {"code 3", 3, 9, 0, 1, {11}, {345}},
      {"code 3 closed", 3, 9, 1, 0, {}, {}},
      {"code 4 chooses none", 4, 9, 1, 1, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gate(0, c.first_gate);
    gate(1, c.second_gate);
    rolls_ = c.rolls;
    EXPECT_EQ(roll(c.current, c.previous), c.enabled);
    // The number of draws counts too: a closed gate or code 4 must not use up a random number.
    EXPECT_EQ(roll_, c.rolls.size());
  }
}

TEST_F(EventVariants, TheEventsOfThePreviousCodeAreDisabledAndAMissingVariantIsPassedOver) {
  for (const std::uint32_t id : {210u, 213u}) event_record(id).active().set(1);
  // Roll 6 picks entry 2 of the list, event 312, whose lookup now gives 0; nothing is enabled in
  // its place.
  events_.erase(312);
  rolls_ = {6};
  EXPECT_EQ(roll(1, 7), (std::vector<std::uint32_t>{}));
  for (const std::uint32_t id : {210u, 213u}) {
    EXPECT_EQ(event_record(id).active().get(), 0);
    EXPECT_EQ(event_record(id).changed().get(), 1);
  }
}

// A variant of a kind without a period is switched on alone: where a
// periodic record keeps its period's start, a proximity record keeps its
// radius, an armed one its second word, and the header of an always-due one
// has ended (the initial events lie end to end: the next record's id).
TEST_F(EventVariants, AVariantWithoutAPeriodKeepsTheWordWhereAPeriodStarts) {
  for (const std::uint32_t kind : {0u, 2u, 3u}) {
    SCOPED_TRACE(kind);
    const EventRecord variant = event_record(312);
    variant.kind().set(kind);
    variant.active().set(0);
    // Offset 24 is where a periodic record has its period's start. The value 69 must outlast the
    // enabling for these kinds.
    wr32(variant.address() + 24, 69);
    rolls_ = {6};
    roll_ = 0;
    // Called directly, because roll() would turn the record into a periodic one first.
    game_call<GameFn::world_roll_event_variant>(1, 0);
    EXPECT_EQ(variant.active().get(), 1);
    EXPECT_EQ(variant.changed().get(), 1);
    EXPECT_EQ(rd32(variant.address() + 24), 69u);
  }
}

// The cell events and both gate objects are required, unlike a variant. Code 4 chooses no variant
// and yet both gates must be found, so the lookups do not depend on the new code. What was removed
// is put back before the next step, so each end has a single cause and its own message.
TEST_F(EventVariants, AMissingCellEventOrGateObjectEndsTheGame) {
  events_.erase(213);
  expect_game_end([this] { roll(4, 7); });
  events_.insert(213);
  gates_[0] = 0;
  expect_game_end([this] { roll(4, 7); });
  gates_[0] = kGates;
  gates_[1] = 0;
  expect_game_end([this] { roll(4, 7); });
  EXPECT_EQ(g_service_fakes.fatals, (std::vector<FatalCall>{{1, 0x4F52B6, 0xFFFFFFFF},
                                                            {1, 0x4F52C6, 0xFFFFFFFF},
                                                            {1, 0x4F52D6, 0xFFFFFFFF}}));
}

}  // namespace
