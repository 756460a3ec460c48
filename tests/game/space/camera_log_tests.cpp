// End to end: a ship placed by the game's own call through the map shows in
// the camera log that the replacement of the camera entry point writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "game/binding/game_function.h"
#include "runtime/host/diagnostic_entries.h"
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
  set_game_clock(4242);
  add_ship({.kind = kPlayerShipKind, .angles = {1, 2, 3}});
  const ShipRecord ship = add_ship({.kind = 3, .position = {9.0f, 9.0f, 9.0f}});
  const CameraShot shot = camera_shot(0);
  shot.routine().set(0x0048A010);
  shot.subject().set(ship.address());
  camera().shot().set(shot.address());
  // The camera director's own function, until it is built.
  fake_neighbour(GameFn::N_dbg_camera);

  const std::uint32_t point = allocate(12);
  poke_floats(point, {10.5f, -1.25f, 300.0f});
  game_call_address(guest_address_of(GameFn::ship_set_position), ship.address(), point);
  game_call_address(guest_address_of(GameFn::ship_set_angles), ship.address(), 16384u + 7, 8u,
                    9u);
  game_call_named_entry<GameFn::N_dbg_camera>();

  EXPECT_EQ(calls_of(GameFn::N_dbg_camera).size(), 1u);
  char subject[96];
  std::snprintf(subject, sizeof subject, " subj=%08x p=10.50,300.00,-1.25 a=16391,8,9",
                ship.address());
  EXPECT_EQ(log_count(subject), 1u) << log_text();
  char ships[96];
  std::snprintf(ships, sizeof ships, "ships t=4242 0:%08x:1,2,3 1:%08x:16391,8,9\n",
                ship_list().ship(0).get(), ship.address());
  EXPECT_EQ(log_count(ships), 1u) << log_text();
}

}  // namespace
