// One frame of the scanner through its real neighbours: the drawing
// primitives into the frame, the fade test of the ships, the projection of
// the heading lines, the shot table, then the ships leaving the scene.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/binding/game_function.h"
#include "tests/game/space/scanner/scanner_test.h"

namespace {

constexpr std::int32_t kRegionLeft = 152, kRegionTop = 110, kRegionWidth = 36, kRegionHeight = 31;

class ScannerEndToEnd : public ScannerTest {
 protected:
  void SetUp() override {
    ScannerTest::SetUp();
    set_game_clock(5000);
    ScannerState::rating_time.set(5000 + 100);
    ScannerState::blink_time.set(5000);
    selected_ = add_scanner_ship(3, {100, 0, 100}, 'R', 'S');
    other_ = add_scanner_ship(4, {150, 0, 50}, 'T', 'U');
    ship_list().selected().set(selected_.address());
    launch_shot(0, {120, 0, 120});
    launch_shot(5, {130, 0, 80});
  }

  // The panel colour with the grid lines of phase 0 and spacing 16.
  static PixelRows grid_alone() {
    PixelRows rows;
    for (std::int32_t y = kRegionTop; y < kRegionTop + kRegionHeight; ++y) {
      std::string row;
      for (std::int32_t x = kRegionLeft; x < kRegionLeft + kRegionWidth; ++x)
        row += (x - 81) % 16 == 0 || (y - 28) % 16 == 0 ? 'g' : 'b';
      rows.push_back(row);
    }
    return rows;
  }

  ShipRecord selected_{0}, other_{0};
};

TEST_F(ScannerEndToEnd, AFrameDrawsMarksTracksAndDotsAndLeavesTheGridOnceTheShipsAreGone) {
  game_call<GameFn::scanner_draw>();
  // The selected ship (i, blink phase 0) with its heading line ending in its
  // colour R, the other ship outlined in T on its stalk U with its heading
  // line, two shot dots d, over the grid g on the panel colour b.
  // clang-format off
  EXPECT_EQ(region(kRegionLeft, kRegionTop, kRegionWidth, kRegionHeight), (PixelRows{
      "bbbbbbbbbgbbbbbbbbbbbbbbbgbbbbbbbbbb",
      "bbbbbbbbbgbbbbbbbbbbbbbbbgbbbbbbbbbb",
      "bbbbbbbbbgbbbbbbbbbRbbbbbgbbbbbbbbbb",
      "bbbbbbbbbgbbbbbbbbibbbbbbgbbbbbbbbbb",
      "bbbbbbbbbgbbbbbbbibbbbbbbgbbbbbbbbbb",
      "bbbbbbbbbgbbbbbbibbbbbbbbgbbbbbbbbbb",
      "bbbbbbbbbgbbbbbibbbbbbbbbgbbbbbbbbbb",
      "bbbbbbbbbgbbbbibbbbbbbbbbgbbbbbbbbbb",
      "bbbbbbbbbgbbbdbbbbbbbbbbbgbbbbbbbbbb",
      "bbbbbbbbbgbbibbbbbbbbbbbbgbbbbbbbbbb",
      "bbbbbbbiiiiibbbbbbbbbbbbbgbbbbbbbbbb",
      "bbbbbbbiiiiibbbbbbbbbbbbbgbbbbbbbbbb",
      "bbbbbbbiiiiibbbbbbbbbbbbbgbbbTbbbbbb",
      "bbbbbbbiiiiibbbbbbbbbbbbbgbbibbbbbbb",
      "gggggggiiiiigggggggggggggggigggggggg",
      "bbbbbbbbbibbbbbbbbbbbbbbbgibbbbbbbbb",
      "bbbbbbbbbibbbbbdbbbbbbbbbibbbbbbbbbb",
      "bbbbbbbbbibbbbbbbbbbbbbbigbbbbbbbbbb",
      "bbbbbbbbbibbbbbbbbbbbbbibgbbbbbbbbbb",
      "bbbbbbbbbibbbbbbbbbbbbibbgbbbbbbbbbb",
      "bbbbbbbbbibbbbbbbTTTTibbbgbbbbbbbbbb",
      "bbbbbbbbbibbbbbbbTbbiTbbbgbbbbbbbbbb",
      "bbbbbbbbbibbbbbbbTbibTbbbgbbbbbbbbbb",
      "bbbbbbbbbibbbbbbbTbbbTbbbgbbbbbbbbbb",
      "bbbbbbbbbibbbbbbbTTTTTbbbgbbbbbbbbbb",
      "bbbbbbbbbibbbbbbbbbUbbbbbgbbbbbbbbbb",
      "bbbbbbbbbibbbbbbbbbUbbbbbgbbbbbbbbbb",
      "bbbbbbbbbibbbbbbbbbUbbbbbgbbbbbbbbbb",
      "bbbbbbbbbibbbbbbbbbUbbbbbgbbbbbbbbbb",
      "bbbbbbbbbibbbbbbbbbUbbbbbgbbbbbbbbbb",
      "gggggggggigggggggggUgggggggggggggggg",
  }));
  // clang-format on

  for (const ShipRecord& ship : {selected_, other_})
    game_call<GameFn::scanner_erase_ship_marks>(ship.address());
  ship_list().count().set(1);
  ship_list().selected().set(0);
  shot(0).in_use().set(0);
  shot(5).in_use().set(0);
  game_call<GameFn::scanner_draw>();
  EXPECT_EQ(region(kRegionLeft, kRegionTop, kRegionWidth, kRegionHeight), grid_alone());
}

}  // namespace
