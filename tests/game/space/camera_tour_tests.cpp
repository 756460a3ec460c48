/*
 * Checks the camera tour and the orbit angle by setting the game clock by hand and reading back
 * camera shot 0 and the tour and orbit globals. The fixture plants the shot tables and adds three
 * ships, so a forced shot can be traced to slot 0, 1 or 2 by the subject's address. Both camera
 * routines compare a stored due time with the clock, so the tests move the clock between calls to
 * make a step due or to hold it back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "game/records/game_clock.h"
#include "game/space/scene/space_scene_records.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/support/space_test.h"

namespace {

constexpr std::uint32_t kStart = 20000;
constexpr std::uint32_t kTourStep = 72;

class CameraTour : public SpaceTest {
 protected:
  void SetUp() override {
    SpaceTest::SetUp();
    plant_shot_tables();
    set_game_clock(kStart);
    ships_ = {add_ship({.kind = kPlayerShipKind}), add_ship({.kind = 5}), add_ship({.kind = 6})};
  }

  // The subject's slot and the kind of the forced shot, after one tour step
  // a quarter of a second after the last.
  std::pair<int, std::int32_t> step() {
    // The call comes before the clock moves, so the next step() finds the tour due again.
    game_call<GameFn::camera_cycle_subject>();
    set_game_clock(game_clock() + kTourStep);
    return forced();
  }
  // A subject that is none of the three ships, such as 0, gives slot -1 and so cannot pass for
  // slot 0.
  std::pair<int, std::int32_t> forced() const {
    const std::uint32_t subject = camera_shot(0).subject().get();
    for (int slot = 0; slot < 3; ++slot)
      if (ships_[static_cast<std::size_t>(slot)].address() == subject)
        return {slot, camera_shot(0).kind().get()};
    return {-1, camera_shot(0).kind().get()};
  }

  std::vector<ShipRecord> ships_;
};

TEST_F(CameraTour, VisitsEveryShipOncePerKindAndForcesNothingInThePassOfKind19) {
  using Shot = std::pair<int, std::int32_t>;
  // The tour moves on before it forces: call n lands on slot n % 3 with kind n / 3, so call 1
  // gives {1, 0} and call 3 wraps to {0, 1}.
  const std::vector<Shot> first = {{1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}};
  for (const Shot& shot : first) EXPECT_EQ(step(), shot);
  // Call 56 forces {2, 18}. Call 57 reaches slot 0 of kind 19 and leaves that shot standing, as do
  // calls 58 and 59; call 60 comes round to {0, 0}.
  for (int call = 7; call <= 57; ++call) step();
  EXPECT_EQ(forced(), (Shot{2, 18}));
  const std::int32_t expiry = camera_shot(0).expiry().get();
  EXPECT_EQ(step(), (Shot{2, 18})) << "kind 19: nothing forced";
  EXPECT_EQ(step(), (Shot{2, 18}));
  EXPECT_EQ(camera_shot(0).expiry().get(), expiry);
  EXPECT_EQ(step(), (Shot{0, 0})) << "round again from kind 0";
}

TEST_F(CameraTour, StepsNoMoreThanOnceAQuarterOfASecond) {
  for (const CallRoute route : kCallRoutes) {
    SCOPED_TRACE(call_route_name(route));
    const std::int32_t before = kCameraTourTime.get();
    call_by<GameFn::camera_cycle_subject>(route);
    const std::pair<int, std::int32_t> shown = forced();
    EXPECT_EQ(kCameraTourTime.get(), static_cast<std::int32_t>(game_clock() + kTourStep));
    EXPECT_NE(kCameraTourTime.get(), before);
    // One unit short of due. The single unit added at the end of the loop makes the tour due for
    // the next route.
    set_game_clock(game_clock() + kTourStep - 1);
    call_by<GameFn::camera_cycle_subject>(route);
    EXPECT_EQ(forced(), shown) << "71 units later";
    set_game_clock(game_clock() + 1);
  }
}

TEST_F(CameraTour, PassesOverRemovedShipsAndStopsWhenEveryShipIsRemoved) {
  ships_[1].removed().set(1);
  game_call<GameFn::camera_cycle_subject>();
  EXPECT_EQ(forced(), (std::pair<int, std::int32_t>{2, 0}));
  for (const ShipRecord& ship : ships_) ship.removed().set(1);
  // From slot 2 of kind 0 the search tries slots 0, 1 and 2 of kind 1, then slot 0 of kind 2, and
  // gives up there with the subject still 0.
  camera_shot(0).subject().set(0);
  set_game_clock(game_clock() + kTourStep);
  game_call<GameFn::camera_cycle_subject>();
  EXPECT_EQ(camera_shot(0).subject().get(), 0u);
  // It tried each slot once and one more, round to slot 0 of the next kind.
  EXPECT_EQ(kCameraTourSlot.get(), 0u);
  EXPECT_EQ(kCameraTourKind.get(), 2);
}

TEST_F(CameraTour, ATourTimeFarAheadAfterTheClockJumpedBackIsPulledToTheClock) {
  // A due time up to 4365 ahead counts as an ordinary wait. At 4366 it is set to the clock and the
  // call ends; the next call finds it due.
  kCameraTourTime.set(static_cast<std::int32_t>(kStart + 4365));
  game_call<GameFn::camera_cycle_subject>();
  EXPECT_EQ(kCameraTourTime.get(), static_cast<std::int32_t>(kStart + 4365));
  kCameraTourTime.set(static_cast<std::int32_t>(kStart + 4366));
  game_call<GameFn::camera_cycle_subject>();
  EXPECT_EQ(kCameraTourTime.get(), static_cast<std::int32_t>(kStart));
  EXPECT_EQ(camera_shot(0).subject().get(), 0u) << "nothing forced in that call";
  game_call<GameFn::camera_cycle_subject>();
  EXPECT_EQ(forced(), (std::pair<int, std::int32_t>{1, 0}));
}

TEST_F(CameraTour, HoldingOneOrbitDirectionTurnsEvery18UnitsAndAChangeTurnsAtOnce) {
  for (std::uint32_t tick = 0; tick < 40; ++tick) {
    set_game_clock(kStart + tick);
    game_call<GameFn::camera_advance_orbit_angle>(256);
  }
  EXPECT_EQ(kOrbitAngle.get(), 3u * 256) << "at 0, 18 and 36";

  kOrbitAngle.set(100);
  // The clock stands still, but each call reverses the direction and so need not wait. From 100,
  // -256 wraps to 16228 and +256 returns to 100.
  for (std::uint32_t call = 0; call < 6; ++call)
    game_call<GameFn::camera_advance_orbit_angle>(call % 2 == 0 ? -256 : 256);
  EXPECT_EQ(kOrbitAngle.get(), 100u) << "moved on every call";
  EXPECT_EQ(kOrbitLastStep.get(), 256);

  kOrbitAngle.set(16300);
  game_call<GameFn::camera_advance_orbit_angle>(-256);
  EXPECT_EQ(kOrbitAngle.get(), 16044u);
  game_call<GameFn::camera_advance_orbit_angle>(256);
  EXPECT_EQ(kOrbitAngle.get(), 16300u);
  // The direction now repeats, so 18 units have to pass first. 16556 less 16384 leaves 172.
  set_game_clock(game_clock() + 18);
  game_call<GameFn::camera_advance_orbit_angle>(256);
  EXPECT_EQ(kOrbitAngle.get(), (16300u + 256) & 0x3FFF) << "wraps in 14 bits";
}

TEST_F(CameraTour, AnOrbitTimeFarFromTheClockIsPulledToIt) {
  // Unlike the tour, the orbit turns in the same call that corrects its time. The last step is
  // already 64, so a change of direction cannot be the cause.
  for (const std::int32_t away : {4366, -4366}) {
    SCOPED_TRACE(away);
    kOrbitAngle.set(0);
    kOrbitLastStep.set(64);
    kOrbitNextStepTime.set(static_cast<std::int32_t>(game_clock()) + away);
    game_call<GameFn::camera_advance_orbit_angle>(64);
    EXPECT_EQ(kOrbitAngle.get(), 64u);
  }
  kOrbitNextStepTime.set(static_cast<std::int32_t>(game_clock()) + 4365);
  game_call<GameFn::camera_advance_orbit_angle>(64);
  EXPECT_EQ(kOrbitAngle.get(), 64u) << "4365 ahead is kept";
}

TEST_F(CameraTour, SettingTheOrbitAngleKeeps14Bits) {
  for (const CallRoute route : kCallRoutes) {
    SCOPED_TRACE(call_route_name(route));
    // 20000 less 16384 is 3616.
    call_by<GameFn::camera_set_orbit_angle>(route, 20000u);
    EXPECT_EQ(kOrbitAngle.get(), 3616u);
  }
}

}  // namespace
