// End to end: frames of the camera director reached through the map, where
// the replacement of the camera entry point runs it and then writes the
// camera log.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/host/diagnostic_entries.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/space_test.h"

namespace {

class CameraLog : public SpaceTest {
 protected:
  void SetUp() override {
    SpaceTest::SetUp();
    g_diagnostic_entries = DiagnosticEntryState{};
  }
  void TearDown() override {
    g_diagnostic_entries = DiagnosticEntryState{};
    SpaceTest::TearDown();
  }
};

TEST_F(CameraLog, AShipPlacedThroughTheMapShowsItsNewPlaceInTheNextCameraRecord) {
  set_env("MX_CAMLOG", "1");
  plant_shot_tables();
  set_game_clock(4242);
  add_ship({.kind = kPlayerShipKind, .angles = {1, 2, 3}});
  const ShipRecord ship = add_ship({.kind = 3, .position = {9.0f, 9.0f, 9.0f}});
  // The current shot, live; without computer control it stays current.
  const CameraShot shot = camera_shot(0);
  shot.routine().set(guest_address_of(shot_routine(4)));
  shot.subject().set(ship.address());
  shot.expiry().set(5000);
  camera().shot().set(shot.address());

  const std::uint32_t point = allocate(12);
  poke_floats(point, {10.5f, -1.25f, 300.0f});
  game_call_address(guest_address_of(GameFn::ship_set_position), ship.address(), point);
  game_call_address(guest_address_of(GameFn::ship_set_angles), ship.address(), 16384u + 7, 8u, 9u);
  game_call_named_entry<GameFn::N_dbg_camera>();

  EXPECT_EQ(calls_of(shot_routine(4)).size(), 1u);
  char subject[96];
  std::snprintf(subject, sizeof subject, " subj=%08x p=10.50,300.00,-1.25 a=16391,8,9",
                ship.address());
  EXPECT_EQ(log_count(subject), 1u) << log_text();
  char ships[96];
  std::snprintf(ships, sizeof ships, "ships t=4242 0:%08x:1,2,3 1:%08x:16391,8,9\n",
                ship_list().ship(0).get(), ship.address());
  EXPECT_EQ(log_count(ships), 1u) << log_text();
}

TEST_F(CameraLog, AFrameThroughTheMapRunsTheChosenShotOnceAndLogsItsSubject) {
  set_env("MX_CAMLOG", "1");
  plant_shot_tables();
  set_game_clock(9000);
  mode7_screen().computer_control().set(1);
  const ShipRecord player = add_ship({.kind = kPlayerShipKind});
  player.size().set(1.0f);
  // The game's divisor of the too-close test: the camera is well outside.
  wrf64(0x4FC6C4, 2.0);
  camera().position().set({0.0f, 500.0f, 0.0f});
  // Chosen by the last frame's upkeep: a shot of the player's ship.
  game_call<GameFn::camera_force_shot>(player.address(), 7);
  game_call<GameFn::camera_shot_upkeep>();
  const CameraShot chosen(camera().shot().get());

  game_call_named_entry<GameFn::N_dbg_camera>();

  const std::vector<NeighbourCall> runs = calls_of(shot_routine(7));
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].arguments[0], chosen.address());
  char line[96];
  std::snprintf(line, sizeof line, "cam t=9000 fn=%08x ang=0,0,0 pos=0.0,500.0,0.0 subj=%08x ",
                guest_address_of(shot_routine(7)), player.address());
  EXPECT_EQ(log_count(line), 1u) << log_text();
  EXPECT_EQ(camera().shot().get(), chosen.address());
}

}  // namespace
