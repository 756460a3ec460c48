// Sprite paths: the waypoints a sprite walks along, the functions that give a
// sprite a path, set its end-of-walk callback and free it, and the path step
// of the scene update that moves a walking sprite one stride.
#pragma once

#include <cstdint>

#include "game/records/sprite_record.h"
#include "runtime/machine/guest_record.h"
#include "runtime/machine/machine_arithmetic.h"

// `SpritePathPoint` (16 bytes): one waypoint, copied from the caller's array.
class SpritePathPoint : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 16;
  using GuestRecord::GuestRecord;

  // The screen point of the sprite's anchor at this waypoint.
  constexpr GuestField<std::int32_t> x() const { return field<std::int32_t>(0); }
  constexpr GuestField<std::int32_t> y() const { return field<std::int32_t>(4); }
  // The sequence shown on the leg that ends here (0..11 in walking set 0).
  constexpr GuestField<std::int16_t> walking_sequence() const { return field<std::int16_t>(8); }
  // An object that stops the walk once the sprite passed this waypoint.
  constexpr GuestField<std::int16_t> key() const { return field<std::int16_t>(12); }
  // The sprite's 8.8 scale here.
  constexpr GuestField<std::int16_t> scale() const { return field<std::int16_t>(14); }
};

// `SpritePath` (32 bytes), held by a walking sprite.
class SpritePath : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 32;
  // Walking sets hold this many sequences each.
  static constexpr std::int32_t kSequencesPerWalkingSet = 12;
  using GuestRecord::GuestRecord;

  // The walk's current point: the sprite's anchor.
  constexpr GuestField<std::int16_t> x() const { return field<std::int16_t>(0); }
  constexpr GuestField<std::int16_t> y() const { return field<std::int16_t>(2); }
  // The sprite's shown size, kept by the frame commands of its script.
  constexpr GuestField<std::int16_t> shown_width() const { return field<std::int16_t>(4); }
  constexpr GuestField<std::int16_t> shown_height() const { return field<std::int16_t>(6); }
  // The waypoint walked to (1 at the start), and the number of waypoints.
  constexpr GuestField<std::int32_t> target() const { return field<std::int32_t>(8); }
  constexpr GuestField<std::int32_t> count() const { return field<std::int32_t>(12); }
  constexpr GuestField<std::uint32_t> waypoints() const { return field<std::uint32_t>(16); }
  constexpr GuestField<std::int32_t> walking_set() const { return field<std::int32_t>(20); }
  // Guest code called with the sprite's linked record when the walk ends.
  constexpr GuestField<std::uint32_t> end_callback() const { return field<std::uint32_t>(24); }
  // Stored with the callback, never read.
  constexpr GuestField<std::uint32_t> reserved() const { return field<std::uint32_t>(28); }

  SpritePathPoint waypoint(std::int32_t index) const {
    return SpritePathPoint(waypoints().get() +
                           static_cast<std::uint32_t>(index) * SpritePathPoint::kBytes);
  }
  // The sequence shown on the leg that ends at waypoint `index`.
  std::int32_t walking_sequence_to(std::int32_t index) const {
    return wrapping_add(waypoint(index).walking_sequence().get(),
                        wrapping_mul(kSequencesPerWalkingSet, walking_set().get()));
  }
};

// The sequence of a sprite whose walk stops: at an object or at its last
// waypoint in the mode that stops at objects, and when the scene stands it.
inline constexpr std::int32_t kStoppedSequence = 78;
// The scene mode whose walks stop at waypoint objects and never end.
inline constexpr std::int32_t kStopAtObjectsMode = 6;

// Game functions (arguments and results as the guest sees them).

// Gives the sprite a walk from where it stands along `count` waypoints (a
// copy of the caller's array; waypoint 0 becomes the sprite's anchor), with
// the scales of the walk areas when `use_areas` is set; a path it had is
// replaced. Fewer than 2 waypoints start no walk.
void sprite_follow_path(std::uint32_t sprite, std::int32_t count, std::uint32_t waypoints,
                        std::uint32_t use_areas);
void sprite_free_path(std::uint32_t sprite);
// Sets the walk's end callback; a sprite that does not walk is left alone.
void sprite_path_set_callback(std::uint32_t sprite, std::uint32_t value, std::uint32_t callback);

// The path step of the scene update in `mode` for a shown, walking sprite of
// non-zero size: once per new frame of its script, a stride toward the next
// waypoint, scaled by its place, with the leg's walking sequence; at the last
// waypoint the path is freed and the callback runs.
void step_sprite_path(Sprite sprite, std::int32_t mode);
