// The scanner's globals: its picture quality and timers, the scale of its
// cube, the strip spans and grid phases of the last grid drawing, the
// projectile dots, and the constants of the game's data it reads. The
// per-ship fields (mark, stalk, track) are part of the ShipRecord.
#pragma once

#include <cstdint>

#include "game/records/vector_records.h"
#include "runtime/machine/guest_record.h"

// `ScannerScale`: the size of the scanner cube and how world units map to
// pixels. Only the zoom commands change it.
class ScannerScale : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;

  // Edge of the cube in world units; half of it is `range >> 1`.
  constexpr GuestField<std::int32_t> range() const { return field<std::int32_t>(0); }
  // Pixels between grid lines.
  constexpr GuestField<std::int32_t> grid_spacing() const { return field<std::int32_t>(4); }
  // World units per pixel: x across, z up, y as sideways and upward shift.
  constexpr GuestField<float> across_divisor() const { return field<float>(8); }
  constexpr GuestField<float> height_divisor() const { return field<float>(12); }
  constexpr GuestField<float> depth_across_divisor() const { return field<float>(16); }
  constexpr GuestField<float> depth_up_divisor() const { return field<float>(20); }
  // 2.0 after a zoom out, 0.5 after a zoom in.
  constexpr GuestField<float> zoom_factor() const { return field<float>(24); }
  // A mark is a square of 2B + 1 pixels.
  constexpr GuestField<std::int32_t> mark_half_size() const { return field<std::int32_t>(28); }

  // The four divisors in the order above.
  static constexpr std::uint32_t kDivisors = 4;
  constexpr GuestField<float> divisor(std::uint32_t index) const {
    return field<float>(8 + 4 * index);
  }
};

// One span of the depth strip as drawn; a row of 0 ends the table.
class ScannerStrip : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 12;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::int32_t> x1() const { return field<std::int32_t>(0); }
  constexpr GuestField<std::int32_t> x2() const { return field<std::int32_t>(4); }
  constexpr GuestField<std::int32_t> row() const { return field<std::int32_t>(8); }
};

struct ScannerState {
  // 0 to 100, and whether the last rating was good.
  static constexpr GuestField<std::int32_t> quality{0x567AE0};
  static constexpr GuestField<std::uint8_t> good_rating{0x567AE4};
  // 0 or 1: the selected ship's mark shows its own colour in phase 1.
  static constexpr GuestField<std::uint8_t> blink_phase{0x567AE5};
  static constexpr ScannerScale scale{0x567AE8};
  // Clock times of the next quality rating and of the next blink.
  static constexpr GuestField<std::int32_t> rating_time{0x610F20};
  static constexpr GuestField<std::int32_t> blink_time{0x610F24};
  // The player's position at the last grid drawing, and the movement since
  // the drawing before (old minus new).
  static constexpr Vec3f last_position{0x6110B8};
  static constexpr Vec3f movement{0x6110C4};
  // Grid phases in pixels, across (x), down the panel (z) and along the
  // strip (y), each kept in 0..grid spacing, and the same truncated.
  static constexpr GuestField<float> phase(std::uint32_t axis) {
    return GuestField<float>(0x611280 + 4 * axis);
  }
  static constexpr GuestField<std::int32_t> whole_phase(std::uint32_t axis) {
    return GuestField<std::int32_t>(0x61128C + 4 * axis);
  }
  static constexpr std::uint32_t kPhaseAcross = 0;
  static constexpr std::uint32_t kPhaseDown = 1;
  static constexpr std::uint32_t kPhaseAlong = 2;

  // The strip's spans; entry kStripSpans is the end slot that takes the
  // ending entry of a full table.
  static constexpr std::uint32_t kStripSpans = 35;
  static constexpr std::uint32_t kStripTable = 0x6110D0;
  static constexpr std::uint32_t kStripTableBytes = ScannerStrip::kBytes * kStripSpans;
  static constexpr ScannerStrip strip(std::uint32_t index) {
    return ScannerStrip(kStripTable + ScannerStrip::kBytes * index);
  }

  // One dot per shot-table entry: X << 16 | Y of the pixel drawn, 0 none.
  static constexpr GuestField<std::uint32_t> shot_dot(std::uint32_t shot) {
    return GuestField<std::uint32_t>(0x610F28 + 4 * shot);
  }
};

inline std::int32_t scanner_mark_half_size() {
  return ScannerState::scale.mark_half_size().get();
}

// Of the game's data: the mark colour of each ship kind, indexed by the
// kind byte taken as signed.
inline constexpr GuestField<std::int32_t> scanner_kind_colour(std::int8_t kind) {
  return GuestField<std::int32_t>(0x567B08 + 4 * static_cast<std::uint32_t>(kind));
}

// Of the game's data: doubles that turn the player's movement into grid
// phase steps (x and z times the first, y over the second), and the slope of
// the depth strip.
inline constexpr GuestField<double> kGridPhasePerUnit{0x4FC1C4};
inline constexpr GuestField<double> kStripUnitsPerPhase{0x4FC1CC};
inline constexpr GuestField<double> kStripSlope{0x4FC1D4};
// Of the game's data: the camera distance steps of zooming out and in.
inline constexpr GuestField<float> kZoomOutCameraStep{0x4FC1DC};
inline constexpr GuestField<float> kZoomInCameraStep{0x4FC1E0};
// Of the game's data: heading-line length per unit of speed, and the length
// that must be exceeded, else the line is kScannerRestingHeading long.
inline constexpr GuestField<float> kHeadingPerSpeed{0x4FC1E4};
inline constexpr GuestField<double> kHeadingLeast{0x4FC1E8};
inline constexpr double kScannerRestingHeading = 200.0;

// 1 while the ship view may draw its box around the selected ship; a good
// rating sets it, a poor one clears it.
inline constexpr GuestField<std::int32_t> kScannerBoxAllowed{0x567F94};

// Colours of the scanner.
inline constexpr std::uint32_t kScannerBackground = 130;
inline constexpr std::uint32_t kScannerLines = 131;
inline constexpr std::uint32_t kScannerHighlight = 133;
inline constexpr std::uint32_t kScannerShotDot = 164;

// The area the grid drawing marks dirty: the panel square, the strip and
// the cube's edges.
struct ScannerArea {
  static constexpr std::int32_t left = 4, top = 23, right = 273, bottom = 267;
};
