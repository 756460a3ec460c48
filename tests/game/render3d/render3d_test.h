// A guest machine with the data the 3D engine reads from the game's image,
// made by the test: a quarter-wave sine table computed here, the maths
// constants, the projection constants, and a 640 x 480 window with a pitch of
// 640. Vectors and matrices that a test passes lie in a scratch area.
#pragma once

#include <cstdint>

#include "game/records/vector_records.h"
#include "tests/game/crt/guest_scratch.h"
#include "tests/game/support/render3d_maths_data.h"
#include "tests/support/guest_machine_test.h"

class Render3dTest : public GuestMachineTest, protected GuestScratch {
 protected:
  Render3dTest() : GuestScratch(kScratch) {}
  void SetUp() override;

  // A fresh record holding the value.
  Vec3f vector(const Vec3fValue& value);
  Matrix3 matrix(const Matrix3Value& value);
  // Fresh room for three 32-bit results.
  std::uint32_t three_words() { return guest_buffer(12); }

  static void set_window(std::uint32_t width, std::uint32_t height, std::uint32_t pitch);

 private:
  static constexpr std::uint32_t kScratch = 0x00200000;
};

// The value of a 32-bit float result in eax.
float float_in_eax();
