// Script opcode 1: one instruction selects a group of the current
// location's objects (a named one, the context's acting object, all of them
// or one at random), collects their sprites and then steps the objects'
// counters, lowers or empties them, or places them: at a point, at the
// points of a spot of this scene, in another scene, or out of the location.
#pragma once

#include <cstdint>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_record.h"

// The opcode-1 instruction (48 bytes), after the instruction head.
class GroupInstruction : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;

  // ObjectRef of the selector that names one object.
  constexpr GuestField<std::int32_t> object() const { return field<std::int32_t>(20); }
  // Location placed into: -1 stay, 0 out of the location.
  constexpr GuestField<std::int16_t> destination() const { return field<std::int16_t>(24); }
  // Scene key placed into, also the key of the spot.
  constexpr GuestField<std::int16_t> scene() const { return field<std::int16_t>(26); }
  constexpr GuestField<std::int16_t> spot_variant() const { return field<std::int16_t>(28); }
  constexpr GuestField<std::int32_t> x() const { return field<std::int32_t>(32); }
  constexpr GuestField<std::int32_t> y() const { return field<std::int32_t>(36); }
  constexpr GuestField<std::uint8_t> selector() const { return field<std::uint8_t>(44); }
  constexpr GuestField<std::uint8_t> mode() const { return field<std::uint8_t>(45); }
  // 0: the mode acts; 127: refill; else the amount taken off the counters.
  constexpr GuestField<std::int8_t> counter_step() const { return field<std::int8_t>(46); }
  // The actor's animation before each counter step; waiting for the scene.
  constexpr GuestField<std::uint8_t> wait() const { return field<std::uint8_t>(47); }
};

// The game's jump tables of the selectors 1 to 7 and of the modes 0 to 3.
inline constexpr std::uint32_t kGroupSelectorTable = 0x4A3544;
inline constexpr std::uint32_t kGroupSelectorCount = 7;
inline constexpr std::uint32_t kGroupModeTable = 0x4A3F90;
inline constexpr std::uint32_t kGroupModeCount = 4;

// The selector rules and the placement modes, which only the tables name.
inline constexpr std::uint32_t kSelectNamedObject = 0x4A330D;
inline constexpr std::uint32_t kSelectActingObject = 0x4A3378;
inline constexpr std::uint32_t kSelectAllObjects = 0x4A33C0;
inline constexpr std::uint32_t kSelectRandomObject = 0x4A347C;
inline constexpr std::uint32_t kSelectInvalid = 0x4A3521;
inline constexpr std::uint32_t kPlaceAtPoint = 0x4A3C2E;
inline constexpr std::uint32_t kPlaceAtSpot = 0x4A36D2;

// The selected sprites, at most eight, and the scale and spot words of the
// placements, in one frame on the guest stack for the whole operation.
class GroupTargets {
 public:
  static constexpr std::uint32_t kCapacity = 8;

  GroupTargets();

  std::uint32_t array() const { return frame_.address(); }
  std::uint32_t count() const { return count_; }
  std::uint32_t sprite(std::uint32_t index) const;
  // Appends a sprite; beyond the capacity the sprite is ignored.
  void add(std::uint32_t sprite);
  // Only the target at `index` stays.
  void keep_only(std::uint32_t index);

  // The walk-area scale, preset to no scaling; the spot point, preset to
  // the screen's middle and kept from one target to the next.
  std::uint32_t scale() const { return frame_.address() + 4 * kCapacity; }
  std::uint32_t spot_x() const { return scale() + 4; }
  std::uint32_t spot_y() const { return scale() + 8; }

 private:
  GuestFrame frame_;
  std::uint32_t count_ = 0;
};

// Gets back to the object of a selected sprite.
std::uint32_t group_target_object(std::uint32_t sprite);

// The end of the counters of a placed or stepped object: a character whose
// counter is at or below its threshold goes out of play.
void inactivate_if_exhausted(std::uint32_t object);

// The two placement modes, cases of the mode table only.
void place_group_at_point(GroupInstruction op, const GroupTargets& targets);
void place_group_at_spot(GroupInstruction op, const GroupTargets& targets);

// Game functions (arguments and results as the guest sees them).

// The handler of opcode 1 (context, instruction); 0x800 with the stop flag.
std::uint32_t script_op_object_group(std::uint32_t context, std::uint32_t instruction);
// The modes that lower the counters of the `count` sprites at `targets` to
// one below the threshold, and that empty them; `context`'s object is the
// actor of the animations.
void object_group_mode_lower(std::uint32_t context, std::uint32_t instruction,
                             std::uint32_t targets, std::uint32_t count);
void object_group_mode_empty(std::uint32_t context, std::uint32_t instruction,
                             std::uint32_t targets, std::uint32_t count);
