/*
 * Checks the table of camera shots: how requests and forced shots enter it, how the upkeep picks
 * the current shot, and how entries end. Upkeep chooses the live entry of highest priority and
 * falls back to a default shot in entry 0. Requests go to free entries and are also remembered per
 * ship, which limits later requests for that ship; forced shots take entry 0 directly. The last
 * tests cover creating and freeing the table together with the camera. Many tests compare an
 * entry, or the bytes of the table, as a whole, so that unwanted writes show up.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/records/game_clock.h"
#include "game/space/scene/camera_shots.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/support/space_test.h"

namespace {

constexpr std::int32_t kShotsNow = 100000;
constexpr std::uint32_t kTableBytes = CameraShot::kBytes * CameraShot::kTableEntries;
constexpr std::uint32_t kTableFullFormat = 0x4FC6A1;

// A plain copy of one table entry, so that a test can set or compare all six fields at once. An
// empty value, {}, stands for a cleared entry.
struct ShotValue {
  std::uint32_t routine, subject;
  std::int32_t kind, priority, expiry, state;
  friend bool operator==(const ShotValue&, const ShotValue&) = default;
};

ShotValue value_of(const CameraShot& shot) {
  return {shot.routine().get(),  shot.subject().get(), shot.kind().get(),
          shot.priority().get(), shot.expiry().get(),  shot.state().get()};
}

void set_shot(const CameraShot& shot, const ShotValue& value) {
  shot.routine().set(value.routine);
  shot.subject().set(value.subject);
  shot.kind().set(value.kind);
  shot.priority().set(value.priority);
  shot.expiry().set(value.expiry);
  shot.state().set(value.state);
}

// Starts with an empty table and three ships. They are added in the order player_, other_, third_,
// so their scene indices are 0, 1 and 2, and the remembered request of other_ is found at index 1.
class CameraShots : public SpaceTest {
 protected:
  void SetUp() override {
    SpaceTest::SetUp();
    plant_shot_tables();
    set_game_clock(kShotsNow);
    // Requests are ignored without computer control; the tests that need it off clear it
    // themselves.
    mode7_screen().computer_control().set(1);
    player_ = add_ship({.kind = kPlayerShipKind});
    other_ = add_ship({.kind = 5});
    third_ = add_ship({.kind = 6});
  }

  static std::uint32_t routine_of(std::uint32_t kind) {
    return guest_address_of(shot_routine(kind));
  }
  // A snapshot of the whole table, found through its pointer. Comparing two of them catches a
  // write to any entry.
  static std::vector<std::uint8_t> table_bytes() {
    return peek_bytes(kCameraShotTable.get(), kTableBytes);
  }
  // Every entry live until `expiry`, of `subject`, with priority 5.
  void fill_table(std::int32_t expiry) {
    for (std::uint32_t entry = 0; entry < CameraShot::kTableEntries; ++entry)
      set_shot(camera_shot(entry), {routine_of(1), third_.address(), 1, 5, expiry, 0});
  }
  void request(const ShipRecord& ship, std::int32_t kind, std::int32_t priority) {
    game_call<GameFn::camera_request_shot>(ship.address(), kind, priority);
  }

  ShipRecord player_{0}, other_{0}, third_{0};
};

TEST_F(CameraShots, TheFirstUpkeepOfAFreshTableMakesTheDefaultShotOfThePlayersShip) {
  for (const CallRoute route : kCallRoutes) {
    SCOPED_TRACE(call_route_name(route));
    // Clears the result of the previous route, so that each route has to make the default shot
    // itself.
    set_shot(camera_shot(0), {});
    call_by<GameFn::camera_shot_upkeep>(route);
    EXPECT_EQ(value_of(camera_shot(0)),
              (ShotValue{routine_of(0), player_.address(), 0, 1, kShotsNow + kDefaultShotTime, 0}));
    EXPECT_EQ(camera().shot().get(), camera_shot(0).address());
    EXPECT_EQ(camera().kind().get(), 0);
  }
}

TEST_F(CameraShots, UpkeepMakesTheLiveShotOfHighestPriorityCurrentAndTheLowerIndexWinsATie) {
  set_shot(camera_shot(9), {routine_of(4), other_.address(), 4, 7, kShotsNow + 5, 0});
  // Ties with entry 9 at priority 7. It wins by its lower index, although it was written later and
  // expires sooner.
  set_shot(camera_shot(3), {routine_of(2), third_.address(), 2, 7, kShotsNow + 1, 0});
  set_shot(camera_shot(2), {routine_of(3), third_.address(), 3, 6, kShotsNow + 9, 0});
  // Higher, but no longer live.
  set_shot(camera_shot(1), {routine_of(5), other_.address(), 5, 90, kShotsNow - 1, 0});
  // Entry 3 beats entry 2 by priority, 7 against 6, and the 90 of entry 1 does not count because
  // its expiry has passed.
  game_call<GameFn::camera_shot_upkeep>();
  EXPECT_EQ(camera().shot().get(), camera_shot(3).address());
  EXPECT_EQ(camera().kind().get(), 2);
  EXPECT_EQ(camera_shot(0).subject().get(), 0u) << "entry 0 untouched";
}

TEST_F(CameraShots, ShotsThatCannotBeChosenLeaveTheDefaultShot) {
  struct Case {
    const char* what;
    std::int32_t priority, expiry;
  };
  const Case cases[] = {
      {"priority -1", -1, kShotsNow + 100},
      {"priority -5", -5, kShotsNow + 100},
      {"expiry equal to the clock", 50, kShotsNow},
      {"expiry past", 50, kShotsNow - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_shot(camera_shot(0), {});
    set_shot(camera_shot(7), {routine_of(3), other_.address(), 3, c.priority, c.expiry, 0});
    game_call<GameFn::camera_shot_upkeep>();
    EXPECT_EQ(camera().shot().get(), camera_shot(0).address());
    EXPECT_EQ(value_of(camera_shot(0)),
              (ShotValue{routine_of(0), player_.address(), 0, 1, kShotsNow + kDefaultShotTime, 0}));
    // The entry is passed over but not altered, because its expiry lies close enough to the clock.
    EXPECT_EQ(camera_shot(7).expiry().get(), c.expiry);
  }
}

TEST_F(CameraShots, StaleExpiriesArePulledToTheClockInOneUpkeep) {
  struct Case {
    // The expiry before the upkeep and the one expected after it.
    std::int32_t expiry, after;
  };
  const Case cases[] = {
      {kShotsNow + kStaleShotDistance, kShotsNow + kStaleShotDistance},
      {kShotsNow + kStaleShotDistance + 1, kShotsNow},
      {kShotsNow - kStaleShotDistance, kShotsNow - kStaleShotDistance},
      {kShotsNow - kStaleShotDistance - 1, kShotsNow},
      {INT32_MIN, kShotsNow},
  };
  // The limit itself is still accepted on both sides of the clock; one unit more is pulled in. The
  // distance from INT32_MIN does not fit in a signed 32-bit number, and that expiry must be pulled
  // in as well.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expiry);
    set_shot(camera_shot(4), {routine_of(3), other_.address(), 3, 9, c.expiry, 0});
    game_call<GameFn::camera_shot_upkeep>();
    EXPECT_EQ(camera_shot(4).expiry().get(), c.after);
  }
}

TEST_F(CameraShots, LivenessComparesSignedAcrossTheClocksSignChange) {
  // The clock just below 2^31 and an expiry 266 units later that wrapped
  // past it: not stale, yet as a negative value it is already over.
  set_game_clock(0x7FFFFF00u);
  set_shot(camera_shot(4), {routine_of(3), other_.address(), 3, 9, INT32_MIN + 10, 0});
  game_call<GameFn::camera_shot_upkeep>();
  // Entry 4 has priority 9 but counts as over, so the default shot in entry 0 becomes current.
  EXPECT_EQ(camera().shot().get(), camera_shot(0).address());
}

TEST_F(CameraShots, ARequestFillsTheFirstFreeEntryAndRemembersItForItsSubject) {
  set_shot(camera_shot(0),
           {routine_of(0), player_.address(), 0, kForcedShotPriority, kShotsNow + 1, 0});
  set_shot(camera_shot(1), {routine_of(1), third_.address(), 1, 3, kShotsNow, 0});
  // The first free entry: free means an expiry below the clock, while entry 1 with an expiry equal
  // to it is skipped. The old state 77 must be reset to 0.
  set_shot(camera_shot(2), {0x1234, third_.address(), 8, 3, kShotsNow - 1, 77});
  // Requests translate their kind through this table, so a request for kind 3 must store kind 11
  // and its routine.
  shot_kind_recorded(3).set(11);
  for (const CallRoute route : kCallRoutes) {
    SCOPED_TRACE(call_route_name(route));
    // The entry filled by one route is live for the next, whose request therefore goes on to the
    // following entry.
    call_by<GameFn::camera_request_shot>(route, other_.address(), 3, 0x8001);
  }
  EXPECT_EQ(value_of(camera_shot(2)), (ShotValue{routine_of(11), other_.address(), 11, 0x8001,
                                                 kShotsNow + kRequestedShotTime, 0}));
  EXPECT_EQ(camera_shot(3).expiry().get(), kShotsNow + kRequestedShotTime) << "the second request";
  // Index 1 is the scene index of other_; the request is remembered per ship, not per table entry.
  EXPECT_EQ(shot_request_priority(1).get(), 0x8001);
  EXPECT_EQ(shot_request_expiry(1).get(), kShotsNow + kRequestedShotTime);
  EXPECT_EQ(camera_shot(1).subject().get(), third_.address()) << "expiry equal to the clock";
}

TEST_F(CameraShots, ARunningRequestRefusesAHigherPriorityForItsSubjectOnly) {
  request(other_, 0, 0x8002);
  // Fills entry 1, since entry 0 went to the first request. Equal priority is enough to be
  // accepted while the first still runs.
  request(other_, 0, 0x8002);
  EXPECT_EQ(camera_shot(1).priority().get(), 0x8002) << "equal priority accepted";
  request(other_, 0, 0x8004);
  EXPECT_EQ(camera_shot(2).expiry().get(), 0) << "higher priority refused";
  request(third_, 0, 0x8004);
  EXPECT_EQ(camera_shot(2).subject().get(), third_.address()) << "another subject";
  request(other_, 0, 0x4002);
  EXPECT_EQ(camera_shot(3).priority().get(), 0x4002) << "lower priority accepted";
  // The remembered priority is that of the last accepted request, so it can also go down.
  EXPECT_EQ(shot_request_priority(1).get(), 0x4002);

  // The window closes when the clock reaches its expiry; the entries that
  // end then are not free yet.
  set_game_clock(kShotsNow + kRequestedShotTime);
  // Refused earlier with this same priority, now accepted. It lands in entry 4 because entries 0
  // to 3 expire exactly at this clock.
  request(other_, 0, 0x8004);
  EXPECT_EQ(camera_shot(4).priority().get(), 0x8004);
  EXPECT_EQ(camera_shot(0).priority().get(), 0x8002);
}

TEST_F(CameraShots, RequestsThatAreIgnoredChangeNothing) {
  const ShipRecord removed = add_ship({.kind = 7});
  removed.removed().set(1);
  const ShipRecord outside = add_ship({.kind = 8});
  struct Case {
    const char* what;
    std::uint32_t subject;
    std::int32_t kind;
    std::uint8_t control;
    std::int32_t scene_index;
  };
  const Case cases[] = {
      {"kind 19", other_.address(), 19, 1, 1},
      {"kind -1", other_.address(), -1, 1, 1},
      {"no subject", 0, 0, 1, 0},
      {"removed subject", removed.address(), 0, 1, 3},
      {"computer control off", other_.address(), 0, 0, 1},
      {"scene index 8", outside.address(), 0, 1, 8},
      {"scene index -1", outside.address(), 0, 1, -1},
  };
  const std::uint32_t arrays = 0x6112C8;
  const std::uint32_t around = arrays - 16;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mode7_screen().computer_control().set(c.control);
    // Matters only for the last two cases, the ones that make the request for this ship.
    outside.scene_index().set(c.scene_index);
    const std::vector<std::uint8_t> table = table_bytes();
    // The snapshot starts 16 bytes before the remembered requests, so that a write for scene index
    // -1 would show as well as one past the last ship.
    const std::vector<std::uint8_t> globals = peek_bytes(around, 0x611320 - around);
    game_call<GameFn::camera_request_shot>(c.subject, c.kind, 0x4000);
    EXPECT_EQ(table_bytes(), table);
    EXPECT_EQ(peek_bytes(around, 0x611320 - around), globals);
  }
  // These requests are dropped silently, unlike the one that finds the table full.
  EXPECT_TRUE(g_service_fakes.prints.empty());
}

TEST_F(CameraShots, AFullTableDropsTheRequestWithOneDebugLine) {
  // One unit after the clock is enough to keep every entry occupied.
  fill_table(kShotsNow + 1);
  // Neither live nor free in this tick.
  camera_shot(20).expiry().set(kShotsNow);
  const std::vector<std::uint8_t> table = table_bytes();
  request(other_, 2, 0x40000);
  EXPECT_EQ(table_bytes(), table);
  ASSERT_EQ(g_service_fakes.prints.size(), 1u);
  EXPECT_EQ(g_service_fakes.prints[0][0], kTableFullFormat);
  // A dropped request is not remembered, so it cannot cause a later one to be refused.
  EXPECT_EQ(shot_request_expiry(1).get(), 0);
}

TEST_F(CameraShots, ARecordedKindOutsideTheKindsRunsTheRoutineOfKindZero) {
  // Valid kinds are 0 to 18: 19 is the first one past the end, -3 lies before the start and 1000
  // far outside.
  for (const std::int32_t recorded : {19, -3, 1000}) {
    SCOPED_TRACE(recorded);
    set_shot(camera_shot(0), {});
    shot_kind_recorded(6).set(recorded);
    // The same priority in every pass, since a higher one would be refused while the earlier
    // request for this ship is still running.
    request(third_, 6, 0x100);
    // The entry keeps the recorded number as it is; only the choice of the routine falls back to
    // kind 0.
    EXPECT_EQ(camera_shot(0).kind().get(), recorded);
    EXPECT_EQ(camera_shot(0).routine().get(), routine_of(0));
  }
}

TEST_F(CameraShots, AForcedShotTakesEntryZeroWithItsOwnKindEvenWithoutComputerControl) {
  mode7_screen().computer_control().set(0);
  // Would turn kind 4 into 9 for a request. A forced shot must ignore it and store 4.
  shot_kind_recorded(4).set(9);
  set_shot(camera_shot(0), {routine_of(2), third_.address(), 2, 3, kShotsNow + 10, 55});
  for (const CallRoute route : kCallRoutes) {
    SCOPED_TRACE(call_route_name(route));
    // Overwrites entry 0 although a live shot occupies it, and sets its state from 55 back to 0.
    call_by<GameFn::camera_force_shot>(route, other_.address(), 4);
    EXPECT_EQ(value_of(camera_shot(0)),
              (ShotValue{routine_of(4), other_.address(), 4, kForcedShotPriority,
                         kShotsNow + kForcedShotTime, 0}));
  }
  // A forced shot is not remembered as a request, so it does not limit later requests for the
  // ship.
  EXPECT_EQ(shot_request_expiry(1).get(), 0);
  EXPECT_EQ(shot_request_priority(1).get(), 0);
}

TEST_F(CameraShots, AForcedShotOfNoKindOrNoSubjectChangesNothing) {
  const ShipRecord removed = add_ship({.kind = 7});
  removed.removed().set(1);
  // Entry 0 is filled with recognisable values, because that is where a wrongly accepted shot
  // would go.
  set_shot(camera_shot(0), {routine_of(2), third_.address(), 2, 3, kShotsNow + 10, 55});
  const std::vector<std::uint8_t> table = table_bytes();
  game_call<GameFn::camera_force_shot>(other_.address(), 19);
  game_call<GameFn::camera_force_shot>(other_.address(), -1);
  game_call<GameFn::camera_force_shot>(0u, 0);
  game_call<GameFn::camera_force_shot>(removed.address(), 0);
  EXPECT_EQ(table_bytes(), table);
}

TEST_F(CameraShots, AClearedForcedShotStillWinsButRunsNoRoutine) {
  game_call<GameFn::camera_force_shot>(other_.address(), 5);
  set_shot(camera_shot(6), {routine_of(1), third_.address(), 1, 0x40000, kShotsNow + 10, 0});
  game_call<GameFn::camera_clear_forced_shot>();
  // Only the routine is cleared. With its priority and expiry kept, the entry still outranks the
  // live shot in entry 6.
  EXPECT_EQ(value_of(camera_shot(0)), (ShotValue{0, other_.address(), 5, kForcedShotPriority,
                                                 kShotsNow + kForcedShotTime, 0}));
  game_call<GameFn::camera_shot_upkeep>();
  EXPECT_EQ(camera().shot().get(), camera_shot(0).address());
}

TEST_F(CameraShots, DroppingAShipCancelsItsShotsAndChoosesAgainAtOnce) {
  set_shot(camera_shot(0),
           {routine_of(0), other_.address(), 0, kForcedShotPriority, kShotsNow + 9, 4});
  set_shot(camera_shot(5), {routine_of(3), other_.address(), 3, 0x8000, kShotsNow + 9, 6});
  // The only shot of another ship, and of lower priority than the two that are dropped, so it
  // becomes current only once they are gone.
  set_shot(camera_shot(8), {routine_of(2), third_.address(), 2, 0x4000, kShotsNow + 9, 0});
  camera().shot().set(camera_shot(0).address());
  for (const CallRoute route : kCallRoutes) {
    SCOPED_TRACE(call_route_name(route));
    call_by<GameFn::camera_drop_ship_shots>(route, other_.address());
    // The upkeep pulls the cleared expiries to the clock.
    EXPECT_EQ(value_of(camera_shot(0)), (ShotValue{0, 0, 0, 0, kShotsNow, 4}));
    // Routine, subject and priority are cleared, while kind and state keep their old values, here
    // 3 and 6.
    EXPECT_EQ(value_of(camera_shot(5)), (ShotValue{0, 0, 3, 0, kShotsNow, 6}));
    EXPECT_EQ(camera_shot(8).subject().get(), third_.address());
    EXPECT_EQ(camera().shot().get(), camera_shot(8).address());
  }
}

TEST_F(CameraShots, EveryCameraFunctionIsBound) {
  const GameFn functions[] = {
      GameFn::camera_create,
      GameFn::camera_free,
      GameFn::camera_force_shot,
      GameFn::camera_request_shot,
      GameFn::camera_clear_forced_shot,
      GameFn::camera_drop_ship_shots,
      GameFn::camera_shot_upkeep,
      GameFn::N_dbg_camera,
      GameFn::camera_find_ship_too_close,
      GameFn::camera_push_out_of_ship,
      GameFn::camera_default_view,
      GameFn::camera_follow_selected_ship,
      GameFn::camera_cycle_subject,
      GameFn::camera_advance_orbit_angle,
      GameFn::camera_set_orbit_angle,
  };
  // The result lists the names of unbound functions, so a failure shows which ones they are.
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
}

class CameraLifetime : public CameraShots {};

TEST_F(CameraLifetime, CreateFreesTheTableAndCameraOfAnEarlierVisitAndStartsClean) {
  // SetUp has already planted a table and a camera, which play the part of blocks left over from
  // an earlier visit.
  const std::uint32_t old_table = kCameraShotTable.get();
  const std::uint32_t old_camera = kSpaceCameraPointer.get();
  game_call<GameFn::camera_create>();
  ASSERT_EQ(g_shell_fakes.frees.size(), 2u);
  // The table is freed before the camera, and the new blocks are allocated in the same order.
  EXPECT_EQ(g_shell_fakes.frees[0].block, old_table);
  EXPECT_EQ(g_shell_fakes.frees[1].block, old_camera);
  ASSERT_EQ(g_shell_fakes.allocs.size(), 2u);
  EXPECT_EQ(g_shell_fakes.allocs[0].size, kTableBytes);
  EXPECT_EQ(g_shell_fakes.allocs[1].size, SpaceCamera::kBytes);
  EXPECT_NE(kCameraShotTable.get(), old_table);
  // Both new blocks must be all zero, so that no shot is current and no entry is live.
  EXPECT_EQ(peek_bytes(kSpaceCameraPointer.get(), SpaceCamera::kBytes),
            std::vector<std::uint8_t>(SpaceCamera::kBytes, 0));
  EXPECT_EQ(table_bytes(), std::vector<std::uint8_t>(kTableBytes, 0));

  game_call<GameFn::camera_free>();
  EXPECT_EQ(kCameraShotTable.get(), 0u);
  EXPECT_EQ(kSpaceCameraPointer.get(), 0u);
  // The two blocks freed by camera_create and the two freed here by camera_free.
  EXPECT_EQ(g_shell_fakes.frees.size(), 4u);
}

TEST_F(CameraLifetime, WithoutATableNothingIsFreedAndNothingIsWritten) {
  // The table pointer decides for both blocks: with it at 0, camera_free leaves the camera block
  // alone too.
  kCameraShotTable.set(0);
  const std::uint32_t camera_block = kSpaceCameraPointer.get();
  game_call<GameFn::camera_free>();
  EXPECT_TRUE(g_shell_fakes.frees.empty());
  EXPECT_EQ(kSpaceCameraPointer.get(), camera_block);

  // With the table pointer at 0, an entry written without a check would land at these low
  // addresses.
  const std::vector<std::uint8_t> low = peek_bytes(0, 64);
  game_call<GameFn::camera_force_shot>(other_.address(), 1);
  request(other_, 1, 1);
  game_call<GameFn::camera_clear_forced_shot>();
  game_call<GameFn::camera_shot_upkeep>();
  game_call<GameFn::camera_drop_ship_shots>(other_.address());
  EXPECT_EQ(peek_bytes(0, 64), low);
  EXPECT_EQ(camera().shot().get(), 0u);
}

TEST_F(CameraLifetime, AMissingTableOrCameraEndsTheGameWithItsMessage) {
  struct Case {
    // The size of the allocation that is made to fail, and the message and line number expected in
    // the output.
    std::uint32_t bytes, message, line;
  };
  for (const Case& c :
       {Case{kTableBytes, 0x4FC5F7, 309}, Case{SpaceCamera::kBytes, 0x4FC66B, 312}}) {
    SCOPED_TRACE(c.bytes);
    // Starts the records afresh, so the counts of fatals and prints below belong to this case
    // alone.
    g_service_fakes = {};
    // Selects the failing allocation by its size, so in the second case the table is still
    // allocated and only the camera is missing.
    g_shell_fakes.alloc_fails_for = [&](std::uint32_t size) { return size == c.bytes; };
    expect_game_end([] { game_call<GameFn::camera_create>(); });
    // Removed before the loop moves on, as the function refers to the loop variable c.
    g_shell_fakes.alloc_fails_for = nullptr;
    ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
    EXPECT_EQ(g_service_fakes.fatals[0].code, 0u);
    EXPECT_EQ(g_service_fakes.fatals[0].message, c.message);
    ASSERT_EQ(g_service_fakes.prints.size(), 2u);
    // The message is the first argument after the format of the first print; the line number is
    // the last argument of the second.
    EXPECT_EQ(g_service_fakes.prints[0][1], c.message);
    EXPECT_EQ(g_service_fakes.prints[1].back(), c.line);
  }
}

}  // namespace
