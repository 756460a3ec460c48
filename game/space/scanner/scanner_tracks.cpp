/*
 * Draws the track pixels, heading lines and projectile dots, and remembers where each was put so
 * that the next call can paint it over. Track pixels and lines are remembered in the ShipRecord,
 * dots in ScannerState. World positions are projected afresh on each call, because the picture
 * shifts as the player moves; only the stored screen coordinates can therefore find the old
 * pixels. scanner_draw_marks calls the ship part for ships on the scanner, while
 * scanner_draw_shots walks the shot table by itself.
 */
#include "game/space/scanner/scanner_tracks.h"

#include <optional>

#include "game/binding/game_function.h"
#include "game/space/scanner/scanner_projection.h"
#include "game/space/scanner/scanner_records.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/x87_convert.h"

namespace {

// The point's pixel when it lies inside the cube and on the display.
std::optional<ScannerPoint> pixel_of(const Vec3fValue& world) {
  const std::optional<ScannerPoint> point = scanner_project(world);
  if (!point || !scanner_pixel_on_display(*point, scanner_mark_half_size())) return std::nullopt;
  return point;
}

// Cleared entries are all zero. Only the first two components are tested, so a position with both
// at 0 is skipped whatever its third one is.
bool empty_history_entry(const Vec3fValue& entry) { return entry[0] == 0 && entry[1] == 0; }

void draw_track_pixels(const ShipRecord& ship, std::uint32_t history, std::uint32_t colour) {
  for (std::uint32_t j = 0; j < ShipRecord::kTrackEntries; ++j) {
    const GuestField<std::int32_t> drawn_x = ship.track_pixel_x(j);
    const GuestField<std::int32_t> drawn_y = ship.track_pixel_y(j);
    // Comes before the skips below, so the old pixel disappears even when the entry is empty or
    // has left the display. A skipped entry keeps its stored coordinates, and the same spot is
    // painted over again next time.
    game_call<GameFn::put_pixel_clipped>(drawn_x.get(), drawn_y.get(), kScannerBackground);
    const Vec3fValue entry = Vec3f(history + Vec3f::kBytes * j).get();
    if (empty_history_entry(entry)) continue;
    const std::optional<ScannerPoint> pixel = pixel_of(entry);
    if (!pixel) continue;
    game_call<GameFn::put_pixel_clipped>(pixel->x, pixel->y, colour);
    drawn_x.set(pixel->x);
    drawn_y.set(pixel->y);
  }
}

// The heading line's length: the speed's, unless that is too short to show.
float heading_length(const ShipRecord& ship) {
  double length = static_cast<double>(static_cast<long double>(kHeadingPerSpeed.get()) *
                                      ship.readout_value().get());
  // Written as a negated comparison so that a NaN length also falls back to the resting length.
  if (!(length > kHeadingLeast.get())) length = kScannerRestingHeading;
  return static_cast<float>(length);
}

// Where the ship heads to, along its first two angles.
Vec3fValue heading_tip(const ShipRecord& ship) {
  // The direction routine writes its result through a guest address, so the vector needs room in
  // guest memory.
  const GuestFrame frame(Vec3f::kBytes);
  const Vec3f direction(frame.address());
  game_call<GameFn::angles_to_direction>(direction.address(), heading_length(ship),
                                         ship.angles().angle(0).get(),
                                         ship.angles().angle(1).get());
  const Vec3fValue position = ship.position().get();
  const Vec3fValue step = direction.get();
  return {x87_float_sum(position[0], step[0]), x87_float_sum(position[1], step[1]),
          x87_float_sum(position[2], step[2])};
}

void draw_heading_line(const ShipRecord& ship, std::uint32_t colour) {
  const std::optional<ScannerPoint> tip = scanner_project(heading_tip(ship));
  const std::optional<ScannerPoint> mark = scanner_project(ship.position().get());
  // The last line is erased on every frame until a new one replaces it.
  scanner_erase_heading_line(ship);
  // The tip must lie on the display, while the ship's own point need only be inside the cube. On
  // this return the stored line stays as it was.
  if (!tip || !mark || !scanner_pixel_on_display(*tip, scanner_mark_half_size())) return;
  game_call<GameFn::draw_line_in_clip>(mark->x, mark->y, tip->x, tip->y, kScannerHighlight);
  // Drawn after the line, so the tip shows the ship's colour at the end of the highlight.
  game_call<GameFn::put_pixel_clipped>(tip->x, tip->y, colour);
  const std::int32_t line[4] = {mark->x, mark->y, tip->x, tip->y};
  for (std::uint32_t i = 0; i < 4; ++i) ship.heading_line(i).set(line[i]);
}

}  // namespace

void scanner_erase_heading_line(const ShipRecord& ship) {
  // A first value of 0 stands for no line.
  if (ship.heading_line(0).get() == 0) return;
  game_call<GameFn::draw_line_in_clip>(ship.heading_line(0).get(), ship.heading_line(1).get(),
                                       ship.heading_line(2).get(), ship.heading_line(3).get(),
                                       kScannerBackground);
}

// Resets only the records and paints nothing, so pixels already in the frame stay there and can no
// longer be found by the next drawing.
void scanner_clear_track(const ShipRecord& ship) {
  game_call<GameFn::memset>(ship.track_history(), 0u, ShipRecord::kTrackHistoryBytes);
  game_call<GameFn::memset>(ship.track_pixels(), 0u, ShipRecord::kTrackPixelsBytes);
}

void scanner_draw_ship_track(std::uint32_t ship_address, std::uint32_t history,
                             std::uint32_t colour) {
  const ShipRecord ship(ship_address);
  draw_track_pixels(ship, history, colour);
  draw_heading_line(ship, colour);
}

void scanner_draw_shots() {
  const std::uint32_t table = kSpaceShotTable.get();
  for (std::uint32_t k = 0; k < SpaceShot::kTableEntries; ++k) {
    const GuestField<std::uint32_t> dot = ScannerState::shot_dot(k);
    // Erased before the entry is examined, so the dot of a projectile that is gone disappears too.
    if (dot.get() != 0)
      game_call<GameFn::put_pixel_clipped>(dot.get() >> 16, dot.get() & 0xFFFF,
                                           kScannerBackground);
    const SpaceShot shot(table + SpaceShot::kBytes * k);
    // The position of an entry not in use is never projected.
    const std::optional<ScannerPoint> pixel =
        shot.in_use().get() != 0 ? pixel_of(shot.position().get()) : std::nullopt;
    if (!pixel) {
      // Unlike a track pixel, a dot that is not redrawn is forgotten, so its place is erased just
      // once.
      dot.set(0);
      continue;
    }
    game_call<GameFn::put_pixel_clipped>(pixel->x, pixel->y, kScannerShotDot);
    // Packs the pixel into one value: x = 100 and y = 50 give 0x00640032. A pixel on the display
    // has x of at least 12, so a drawn dot never equals the 0 that means none.
    dot.set(static_cast<std::uint32_t>(pixel->x) << 16 |
            (static_cast<std::uint32_t>(pixel->y) & 0xFFFF));
  }
}
