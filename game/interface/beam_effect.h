// The beam effect that the object animation plays between two objects: a
// line from a first point to a second, drawn three pixels wide and one pixel
// wide in turn, with short strokes marching along it, and a sequence of
// pictures played at the first point. One global record carries it through
// 16 steps (four rounds of four phases); a control over its area redraws it
// whenever the control system redraws that control.
#pragma once

#include <cstdint>

#include "game/interface/points.h"
#include "runtime/machine/guest_record.h"

// The one `BeamEffect` of the game, in zero-filled memory.
inline constexpr std::uint32_t kBeamEffect = 0x6101C0;
// The module's static-destructor record, and its word that says the record
// has been constructed.
inline constexpr std::uint32_t kBeamEffectDestructorRecord = 0x559918;
inline constexpr std::uint32_t kBeamEffectConstructed = 0x559920;
// For object ids 0 to 15 a row of 12 entries of three signed words: dx, dy
// and a value handed back to the caller.
inline constexpr std::uint32_t kObjectAnchorTable = 0x559924;
inline constexpr std::uint32_t kObjectAnchorRowBytes = 72;
inline constexpr std::uint32_t kObjectAnchorEntryBytes = 6;
inline constexpr std::int32_t kLastAnchoredObjectId = 15;
// The resource name of the effect's picture bundle, and the message of the
// end when its picture table finds no memory.
inline constexpr std::uint32_t kBeamPictureBundleName = 0x4F4A7A;
inline constexpr std::uint32_t kBeamNoPictureTableMessage = 0x4F4A9E;
inline constexpr std::uint32_t kBeamNoPictureTableExitCode = 6;

// The effect's steps: four phases of four rounds.
inline constexpr std::int32_t kBeamPhases = 4;
inline constexpr std::int32_t kBeamRounds = 4;
inline constexpr std::int32_t kBeamSteps = kBeamPhases * kBeamRounds;

// Palette indices of the main line and the strokes: the middle line, the
// lines beside it, the middle stroke and the strokes beside it.
inline constexpr std::uint32_t kBeamLineColour = 205;
inline constexpr std::uint32_t kBeamLineSideColour = 166;
inline constexpr std::uint32_t kBeamStrokeColour = 165;
inline constexpr std::uint32_t kBeamStrokeSideColour = 167;

// The pictures are drawn at half size (8.8), their anchor offset puts the
// first point at their centre, and the area marked dirty around the first
// point reaches this far; the effect's control takes it in too.
inline constexpr std::int16_t kBeamPictureScale = 128;
inline constexpr std::int32_t kBeamPictureReachX = 56;
inline constexpr std::int32_t kBeamPictureReachY = 48;

// `BeamEffect` (the fields its routines use).
class BeamEffect : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;

  // The two points' coordinates, copied at set-up.
  constexpr GuestField<std::int16_t> first_x() const { return field<std::int16_t>(0); }
  constexpr GuestField<std::int16_t> first_y() const { return field<std::int16_t>(2); }
  constexpr GuestField<std::int16_t> second_x() const { return field<std::int16_t>(4); }
  constexpr GuestField<std::int16_t> second_y() const { return field<std::int16_t>(6); }
  // The offset of the side lines and strokes: x for a line whose box is at
  // most as wide as high, else y.
  constexpr GuestField<std::int16_t> side_x() const { return field<std::int16_t>(8); }
  constexpr GuestField<std::int16_t> side_y() const { return field<std::int16_t>(10); }
  // n, the number of segments: 8, 16, 32 or 64.
  constexpr GuestField<std::int16_t> segments() const { return field<std::int16_t>(14); }
  constexpr GuestField<std::uint8_t> pictures_loaded() const { return field<std::uint8_t>(16); }
  // One 32-bit picture address per picture.
  constexpr GuestField<std::uint32_t> picture_table() const { return field<std::uint32_t>(20); }
  constexpr GuestField<std::int16_t> picture_count() const { return field<std::int16_t>(24); }
  constexpr GuestField<std::uint8_t> active() const { return field<std::uint8_t>(26); }
  constexpr Point2D first() const { return record<Point2D>(28); }
  constexpr Point2D second() const { return record<Point2D>(32); }
  // The n + 1 points along the line, 0 when there is no array.
  constexpr GuestField<std::uint32_t> points() const { return field<std::uint32_t>(36); }
  constexpr GuestField<std::uint32_t> start_clock() const { return field<std::uint32_t>(40); }
  constexpr GuestField<std::int32_t> phase() const { return field<std::int32_t>(44); }
  constexpr GuestField<std::int32_t> round() const { return field<std::int32_t>(48); }
  // The line's bounding box and its size.
  constexpr GuestField<std::int32_t> min_x() const { return field<std::int32_t>(52); }
  constexpr GuestField<std::int32_t> min_y() const { return field<std::int32_t>(56); }
  constexpr GuestField<std::int32_t> max_y() const { return field<std::int32_t>(60); }
  constexpr GuestField<std::int32_t> max_x() const { return field<std::int32_t>(64); }
  constexpr GuestField<std::int32_t> width() const { return field<std::int32_t>(68); }
  constexpr GuestField<std::int32_t> height() const { return field<std::int32_t>(72); }
  // Handed to the picture draw as its unread fourth argument.
  constexpr GuestField<std::uint32_t> picture_extra() const { return field<std::uint32_t>(76); }
  // The primitives' clip rectangle: x min, y min, x max, y max.
  constexpr std::uint32_t clip() const { return address() + 88; }
  // Set by a draw from the control's handler: the next draw does nothing.
  constexpr GuestField<std::uint8_t> skip_next() const { return field<std::uint8_t>(104); }
};

// The module's static initialiser: registers the destructor record,
// constructs the global record and notes that it is constructed.
void beam_effect_static_init();
// Both points (0, 0), no pictures, inactive, no skip; answers the record.
std::uint32_t beam_effect_construct(std::uint32_t box);
// Destroys the two points; answers the record.
std::uint32_t beam_effect_destruct(std::uint32_t box);

// The point on an object where the effect starts or ends, and the value its
// anchor entry gives (6 for objects without one).
void compute_object_anchor(std::uint32_t sprite, std::uint32_t object, std::uint32_t point,
                           std::uint32_t value, std::int32_t index);
// Starts the effect from `first` to `second`; answers the record. Without
// memory for the points along the line the effect stays inactive.
std::uint32_t setup_beam_effect(std::uint32_t box, std::uint32_t first, std::uint32_t second);
// A control under the screen root over the effect's area whose draw handler
// draws the effect; 0 when there is no memory for it.
std::uint32_t create_beam_effect_control(std::uint32_t first, std::uint32_t second);
// Draws one step and advances; after the 16th the effect ends and its point
// array is released. A flag whose low byte is not 0 makes the next draw
// only clear the skip.
void draw_beam_effect(std::uint32_t box, std::uint32_t flag);
// Loads the effect's picture bundle and fills the picture table, once.
std::uint32_t load_indexed_resource(std::uint32_t box);
