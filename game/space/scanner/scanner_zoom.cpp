/*
 * Steps the scanner's scale by a factor of two either way and starts the ship tracks afresh. Both
 * commands run one routine with a constant step record. The grid and mark calls come before the
 * rescale, so they still work with the old scale. The camera zoom factor moves last.
 */
#include "game/space/scanner/scanner_zoom.h"

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/space/scanner/scanner_records.h"
#include "game/space/scanner/scanner_tracks.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/machine_arithmetic.h"
#include "runtime/machine/x87_convert.h"

namespace {

struct ZoomStep {
  // The cube's size is multiplied by it, the grid spacing by its inverse.
  float factor;
  // The step goes no further once the spacing has reached this bound.
  bool (*at_bound)(std::int32_t spacing);
  std::int32_t mark_growth;
  GuestField<float> camera_step;
};

// A spacing of 8 still passes the test and becomes 4; the next call finds 4 and changes nothing.
constexpr ZoomStep kZoomOut{2.0f, [](std::int32_t spacing) { return spacing <= 4; }, -1,
                            kZoomOutCameraStep};
constexpr ZoomStep kZoomIn{0.5f, [](std::int32_t spacing) { return spacing >= 64; }, 1,
                           kZoomInCameraStep};

void rescale(const ZoomStep& step) {
  const ScannerScale scale = ScannerState::scale;
  const long double factor = step.factor;
  scale.zoom_factor().set(step.factor);
  scale.range().set(x87_truncate<std::int32_t>(scale.range().get() * factor));
  // The conversion truncates, so halving an odd spacing loses the fraction: 5 zooms out to 2, and
  // zooming back in gives 4.
  scale.grid_spacing().set(x87_truncate<std::int32_t>(scale.grid_spacing().get() * (1 / factor)));
  for (std::uint32_t i = 0; i < ScannerScale::kDivisors; ++i)
    scale.divisor(i).set(static_cast<float>(scale.divisor(i).get() * factor));
  scale.mark_half_size().set(wrapping_add(scale.mark_half_size().get(), step.mark_growth));
}

// Erases what the ship's track showed and empties it.
void restart_track(const ShipRecord& ship) {
  // The pixels are painted over at their stored positions, so this has to run before the track is
  // cleared.
  for (std::uint32_t j = 0; j < ShipRecord::kTrackEntries; ++j)
    game_call<GameFn::put_pixel_clipped>(ship.track_pixel_x(j).get(), ship.track_pixel_y(j).get(),
                                         kScannerBackground);
  scanner_erase_heading_line(ship);
  scanner_clear_track(ship);
}

void zoom(const ZoomStep& step) {
  if (step.at_bound(ScannerState::scale.grid_spacing().get())) return;
  const ShipList list(kShipListPointer.get());
  const std::uint32_t ships = list.ship(0).address();
  const std::uint32_t count = list.ships_to_walk();
  if (Mode7Screen(kMode7ScreenPointer.get()).scanner_shown().get() != 0) {
    game_call<GameFn::scanner_draw_grid>(ships, count);
    game_call<GameFn::scanner_erase_all_marks>(ships, count);
  }
  rescale(step);
  for (std::uint32_t i = 0; i < count; ++i) restart_track(ShipRecord(list.ship(i).get()));
  // Reached only when the scale changed, so camera and scanner step together.
  // camera_follow_selected_ship multiplies the ship's size by this factor.
  kCameraZoomFactor.set(x87_float_sum(kCameraZoomFactor.get(), step.camera_step.get()));
}

}  // namespace

void scanner_zoom_out() { zoom(kZoomOut); }

void scanner_zoom_in() { zoom(kZoomIn); }
