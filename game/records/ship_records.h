// The ships of a space scene: every craft's `ShipRecord`, with its motion
// trail and its beam mounts, and the scene's `ShipList`, which the space
// subsystems, the debug monitor and the runtime's diagnostic log all read.
//
// Records live in guest memory and come zeroed from `mem_alloc`; many fields
// sit at offsets that are not a multiple of their width, which the views
// allow. Angles are 14-bit units, 16384 per turn, kept unmasked where a field
// says so. A walk over the ships stops at the list's count and never goes
// past its eight slots.
#pragma once

#include <algorithm>
#include <cstdint>

#include "game/records/render_object_records.h"
#include "game/records/vector_records.h"
#include "runtime/machine/guest_record.h"

// Three 32-bit angles in a row.
class AngleTriple : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::uint32_t> angle(std::uint32_t index) const {
    return field<std::uint32_t>(4 * index);
  }
};

// One entry of a ship's motion trail: where it was and how it was turned.
class ShipTrailEntry : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 24;
  using GuestRecord::GuestRecord;

  constexpr Vec3f position() const { return record<Vec3f>(0); }
  // Heading, pitch and bank.
  constexpr AngleTriple angles() const { return record<AngleTriple>(12); }
};

// A beam weapon of a ship: its 3D beam, its power system and its firing.
class BeamMount : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 60;
  using GuestRecord::GuestRecord;

  // The beam's `Object3D`: its position is the beam's start.
  constexpr GuestField<std::uint32_t> beam_object() const { return field<std::uint32_t>(0); }
  // On the player's ship the mount's `GaugeItem`, else 0.
  constexpr GuestField<std::uint32_t> gauge() const { return field<std::uint32_t>(4); }
  // The beam's sprite instance while it fires, else 0.
  constexpr GuestField<std::uint32_t> sprite_instance() const { return field<std::uint32_t>(8); }
  // The `ShipSystem` that powers the mount.
  constexpr GuestField<std::uint32_t> system() const { return field<std::uint32_t>(12); }
  // From the ship's centre, in the ship's own axes.
  constexpr Vec3f offset() const { return record<Vec3f>(16); }
  // 1 when the current firing misses.
  constexpr GuestField<std::uint8_t> misses() const { return field<std::uint8_t>(28); }
  // Beside the target, view axes.
  constexpr Vec3f miss_point() const { return record<Vec3f>(32); }
  // The player's gauge value +4 when the mount started.
  constexpr GuestField<std::int32_t> shot_length() const { return field<std::int32_t>(44); }
  constexpr GuestField<std::int32_t> stop_time() const { return field<std::int32_t>(48); }
  constexpr GuestField<std::int32_t> last_hit_time() const { return field<std::int32_t>(52); }
  // 1 from the start until the mount is stopped.
  constexpr GuestField<std::int32_t> firing() const { return field<std::int32_t>(56); }
};

// Bits of the flags word (+40) that a ship's creator gives it.
inline constexpr std::uint32_t kShipPassedOverByTargetSearch = 0x00000004;
inline constexpr std::uint32_t kShipHitEffectStarted = 0x00000008;
inline constexpr std::uint32_t kShipLoadsScreenPictures = 0x00000200;
inline constexpr std::uint32_t kShipHasSpriteSet = 0x00000400;
inline constexpr std::uint32_t kShipHasModelParts = 0x00000800;
inline constexpr std::uint32_t kShipCanFade = 0x00002000;
inline constexpr std::uint32_t kShipAiFromFileName = 0x00004000;
inline constexpr std::uint32_t kShipHasSecondModel = 0x00008000;
inline constexpr std::uint32_t kShipInfoPanelFlag = 0x00800000;
// A debug line at creation; passed over by the target search; not counted
// as a remaining opponent.
inline constexpr std::uint32_t kShipBystander = 0x08000000;
// Set when the ship is destroyed.
inline constexpr std::uint32_t kShipDestroyed = 0x00000080;
inline constexpr std::uint32_t kShipPartVisibility = 0x10000000;
// The flags of the player's ship.
inline constexpr std::uint32_t kPlayerShipFlags = 0xDE00;

// Ship kinds, 0 to 10.
inline constexpr std::uint8_t kPlayerShipKind = 2;
inline constexpr std::uint32_t kShipKinds = 11;

// Selection states (+200).
inline constexpr std::int32_t kShipNotSelected = 1;
inline constexpr std::int32_t kShipSelected = 2;
inline constexpr std::int32_t kShipIsPlayer = 4;

// The fade level of a ship that is not drawn at all.
inline constexpr std::int32_t kShipFullyFaded = 0x4000;

// `ShipRecord`: every craft of a space scene.
class ShipRecord : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 2028;
  static constexpr std::uint32_t kBaseNameBytes = 20;
  static constexpr std::uint32_t kEventScripts = 16;
  static constexpr std::uint32_t kTrailEntries = 31;
  // Room for this many beam mounts before the picture object.
  static constexpr std::uint32_t kBeamMounts = 6;
  using GuestRecord::GuestRecord;

  // The kind's base name, NUL-terminated, at most 11 characters.
  constexpr std::uint32_t base_name() const { return address(); }
  // A copy of its world object's text, 0 for none.
  constexpr GuestField<std::uint32_t> text() const { return field<std::uint32_t>(20); }
  constexpr GuestField<std::uint8_t> kind() const { return field<std::uint8_t>(24); }
  // Its slot in the `ShipList` at creation: also its message panel and its
  // entry of the per-ship tables.
  constexpr GuestField<std::int32_t> scene_index() const { return field<std::int32_t>(28); }
  // Non-zero once the ship has left the action.
  constexpr GuestField<std::int32_t> removed() const { return field<std::int32_t>(36); }
  constexpr GuestField<std::uint32_t> flags() const { return field<std::uint32_t>(40); }
  // Byte `index` (0 to 3) of the flags word.
  constexpr GuestField<std::uint8_t> flag_byte(std::uint32_t index) const {
    return field<std::uint8_t>(40 + index);
  }
  // The largest of the three extents of its level-0 model.
  constexpr GuestField<float> size() const { return field<float>(44); }
  constexpr Vec3f extents() const { return record<Vec3f>(48); }
  // 0 to 4.
  constexpr GuestField<std::int32_t> system_profile() const { return field<std::int32_t>(60); }
  // Its world object's first script runs once the overall condition has
  // fallen below this.
  constexpr GuestField<std::int32_t> script_threshold() const { return field<std::int32_t>(64); }
  // 0 to 100, kept by the damage check.
  constexpr GuestField<std::int32_t> overall_condition() const { return field<std::int32_t>(68); }
  // Its 3D object: position in view axes, 14-bit angles.
  constexpr Object3D object() const { return record<Object3D>(72); }
  // Always the address of `object`.
  constexpr GuestField<std::uint32_t> object_pointer() const { return field<std::uint32_t>(196); }
  // kShipIsPlayer, kShipNotSelected or kShipSelected.
  constexpr GuestField<std::int32_t> selection() const { return field<std::int32_t>(200); }
  // The `ObjectRecord` it stands for, 0 for none.
  constexpr GuestField<std::uint32_t> world_object() const { return field<std::uint32_t>(204); }
  // The `ScriptEntry` of ship event `index` (below kEventScripts), 0 for
  // none: the data words of its world object's list of action kind 2.
  constexpr GuestField<std::uint32_t> event_script(std::uint32_t index) const {
    return field<std::uint32_t>(208 + 4 * index);
  }
  // 0 (fully visible) to kShipFullyFaded.
  constexpr GuestField<std::int32_t> fade_level() const { return field<std::int32_t>(272); }
  // Non-zero: the per-frame update runs the fade step.
  constexpr GuestField<std::int32_t> fade_rate() const { return field<std::int32_t>(276); }
  // The number of faces of its model, and its `ShipPartPictureSet` (0 for
  // none).
  constexpr GuestField<std::int32_t> model_part_count() const { return field<std::int32_t>(280); }
  constexpr GuestField<std::uint32_t> model_parts() const { return field<std::uint32_t>(284); }
  // Two `SoundEntry` records, each may be 0.
  constexpr GuestField<std::uint32_t> sound(std::uint32_t index) const {
    return field<std::uint32_t>(288 + 4 * index);
  }
  // World axes.
  constexpr Vec3f position() const { return record<Vec3f>(300); }
  // Added to the position by the motion step.
  constexpr Vec3f motion() const { return record<Vec3f>(312); }
  constexpr GuestField<std::int32_t> motion_word(std::uint32_t index) const {
    return field<std::int32_t>(324 + 4 * index);
  }
  // Heading, pitch and bank, unmasked.
  constexpr AngleTriple angles() const { return record<AngleTriple>(336); }
  // The player's ship's flight-control floats 0 to 2, set to rest when its
  // AI control goes off.
  constexpr GuestField<float> flight_control(std::uint32_t index) const {
    return field<float>(352 + 4 * index);
  }
  // The ship AI's distance to its nearest ship.
  constexpr GuestField<float> nearest_distance() const { return field<float>(400); }
  // Its current speed, which the panel readouts show beside its angles.
  constexpr GuestField<float> readout_value() const { return field<float>(404); }
  // Recomputed from the ship's systems; the kind's base value beside it.
  constexpr GuestField<float> performance() const { return field<float>(424); }
  constexpr GuestField<float> base_performance() const { return field<float>(428); }
  // Valid while `has_camera_point` is set.
  constexpr Vec3f camera_point() const { return record<Vec3f>(440); }
  constexpr GuestField<std::uint8_t> has_camera_point() const { return field<std::uint8_t>(452); }
  // Entry 0 is the newest, entry 30 the oldest.
  constexpr ShipTrailEntry trail(std::uint32_t index) const {
    return record<ShipTrailEntry>(456 + ShipTrailEntry::kBytes * index);
  }
  // The ship it targets (a ShipRecord), 0 for none.
  constexpr GuestField<std::uint32_t> target() const { return field<std::uint32_t>(1352); }
  constexpr GuestField<std::int32_t> performance_steps() const { return field<std::int32_t>(1356); }
  // Its `ShipAiProgram`, 0 for none; the program runs while `ai_on` is set.
  constexpr GuestField<std::uint32_t> ai_program() const { return field<std::uint32_t>(1360); }
  constexpr GuestField<std::uint8_t> ai_on() const { return field<std::uint8_t>(1364); }
  // Its projectile graphics, shared by all its shots, 0 for none: the
  // `Object3D` of the projectile model, the `SpaceSpriteFile` and the
  // `SpriteInstance` that animates it.
  constexpr GuestField<std::uint32_t> projectile_object() const {
    return field<std::uint32_t>(1368);
  }
  constexpr GuestField<std::uint32_t> sprite_file() const { return field<std::uint32_t>(1372); }
  constexpr GuestField<std::uint32_t> sprite_instance() const { return field<std::uint32_t>(1376); }
  // Its `ShipSystemSet`.
  constexpr GuestField<std::uint32_t> systems() const { return field<std::uint32_t>(1380); }
  // Where its two projectile launchers sit, in the ship's own axes.
  static constexpr std::uint32_t kLaunchPoints = 2;
  constexpr Vec3f launch_point(std::uint32_t index) const {
    return record<Vec3f>(1388 + Vec3f::kBytes * index);
  }
  constexpr GuestField<std::int32_t> beam_mount_count() const { return field<std::int32_t>(1424); }
  constexpr GuestField<std::int32_t> beams_in_flight() const { return field<std::int32_t>(1428); }
  // The beam `SpaceSpriteFile`, 0 for none.
  constexpr GuestField<std::uint32_t> beam_sprite_file() const {
    return field<std::uint32_t>(1432);
  }
  constexpr BeamMount beam_mount(std::uint32_t index) const {
    return record<BeamMount>(1436 + BeamMount::kBytes * index);
  }
  // Its `SpacePictureObject`.
  constexpr GuestField<std::uint32_t> picture_object() const { return field<std::uint32_t>(1796); }
  // 1 while the flash of a hit plays on the picture object; the per-frame
  // update steps it while set.
  constexpr GuestField<std::uint8_t> flash_running() const { return field<std::uint8_t>(1800); }
  // The hit effect's `SpacePictureObject`, and whether it runs.
  constexpr GuestField<std::uint32_t> hit_effect() const { return field<std::uint32_t>(1804); }
  constexpr GuestField<std::uint8_t> hit_effect_running() const {
    return field<std::uint8_t>(1808);
  }
  // On the scanner. The mark byte is 1 while its stalk and square are drawn.
  constexpr GuestField<std::uint8_t> scanner_mark_drawn() const {
    return field<std::uint8_t>(1809);
  }
  // Square outline, blinking fill when selected, track pixels.
  constexpr GuestField<std::int32_t> colour() const { return field<std::int32_t>(1812); }
  constexpr GuestField<std::int32_t> stalk_colour() const { return field<std::int32_t>(1816); }
  // The mark's centre, and the stalk's foot on the cube's floor (its x
  // always the centre's).
  constexpr GuestField<std::int32_t> scanner_x() const { return field<std::int32_t>(1820); }
  constexpr GuestField<std::int32_t> scanner_y() const { return field<std::int32_t>(1824); }
  constexpr GuestField<std::int32_t> stalk_foot_x() const { return field<std::int32_t>(1828); }
  constexpr GuestField<std::int32_t> stalk_foot_y() const { return field<std::int32_t>(1832); }
  // The scanner track: five earlier positions, oldest first (x and y both 0:
  // empty), and the screen points {X, Y} last drawn for them.
  static constexpr std::uint32_t kTrackEntries = 5;
  static constexpr std::uint32_t kTrackHistoryBytes = Vec3f::kBytes * kTrackEntries;
  static constexpr std::uint32_t kTrackPixelsBytes = 60;
  constexpr std::uint32_t track_history() const { return address() + 1836; }
  constexpr Vec3f track_entry(std::uint32_t index) const {
    return record<Vec3f>(1836 + Vec3f::kBytes * index);
  }
  constexpr std::uint32_t track_pixels() const { return address() + 1896; }
  constexpr GuestField<std::int32_t> track_pixel_x(std::uint32_t index) const {
    return field<std::int32_t>(1896 + 8 * index);
  }
  constexpr GuestField<std::int32_t> track_pixel_y(std::uint32_t index) const {
    return field<std::int32_t>(1900 + 8 * index);
  }
  // The heading line last drawn, {x1, y1, x2, y2}; x1 0 for none. It lies
  // inside the track pixels' block.
  constexpr GuestField<std::int32_t> heading_line(std::uint32_t index) const {
    return field<std::int32_t>(1936 + 4 * index);
  }
  // 1 when the last projection put the mark inside the display.
  constexpr GuestField<std::uint8_t> on_scanner() const { return field<std::uint8_t>(1956); }
  // The end of its self-destruct countdown (a clock value), 0 for none;
  // while non-zero the per-frame update runs the timed-condition step.
  constexpr GuestField<std::int32_t> timed_conditions() const { return field<std::int32_t>(1960); }
  // Clock time of the next scanner track sample.
  constexpr GuestField<std::int32_t> next_track_sample() const {
    return field<std::int32_t>(1968);
  }
  // The clock time at which a fully faded ship fades in again; 0 for none.
  constexpr GuestField<std::int32_t> fade_in_time() const { return field<std::int32_t>(1984); }
  // Non-zero and earlier than the clock: the ship's events are handled.
  constexpr GuestField<std::int32_t> event_time() const { return field<std::int32_t>(1988); }
  // A kind-6 ship's clock time of its next step.
  constexpr GuestField<std::int32_t> kind6_next_step() const { return field<std::int32_t>(1996); }
  // When the power-failure countdown of the damage check runs out; 0 when
  // not started.
  constexpr GuestField<std::int32_t> power_failure_deadline() const {
    return field<std::int32_t>(2004);
  }
  // A kind-9 ship's part-group stage, 0 to 6, and the clock time of its next
  // step.
  constexpr GuestField<std::int32_t> part_stage() const { return field<std::int32_t>(2020); }
  constexpr GuestField<std::int32_t> next_stage_time() const { return field<std::int32_t>(2024); }
};

// `ShipList`: the ships of the scene and its three special objects.
class ShipList : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 64;
  static constexpr std::uint32_t kShipSlots = 8;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::uint32_t> count() const { return field<std::uint32_t>(0); }
  // The slots a walk over the ships visits: the count, and never more than
  // the slots there are.
  std::uint32_t ships_to_walk() const { return std::min(count().get(), kShipSlots); }
  // The selected ship (a ShipRecord), 0 for none, and its slot.
  constexpr GuestField<std::uint32_t> selected() const { return field<std::uint32_t>(4); }
  constexpr GuestField<std::int32_t> selected_index() const { return field<std::int32_t>(8); }
  // The player's ship; slot 0 holds it too.
  constexpr GuestField<std::uint32_t> player() const { return field<std::uint32_t>(12); }
  // Guest address of ship `index` (a ShipRecord); 0 at and above the count.
  constexpr GuestField<std::uint32_t> ship(std::uint32_t index) const {
    return field<std::uint32_t>(16 + 4 * index);
  }
  // `ObjectRecord`s of the scene: the start-action object (class 0x40000),
  // the object stored in the location at start-up (class 0x10000) and the
  // one the first warp stores there (class 0x20000); 0 for none.
  constexpr GuestField<std::uint32_t> start_object() const { return field<std::uint32_t>(48); }
  constexpr GuestField<std::uint32_t> arrival_object() const { return field<std::uint32_t>(52); }
  constexpr GuestField<std::uint32_t> warp_object() const { return field<std::uint32_t>(56); }
  // -1 for none.
  constexpr GuestField<std::int32_t> special_index() const { return field<std::int32_t>(60); }
};

// The `ShipList` of the scene of one visit.
inline constexpr GuestField<std::uint32_t> kShipListPointer{0x611380};
