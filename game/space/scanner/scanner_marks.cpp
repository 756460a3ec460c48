/*
 * Keeps each ship's place on the scanner in its ShipRecord and paints or erases the ship's square
 * and stalk from there. A frame has to run scanner_erase_all_marks, then scanner_project_ships,
 * then scanner_draw_marks: projecting overwrites the coordinates and the on-scanner byte that
 * erasing relies on, so another order would leave old marks standing. The mark-drawn byte tells
 * the erasing functions whether there is anything to remove. Drawing also feeds the track
 * histories and steps the blink, whose phase and timer are shared in ScannerState.
 */
#include "game/space/scanner/scanner_marks.h"

#include <cstdlib>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/screen/frame_globals.h"
#include "game/space/scanner/scanner_projection.h"
#include "game/space/scanner/scanner_records.h"
#include "game/space/scanner/scanner_tracks.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/machine_arithmetic.h"

namespace {

// A blink timer farther than this from the clock is pulled to it.
constexpr std::int64_t kBlinkTimerReach = 4365;
constexpr std::int32_t kBlinkPeriod = 72;
// Ticks between two track samples.
constexpr std::int32_t kTrackSamplePeriod = 291;

// Guest pointers are 4 bytes wide, so index 3 is read at ships + 12. The index is not checked here
// and must stay below the array's count.
ShipRecord listed_ship(std::uint32_t ships, std::uint32_t index) {
  return ShipRecord(rd32(ships + 4 * index));
}

// The mark's square goes through the unclipped rectangle fill: it is drawn
// and erased only where it lies inside the frame, so that a damaged scale
// writes nothing beside it.
bool square_in_frame(std::int32_t x, std::int32_t y, std::int32_t half) {
  // 64-bit sums cannot overflow for any 32-bit input. With a half size of 2, x = 637 reaches
  // column 639 and passes, while x = 638 would reach 640, so the whole square is left out rather
  // than clipped.
  const std::int64_t h = half;
  return x - h >= 0 && y - h >= 0 && x + h < std::int64_t{kFrameWidth} &&
         y + h < std::int64_t{kFrameHeight};
}

void fill_square(std::int32_t x, std::int32_t y, std::int32_t half, std::uint32_t colour) {
  if (!square_in_frame(x, y, half)) return;
  game_call<GameFn::fill_screen_rect>(x - half, y - half, x + half, y + half,
                                      static_cast<std::uint8_t>(colour));
}

// One filled square removes both kinds of mark, because it also covers the outline. The half size
// is read anew, so marks must be erased before a zoom changes it, or the square would no longer
// match what was drawn.
void erase_mark(const ShipRecord& ship) {
  const std::int32_t half = scanner_mark_half_size();
  const std::int32_t x = ship.scanner_x().get();
  const std::int32_t y = ship.scanner_y().get();
  game_call<GameFn::draw_vline>(x, wrapping_add(y, half), ship.stalk_foot_y().get(),
                                kScannerBackground);
  fill_square(x, y, half, kScannerBackground);
}

void draw_selected_mark(const ShipRecord& ship) {
  // The blink swaps two colours and never hides the mark: phase 1 shows the ship's own colour,
  // phase 0 the highlight.
  const std::uint32_t colour = ScannerState::blink_phase.get() == 1
                                   ? static_cast<std::uint32_t>(ship.colour().get())
                                   : kScannerHighlight;
  const std::int32_t half = scanner_mark_half_size();
  const std::int32_t x = ship.scanner_x().get();
  const std::int32_t y = ship.scanner_y().get();
  game_call<GameFn::draw_vline>(x, wrapping_add(y, half), ship.stalk_foot_y().get(), colour);
  fill_square(x, y, half, colour);
}

void draw_outlined_mark(const ShipRecord& ship) {
  const std::int32_t half = scanner_mark_half_size();
  const std::int32_t x = ship.scanner_x().get();
  const std::int32_t y = ship.scanner_y().get();
  const auto outline = static_cast<std::uint32_t>(ship.colour().get());
  const std::int32_t left = wrapping_sub(x, half), right = wrapping_add(x, half);
  const std::int32_t top = wrapping_sub(y, half), bottom = wrapping_add(y, half);
  // The stalk starts on the square's bottom row and is drawn first, so the outline covers its top
  // pixel. With y = 50 and a half size of 2 the square spans rows 48 to 52 and the stalk begins at
  // 52.
  game_call<GameFn::draw_vline>(x, bottom, ship.stalk_foot_y().get(), ship.stalk_colour().get());
  game_call<GameFn::draw_vline>(left, top, bottom, outline);
  game_call<GameFn::draw_vline>(right, top, bottom, outline);
  game_call<GameFn::fill_hspan>(top, left, right, outline);
  game_call<GameFn::fill_hspan>(bottom, left, right, outline);
}

// Once its sample time has passed, the ship's position joins the history
// as the newest of five entries.
void sample_track(const ShipRecord& ship) {
  if (game_clock_until(ship.next_track_sample().get()) >= 0) return;
  constexpr std::uint32_t kKept = ShipRecord::kTrackHistoryBytes - Vec3f::kBytes;
  // Moves the four newer entries down over the oldest one. Source and destination overlap, which
  // is why this is a memmove.
  game_call<GameFn::memmove>(ship.track_history(), ship.track_history() + Vec3f::kBytes, kKept);
  ship.track_entry(ShipRecord::kTrackEntries - 1).set(ship.position().get());
  // Counted from the present clock, not from the missed time, so a long pause yields one sample
  // and no burst of late ones.
  ship.next_track_sample().set(game_clock_after(kTrackSamplePeriod));
}

// A timer far ahead of the clock would freeze the blink until the clock caught up. Pulled to the
// clock, it runs out as soon as the clock moves on.
void pull_blink_timer_to_clock() {
  const std::int64_t distance = game_clock_until(ScannerState::blink_time.get());
  if (std::llabs(distance) > kBlinkTimerReach)
    ScannerState::blink_time.set(static_cast<std::int32_t>(game_clock()));
}

void step_blink() {
  if (game_clock_until(ScannerState::blink_time.get()) >= 0) return;
  ScannerState::blink_time.set(game_clock_after(kBlinkPeriod));
  ScannerState::blink_phase.set(ScannerState::blink_phase.get() ^ 1);
}

}  // namespace

void scanner_init() {
  const ShipList list(kShipListPointer.get());
  for (std::uint32_t i = 0; i < list.ships_to_walk(); ++i) {
    const ShipRecord ship(list.ship(i).get());
    const std::int32_t colour =
        scanner_kind_colour(static_cast<std::int8_t>(ship.kind().get())).get();
    game_call<GameFn::scanner_init_ship>(ship.address(), colour, colour);
  }
  // A row of 0 ends the strip table, so the zeroed table reads as empty from its first entry.
  game_call<GameFn::memset>(ScannerState::kStripTable, 0u, ScannerState::kStripTableBytes);
  // scanner_project measures from this position, so it needs a value before the first grid
  // drawing.
  ScannerState::last_position.set(ShipRecord(list.player().get()).position().get());
}

void scanner_init_ship(std::uint32_t ship_address, std::int32_t box_colour,
                       std::int32_t stalk_colour) {
  const ShipRecord ship(ship_address);
  // A time of 0 has passed once the clock is beyond 0, so the first drawing of the mark takes a
  // sample right away.
  ship.next_track_sample().set(0);
  ship.scanner_mark_drawn().set(0);
  ship.colour().set(box_colour);
  ship.stalk_colour().set(stalk_colour);
  ship.scanner_x().set(0);
  ship.scanner_y().set(0);
  ship.stalk_foot_x().set(0);
  ship.stalk_foot_y().set(0);
  scanner_clear_track(ship);
}

void scanner_project_ships(std::uint32_t ships, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) {
    const ShipRecord ship = listed_ship(ships, i);
    const std::optional<ScannerPoint> point = scanner_project(ship.position().get());
    // The fade test runs only for ships inside the cube, and only the low byte of its result
    // counts.
    if (!point || (game_call<GameFn::ship_is_faded_out>(ship.address()) & 0xFF) == 1) {
      ship.on_scanner().set(0);
      continue;
    }
    ship.scanner_x().set(point->x);
    ship.stalk_foot_x().set(point->x);
    ship.scanner_y().set(point->y);
    ship.stalk_foot_y().set(point->floor_y);
    // A ship inside the cube gets new coordinates even when its mark does not fit the display;
    // this byte alone keeps it from being drawn.
    ship.on_scanner().set(scanner_mark_on_display(*point, scanner_mark_half_size()) ? 1 : 0);
  }
}

void scanner_draw_marks(std::uint32_t ships, std::uint32_t count) {
  pull_blink_timer_to_clock();
  const std::uint32_t selected = ShipList(kShipListPointer.get()).selected().get();
  for (std::uint32_t i = 0; i < count; ++i) {
    const ShipRecord ship = listed_ship(ships, i);
    if (ship.on_scanner().get() == 0) continue;
    if (ship.address() == selected)
      draw_selected_mark(ship);
    else
      draw_outlined_mark(ship);
    const std::int32_t half = scanner_mark_half_size();
    const std::int32_t x = ship.scanner_x().get();
    // The rectangle runs from the square's top to the stalk's foot and so covers the whole mark.
    game_call<GameFn::mark_rect_dirty>(wrapping_sub(x, half),
                                       wrapping_sub(ship.scanner_y().get(), half),
                                       wrapping_add(x, half), ship.stalk_foot_y().get());
    ship.scanner_mark_drawn().set(1);
    game_call<GameFn::scanner_draw_ship_track>(ship.address(), ship.track_history(),
                                               ship.colour().get() & 0xFF);
    // Sampling follows the track drawing, so a new position first shows as a track pixel on the
    // next call.
    sample_track(ship);
  }
  // Stepped once per call, after the loop, so the phase cannot change while marks are being drawn.
  step_blink();
}

void scanner_erase_all_marks(std::uint32_t ships, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) {
    const ShipRecord ship = listed_ship(ships, i);
    if (ship.on_scanner().get() == 0) continue;
    if (ship.scanner_mark_drawn().get() != 0) erase_mark(ship);
    ship.scanner_mark_drawn().set(0);
  }
}

void scanner_erase_ship_marks(std::uint32_t ship_address) {
  const ShipRecord ship(ship_address);
  if (ship.on_scanner().get() == 0) return;
  const bool scanner_showing =
      Mode7Screen(kMode7ScreenPointer.get()).scanner_shown().get() == 1 &&
      kCurrentSpaceScreen.get() == kMode7SpaceScreen;
  // Without the scanner on screen the frame holds other things at these coordinates, so nothing is
  // painted. The flag is cleared in either case, which keeps a later erase from touching that
  // spot.
  if (ship.scanner_mark_drawn().get() != 0 && scanner_showing) erase_mark(ship);
  ship.scanner_mark_drawn().set(0);
  game_call<GameFn::mark_rect_dirty>(ScannerArea::left, ScannerArea::top, ScannerArea::right,
                                     ScannerArea::bottom);
}
