// The bar gauge over a recording `draw_picture`: the picture's header, the
// colour of each two-row band for levels and marks in and out of range,
// the rows of a band in order, and the dirty rectangle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/registry/registry.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/script_test.h"

namespace {

// The three patterns of the game's data and the letter a test shows each
// band drawn from them as: empty, filled above the mark, filled at or below.
struct Pattern {
  std::uint32_t address;
  char letter;
};
constexpr Pattern kPatterns[] = {{0x55975C, 'E'}, {0x559768, 'A'}, {0x559774, 'B'}};
constexpr std::uint32_t kBandBytes = 10;

class GaugeBarTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    for (const Pattern& pattern : kPatterns)
      for (std::uint32_t i = 0; i < kBandBytes; ++i)
        wr8(pattern.address + i, static_cast<std::uint8_t>(pattern.letter + i));
    fake_neighbour(GameFn::mark_rect_dirty);
    fake_neighbour(GameFn::draw_picture, [this](const RecordedCall& call) {
      const std::uint32_t picture = call.arguments[2];
      width_ = rd16(picture);
      height_ = rd16(picture + 2);
      pixels_.clear();
      for (std::uint32_t i = 0; i < 250; ++i)
        pixels_.push_back(static_cast<char>(rd8(picture + 4 + i)));
      return 0u;
    });
  }

  // One letter per band, top band first; fails on a band that is not a
  // whole pattern copied in order.
  std::string bands() const {
    std::string letters;
    for (std::size_t band = 0; band < 25; ++band) {
      const char first = pixels_[band * kBandBytes];
      for (std::uint32_t i = 0; i < kBandBytes; ++i)
        EXPECT_EQ(pixels_[band * kBandBytes + i], static_cast<char>(first + i)) << "band " << band;
      letters += first;
    }
    return letters;
  }

  std::uint16_t width_ = 0, height_ = 0;
  std::vector<char> pixels_;
};

TEST_F(GaugeBarTest, BandsFollowTheValueAndTheMark) {
  const struct {
    std::int32_t value, mark;
    std::string bands;
  } cases[] = {
      {100, 20, std::string(20, 'A') + std::string(5, 'B')},
      {0, 20, std::string(25, 'E')},
      {0, -10, std::string(25, 'E')},
      {50, 60, std::string(13, 'E') + std::string(12, 'B')},
      {60, 20, std::string(10, 'E') + std::string(10, 'A') + std::string(5, 'B')},
      {3, 0, std::string(25, 'E')},
      {4, 0, std::string(24, 'E') + "A"},
      {-5, -50, std::string(25, 'E')},
      {250, 20, std::string(20, 'A') + std::string(5, 'B')},
      {100, 100, std::string(25, 'B')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "value " << c.value << " mark " << c.mark);
    pixels_.clear();
    game_call<GameFn::draw_gauge_bar>(7, 9, c.value, c.mark);
    ASSERT_EQ(pixels_.size(), 250u);
    EXPECT_EQ(width_, 5);
    EXPECT_EQ(height_, 50);
    EXPECT_EQ(bands(), c.bands);
  }
}

TEST_F(GaugeBarTest, DrawsAtItsCornerAndMarksItsRectangle) {
  const std::uint32_t esp = g_cpu.esp;
  game_call<GameFn::draw_gauge_bar>(200, 426, 50, 20);
  const auto drawn = calls_of(GameFn::draw_picture);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].arguments[0], 200u);
  EXPECT_EQ(drawn[0].arguments[1], 426u);
  EXPECT_LT(drawn[0].arguments[2], esp);
  const auto dirty = calls_of(GameFn::mark_rect_dirty);
  ASSERT_EQ(dirty.size(), 1u);
  EXPECT_EQ(std::vector<std::uint32_t>(dirty[0].arguments.begin(), dirty[0].arguments.begin() + 4),
            (std::vector<std::uint32_t>{200, 426, 204, 475}));
  EXPECT_EQ(g_cpu.esp, esp);
}

}  // namespace
