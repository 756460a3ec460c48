// The scaled random number: one draw of `rand`, its low byte scaled to the
// low 16 bits of n and rounded.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/binding/game_function.h"
#include "tests/game/support/world_test.h"

namespace {

class ScaledRandom : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    fake_neighbour(GameFn::rand, [this](const RecordedCall&) { return drawn_; });
  }
  std::uint32_t drawn_ = 0;
};

TEST_F(ScaledRandom, OneDrawsLowByteIsScaledToTheLowSixteenBitsOfNAndRounded) {
  struct Case {
    std::uint32_t drawn, n, result;
  };
  for (const Case& c : {Case{0x7FFF, 0, 0}, Case{31, 4, 0}, Case{32, 4, 1}, Case{255, 4, 4},
                        Case{0x7F1F, 4, 0},  // only the low byte of the draw counts
                        Case{255, 200, 199}, Case{0, 200, 0}, Case{128, 1, 1}, Case{127, 1, 0},
                        Case{255, 0x10005, 5}, Case{255, 0xFFFFFFFF, 65279},
                        Case{1, 0x8000FFFF, 256}}) {
    drawn_ = c.drawn;
    const std::size_t draws = calls_of(GameFn::rand).size();
    EXPECT_EQ(game_call<GameFn::random_scaled>(c.n), c.result) << c.drawn << " " << c.n;
    EXPECT_EQ(calls_of(GameFn::rand).size(), draws + 1);
  }
}

}  // namespace
