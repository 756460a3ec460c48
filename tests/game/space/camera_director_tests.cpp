/*
 * Checks how the camera chooses and runs its shots frame by frame, and the routines that turn it
 * to the default view, move it out of a ship and give it a starting place. The base fixture plants
 * the numbers these routines read, adds the player's ship and one other, and puts the camera clear
 * of both. A test arranges a shot entry, makes it current through its address in the camera
 * record, and then runs frames. Computer control decides whether a frame also does the upkeep of
 * expired shots and the test for a camera inside a ship. DefaultView adds fakes for the matrix and
 * angle routines, so turning is judged by the values passed between them.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/space/scene/camera_shots.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/support/space_test.h"

namespace {

// Expiries are given relative to this clock. As it is not 0, a cancelled expiry of 0 can be told
// from one pulled up to the clock.
constexpr std::int32_t kDirectorNow = 50000;
// The game's data: the too-close divisor, the bounds of a nearly zero look
// direction and the zoom factor.
constexpr std::uint32_t kTooCloseDivisor = 0x4FC6C4;
// A look direction whose parts lie between these bounds counts as having no direction, which is
// the case for a camera at the origin.
constexpr std::uint32_t kNearlyZeroUpper = 0x4FC6CC;
constexpr std::uint32_t kNearlyZeroLower = 0x4FC6D4;
// A ship holds the camera when the distance is below its size over this divisor, so a ship of size
// 100 reaches 50.
constexpr double kDivisor = 2.0;
// Multiplies a ship's size to give the distance of the starting place: a ship of size 4 puts the
// camera 12 away.
constexpr float kZoom = 3.0f;
constexpr float kShipSize = 100.0f;

class CameraDirector : public SpaceTest {
 protected:
  void SetUp() override {
    SpaceTest::SetUp();
    plant_shot_tables();
    wrf64(kTooCloseDivisor, kDivisor);
    wrf64(kNearlyZeroUpper, 1.0e-4);
    wrf64(kNearlyZeroLower, -1.0e-4);
    kCameraZoomFactor.set(kZoom);
    set_game_clock(kDirectorNow);
    player_ = add_ship({.kind = kPlayerShipKind});
    other_ = add_ship({.kind = 5, .position = {400.0f, 0.0f, 0.0f}});
    for (const ShipRecord& ship : {player_, other_}) ship.size().set(kShipSize);
    // Far outside the reach of 50 of both ships, so the too-close test stays quiet until a test
    // moves the camera.
    camera().position().set({0.0f, 1000.0f, 0.0f});
  }

  static void frame() { game_call_named_entry<GameFn::N_dbg_camera>(); }
  static void set_control(bool on) { mode7_screen().computer_control().set(on ? 1 : 0); }
  static std::uint32_t routine_of(std::uint32_t kind) {
    return guest_address_of(shot_routine(kind));
  }
  // Makes entry `entry` the current shot.
  static CameraShot current_shot(std::uint32_t entry, std::uint32_t kind, std::uint32_t subject,
                                 std::int32_t expiry) {
    // Fills the entry before its address goes into the camera record, so that the next frame finds
    // a complete shot. The kind decides both the routine and the kind field, which keeps the two
    // in agreement.
    const CameraShot shot = camera_shot(entry);
    shot.routine().set(routine_of(kind));
    shot.subject().set(subject);
    shot.kind().set(static_cast<std::int32_t>(kind));
    shot.priority().set(0x8000);
    shot.expiry().set(expiry);
    camera().shot().set(shot.address());
    return shot;
  }
  // The first `count` argument words of a recorded call.
  static std::vector<std::uint32_t> first_words(const NeighbourCall& call, std::size_t count) {
    // A recorded call may hold more words than the routine's parameters, so comparisons are
    // limited to the leading ones. The call must have at least count words.
    return {call.arguments.begin(), call.arguments.begin() + static_cast<std::ptrdiff_t>(count)};
  }
  // A shot routine receives the address of its shot as first argument, so the result shows how
  // often the routine of this kind ran and for which entries.
  std::vector<std::uint32_t> routine_arguments(std::uint32_t kind) const {
    std::vector<std::uint32_t> shots;
    for (const NeighbourCall& call : calls_of(shot_routine(kind)))
      shots.push_back(call.arguments[0]);
    return shots;
  }
  // The forced shot always sits in entry 0.
  void expect_forced_player_shot() const {
    const CameraShot shot = camera_shot(0);
    EXPECT_EQ(shot.routine().get(), routine_of(0));
    EXPECT_EQ(shot.subject().get(), player_.address());
    EXPECT_EQ(shot.kind().get(), 0);
    EXPECT_EQ(shot.priority().get(), kForcedShotPriority);
    // Worked out from the clock at the time of this check, so it must be called before the test
    // moves the clock on.
    EXPECT_EQ(shot.expiry().get(), static_cast<std::int32_t>(game_clock()) + kForcedShotTime);
  }

  ShipRecord player_{0}, other_{0};
};

TEST_F(CameraDirector, TheFirstFrameWithComputerControlForcesAndShowsThePlayersShip) {
  game_call<GameFn::camera_create>();
  // Placed again after camera_create, so that the frame starts from a known place outside the
  // ships.
  camera().position().set({0.0f, 1000.0f, 0.0f});
  set_control(true);
  frame();
  expect_forced_player_shot();
  EXPECT_EQ(camera().shot().get(), camera_shot(0).address());
  EXPECT_TRUE(routine_arguments(0).empty()) << "the routine runs from the next frame";
  frame();
  EXPECT_EQ(routine_arguments(0), std::vector<std::uint32_t>{camera_shot(0).address()});
}

// The look direction that `matrix_look_along` is given, and the camera angles
// that `matrix_to_angles` answers.
class DefaultView : public CameraDirector {
 protected:
  void SetUp() override {
    CameraDirector::SetUp();
    // The direction is copied during the call, since the argument is only an address and the
    // vector there need not outlive the call.
    fake_neighbour(GameFn::matrix_look_along, [this](const NeighbourCall& call) {
      directions_.push_back(Vec3f(call.arguments[0]).get());
      EXPECT_EQ(call.arguments[1], game_call<GameFn::get_camera>());
      return 0u;
    });
    // Arguments 1 to 3 are addresses for the results, so the fake answers by writing through them.
    fake_neighbour(GameFn::matrix_to_angles, [](const NeighbourCall& call) {
      for (std::uint32_t i = 0; i < 3; ++i) wr32(call.arguments[1 + i], kAngles[i]);
      return 0u;
    });
    fake_neighbour(GameFn::store_camera_angles);
    fake_neighbour(GameFn::set_camera_angles);
    fake_neighbour(GameFn::set_camera_position);
  }
  // Follows one turn from the faked angles to the camera. The storing routine gets them as they
  // came, while set_camera_angles and the camera record get the low 14 bits: 16389 becomes 5,
  // 20000 becomes 3616 and 7 stays 7. It expects exactly one turn since the calls were last
  // cleared.
  void expect_turned() {
    ASSERT_EQ(calls_of(GameFn::store_camera_angles).size(), 1u);
    EXPECT_EQ(first_words(calls_of(GameFn::store_camera_angles)[0], 3),
              (std::vector<std::uint32_t>{kAngles[0], kAngles[1], kAngles[2]}));
    const std::vector<std::uint32_t> masked = {kAngles[0] & 0x3FFF, kAngles[1] & 0x3FFF,
                                               kAngles[2] & 0x3FFF};
    ASSERT_EQ(calls_of(GameFn::set_camera_angles).size(), 1u);
    EXPECT_EQ(first_words(calls_of(GameFn::set_camera_angles)[0], 3), masked);
    for (std::uint32_t i = 0; i < 3; ++i)
      EXPECT_EQ(camera().view_angles().angle(i).get(), masked[i]);
    const std::vector<NeighbourCall> placed = calls_of(GameFn::set_camera_position);
    // A turn sets the position twice, both times from the camera's own record, so the camera stays
    // where it is.
    ASSERT_EQ(placed.size(), 2u);
    for (const NeighbourCall& call : placed)
      EXPECT_EQ(call.arguments[0], camera().position().address());
  }

  // Two of the values lie above 0x3FFF, so a missing mask would show.
  static constexpr std::uint32_t kAngles[3] = {16384 + 5, 20000, 7};
  std::vector<Vec3fValue> directions_;
};

TEST_F(DefaultView, WithoutControlTheFirstFrameKeepsThePlaceTurnsToTheOriginThenTakesTheDefault) {
  camera().position().set({10.0f, 20.0f, -30.0f});
  frame();
  ASSERT_EQ(directions_.size(), 1u);
  // The way from the camera to the origin is (-10, -20, 30) in world axes. The view axes take x,
  // minus z and y, which gives (-10, -30, -20).
  EXPECT_EQ(directions_[0], (Vec3fValue{-10.0f, -30.0f, -20.0f}));
  expect_turned();
  EXPECT_EQ(camera().position().get(), (Vec3fValue{10.0f, 20.0f, -30.0f}));
  EXPECT_EQ(camera().shot().get(), camera_shot(0).address());
  EXPECT_EQ(camera_shot(0).priority().get(), 1) << "the default shot";
}

// From the origin to itself there is no direction to look along, so a fixed one along the second
// axis takes its place.
TEST_F(DefaultView, ACameraAtTheOriginLooksAlongTheSecondViewAxis) {
  camera().position().set({0.0f, 0.0f, 0.0f});
  game_call<GameFn::camera_default_view>();
  ASSERT_EQ(directions_.size(), 1u);
  EXPECT_EQ(directions_[0][1], 1.0f);
  // The sum of the magnitudes is 0 only when both other parts are 0.
  EXPECT_EQ(std::fabs(directions_[0][0]) + std::fabs(directions_[0][2]), 0.0f);
  expect_turned();
}

TEST_F(DefaultView, AsAShotRoutineItTurnsTowardTheSubject) {
  const ShipRecord subject = add_ship({.kind = 4, .position = {10.0f, 20.0f, 30.0f}});
  camera().position().set({1.0f, 2.0f, 3.0f});
  current_shot(4, 0, subject.address(), kDirectorNow + 10);
  for (const CallRoute route : kCallRoutes) {
    SCOPED_TRACE(call_route_name(route));
    // The list grows with each call, so it is emptied for every route.
    directions_.clear();
    call_by<GameFn::camera_default_view>(route);
    ASSERT_EQ(directions_.size(), 1u);
    // Subject minus camera is (9, 18, 27), and the change to view axes turns it into (9, -27, 18).
    EXPECT_EQ(directions_[0], (Vec3fValue{9.0f, -27.0f, 18.0f}));
  }
}

TEST_F(CameraDirector, AShotWithoutRoutineRunsNoRoutineAndNoTooCloseTest) {
  set_control(true);
  // Inside the player's ship, where a too-close test would cancel the shot; the unchanged expiry
  // below shows that none took place.
  camera().position().set(player_.position().get());
  const CameraShot shot = current_shot(0, 3, other_.address(), kDirectorNow + 10);
  game_call<GameFn::camera_clear_forced_shot>();
  // Set again after the clearing, so that the entry keeps the forced shot's priority and lacks
  // nothing but its routine.
  shot.priority().set(kForcedShotPriority);
  frame();
  EXPECT_EQ(shot.routine().get(), 0u);
  EXPECT_EQ(shot.expiry().get(), kDirectorNow + 10) << "not cancelled";
  EXPECT_EQ(camera().shot().get(), shot.address());
  EXPECT_TRUE(routine_arguments(3).empty());
  EXPECT_TRUE(routine_arguments(0).empty());
}

TEST_F(CameraDirector, WithoutControlTheShotStaysCurrentPastItsExpiryEvenInsideAShip) {
  set_control(false);
  camera().position().set(player_.position().get());
  const CameraShot shot = current_shot(6, 3, other_.address(), kDirectorNow + 10);
  // One time before the expiry, one exactly at it and one well past it; the routine must run in
  // all three frames.
  for (std::int32_t t : {kDirectorNow, kDirectorNow + 10, kDirectorNow + 500}) {
    set_game_clock(static_cast<std::uint32_t>(t));
    frame();
  }
  EXPECT_EQ(routine_arguments(3), std::vector<std::uint32_t>(3, shot.address()));
  EXPECT_EQ(camera().shot().get(), shot.address());
  EXPECT_EQ(shot.priority().get(), 0x8000);
  EXPECT_EQ(camera_shot(0).subject().get(), 0u) << "nothing forced";

  // The same expired shot is replaced within a single frame once control is on, so it was the
  // missing control that kept it alive.
  set_control(true);
  frame();
  EXPECT_EQ(camera().shot().get(), camera_shot(0).address()) << "the upkeep is back";
  expect_forced_player_shot();
}

TEST_F(CameraDirector, ACameraInsideThePlayersShipFallsBackToTheForcedShotEveryFrame) {
  set_control(true);
  camera().position().set(player_.position().get());
  const CameraShot shot = current_shot(5, 2, other_.address(), kDirectorNow + 500);
  frame();
  // The routine of the shot still runs in the frame that cancels it.
  EXPECT_EQ(routine_arguments(2), std::vector<std::uint32_t>{shot.address()});
  // Cancelled: its expiry of 0 is stale and the upkeep pulls it to the clock.
  EXPECT_EQ(shot.expiry().get(), kDirectorNow);
  EXPECT_EQ(shot.priority().get(), 0);
  expect_forced_player_shot();
  EXPECT_EQ(camera().shot().get(), camera_shot(0).address());

  set_game_clock(kDirectorNow + 4);
  // A mark that would survive if the entry were merely kept; finding 0 afterwards proves that the
  // forced shot was written again. Its expiry also moves along with the later clock.
  camera_shot(0).state().set(9);
  frame();
  EXPECT_EQ(routine_arguments(0), std::vector<std::uint32_t>{camera_shot(0).address()});
  expect_forced_player_shot();
  EXPECT_EQ(camera_shot(0).state().get(), 0) << "forced anew";
  EXPECT_EQ(camera().shot().get(), camera_shot(0).address());
}

TEST_F(CameraDirector, FindsTheFirstShipInListOrderThatHoldsTheCamera) {
  // Both new ships are 10 away from the camera and reach 50, so both hold it and the order in the
  // list decides.
  const ShipRecord third = add_ship({.kind = 6, .position = {0.0f, 1010.0f, 0.0f}});
  const ShipRecord fourth = add_ship({.kind = 7, .position = {0.0f, 990.0f, 0.0f}});
  third.size().set(kShipSize);
  fourth.size().set(kShipSize);
  for (const CallRoute route : kCallRoutes) {
    SCOPED_TRACE(call_route_name(route));
    EXPECT_EQ(call_by<GameFn::camera_find_ship_too_close>(route), third.address());
  }
  // The removed mark does not take a ship out of this search.
  third.removed().set(1);
  EXPECT_EQ(game_call<GameFn::camera_find_ship_too_close>(), third.address()) << "removed";
  // Exactly at the limit (size over the divisor) is outside.
  third.size().set(20.0f);
  fourth.size().set(20.0f);
  EXPECT_EQ(game_call<GameFn::camera_find_ship_too_close>(), 0u);
  // A comparison with NaN is false, so a ship of unknown size is not ruled out and counts as
  // holding the camera. Turning the comparison around would change this result.
  fourth.size().set(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(game_call<GameFn::camera_find_ship_too_close>(), fourth.address()) << "unordered";
  ship_list().count().set(0);
  EXPECT_EQ(game_call<GameFn::camera_find_ship_too_close>(), 0u) << "an empty list";
}

TEST_F(CameraDirector, APushOutMovesTheCameraOneShipSizeAlongItsLook) {
  // Gives a fixed offset in place of a computed one, so the move can be checked by plain addition.
  fake_neighbour(GameFn::angles_to_direction, [](const NeighbourCall& call) {
    Vec3f(call.arguments[0]).set({1.0f, 2.0f, 3.0f});
    return 0u;
  });
  fake_neighbour(GameFn::set_camera_position);
  camera().view_angles().angle(0).set(100);
  camera().view_angles().angle(1).set(200);
  game_call<GameFn::camera_push_out_of_ship>();
  EXPECT_TRUE(calls_of(GameFn::angles_to_direction).empty()) << "outside every ship";
  EXPECT_TRUE(calls_of(GameFn::set_camera_position).empty());

  // 10 away from the second ship, within its reach of 50.
  camera().position().set({400.0f, 10.0f, 0.0f});
  game_call<GameFn::camera_push_out_of_ship>();
  const std::vector<NeighbourCall> steps = calls_of(GameFn::angles_to_direction);
  ASSERT_EQ(steps.size(), 1u);
  // The length is passed as the bits of a float in an argument word. It is the full ship size of
  // 100, not the reach of 50.
  EXPECT_EQ(std::bit_cast<float>(steps[0].arguments[1]), kShipSize);
  EXPECT_EQ(steps[0].arguments[2], 100u);
  EXPECT_EQ(steps[0].arguments[3], 200u);
  // The offset (1, 2, 3) is added to (400, 10, 0).
  EXPECT_EQ(camera().position().get(), (Vec3fValue{401.0f, 12.0f, 3.0f}));
  ASSERT_EQ(calls_of(GameFn::set_camera_position).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::set_camera_position)[0].arguments[0], camera().position().address());
}

TEST_F(CameraDirector, TheCameraStartsBelowTheSelectedShipOrElseThePlayersShip) {
  fake_neighbour(GameFn::set_camera_angles);
  // Values above 0x3FFF, to show that this routine passes the angles on without the mask that the
  // default view applies.
  for (std::uint32_t i = 0; i < 3; ++i) camera().view_angles().angle(i).set(16384 + i);
  const ShipRecord selected = add_ship({.kind = 4, .position = {10.0f, 20.0f, 30.0f}});
  selected.size().set(4.0f);
  player_.position().set({-5.0f, 7.0f, 1.0f});
  // The player's place is held in the ship record and, in engine axes, in its object; both are set
  // so that they agree.
  player_.object().position().set(engine_from_world({-5.0f, 7.0f, 1.0f}));
  player_.size().set(2.0f);
  struct Case {
    std::uint32_t selected;
    Vec3fValue camera;
  };
  // The camera goes down the second axis by size x zoom factor: 20 - 4 x 3 = 8 for the selected
  // ship and 7 - 2 x 3 = 1 for the player's. A selection of 0 means no ship is selected.
  for (const Case& c :
       {Case{selected.address(), {10.0f, 8.0f, 30.0f}}, Case{0, {-5.0f, 1.0f, 1.0f}}}) {
    SCOPED_TRACE(c.selected);
    ship_list().selected().set(c.selected);
    game_call<GameFn::camera_follow_selected_ship>();
    EXPECT_EQ(camera().position().get(), c.camera);
  }
  const std::vector<NeighbourCall> angles = calls_of(GameFn::set_camera_angles);
  ASSERT_EQ(angles.size(), 2u);
  EXPECT_EQ(first_words(angles[1], 3), (std::vector<std::uint32_t>{16384, 16385, 16386}));
}

}  // namespace
