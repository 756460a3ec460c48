/*
 * Checks where the camera shot routines put the camera, which way it looks, and when a shot ends
 * or hands over to a follow-up. The fixture plants the factors, a player's ship of size 10 and a
 * live shot, and the tests run routines through the map with that shot's address. Some tests
 * replace the placement or maths functions with fakes and read the recorded arguments; others let
 * the real maths run and compare the outcome. Outcomes appear both in the space camera, in world
 * coordinates, and in the 3D camera, in engine coordinates, so positions are converted before they
 * are compared.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/render3d/camera.h"
#include "game/space/scene/camera_shots.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/support/space_test.h"

namespace {

constexpr std::int32_t kRoutineNow = 70000;
// Multiplied by kSubjectSize this gives 30, the distance expected wherever a test computes
// kRoutineZoom * kSubjectSize.
constexpr float kRoutineZoom = 3.0f;
constexpr float kSubjectSize = 10.0f;
// The game's data: the lead, trail, box and height factors and the limits.
constexpr std::uint32_t kLeadFactor = 0x4FC6DC;
// Written as a double, so it fills the eight bytes up to kCameraPointLimit, just as kZoomEnd fills
// those up to kZoomFactors. The other factors are floats; a write of the wrong width would spill
// into a neighbour or leave half a value.
constexpr std::uint32_t kTrailFactor = 0x4FC6E0;
constexpr std::uint32_t kCameraPointLimit = 0x4FC6E8;
constexpr std::uint32_t kZoomEnd = 0x4FC6EC;
constexpr std::uint32_t kZoomFactors = 0x4FC6F4;
constexpr std::uint32_t kBoxHalf = 0x4FC700;
constexpr std::uint32_t kBoxHeight = 0x4FC704;
constexpr std::uint32_t kLoneHeight = 0x4FC708;
// The kind that the trail and zoom-in shots force when they hand over. SetUp plants
// kFollowUpRoutine for it, so a forced entry can be recognised by its routine as well as its kind.
constexpr std::int32_t kFollowUpKind = 16;
constexpr std::uint32_t kFollowUpRoutine = 0x4910DF;

// Positions and axes go through float trigonometry and are compared with this margin. Arguments
// that are merely handed on are compared exactly.
constexpr float kTolerance = 1.0e-3f;

void expect_near_vector(const Vec3fValue& actual, const Vec3fValue& expected) {
  for (std::uint32_t i = 0; i < 3; ++i)
    EXPECT_NEAR(actual[i], expected[i], kTolerance) << "component " << i;
}

// Reads one view axis of the 3D camera in engine coordinates. Column 2 is the look direction: (0,
// 0, 1) is +y of the world and (0, 1, 0) is straight down.
Vec3fValue camera_column(std::uint32_t column) {
  const Matrix3 m = kCamera.matrix();
  return {m.element(0, column).get(), m.element(1, column).get(), m.element(2, column).get()};
}

// Shared ground for the routine tests: fixed clock, known factors, one player's ship and one
// current shot. Tests that need more ships add them, which changes what the placements above the
// ships compute.
class ShotRoutines : public SpaceTest {
 protected:
  void SetUp() override {
    SpaceTest::SetUp();
    // Without this entry a forced follow-up would have no routine of its own to tell it from an
    // empty one.
    shot_kind_routine(kFollowUpKind).set(kFollowUpRoutine);
    set_game_clock(kRoutineNow);
    kCameraZoomFactor.set(kRoutineZoom);
    wrf32(kLeadFactor, 2.0f);
    wrf64(kTrailFactor, 4.0);
    wrf32(kCameraPointLimit, 1.0f);
    wrf64(kZoomEnd, 5.0);
    // The zoom-in uses the last factor in its early frames and the first one once it is past 200
    // frames.
    poke_floats(kZoomFactors, {0.5f, 0.25f, 0.125f});
    wrf32(kBoxHalf, 0.5f);
    // With several ships, the larger half extent of their box times this is added above the
    // highest one. A lone ship uses the next factor times its own size instead: 6 * 10 = 60.
    wrf32(kBoxHeight, 2.0f);
    wrf32(kLoneHeight, 6.0f);
    subject_ = add_ship({.kind = kPlayerShipKind});
    subject_.size().set(kSubjectSize);
    // Entry 1 rather than 0, because forced shots are written to entry 0. Tests can then tell a
    // follow-up from the shot that asked for it.
    shot_ = make_current(1, subject_);
  }

  // Leaves the routine, kind and state of the entry as they are, since run() calls a routine
  // directly. A test that goes through the director has to set the routine itself.
  static CameraShot make_current(std::uint32_t entry, const ShipRecord& subject) {
    const CameraShot shot = camera_shot(entry);
    shot.subject().set(subject.address());
    // Must lie after the clock, as a shot is live only while its expiry is greater.
    shot.expiry().set(kRoutineNow + 100);
    camera().shot().set(shot.address());
    return shot;
  }
  // Runs a routine as the director does: through the map, with the shot.
  void run(GameFn routine) const { game_call_address(guest_address_of(routine), shot_.address()); }
  // Turns the 3D camera's position back into world coordinates, so that it can be compared with
  // camera().position() and ship positions.
  static Vec3fValue camera_world_position() { return world_from_engine(kCamera.position().get()); }

  // Both hold address 0 until SetUp gives them real records, so they must not be used before it
  // has run.
  ShipRecord subject_{0};
  CameraShot shot_{0};
};

// ---------------------------------------------------------------------------
// The simple routines hand their placement its arguments.

struct PlacementCase {
  const char* name;
  GameFn routine;
  GameFn placement;
  // In units of 16384 to a full turn, so a quarter is 4096 and three quarters are 12288.
  std::int32_t angle;
  // How far the camera stands back from the subject. A negative value puts it in front, as for the
  // lead shot with -2 * 10 = -20.
  float distance;
  // camera_place_relative only.
  std::uint32_t flip;
  // Whether the routine wraps the subject's own angles into 0..16383 and writes them back to the
  // ship.
  bool normalises;
};

class SimpleShotRoutines : public ShotRoutines {};

TEST_F(SimpleShotRoutines, HandTheirPlacementTheAngleDistanceAndFlipOfTheirTurn) {
  const float zoom = kRoutineZoom * kSubjectSize;
  const PlacementCase cases[] = {
      {"turn 0", GameFn::camera_shot_turn_0, GameFn::camera_place_relative, 0, zoom, 0, true},
      {"quarter", GameFn::camera_shot_turn_quarter, GameFn::camera_place_relative, 4096, zoom, 0,
       true},
      {"half", GameFn::camera_shot_turn_half, GameFn::camera_place_relative, 8192, zoom, 0, true},
      {"three quarters", GameFn::camera_shot_turn_three_quarters, GameFn::camera_place_relative,
       12288, zoom, 1, true},
      {"chase", GameFn::camera_shot_chase, GameFn::camera_place_relative_tilted, 0, zoom, 0, true},
      {"lead", GameFn::camera_shot_lead, GameFn::camera_place_relative_tilted, 0,
       -2.0f * kSubjectSize, 0, true},
      {"steered orbit", GameFn::camera_shot_steered_orbit, GameFn::camera_place_relative_tilted,
       0x1234, zoom, 0, false},
  };
  fake_neighbour(GameFn::camera_place_relative);
  fake_neighbour(GameFn::camera_place_relative_tilted);
  // The steered orbit takes its angle from this global instead of a constant; an odd value makes
  // sure it was read from there.
  kOrbitAngle.set(0x1234);
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The calls of the previous case would otherwise be counted again, since several cases share a
    // placement.
    clear_neighbour_calls();
    // Four full turns, one more, and 1: wrapping keeps the low 14 bits, so 0x14001 becomes 1. The
    // next value is -16384 as a signed number, one whole turn backwards, and becomes 0.
    subject_.angles().angle(0).set(0x14001);
    subject_.angles().angle(2).set(0xFFFFC000);
    run(c.routine);
    const std::vector<NeighbourCall> calls = calls_of(c.placement);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].arguments[0], subject_.address());
    EXPECT_EQ(static_cast<std::int32_t>(calls[0].arguments[1]), c.angle);
    // Arguments are recorded as 32-bit words, so the float is recovered from its bits and not by a
    // numeric conversion.
    EXPECT_EQ(std::bit_cast<float>(calls[0].arguments[2]), c.distance);
    if (c.placement == GameFn::camera_place_relative) {
      // The flip is a one-byte flag in a 32-bit argument; only its low byte is compared.
      EXPECT_EQ(calls[0].arguments[3] & 0xFF, c.flip);
    }
    // The steered orbit is the one case here that must leave the ship's angles exactly as it found
    // them.
    EXPECT_EQ(subject_.angles().angle(0).get(), c.normalises ? 1u : 0x14001u);
    EXPECT_EQ(subject_.angles().angle(2).get(), c.normalises ? 0u : 0xFFFFC000u);
  }
}

TEST_F(SimpleShotRoutines, WithoutShotOrSubjectNothingIsPlaced) {
  fake_neighbour(GameFn::camera_place_relative);
  fake_neighbour(GameFn::camera_place_relative_tilted);
  fake_neighbour(GameFn::camera_place_behind_trail);
  const GameFn routines[] = {GameFn::camera_shot_turn_0,    GameFn::camera_shot_chase,
                             GameFn::camera_shot_lead,      GameFn::camera_shot_orbit,
                             GameFn::camera_shot_from_trail, GameFn::camera_shot_zoom_in,
                             GameFn::camera_shot_toward_target};
  // The first pass clears the subject of the shot, the second also clears the camera's pointer to
  // its current shot. In both passes the routines still receive the address of the shot entry.
  for (const std::uint32_t subject : {0u, 1u}) {
    if (subject == 0)
      shot_.subject().set(0);
    else
      camera().shot().set(0);
    for (const GameFn routine : routines) run(routine);
  }
  // Checked once for both passes. Entry 0 must be empty too, which shows that the trail and
  // zoom-in shots forced no follow-up without a subject.
  EXPECT_EQ(neighbour_calls(), std::vector<NeighbourCall>{});
  EXPECT_EQ(camera_shot(0).routine().get(), 0u);
}

TEST_F(SimpleShotRoutines, TheHoldsHandTheCamerasOwnPlaceAndAnglesToThe3DCamera) {
  camera().position().set({1.0f, 2.0f, 3.0f});
  // Three different values, 100, 200 and 300, so that swapping heading, pitch and roll would be
  // noticed.
  for (std::uint32_t i = 0; i < 3; ++i) camera().view_angles().angle(i).set(100 * (i + 1));
  for (const GameFn hold :
       {GameFn::camera_shot_hold, GameFn::camera_shot_hold_2, GameFn::camera_shot_hold_3}) {
    // Wiped before each hold, or the position and heading left by the previous one would satisfy
    // the checks.
    kCamera.position().set({0.0f, 0.0f, 0.0f});
    kCamera.heading().set(0);
    run(hold);
    expect_near_vector(camera_world_position(), {1.0f, 2.0f, 3.0f});
    EXPECT_EQ(kCamera.heading().get(), 100);
    EXPECT_EQ(kCamera.pitch().get(), 200);
    EXPECT_EQ(kCamera.roll().get(), 300);
  }
}

// ---------------------------------------------------------------------------
// Placements with the 3D engine's maths.

TEST_F(ShotRoutines, TheTurnsStandAboveTheSubjectAndOnlyTheLastOneTurnsTheUpVectorRound) {
  std::vector<Vec3fValue> ups;
  // The fake receives the address of the up vector, so the value is copied out during the call,
  // before that memory can be used for something else.
  fake_neighbour(GameFn::matrix_from_forward_up, [&](const NeighbourCall& call) {
    ups.push_back(Vec3f(call.arguments[1]).get());
    return 0u;
  });
  subject_.position().set({10.0f, 20.0f, 30.0f});
  for (const GameFn turn : {GameFn::camera_shot_turn_0, GameFn::camera_shot_turn_quarter,
                            GameFn::camera_shot_turn_half, GameFn::camera_shot_turn_three_quarters})
    run(turn);
  ASSERT_EQ(ups.size(), 4u);
  // The roll turns the row (1, 0, 0) by a quarter each time; the last is
  // (-1, 0, 0) turned by three quarters.
  expect_near_vector(ups[0], {1.0f, 0.0f, 0.0f});
  expect_near_vector(ups[1], {0.0f, 1.0f, 0.0f});
  expect_near_vector(ups[2], {-1.0f, 0.0f, 0.0f});
  expect_near_vector(ups[3], {0.0f, 1.0f, 0.0f});
  // Three quarters of a turn puts the camera at -x of the subject.
  expect_near_vector(camera().position().get(), {-20.0f, 20.0f, 30.0f});
  // With distance 30 at three quarters of a turn, x is 10 - 30 = -20 while the height stays 30.
  // Both cameras must agree on it.
  expect_near_vector(camera_world_position(), {-20.0f, 20.0f, 30.0f});
}

TEST_F(ShotRoutines, TheTurnAtZeroLooksAtTheSubjectFromAboveItsPosition) {
  subject_.position().set({10.0f, 20.0f, 30.0f});
  run(GameFn::camera_shot_turn_0);
  const float distance = kRoutineZoom * kSubjectSize;
  // At angle 0 the whole distance goes into the height: 30 + 30 = 60.
  expect_near_vector(camera().position().get(), {10.0f, 20.0f, 30.0f + distance});
  expect_near_vector(camera_column(2), {0.0f, 1.0f, 0.0f});
  EXPECT_EQ(static_cast<std::int32_t>(camera().view_angles().angle(1).get()),
            kCamera.pitch().get());
}

TEST_F(ShotRoutines, ChaseStandsBehindAndLeadAheadAlongTheLookDirection) {
  struct Case {
    GameFn routine;
    // Measured along the look direction: -30 means that the camera is behind the subject, +20 that
    // it is ahead of it. The sign is opposite to the distance handed to the placement.
    float signed_distance;
  };
  subject_.position().set({5.0f, -5.0f, 2.0f});
  for (const Case c : {Case{GameFn::camera_shot_chase, -kRoutineZoom * kSubjectSize},
                       Case{GameFn::camera_shot_lead, 2.0f * kSubjectSize}}) {
    run(c.routine);
    const Vec3fValue from = subject_.position().get();
    const Vec3fValue at = camera().position().get();
    // The camera matrix is in engine coordinates, so the world offset is converted before it is
    // compared with the look direction.
    const Vec3fValue offset = engine_from_world({at[0] - from[0], at[1] - from[1], at[2] - from[2]});
    const Vec3fValue forward = camera_column(2);
    for (std::uint32_t i = 0; i < 3; ++i)
      EXPECT_NEAR(offset[i], c.signed_distance * forward[i], kTolerance);
    expect_near_vector(camera_world_position(), at);
  }
}

TEST_F(ShotRoutines, TheOrbitRevolvesIn64FramesAndTakesItsDistanceAfreshForTheNext) {
  fake_neighbour(GameFn::camera_place_relative);
  std::vector<std::int32_t> angles;
  std::vector<float> distances;
  for (int frame = 1; frame <= 65; ++frame) {
    // Changed right before the frame that starts the second revolution. That frame must use 5 * 10
    // = 50, where the 64 before it used 30.
    if (frame == 65) kCameraZoomFactor.set(5.0f);
    run(GameFn::camera_shot_orbit);
    // Calls pile up over the loop, so the last one belongs to this frame.
    const NeighbourCall call = calls_of(GameFn::camera_place_relative).back();
    angles.push_back(static_cast<std::int32_t>(call.arguments[1]));
    distances.push_back(std::bit_cast<float>(call.arguments[2]));
  }
  EXPECT_EQ(angles[0], 0);
  EXPECT_EQ(angles[1], 256);
  // A step is 256, so 64 steps make 16384, a full turn. The 64th frame is at 63 * 256 = 16128 and
  // the 65th is back at 0.
  EXPECT_EQ(angles[63], 16128);
  EXPECT_EQ(angles[64], 0);
  EXPECT_EQ(distances[63], kRoutineZoom * kSubjectSize);
  EXPECT_EQ(distances[64], 5.0f * kSubjectSize);
  EXPECT_EQ(shot_.state().get(), 1);
}

TEST_F(ShotRoutines, TheTiltedOrbitKeepsItsOwnState) {
  fake_neighbour(GameFn::camera_place_relative_tilted);
  // A marker in the state of the plain orbit, which must survive both runs of the tilted one.
  kOrbitShot.angle.set(1000);
  run(GameFn::camera_shot_orbit_tilted);
  run(GameFn::camera_shot_orbit_tilted);
  // The first run only starts the revolution, so after two runs the angle has moved by a single
  // step and the counter stands at 1.
  EXPECT_EQ(kTiltedOrbitShot.angle.get(), 256);
  EXPECT_EQ(kTiltedOrbitShot.counter.get(), 1);
  EXPECT_EQ(kTiltedOrbitShot.distance.get(), kRoutineZoom * kSubjectSize);
  EXPECT_EQ(kOrbitShot.angle.get(), 1000);
  EXPECT_EQ(static_cast<std::int32_t>(calls_of(GameFn::camera_place_relative_tilted)[1].arguments[1]),
            256);
}

// ---------------------------------------------------------------------------
// Above the ships.

TEST_F(ShotRoutines, AboveALoneShipTheCameraStandsOverThePlayersShip) {
  subject_.position().set({1.0f, 2.0f, 3.0f});
  // Somewhere else on all three axes, so that each component has to be written to pass.
  camera().position().set({9.0f, 9.0f, 9.0f});
  game_call<GameFn::camera_place_above_ships>();
  expect_near_vector(camera().position().get(), {1.0f, 2.0f, 3.0f + 6.0f * kSubjectSize});
}

TEST_F(ShotRoutines, AboveSeveralShipsTheCameraStandsOverTheMiddleOfTheirBoxAboveTheHighest) {
  subject_.position().set({0.0f, 0.0f, 0.0f});
  add_ship({.kind = 5, .position = {100.0f, -40.0f, 10.0f}});
  // This ship is the highest, at 50. The camera ends up 60 * 2 = 120 above it, at 170, over the
  // middle (40, 10).
  add_ship({.kind = 5, .position = {-20.0f, 60.0f, 50.0f}});
  game_call<GameFn::camera_place_above_ships>();
  // Box x -20..100, y -40..60: half extents 60 and 50; the larger times 2.
  expect_near_vector(camera().position().get(), {40.0f, 10.0f, 170.0f});
}

TEST_F(ShotRoutines, AboveTheShipsTheWalkStopsAtTheEighthSlot) {
  // Seven more ships beside the subject fill all eight slots of the list.
  for (int i = 1; i < 8; ++i) add_ship({.kind = 5, .position = {2.0f, 2.0f, 2.0f}});
  // A count of nine would read the field after the eighth slot as a ship.
  const ShipRecord stray(allocate(ShipRecord::kBytes));
  stray.position().set({1000.0f, 1000.0f, 1000.0f});
  // Plants the stray ship in the field that follows the eighth slot. If it were read, the box
  // would stretch to 1000.
  ship_list().start_object().set(stray.address());
  ship_list().count().set(9);
  game_call<GameFn::camera_place_above_ships>();
  // The box runs from 0 to 2, so its middle is 1 and its half extent 1. Twice that on top of the
  // highest ship gives 2 + 2 = 4.
  expect_near_vector(camera().position().get(), {1.0f, 1.0f, 2.0f + 2.0f});
}

// ---------------------------------------------------------------------------
// The approaches.

TEST_F(ShotRoutines, TowardTheTargetStopsPlacingTheCameraOnceTheTargetIsFullyFaded) {
  const ShipRecord target = add_ship({.kind = 5, .position = {0.0f, 100.0f, 0.0f}});
  subject_.target().set(target.address());
  run(GameFn::camera_shot_toward_target);
  // Behind the subject away from its target, a little above it.
  const Vec3fValue placed = camera().position().get();
  // The target lies at +y, so standing behind the subject means a negative y, and the tilt gives a
  // positive height.
  EXPECT_LT(placed[1], 0.0f);
  EXPECT_GT(placed[2], 0.0f);
  EXPECT_NEAR(std::hypot(placed[0], placed[1], placed[2]), kRoutineZoom * kSubjectSize, kTolerance);
  expect_near_vector(camera_world_position(), placed);
  // The 3D camera is pitched 368 units, about 8 degrees, beyond the stored view angle. The sum is
  // wrapped because it may pass a full turn.
  EXPECT_EQ(kCamera.pitch().get(), static_cast<std::int32_t>(camera().view_angles().angle(1).get() +
                                                             368) & 0x3FFF);

  target.fade_level().set(kShipFullyFaded);
  // The subject moves away, so a camera that was still being placed would have to follow it.
  subject_.position().set({50.0f, 50.0f, 50.0f});
  run(GameFn::camera_shot_toward_target);
  expect_near_vector(camera().position().get(), placed);
  expect_near_vector(camera_world_position(), placed);
}

TEST_F(ShotRoutines, TowardTheTargetNeedsAUsableTarget) {
  fake_neighbour(GameFn::set_camera_position);
  const ShipRecord target = add_ship({.kind = 5, .position = {0.0f, 100.0f, 0.0f}});
  struct Case {
    const char* name;
    std::uint32_t target;
    std::int32_t subject_fade;
  };
  for (const Case c : {Case{"none", 0, 0}, Case{"itself", subject_.address(), 0},
                       Case{"subject faded", target.address(), kShipFullyFaded}}) {
    SCOPED_TRACE(c.name);
    subject_.target().set(c.target);
    subject_.fade_level().set(c.subject_fade);
    run(GameFn::camera_shot_toward_target);
  }
  // Covers all three cases at once: any call to set_camera_position would be listed here.
  EXPECT_EQ(neighbour_calls(), std::vector<NeighbourCall>{});
}

TEST_F(ShotRoutines, FromTheCameraPointLooksAtTheSubjectAndWithoutOnePlacesNothing) {
  // The point alone is not enough: until has_camera_point is set the routine must ignore it.
  subject_.camera_point().set({0.0f, -50.0f, 0.0f});
  fake_neighbour(GameFn::set_camera_position);
  run(GameFn::camera_shot_from_camera_point);
  EXPECT_EQ(neighbour_calls(), std::vector<NeighbourCall>{});

  clear_neighbour_calls();
  subject_.has_camera_point().set(1);
  camera().position().set({7.0f, 7.0f, 7.0f});
  // The faked set_camera_position does not move the 3D camera, so the test puts it at the point
  // itself for the look direction to come out right.
  kCamera.position().set(engine_from_world({0.0f, -50.0f, 0.0f}));
  run(GameFn::camera_shot_from_camera_point);
  ASSERT_EQ(calls_of(GameFn::set_camera_position).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::set_camera_position)[0].arguments[0],
            subject_.camera_point().address());
  // Looking along +y of the world: the third view axis.
  expect_near_vector(camera_column(2), {0.0f, 0.0f, 1.0f});
  // The shot moves the 3D camera only; the space camera's own position keeps its old value.
  expect_near_vector(camera().position().get(), {7.0f, 7.0f, 7.0f});
}

TEST_F(ShotRoutines, FromACameraPointAtTheSubjectTheCameraMovesOntoTheSubject) {
  subject_.position().set({3.0f, 4.0f, 5.0f});
  // The ship has a position in world coordinates and its 3D object one in engine coordinates. Both
  // are set to the same point, so the direction from the camera point is zero.
  subject_.object().position().set(engine_from_world({3.0f, 4.0f, 5.0f}));
  subject_.camera_point().set({3.0f, 4.0f, 5.0f});
  subject_.has_camera_point().set(1);
  run(GameFn::camera_shot_from_camera_point);
  // A zero direction looks along the second view axis: straight down.
  expect_near_vector(camera_column(2), {0.0f, 1.0f, 0.0f});
  expect_near_vector(camera_world_position(), {3.0f, 4.0f, 5.0f});
}

TEST_F(ShotRoutines, FromTheTrailStandsBehindTheOldestEntryAndForcesTheFollowUpEvenForARemovedSubject) {
  // camera_force_shot ignores removed ships, yet this routine must still fill entry 0 for one.
  subject_.removed().set(1);
  const ShipTrailEntry oldest = subject_.trail(ShipRecord::kTrailEntries - 1);
  oldest.position().set({100.0f, 0.0f, 0.0f});
  // Exactly four full turns, which must act like an angle of 0: forward is +y and behind is a
  // negative y.
  oldest.angles().angle(0).set(0x10000);
  run(GameFn::camera_shot_from_trail);

  const Vec3fValue at = camera().position().get();
  // The trail factor times the size, 4 * 10 = 40, measured from the oldest trail entry and not
  // from the ship.
  EXPECT_NEAR(std::hypot(at[0] - 100.0f, at[1], at[2]), 4.0 * kSubjectSize, kTolerance);
  EXPECT_LT(at[1], 0.0f);
  const CameraShot forced = camera_shot(0);
  EXPECT_EQ(forced.routine().get(), kFollowUpRoutine);
  EXPECT_EQ(forced.subject().get(), subject_.address());
  EXPECT_EQ(forced.kind().get(), kFollowUpKind);
  EXPECT_EQ(forced.priority().get(), kForcedShotPriority);
  EXPECT_EQ(forced.expiry().get(), kRoutineNow + kForcedShotTime);
  EXPECT_EQ(forced.state().get(), 0);
}

TEST_F(ShotRoutines, TheOverviewLooksStraightDownFromAboveTheShips) {
  subject_.position().set({1.0f, 2.0f, 3.0f});
  run(GameFn::camera_shot_overview);
  EXPECT_EQ(shot_.state().get(), 1);
  // The lone-ship height applies here: 3 + 6 * 10 = 63.
  expect_near_vector(camera_world_position(), {1.0f, 2.0f, 63.0f});
  expect_near_vector(camera_column(2), {0.0f, 1.0f, 0.0f});
  expect_near_vector(camera_column(1), {0.0f, 0.0f, -1.0f});
}

TEST_F(ShotRoutines, AZoomInOnASubjectAlreadyNearEndsInItsFirstFrameWithTheFollowUpOfThePlayersShip) {
  const ShipRecord other = add_ship({.kind = 5, .position = {0.0f, 0.0f, 0.0f}});
  subject_.position().set({0.0f, 0.0f, 0.0f});
  // The shot follows another ship, so that the follow-up's subject shows it is the player's ship
  // that gets chosen.
  shot_.subject().set(other.address());
  // Two ships at one point: above them is where they are.
  run(GameFn::camera_shot_zoom_in);
  // The distance is 0, below the planted end distance of 5, so the zoom finishes in the frame that
  // started it.
  EXPECT_EQ(shot_.state().get(), 0);
  const CameraShot forced = camera_shot(0);
  EXPECT_EQ(forced.subject().get(), subject_.address());
  EXPECT_EQ(forced.kind().get(), kFollowUpKind);
  EXPECT_EQ(forced.priority().get(), kForcedShotPriority);
}

TEST_F(ShotRoutines, AZoomInThatNeverEndsStartsOverFromAboveTheShipsAfter300Frames) {
  fake_neighbour(GameFn::camera_place_above_ships, [](const NeighbourCall&) {
    // Far beyond the end distance of 5, so the zoom cannot finish by arriving.
    camera().position().set({0.0f, 0.0f, 1000.0f});
    return 0u;
  });
  // No step: the distance stays the same, which continues the zoom.
  fake_neighbour(GameFn::angles_to_direction, [](const NeighbourCall& call) {
    Vec3f(call.arguments[0]).set({0.0f, 0.0f, 0.0f});
    return 0u;
  });
  for (int frame = 1; frame <= 299; ++frame) run(GameFn::camera_shot_zoom_in);
  EXPECT_EQ(shot_.state().get(), 1);
  EXPECT_EQ(ZoomInShotState::counter.get(), 299);
  run(GameFn::camera_shot_zoom_in);
  EXPECT_EQ(shot_.state().get(), 0);
  EXPECT_EQ(calls_of(GameFn::camera_place_above_ships).size(), 1u);
  // The 300th frame takes no step; it only resets the state. The next run then places the camera
  // above the ships again and counts from 1.
  EXPECT_EQ(calls_of(GameFn::angles_to_direction).size(), 299u);
  run(GameFn::camera_shot_zoom_in);
  EXPECT_EQ(calls_of(GameFn::camera_place_above_ships).size(), 2u);
  EXPECT_EQ(ZoomInShotState::counter.get(), 1);
  // Running out of frames restarts the zoom without forcing a follow-up, unlike arriving or moving
  // away.
  EXPECT_EQ(camera_shot(0).routine().get(), 0u);
}

TEST_F(ShotRoutines, AZoomInStepsTowardTheSubjectFasterLaterAndEndsWhenTheDistanceGrows) {
  // Level with the subject, so that the step runs along the look direction.
  fake_neighbour(GameFn::camera_place_above_ships, [](const NeighbourCall&) {
    camera().position().set({0.0f, -1000.0f, 0.0f});
    return 0u;
  });
  run(GameFn::camera_shot_zoom_in);
  // The early factor: an eighth of the way.
  expect_near_vector(camera().position().get(), {0.0f, -875.0f, 0.0f});
  // The distance is remembered as it was before the step, so it is 1000 although the camera is now
  // 875 away.
  EXPECT_EQ(ZoomInShotState::previous_distance.get(), 1000.0f);
  run(GameFn::camera_shot_zoom_in);
  // An eighth of the remaining 875 is 109.375, which leaves 765.625.
  expect_near_vector(camera().position().get(), {0.0f, -765.625f, 0.0f});
  EXPECT_EQ(shot_.state().get(), 1);

  // Skips ahead by setting the counter instead of running the frames, so the position stays at
  // -765.625 for the next step.
  ZoomInShotState::counter.set(200);
  run(GameFn::camera_shot_zoom_in);
  // Past 200 frames half the way at once.
  expect_near_vector(camera().position().get(), {0.0f, -382.8125f, 0.0f});

  // The last remembered distance is 765.625. At 900 the subject has become more distant, which
  // ends the zoom.
  camera().position().set({0.0f, -900.0f, 0.0f});
  run(GameFn::camera_shot_zoom_in);
  EXPECT_EQ(shot_.state().get(), 0);
  EXPECT_EQ(camera_shot(0).kind().get(), kFollowUpKind);
  EXPECT_EQ(camera_shot(0).subject().get(), subject_.address());
}

TEST_F(ShotRoutines, TheDirectorRunsTheOrbitThroughTheRoutineTableRoundTheSubject) {
  constexpr std::uint32_t kOrbitKind = 12;
  shot_kind_routine(kOrbitKind).set(guest_address_of(GameFn::camera_shot_orbit));
  // The director calls whatever routine the entry holds, so it has to be filled in here;
  // make_current leaves it alone.
  shot_.routine().set(shot_kind_routine(kOrbitKind).get());
  shot_.kind().set(static_cast<std::int32_t>(kOrbitKind));
  subject_.position().set({100.0f, 200.0f, 300.0f});
  const double distance = kRoutineZoom * kSubjectSize;
  std::vector<Vec3fValue> places;
  for (int frame = 1; frame <= 65; ++frame) {
    game_call_named_entry<GameFn::N_dbg_camera>();
    places.push_back(camera_world_position());
  }
  // The roll turns the camera from above the subject toward +x.
  for (const std::size_t frame : {0u, 16u, 32u, 48u, 63u, 64u}) {
    SCOPED_TRACE(frame);
    // Frame 16 is a quarter turn: x is 100 + 30 = 130 and z is 300. Frame 64 wraps to angle 0 and
    // the place of frame 0.
    const double angle = static_cast<double>(frame % 64) * 256.0 * 2.0 * M_PI / 16384.0;
    expect_near_vector(places[frame],
                       {static_cast<float>(100.0 + distance * std::sin(angle)), 200.0f,
                        static_cast<float>(300.0 + distance * std::cos(angle))});
  }
  EXPECT_EQ(camera().shot().get(), shot_.address());
}

TEST_F(ShotRoutines, EveryPlacementAndShotRoutineIsBound) {
  const GameFn functions[] = {
      GameFn::camera_place_relative,
      GameFn::camera_place_relative_tilted,
      GameFn::camera_place_behind_trail,
      GameFn::camera_place_above_ships,
      GameFn::camera_shot_turn_0,
      GameFn::camera_shot_turn_quarter,
      GameFn::camera_shot_turn_half,
      GameFn::camera_shot_turn_three_quarters,
      GameFn::camera_shot_chase,
      GameFn::camera_shot_lead,
      GameFn::camera_shot_steered_orbit,
      GameFn::camera_shot_hold,
      GameFn::camera_shot_hold_2,
      GameFn::camera_shot_hold_3,
      GameFn::camera_shot_orbit,
      GameFn::camera_shot_orbit_tilted,
      GameFn::camera_shot_from_trail,
      GameFn::camera_shot_from_camera_point,
      GameFn::camera_shot_toward_target,
      GameFn::camera_shot_overview,
      GameFn::camera_shot_zoom_in,
  };
  // Compares lists of names, so a failure prints the functions that are not bound.
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
}

}  // namespace
