/*
 * Checks how the camera's position and angles are stored and when its matrix is built. Positions
 * go in and come back in world axes but are held in engine axes; angles are held masked to 14
 * bits. One test swaps the matrix routine for a recording fake to see the arguments that the
 * masked fields cannot show.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/render3d/camera.h"
#include "tests/game/render3d/render3d_test.h"

namespace {

using CameraPlacement = Render3dTest;

struct MatrixRequest {
  std::int32_t h, p, r;
  std::uint32_t out;
  friend bool operator==(const MatrixRequest&, const MatrixRequest&) = default;
};
// The fake is bound as a plain function and cannot capture anything, so it leaves its arguments in
// this global.
MatrixRequest g_matrix_request;

void recording_inverse_matrix(std::int32_t h, std::int32_t p, std::int32_t r, std::uint32_t out) {
  g_matrix_request = {h, p, r, out};
}

}  // namespace

TEST_F(CameraPlacement, ThePositionIsStoredInEngineAxesAndReadBackInWorldAxes) {
  EXPECT_EQ(game_call<GameFn::get_camera>(), kCamera.address());
  const Vec3f world = vector({1.5f, 2.5f, 3.5f});
  game_call<GameFn::set_camera_position>(world.address());
  EXPECT_EQ(kCamera.position().get(), (Vec3fValue{1.5f, -3.5f, 2.5f}));

  const Vec3f back = vector({});
  game_call<GameFn::get_camera_position>(back.address());
  EXPECT_EQ(back.get(), world.get());
}

TEST_F(CameraPlacement, AnglesAreStoredMaskedAndTheMatrixIsBuiltFromTheGivenValues) {
  // The expected matrix comes from the real routine, given angles that are already masked.
  const Matrix3 expected = matrix({});
  game_call<GameFn::inverse_matrix_from_angles>(0x1234, 0x2345, 0x3FFF, expected.address());

  game_call<GameFn::set_camera_angles>(0x11234, 0x2345, 0xFFFF);
  EXPECT_EQ(kCamera.heading().get(), 0x1234);
  EXPECT_EQ(kCamera.pitch().get(), 0x2345);
  EXPECT_EQ(kCamera.roll().get(), 0x3FFF);
  EXPECT_EQ(kCamera.matrix().get(), expected.get());

  {
    const ScopedGameFunction fake(GameFn::inverse_matrix_from_angles,
                                  &game_function<&recording_inverse_matrix>);
    // The masked fields would look the same either way; only the recorded call shows that the raw
    // 0x11234, -5 and 0xFFFF are passed on. The fake writes no matrix, so the camera still holds
    // `expected` for the last check.
    game_call<GameFn::set_camera_angles>(0x11234, -5, 0xFFFF);
    EXPECT_EQ(g_matrix_request, (MatrixRequest{0x11234, -5, 0xFFFF, kCamera.address()}));
  }

  // Storing angles alone leaves the matrix as it is.
  game_call<GameFn::store_camera_angles>(-1, 0x4000, 0x8001);
  EXPECT_EQ(kCamera.heading().get(), 0x3FFF);
  EXPECT_EQ(kCamera.pitch().get(), 0);
  EXPECT_EQ(kCamera.roll().get(), 1);
  EXPECT_EQ(kCamera.matrix().get(), expected.get());
}
