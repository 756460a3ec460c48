/*
 * Builds the bench shared by the scanner tests: scale, shot table and player's ship go into game
 * memory, and small helpers add ships and shots or inspect the frame. Ships pass through
 * scanner_init_ship, so a test starts from the state the game itself would give them. Pixel counts
 * read the frame bytes, while cleaning rows touches just the two dirty-row tables.
 */
#include "tests/game/space/scanner/scanner_test.h"

#include "game/binding/game_function.h"
#include "game/screen/frame_globals.h"
#include "runtime/machine/guest_memory.h"
#include "tests/support/video_fixture.h"

void ScannerTest::SetUp() {
  PanelTest::SetUp();
  set_standard_scale();
  // The table must exist before shot() or launch_shot(), which compute addresses from this pointer
  // without checking the index.
  kSpaceShotTable.set(allocate(SpaceShot::kBytes * SpaceShot::kTableEntries));
  fake_neighbour(GameFn::mode7_toggle_groups_1_2);
  player_ = add_scanner_ship(kPlayerShipKind, {0, 0, 0}, 'P', 'Q');
}

void ScannerTest::set_standard_scale() {
  const ScannerScale scale = ScannerState::scale;
  scale.range().set(kRange);
  scale.grid_spacing().set(16);
  scale.across_divisor().set(5.0f);
  scale.height_divisor().set(5.0f);
  scale.depth_across_divisor().set(20.0f);
  scale.depth_up_divisor().set(20.0f);
  scale.mark_half_size().set(kHalfSize);
  kGridPhasePerUnit.set(0.2);
  kStripUnitsPerPhase.set(10.0);
  kStripSlope.set(0.5);
  kHeadingPerSpeed.set(10.0f);
  kHeadingLeast.set(0.0);
  ScannerState::good_rating.set(1);
  ScannerState::quality.set(100);
}

ShipRecord ScannerTest::add_scanner_ship(std::uint8_t kind, const Vec3fValue& position,
                                         char colour, char stalk) {
  const ShipRecord ship = add_ship({.kind = kind, .position = position});
  game_call<GameFn::scanner_init_ship>(ship.address(), std::int32_t{colour}, std::int32_t{stalk});
  return ship;
}

void ScannerTest::launch_shot(std::uint32_t index, const Vec3fValue& position) {
  shot(index).in_use().set(1);
  shot(index).position().set(position);
}

std::uint32_t ScannerTest::pixels_of(std::uint8_t colour) {
  std::uint32_t count = 0;
  for (std::uint32_t i = 0; i < kFrameBytes; ++i)
    if (rd8(VideoFixture::kFrame + i) == colour) ++count;
  return count;
}

void ScannerTest::clean_rows() {
  for (std::uint32_t y = 0; y < kFrameTableRows; ++y) {
    // A row is clean when its low mark and its end mark both hold their empty values.
    wr32(kDirtyLow + 4 * y, kEmptyLow);
    wr32(kDirtyEnd + 4 * y, kEmptyEnd);
  }
}
