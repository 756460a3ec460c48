// Running due events: which records fire in a call and in what order, the
// pause of the context-0 timers, the kind routines, and a body routine that
// reschedules while the runner walks the list.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/scripts/due_events.h"
#include "game/records/event_records.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/scripts/event_test.h"
#include "tests/game/support/binding_checks.h"

namespace {

// A body routine of the tests: any bound guest address serves.
constexpr GameFn kBodyRoutine = GameFn::copy_event_body;
// Offset in the body of the guest address of the routine to run; a body that names one is
// therefore at least 48 bytes long.
constexpr std::uint32_t kBodyRoutineWord = 44;
constexpr std::uint32_t kWorldDatabasePointer = 0x610764;
constexpr std::uint32_t kWorldDatabaseBlock = 0x00B00000;

// Replaces what a firing record reaches, the object action and the body routine, with recorded
// fakes, so a test sees what fired, and in which order, from the calls alone. The destination
// query answers from `at_destination_`.
class DueEvents : public EventTest {
 protected:
  void SetUp() override {
    EventTest::SetUp();
    fake_neighbour(GameFn::object_do_action);
    fake_neighbour(kBodyRoutine);
    // The answer is al alone: the rest of eax keeps whatever it held.
    fake_neighbour(GameFn::world_at_destination, [this](const RecordedCall&) {
      // For a "no" the whole word is still 0x5A5A5A00, so code that tested more than the low byte
      // would take it for a "yes" and fail the proximity cases.
      return 0x5A5A5A00u | at_destination_;
    });
    // The world database is reached through this pointer; the proximity test sets a byte in the
    // block behind it.
    wr32(kWorldDatabasePointer, kWorldDatabaseBlock);
  }

  // The objects whose actions ran, in order.
  std::vector<std::uint32_t> acted_on() const {
    // The five arguments after the object are checked on each recorded call, so every test that
    // uses this list also checks how the action is called.
    std::vector<std::uint32_t> objects;
    for (const NeighbourCall& call : calls_of(GameFn::object_do_action)) {
      EXPECT_EQ(call.arguments[1], 0u);
      EXPECT_EQ(call.arguments[2], 0u);
      for (int i = 3; i < 6; ++i) EXPECT_EQ(call.arguments[i], 0xFFFFFFFFu);
      objects.push_back(call.arguments[0]);
    }
    return objects;
  }
  // A created kind-0 record whose body names the test's routine.
  std::uint32_t created_due_event(std::uint32_t id, std::uint8_t context = 0) {
    Bytes body(48, 0);
    const std::uint32_t routine = guest_address_of(kBodyRoutine);
    // The address goes in low byte first, as the guest reads a word.
    for (int i = 0; i < 4; ++i) body[kBodyRoutineWord + i] = static_cast<std::uint8_t>(routine >> (8 * i));
    return create_event(event_header(0, id, context), body);
  }

  // The low byte of the faked destination answer; it is read at the time of the call, so a test
  // may change it between calls.
  std::uint32_t at_destination_ = 0;
};

// The check returns the names of functions without a binding, so a failure prints which ones are
// lacking.
TEST_F(DueEvents, EveryBuiltFunctionIsBound) {
  const GameFn functions[] = {
      GameFn::event_create,         GameFn::event_remove,         GameFn::event_find,
      GameFn::event_discard,        GameFn::events_free,          GameFn::events_load_initial,
      GameFn::events_run_due,       GameFn::events_set_context,   GameFn::event_test_always,
      GameFn::event_test_period,    GameFn::event_test_proximity, GameFn::event_test_arm,
      GameFn::invoke_record_callback, GameFn::get_record_callback, GameFn::events_save,
      GameFn::events_load,          GameFn::events_save_changed,  GameFn::events_save_created};
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
}

// With no records the runner returns before it switches context: neither the asked-for context 1
// nor the clock 500 is stored.
TEST_F(DueEvents, AnEmptyListLeavesTheContextAlone) {
  set_clock(500);
  run_due(1);
  EXPECT_EQ(kEventContext.get(), 0u);
  EXPECT_EQ(kEventContextEntered.get(), 0u);
}

// Offset 12 of the header holds the object's reference and offset 16 the active byte. The first
// record is still due on the second call and ends it again, so the second record gets its turn
// only once the first is made inactive.
TEST_F(DueEvents, OneResourceRecordFiresPerCallAndStays) {
  const std::uint32_t first = make_event_object(0x30001);
  const std::uint32_t second = make_event_object(0x30002);
  load_initial_events({event_header(0, 1).set(12, 4, 0x30001), event_header(0, 2).set(12, 4, 0x30002)});
  run_due(0);
  run_due(0);
  EXPECT_EQ(acted_on(), (std::vector<std::uint32_t>{first, first}));
  wr8(event_records()[0] + 16, 0);
  run_due(0);
  EXPECT_EQ(acted_on(), (std::vector<std::uint32_t>{first, first, second}));
  EXPECT_EQ(event_ids(), (std::vector<std::uint32_t>{1, 2}));
}

// No object 0x30001 is made, so the first record has nothing to act on, yet it still uses up the
// call. The second record's action runs only after the first is switched off.
TEST_F(DueEvents, AResourceRecordWhoseObjectIsMissingStillEndsTheCall) {
  const std::uint32_t object = make_event_object(0x30002);
  load_initial_events({event_header(0, 1).set(12, 4, 0x30001), event_header(0, 2).set(12, 4, 0x30002)});
  run_due(0);
  EXPECT_TRUE(acted_on().empty());
  wr8(event_records()[0] + 16, 0);
  run_due(0);
  EXPECT_EQ(acted_on(), std::vector<std::uint32_t>{object});
}

// A created record does not end the call: the runner discards it and walks on, past the inactive
// record 1, to record 2, which fires in the same call.
TEST_F(DueEvents, ADueCreatedRecordFiresBeforeTheResourceRecordAndIsDiscarded) {
  const std::uint32_t object = make_event_object(7);
  // Created before the resource is loaded, the record stands first.
  const std::uint32_t created = created_due_event(3);
  load_initial_events({event_header(0, 1, 0, 0), event_header(0, 2).set(12, 4, 7)});
  run_due(0);
  std::vector<NeighbourCall> calls;
  // Looking up the object is recorded too; it is left out so that the two remaining calls show the
  // firing order.
  for (const NeighbourCall& call : neighbour_calls())
    if (call.function != GameFn::object_resolve) calls.push_back(call);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].function, kBodyRoutine);
  EXPECT_EQ(calls[0].arguments[0], created + kEventHeaderBytes[0]) << "the body";
  EXPECT_EQ(calls[1].function, GameFn::object_do_action);
  EXPECT_EQ(calls[1].arguments[0], object);
  EXPECT_EQ(event_ids(), (std::vector<std::uint32_t>{1, 2}));
  // Being gone from the list is not enough: the record's heap block must have been freed as well.
  for (const HeapBlock& block : live_heap_blocks()) EXPECT_NE(block.address, created);
}

// Context 128 is asked for both as 128 and sign-extended as 0xFFFFFF80, and neither matches a
// context byte of 128, whether the record came from the resource or was created. 0x101 has the low
// byte 1 and so runs record 1, the only active one of context 1.
TEST_F(DueEvents, OnlyActiveRecordsOfTheContextRunAndAContextByteOf128NeverDoes) {
  make_event_object(7);
  load_initial_events({event_header(0, 1, 1).set(12, 4, 7), event_header(0, 2, 0, 0).set(12, 4, 7),
                       event_header(0, 3, 128).set(12, 4, 7), event_header(5, 4, 0).set(12, 4, 7)});
  created_due_event(5, 128);
  run_due(0);
  run_due(128);
  run_due(0xFFFFFF80);
  EXPECT_TRUE(neighbour_calls().empty());
  run_due(0x101);
  EXPECT_EQ(acted_on().size(), 1u) << "the low byte is the context";
}

// The first call only begins the period, with start and due time both at the clock, 100. The
// second call, still at 100, already finds the record due, fires it and begins a new period, and
// so do the calls at 101 and 500.
TEST_F(DueEvents, APeriodOfZeroIsDueOnEveryCallAfterTheFirst) {
  const std::uint32_t object = make_event_object(7);
  load_initial_events({event_header(1, 1).set(12, 4, 7)});
  const EventRecord record(event_records()[0]);
  std::vector<std::uint32_t> fired;
  for (const std::uint32_t clock : {100u, 100u, 101u, 500u}) {
    set_clock(clock);
    run_due(0);
    fired.push_back(static_cast<std::uint32_t>(acted_on().size()));
    EXPECT_EQ(record.period_start().get(), clock);
    EXPECT_EQ(record.due_time().get(), clock);
  }
  EXPECT_EQ(fired, (std::vector<std::uint32_t>{0, 1, 2, 3}));
  EXPECT_EQ(acted_on().back(), object);
}

// The period stands at offset 20, and a value of 10 lasts 2910 clock units, 291 for each. The
// record is due when the clock equals the due time, not only when it has passed it.
TEST_F(DueEvents, APeriodRestartsWhenItEndsAndItsTimesWrap) {
  make_event_object(7);
  load_initial_events({event_header(1, 1).set(12, 4, 7).set(20, 4, 10)});
  const EventRecord record(event_records()[0]);
  set_clock(0xFFFFF000);
  run_due(0);
  EXPECT_EQ(record.due_time().get(), 0xFFFFF000u + 2910) << "wraps past 0";
  set_clock(0xFFFFF000 + 2909);
  run_due(0);
  EXPECT_TRUE(acted_on().empty()) << "a clock that wrapped too is still below";
  set_clock(0xFFFFF000 + 2910);
  run_due(0);
  EXPECT_EQ(acted_on().size(), 1u);
  // The new period counts from the clock of this call. 2 x 2910 is 5820, while 0xFFFFF000 is 4096
  // below 2^32, so the stored due time is 1724.
  EXPECT_EQ(record.due_time().get(), 0xFFFFF000u + 2 * 2910);
}

TEST_F(DueEvents, ContextZeroTimersStandStillWhileAnotherContextRuns) {
  // Kind-1 records whose periods have begun and are far from their end.
  const auto timer = [](std::uint32_t id, std::uint8_t context, std::uint8_t active,
                        std::uint32_t due) {
    // Offset 20 is the period, 24 its start and 28 the due time. A due time of 0 marks a period
    // that has not begun.
    return event_header(1, id, context, active).set(20, 4, 100).set(24, 4, 50).set(28, 4, due);
  };
  load_initial_events({timer(1, 0, 1, 50000), timer(2, 0, 1, 0), timer(3, 0, 0, 50000),
                       timer(4, 1, 1, 50000), event_header(2, 5, 0).set(28, 4, 50000)});
  const auto switch_to = [](std::uint32_t clock, std::uint32_t context) {
    set_clock(clock);
    game_call<GameFn::events_set_context>(context);
  };
  switch_to(1000, 0);
  switch_to(2000, 1);
  EXPECT_EQ(kEventContext.get(), 1u);
  EXPECT_EQ(kEventContextEntered.get(), 2000u);
  // This overwrites the entry time 2000, so the 1000 units spent in context 1 are not part of the
  // later shift.
  switch_to(3000, 2);
  EXPECT_EQ(kEventContextEntered.get(), 3000u) << "a switch between two others notes the time";
  switch_to(3000 + 2910, 0);
  EXPECT_EQ(kEventContext.get(), 0u);
  std::vector<std::uint32_t> due_times, start_times;
  for (const std::uint32_t record : event_records()) {
    due_times.push_back(rd32(record + 28));
    start_times.push_back(rd32(record + 24));
  }
  // Back in context 0 at 5910, 5910 - 3000 = 2910 is added to the first record's due time, giving
  // 52910. The others keep theirs: one has no due time, one is inactive, one belongs to context 1
  // and one is of kind 2.
  EXPECT_EQ(due_times, (std::vector<std::uint32_t>{52910, 0, 50000, 50000, 50000}));
  // Only the due time moves; the start stays where it was, and the kind-2 record's 0 is just the
  // unset field.
  EXPECT_EQ(start_times, (std::vector<std::uint32_t>{50, 50, 50, 50, 0}));
}

// Running context 1 at clock 1000 switches to it although the list has no record of that context.
// The run of context 0 at 1291 switches back and moves the due time by 291, from 50000 to 50291.
TEST_F(DueEvents, TheRunnerSwitchesToItsContextBeforeItWalks) {
  load_initial_events({event_header(1, 1).set(20, 4, 100).set(24, 4, 50).set(28, 4, 50000)});
  set_clock(1000);
  run_due(1);
  EXPECT_EQ(kEventContext.get(), 1u);
  set_clock(1000 + 291);
  run_due(0);
  EXPECT_EQ(kEventContext.get(), 0u);
  EXPECT_EQ(rd32(event_records()[0] + 28), 50291u);
}

// The proximity routine: a mover at the origin, and the point or a target.
struct ProximityCase {
  std::string name;
  std::int32_t distance;  // along x from the mover
  std::int16_t radius;
  // 1 makes the record due within the radius, 0 makes it due outside.
  std::uint8_t due_inside;
  bool target;            // a target object there instead of the point
  // What the destination query answers; with a radius of 0 and a target, this decides instead of
  // the distance.
  std::uint32_t at_destination;
  // Written to byte 12 of the world database block; when set, it holds back a record of radius 0
  // even on the point.
  std::uint8_t travelling;
  // The expected low byte of the routine's answer.
  std::uint8_t due;
};

TEST_F(DueEvents, ProximityCompareSquaredDistanceAndRadiusAsTheGameDoes) {
  // With a radius above 0, the squared distance is compared with the squared radius, and equality
  // counts as inside. The last case relies on 32-bit arithmetic: 0x10000 squared is 2^32, which
  // leaves 0 and so lies within radius 5.
  const std::vector<ProximityCase> cases = {
      {"exactly at the radius", 100, 100, 1, false, 0, 0, 1},
      {"one past the radius", 100, 100, 1, false, 0, 0, 0},
      {"outside, due outside", 101, 100, 0, false, 0, 0, 1},
      {"inside, due outside", 50, 100, 0, false, 0, 0, 0},
      {"a target inside the radius", 60, 100, 1, true, 0, 0, 1},
      {"radius 0, due inside, on the point", 0, 0, 1, false, 0, 0, 1},
      {"radius 0, due inside, while travelling", 0, 0, 1, false, 0, 1, 0},
      {"radius 0, due inside, off the point", 1, 0, 1, false, 0, 0, 0},
      {"radius 0, due inside, target at its destination", 0, 0, 1, true, 1, 0, 1},
      {"radius 0, due inside, target elsewhere", 0, 0, 1, true, 0, 0, 0},
      {"radius 0, due outside, target elsewhere however far", 99999, 0, 0, true, 0, 0, 1},
      {"radius 0, due outside, target at its destination", 99999, 0, 0, true, 1, 0, 0},
      {"radius 0, due outside, no target, off the point", 5, 0, 0, false, 0, 0, 1},
      {"radius 0, due outside, no target, on the point", 0, 0, 0, false, 0, 0, 0},
      {"a square that wraps to 0 counts as inside", 0x10000, 5, 1, true, 0, 0, 1},
  };
  make_event_object(0x5F0100);
  for (const ProximityCase& test : cases) {
    SCOPED_TRACE(test.name);
    // The distance squared: 10000 exactly at the radius, 10001 one past it.
    const bool one_past = test.name == "one past the radius";
    // The mover leaves the origin only in the case one past the radius, where y = 1 makes the
    // squared distance 100 x 100 + 1.
    make_event_object(0x5F0100, 0, one_past ? 1 : 0, 0);
    make_event_object(0x40001, test.distance, 0, 0);
    at_destination_ = test.at_destination;
    wr8(kWorldDatabaseBlock + 12, test.travelling);
    FieldBytes header = event_header(2, 1);
    // Offset 18 is the point's x, 24 the radius, 28 the mover, 32 the target or -1, and 36 the
    // inside flag. With a target the point is set to 7, so that using the point by mistake would
    // show. The point's x has two bytes, so the distances 99999 and 0x10000 are given to targets.
    header.set(18, 2, test.target ? 7 : test.distance).set(24, 2, test.radius).set(28, 4, 0x5F0100)
        .set(32, 4, test.target ? 0x40001 : -1).set(36, 1, test.due_inside);
    const std::uint32_t record = create_event(header, Bytes(1, 0));
    // 41 bytes are the 40-byte header of a kind-2 record and its single body byte.
    const std::vector<std::uint8_t> before = peek_bytes(record, 41);
    EXPECT_EQ(game_call<GameFn::event_test_proximity>(record) & 0xFF, test.due);
    EXPECT_EQ(peek_bytes(record, 41), before) << "the routine changes nothing";
    if (test.target) {
      // The query is made for a target even when the radius is above 0. Calls add up over the
      // cases, so the last one is looked at; its first argument is the target's x.
      const std::vector<NeighbourCall> asked = calls_of(GameFn::world_at_destination);
      ASSERT_FALSE(asked.empty());
      EXPECT_EQ(asked.back().arguments[0], static_cast<std::uint32_t>(test.distance));
    }
    game_call<GameFn::event_discard>(record);
  }
}

// The target 0x40009 does not exist, so the point at x = 30 is used, where the mover stands; the
// distance 0 is within radius 1. Without a mover there is nothing to measure from, and the answer
// is 0.
TEST_F(DueEvents, AProximityRecordNeedsItsMoverAndFallsBackToThePoint) {
  make_event_object(0x5F0100, 30, 0, 0);
  FieldBytes header = event_header(2, 1);
  header.set(18, 2, 30).set(24, 2, 1).set(28, 4, 0x5F0100).set(32, 4, 0x40009).set(36, 1, 1);
  const std::uint32_t record = create_event(header, Bytes(1, 0));
  EXPECT_EQ(game_call<GameFn::event_test_proximity>(record) & 0xFF, 1u) << "the target is missing";
  EXPECT_TRUE(calls_of(GameFn::world_at_destination).empty());
  wr32(record + 28, 0x40008);
  EXPECT_EQ(game_call<GameFn::event_test_proximity>(record) & 0xFF, 0u) << "the mover is missing";
}

// The first run sets the arm time to 1000 + 4365 = 5365 and, from the 200 at offset 17, the arm
// value to 100. At 9000 that time is long past, yet the record neither fires nor arms again.
TEST_F(DueEvents, AKindThreeRecordArmsOnceAndNeverFires) {
  make_event_object(7);
  load_initial_events({event_header(3, 1).set(12, 4, 7).set(17, 1, 200)});
  const EventRecord record(event_records()[0]);
  set_clock(1000);
  run_due(0);
  EXPECT_EQ(record.arm_time().get(), 1000u + 4365);
  EXPECT_EQ(record.arm_value().get(), 100u);
  // A value that arming would not produce, so a second arming would show by putting 100 back.
  record.arm_value().set(150);
  set_clock(9000);
  run_due(0);
  EXPECT_EQ(record.arm_time().get(), 1000u + 4365);
  EXPECT_EQ(record.arm_value().get(), 150u);
  EXPECT_TRUE(acted_on().empty());
}

// The first record's routine removes the second one, which the runner would have reached next, and
// adds two records to the list being walked. One run in all shows that the removed record was not
// visited.
TEST_F(DueEvents, ABodyRoutineThatReschedulesNeverMeetsAFreedRecord) {
  load_initial_events({event_header(0, 1, 0, 0)});
  // Taken before any record is created, so the final comparison covers the two old records and the
  // two new ones.
  const std::size_t in_use = heap_blocks_in_use();
  const std::uint32_t first = created_due_event(0x60FFFF);
  created_due_event(0x60FFFF);
  int runs = 0;
  // As the world module does: throw its records away and make new ones,
  // which are not due before their mover comes near.
  fake_neighbour(kBodyRoutine, [&runs](const RecordedCall&) {
    ++runs;
    game_call<GameFn::event_remove>();
    for (int i = 0; i < 2; ++i) {
      const std::uint32_t record = game_call<GameFn::event_create>(2u, 60u);
      // Offset 0 is the id, 8 the kind, 16 the active byte, 28 the mover and 32 the target. This
      // test makes no object for the mover, so the new records are not due if the walk reaches
      // them.
      wr32(record, 0x60FFFF);
      wr32(record + 8, 2);
      wr8(record + 16, 1);
      wr32(record + 28, 0x5F0100);
      wr32(record + 32, 0xFFFFFFFF);
    }
    return 0u;
  });
  run_due(0);
  EXPECT_EQ(runs, 1);
  const std::vector<std::uint32_t> records = event_records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_NE(records[1], first);
  game_call<GameFn::events_free>();
  EXPECT_EQ(heap_blocks_in_use(), in_use) << "no record leaked";
}

// The routine gets the body, so it steps back over the 24-byte header to find its record. The
// runner discards a fired created record too, and must notice that this one is already gone, then
// still reach the second.
TEST_F(DueEvents, ABodyRoutineThatDiscardsItsOwnRecordFreesItOnce) {
  const std::uint32_t first = created_due_event(1);
  const std::uint32_t second = created_due_event(2);
  std::vector<std::uint32_t> bodies;
  fake_neighbour(kBodyRoutine, [&bodies](const RecordedCall& call) {
    bodies.push_back(call.arguments[0]);
    game_call<GameFn::event_discard>(call.arguments[0] - kEventHeaderBytes[0]);
    return 0u;
  });
  run_due(0);
  EXPECT_EQ(bodies, (std::vector<std::uint32_t>{first + 24, second + 24}));
  EXPECT_EQ(kEventList.get(), 0u);
}

// The helpers take a body address alone, so plain guest memory serves without a record around it.
// A routine word of 0 means no routine: the getter gives 0 and the invoker calls nothing.
TEST_F(DueEvents, TheRecordCallbackHelpersReadTheBodysRoutine) {
  const std::uint32_t body = 0x00A80000;
  wr32(body + kBodyRoutineWord, 0);
  EXPECT_EQ(game_call<GameFn::get_record_callback>(body), 0u);
  game_call<GameFn::invoke_record_callback>(body);
  EXPECT_TRUE(calls_of(kBodyRoutine).empty());
  wr32(body + kBodyRoutineWord, guest_address_of(kBodyRoutine));
  EXPECT_EQ(game_call<GameFn::get_record_callback>(body), guest_address_of(kBodyRoutine));
  game_call<GameFn::invoke_record_callback>(body);
  ASSERT_EQ(calls_of(kBodyRoutine).size(), 1u);
  EXPECT_EQ(calls_of(kBodyRoutine)[0].arguments[0], body);
}

}  // namespace
