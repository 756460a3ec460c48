#include "runtime/machine/random_input.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "runtime/machine/host_pointer.h"

namespace {

std::vector<RandomInputStep> steps_of(const RandomInputSettings& settings, std::size_t count,
                                      int width = 640, int height = 480) {
  RandomInput input(settings);
  std::vector<RandomInputStep> steps;
  for (std::size_t i = 0; i < count; ++i) steps.push_back(input.next(width, height));
  return steps;
}

const RandomInputSettings kSettings{20261217, {{300, 160}, {25, 190}, {639, 479}}};

bool near_a_spot(const RandomInputStep& press, const std::vector<PicturePoint>& spots) {
  for (const PicturePoint& spot : spots)
    if (std::abs(press.x - spot.x) <= 3 && std::abs(press.y - spot.y) <= 3) return true;
  return false;
}

}  // namespace

TEST(RandomInputSettings, ReadSeedAndSpots) {
  struct Case {
    const char* text;
    std::optional<std::uint64_t> seed;  // none: the text does not read
    std::vector<PicturePoint> spots;
  };
  const Case cases[] = {
      {"42", 42, {}},
      {"18446744073709551615", 18446744073709551615ull, {}},
      {"7;1,2;630,470", 7, {{1, 2}, {630, 470}}},
      {"", std::nullopt, {}},
      {"x", std::nullopt, {}},
      {"-1", std::nullopt, {}},
      {"12x", std::nullopt, {}},
      {"5;", std::nullopt, {}},
      {"5;1", std::nullopt, {}},
      {"5;1,2,3", std::nullopt, {}},
      {"5;1,2;", std::nullopt, {}},
      {"5;-1,2", std::nullopt, {}},
  };
  for (const Case& c : cases) {
    const std::optional<RandomInputSettings> settings = read_random_input_settings(c.text);
    ASSERT_EQ(settings.has_value(), c.seed.has_value()) << c.text;
    if (!settings) continue;
    EXPECT_EQ(settings->seed, *c.seed) << c.text;
    EXPECT_EQ(settings->spots, c.spots) << c.text;
  }
}

// A failure found by a seed is played again from the seed: the same steps,
// whatever else runs; only the picture's size moves the points, never the
// steps after them.
TEST(RandomInput, ASeedGivesTheSameStepsEveryTime) {
  const std::vector<RandomInputStep> steps = steps_of(kSettings, 3000);
  EXPECT_EQ(steps_of(kSettings, 3000), steps);
  EXPECT_NE(steps_of({kSettings.seed + 1, kSettings.spots}, 3000), steps);

  const std::vector<RandomInputStep> small = steps_of(kSettings, 3000, 320, 200);
  ASSERT_EQ(small.size(), steps.size());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(small[i].wait, steps[i].wait) << i;
    EXPECT_EQ(small[i].action, steps[i].action) << i;
    EXPECT_EQ(small[i].buttons, steps[i].buttons) << i;
    EXPECT_EQ(small[i].make_code, steps[i].make_code) << i;
  }
}

// Every press is let go of before the next, a drag's motions come while it
// holds, every key is let go of at once; presses lie in the picture, about
// half of them on the spots; and the stream has every kind of input.
TEST(RandomInput, StepsAreWholeClicksDragsAndKeysInThePicture) {
  const int width = 320, height = 200;
  const std::vector<RandomInputStep> steps = steps_of(kSettings, 20000, width, height);
  std::optional<RandomInputStep> held_press, held_key;
  int presses = 0, on_spots = 0, drags = 0, motions_while_held = 0;
  std::set<std::uint32_t> buttons;
  std::set<std::uint8_t> keys;
  for (const RandomInputStep& step : steps) {
    ASSERT_GE(step.wait, 1);
    ASSERT_LE(step.wait, kLongestRandomWait);
    ASSERT_FALSE(held_key && step.action != RandomInputAction::key_up);
    switch (step.action) {
      case RandomInputAction::press:
        ASSERT_FALSE(held_press);
        ASSERT_TRUE(step.x >= 0 && step.x < width && step.y >= 0 && step.y < height)
            << step.x << "," << step.y;
        held_press = step;
        motions_while_held = 0;
        ++presses;
        on_spots += near_a_spot(step, kSettings.spots);
        buttons.insert(step.buttons);
        break;
      case RandomInputAction::release:
        ASSERT_TRUE(held_press);
        ASSERT_EQ(step.buttons, held_press->buttons);
        drags += motions_while_held > 0;
        held_press.reset();
        break;
      case RandomInputAction::motion:
        motions_while_held += held_press.has_value();
        break;
      case RandomInputAction::key_down:
        ASSERT_FALSE(held_press);
        held_key = step;
        keys.insert(step.make_code);
        break;
      case RandomInputAction::key_up:
        ASSERT_TRUE(held_key);
        ASSERT_EQ(step.make_code, held_key->make_code);
        held_key.reset();
        break;
    }
  }
  // The spots are two of the picture's points and one past it, on its
  // corner: a third of the points drawn on a spot (a sixth of them all)
  // lie far off any spot.
  EXPECT_GT(on_spots, presses * 25 / 100);
  EXPECT_LT(on_spots, presses * 45 / 100);
  EXPECT_GT(drags, presses / 5);
  EXPECT_EQ(buttons,
            (std::set<std::uint32_t>{kLeftButton, kRightButton, kLeftButton | kRightButton}));
  for (const std::uint8_t key : {0x01, 0x1C, 0x3B, 0x58, 0x1E, 0x02, 0x48, 0x50})
    EXPECT_TRUE(keys.count(key)) << std::hex << int{key};
}
