// A timed event from a loose initial-events file: the real resource layer
// loads it, the real runner checks its period through the kind routine the
// game's table names, and when it is due its object acts through the real
// object action, whose script run is faked.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/scripts/due_events.h"
#include "game/records/event_records.h"
#include "game/records/game_clock.h"
#include "game/location_objects/action_request.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/resources/resource_test.h"
#include "tests/game/support/event_bytes.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/location_objects/object_action_test.h"
#include "tools/synthetic_install/image_tables.h"

namespace {

constexpr std::uint32_t kTimedLocation = 0x00900000;
constexpr std::uint32_t kTimedObject = 0x00A00000;
constexpr std::uint32_t kTimedScript = 0x00A10000;
constexpr std::int32_t kTimedObjectId = 0x30012;
constexpr std::uint32_t kPeriodSeconds = 2;
// The event states its period in seconds while the clock counts units, 291 to the second here, so
// 2 seconds are 582 units.
constexpr std::uint32_t kPeriodUnits = kPeriodSeconds * 291;

// Loading, the period check and the object's action run for real. The chain is cut at
// object_run_scripts, whose fake records each request in runs_.
class TimedEventEndToEnd : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    use_loose_file_paths();
    poke_text(kInitialEventsName, "EVENTS.DAT");
    poke_event_kind_routines();
    poke_action_tables();
    wr32(kCurrentLocation, kTimedLocation);
    wr32(kTimedLocation + kLocationNumber, 3);
    // The event names its object by this id, so it must equal the one written into the event's
    // bytes.
    wr32(kTimedObject + kObjectId, kTimedObjectId);
    wr32(kTimedObject + kObjectProxy, 0xFFFFFFFF);
    wr32(kTimedObject + kObjectScripts, kTimedScript);
    // Pushing onto an empty list, head 0, gives the new head, which becomes the list of loaded
    // objects.
    wr32(kLoadedObjects, game_call<GameFn::list_push>(0u, kTimedObject));
    neighbours_.fake(GameFn::object_run_scripts, 2, [this](const RecordedCall& call) {
      runs_.push_back(request_at(call.arguments[0], call.arguments[1]));
      return 0u;
    });
    for (const GameFn neighbour : {GameFn::set_busy_cursor, GameFn::location_setup_scene,
                                   GameFn::redraw_location_screen})
      neighbours_.fake(neighbour, 1);
  }

  // Sets the clock outright, so a test can jump over any stretch of time; the runner sees only the
  // moments at which it is called.
  void run_at(std::uint32_t clock, std::uint32_t context) {
    wr32(kGameClock, clock);
    game_call<GameFn::events_run_due>(context);
  }
  std::size_t script_runs() const { return runs_.size(); }

  GameCallRecorder neighbours_;
  std::vector<ScriptRun> runs_;
};

TEST_F(TimedEventEndToEnd, APeriodicEventMakesItsObjectActOncePerPeriodOfItsOwnContext) {
  add_loose_file("hd/GAME/EVENTS.DAT", "EVENTS.DAT", 0x40,
                 event_header(1, 1).set(12, 4, kTimedObjectId).set(20, 4, kPeriodSeconds).bytes());
  game_call<GameFn::events_load_initial>();
  // With no event loaded, the check for zero script runs below would pass for the wrong reason.
  ASSERT_NE(kEventList.get(), 0u);

  run_at(1000, 0);  // the period begins
  // Clock 1581 is one unit short of the period that began at 1000; 1582 completes it.
  run_at(1000 + kPeriodUnits - 1, 0);
  EXPECT_EQ(script_runs(), 0u);
  run_at(1000 + kPeriodUnits, 0);
  ASSERT_EQ(script_runs(), 1u);
  EXPECT_EQ(runs_[0], (ScriptRun{kTimedScript, 0, kTimedObject, -1, 0, -1, -1}));

  // 3400 units in the location screen's context: the period stands still.
  const std::uint32_t next_due = 1000 + 2 * kPeriodUnits;
  // At 2064 the period has 482 of its 582 units behind it. The clock then runs to 5464 in context
  // 1, and the missing 100 units must still be missing.
  run_at(next_due - 100, 1);
  run_at(next_due + 3300, 1);
  EXPECT_EQ(script_runs(), 1u);
  run_at(next_due + 3300, 0);
  // Counting again from 5464, the event is due at 5564, which is next_due + 3400; at 5563 it must
  // still wait.
  run_at(next_due + 3399, 0);
  EXPECT_EQ(script_runs(), 1u);
  run_at(next_due + 3400, 0);
  EXPECT_EQ(script_runs(), 2u);

  game_call<GameFn::events_free>();
  EXPECT_EQ(kInitialEvents.get(), 0u);
}

}  // namespace
