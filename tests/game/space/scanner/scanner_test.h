// The space test bench with the real frame and drawing primitives, set up
// for the scanner: a cube of 1,000 world units drawn at 5 units a pixel
// across and up and 20 along the depth, a grid spacing of 16, marks of half
// size 2, the player's ship at the origin where the last grid drawing saw
// it, and the mode-7 toggle of the category-1/2 systems faked. Ship colours
// are capital letters, which the frame reads back as themselves.
#pragma once

#include <cstdint>

#include "game/space/scanner/scanner_records.h"
#include "tests/game/space/panel_test.h"

class ScannerTest : public PanelTest {
 protected:
  void SetUp() override;
  // The scale above, the constants of the grid, the strip and the heading
  // lines, and a good picture.
  static void set_standard_scale();

  static constexpr std::int32_t kRange = 1000;
  static constexpr std::int32_t kHalfRange = kRange / 2;
  static constexpr std::int32_t kHalfSize = 2;

  // A ship of the scene at `position` with the scanner colours `colour` and
  // `stalk`, as scanner_init_ship leaves it.
  ShipRecord add_scanner_ship(std::uint8_t kind, const Vec3fValue& position, char colour,
                              char stalk);
  ShipRecord player() const { return player_; }

  // Runs the game function with the ShipList's pointer array and count.
  template <GameFn Function>
  static void call_with_ships() {
    game_call<Function>(ship_list().ship(0).address(), ship_list().count().get());
  }

  // Shots in flight of the shot table (at most 100).
  static SpaceShot shot(std::uint32_t index) {
    return SpaceShot(kSpaceShotTable.get() + SpaceShot::kBytes * index);
  }
  static void launch_shot(std::uint32_t index, const Vec3fValue& position);

  // Every row of the frame clean again; the pixels stay.
  static void clean_rows();
  // How many pixels of the frame hold the colour.
  static std::uint32_t pixels_of(std::uint8_t colour);

 private:
  ShipRecord player_{0};
};
