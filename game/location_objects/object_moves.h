// Object moves: three place values of an object (+28, +32 and +36) carried
// from start values to end values in a straight line over a span of the game
// clock. The running moves stand on one list, the newest first; the update
// advances them and ends the first one whose time is over.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// Head of the `ListNode` chain of the running `ObjectMove`s (0: none). It
// belongs to no saved game.
inline constexpr std::uint32_t kObjectMoves = 0x6115CC;

// Each moved value stays within 0 to kLastMovedValue while its move runs.
inline constexpr std::int32_t kLastMovedValue = 159;

// Messages of the game's data for the end of the game: a move whose object
// no longer resolves, and a value out of range, by field.
inline constexpr std::uint32_t kMoveObjectLostMessage = 0x5005F4;
inline constexpr std::uint32_t kMovedValueMessages[] = {0x500604, 0x500614, 0x500624};

// `ObjectMove` (36 bytes): allocated by its creator, freed by the update that
// ends it.
class ObjectMove : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;

  static constexpr std::uint32_t kBytes = 36;
  static constexpr std::uint32_t kValues = 3;

  // The moved object's `ObjectRef`, resolved afresh at every update.
  constexpr GuestField<std::int32_t> object() const { return field<std::int32_t>(0); }
  constexpr GuestField<std::uint32_t> start_time() const { return field<std::uint32_t>(4); }
  constexpr GuestField<std::int32_t> duration() const { return field<std::int32_t>(8); }
  // Start and end of the object's +28, +32 and +36, by index.
  constexpr GuestField<std::int32_t> start(std::uint32_t value) const {
    return field<std::int32_t>(12 + 4 * value);
  }
  constexpr GuestField<std::int32_t> end(std::uint32_t value) const {
    return field<std::int32_t>(24 + 4 * value);
  }
};

// Game functions (arguments and results as the guest sees them).

// Advances every running move, newest first, until one is over: that one
// leaves its object on the end values, is taken off the list and freed, and
// the update returns. Ends the game when a move's object does not resolve or
// a moved value leaves 0 to 159.
void object_moves_update();
