// Script opcode 3: one instruction can ask the main loop for another
// location and game mode (first gathering the location's shown objects at
// the outermost actor), change the kept placement of a scene of the
// location, select the entry of the location's text block and set the
// location panel's state.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// The opcode-3 instruction (72 bytes), after the instruction head. -1 in a
// field: not given.
class LocationStateInstruction : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;

  // The location asked for.
  constexpr GuestField<std::int16_t> location() const { return field<std::int16_t>(20); }
  // The next game mode; kMenuMode asks for mode 254 and leaves the panel.
  constexpr GuestField<std::int8_t> mode() const { return field<std::int8_t>(22); }
  // The location's flags; kGatherBeforeLeaving gathers the shown objects.
  constexpr GuestField<std::int8_t> flags() const { return field<std::int8_t>(23); }
  // The scene whose placement takes `text()` (and `interval()`); -1: the
  // text block takes them.
  constexpr GuestField<std::int8_t> scene() const { return field<std::int8_t>(24); }
  // The placement's first text entry, or the text block's entry.
  constexpr GuestField<std::int16_t> text() const { return field<std::int16_t>(26); }
  // A whole `LocationPlacement`, kept when its scene number is not -1.
  std::uint32_t placement() const { return address() + 28; }
  // The scene whose kept placement is reworked by the three overrides; -1:
  // the panel is set instead.
  constexpr GuestField<std::int16_t> rework() const { return field<std::int16_t>(66); }
  // Overrides of the placement's objects-hidden, panel button and panel
  // state bytes; the last two also set the panel's switch and lock.
  constexpr GuestField<std::int8_t> objects_hidden() const { return field<std::int8_t>(64); }
  constexpr GuestField<std::int8_t> panel_switch() const { return field<std::int8_t>(68); }
  constexpr GuestField<std::int8_t> panel_lock() const { return field<std::int8_t>(69); }
  // The placement's second text entry, or the text block's remark interval.
  constexpr GuestField<std::int16_t> interval() const { return field<std::int16_t>(70); }
};

inline constexpr std::int8_t kMenuMode = -2;
inline constexpr std::int8_t kGatherBeforeLeaving = 0x40;
// Clock units that the gathered objects walk before the location is left.
inline constexpr std::uint32_t kGatherUnits = 97;

// Game function: the handler of opcode 3 (context, instruction); 0x800 with
// the stop flag, else 0.
std::uint32_t script_op_location_state(std::uint32_t context, std::uint32_t instruction);
