// Script opcodes 2 and 4: one instruction makes an object perform an action
// on another, as if the player had used it there; the other switches walk
// areas of the current location on and off and sends the script's own
// object along a path of points.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// The opcode-2 instruction (40 bytes), after the instruction head.
class ActionInstruction : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;

  // ObjectRef of the object acted on; -1: none.
  constexpr GuestField<std::int32_t> object() const { return field<std::int32_t>(20); }
  // ObjectRef of the actor; kLocationActorRef and kContextActorRef name
  // the location's actor and the context's.
  constexpr GuestField<std::int32_t> actor() const { return field<std::int32_t>(24); }
  constexpr GuestField<std::int32_t> tool() const { return field<std::int32_t>(28); }
  constexpr GuestField<std::int16_t> x() const { return field<std::int16_t>(32); }
  constexpr GuestField<std::int16_t> y() const { return field<std::int16_t>(34); }
  // The action kind that the description's mode gave.
  constexpr GuestField<std::uint8_t> kind() const { return field<std::uint8_t>(36); }
};

inline constexpr std::int32_t kLocationActorRef = 16;
inline constexpr std::int32_t kContextActorRef = 32;

// The opcode-4 instruction (284 bytes), after the instruction head.
class AreasAndPathInstruction : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;

  static constexpr std::uint32_t kAreaSlots = 4;
  // 16-byte waypoints as the sprite's path takes them: +0 x, -1 ends the
  // path, +4 y.
  static constexpr std::uint32_t kWaypointBytes = 16;
  // Only this many leading waypoints are ever walked.
  static constexpr std::int32_t kMostWaypoints = 6;

  // Walk areas to enable and to disable, -1: an empty slot.
  constexpr GuestField<std::int8_t> enabled_area(std::uint32_t slot) const {
    return field<std::int8_t>(19 + slot);
  }
  constexpr GuestField<std::int8_t> disabled_area(std::uint32_t slot) const {
    return field<std::int8_t>(23 + slot);
  }
  std::uint32_t waypoints() const { return address() + 28; }
  constexpr GuestField<std::int32_t> waypoint_x(std::uint32_t index) const {
    return field<std::int32_t>(28 + kWaypointBytes * index);
  }
};

// Game functions: the handlers of opcodes 2 and 4 (context, instruction);
// 0x800 with the stop flag, else 0.
std::uint32_t script_op_object_action(std::uint32_t context, std::uint32_t instruction);
std::uint32_t script_op_areas_and_path(std::uint32_t context, std::uint32_t instruction);
