// Timed events: the `EventRecord` and the event list that holds them.
//
// A record is due when a period has run out (kind 1), when an object comes
// near a point or another object (kind 2), or whenever it is checked (kind
// 0); kind 3 only arms itself. Resource records are the packed headers of
// the initial-events resource, linked in place; created records are
// allocated one by one, each with a data area behind its header whose
// length the created mark holds.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "runtime/machine/guest_record.h"

// The event list: a `ListNode` chain whose data words are the records, in
// the order they were appended.
inline constexpr GuestField<std::uint32_t> kEventList{0x6115A4};
// The loaded initial-events resource (0: none), released whole.
inline constexpr GuestField<std::uint32_t> kInitialEvents{0x6115A8};
// The text of the game's data that names the initial-events resource.
inline constexpr std::uint32_t kInitialEventsName = 0x4FFEC8;

inline constexpr std::uint32_t kEventKindCount = 4;
// The kinds of the periodic timers and of the proximity records.
inline constexpr std::uint32_t kPeriodicEventKind = 1;
inline constexpr std::uint32_t kProximityEventKind = 2;
inline constexpr std::array<std::uint32_t, kEventKindCount> kEventHeaderBytes = {24, 32, 40, 28};
// The kind word lies at +8: a header shorter than this has none.
inline constexpr std::uint32_t kEventKindEnd = 12;
// The created mark is one byte: the longest data area it can tell.
inline constexpr std::uint32_t kLongestEventData = 255;

// The header size of `kind`; none for a kind outside 0 to 3.
inline std::optional<std::uint32_t> event_header_bytes(std::uint32_t kind) {
  if (kind >= kEventKindCount) return std::nullopt;
  return kEventHeaderBytes[kind];
}

class EventRecord : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;

  // Common to every kind.
  GuestField<std::uint32_t> id() const { return field<std::uint32_t>(0); }
  // Created records: the low byte of the data length; 0 for resource records.
  GuestField<std::uint8_t> created() const { return field<std::uint8_t>(4); }
  // Set when the active flag was switched (or restored by a load).
  GuestField<std::uint8_t> changed() const { return field<std::uint8_t>(5); }
  // The event context in which the record is checked.
  GuestField<std::uint8_t> context() const { return field<std::uint8_t>(6); }
  GuestField<std::uint32_t> kind() const { return field<std::uint32_t>(8); }
  // The object that a firing resource record makes act.
  GuestField<std::int32_t> object() const { return field<std::int32_t>(12); }
  GuestField<std::uint8_t> active() const { return field<std::uint8_t>(16); }

  // Kind 1, a periodic timer: the period in seconds, the game clock at which
  // it began (0: not started) and at which it ends (0: none).
  GuestField<std::int32_t> period() const { return field<std::int32_t>(20); }
  GuestField<std::uint32_t> period_start() const { return field<std::uint32_t>(24); }
  GuestField<std::uint32_t> due_time() const { return field<std::uint32_t>(28); }

  // Kind 2, proximity: the point (used without a target), the radius, the
  // mover, the target (-1: none) and whether the record is due inside.
  GuestField<std::int16_t> point(std::uint32_t axis) const {
    return field<std::int16_t>(18 + 2 * axis);
  }
  GuestField<std::int16_t> radius() const { return field<std::int16_t>(24); }
  GuestField<std::int32_t> mover() const { return field<std::int32_t>(28); }
  GuestField<std::int32_t> target() const { return field<std::int32_t>(32); }
  GuestField<std::uint8_t> due_inside() const { return field<std::uint8_t>(36); }
  // Set to 1 on the world module's records; not read by the event runner.
  GuestField<std::uint8_t> world_mark() const { return field<std::uint8_t>(37); }
  // The world module's records carry a 48-byte body in their data area whose
  // first word points to their own name text, which follows the body.
  GuestField<std::uint32_t> body_name() const { return field<std::uint32_t>(40); }

  // Kind 3: a value held to 100, and the arm time beside a second word; the
  // record arms while both are 0.
  GuestField<std::uint8_t> arm_value() const { return field<std::uint8_t>(17); }
  GuestField<std::uint32_t> arm_time() const { return field<std::uint32_t>(20); }
  GuestField<std::uint32_t> second_time() const { return field<std::uint32_t>(24); }

  bool is_created() const { return created().get() != 0; }
  // A periodic record (kind 1) is made to start a fresh period at its next
  // check; a record of another kind is left alone.
  void restart_period() const {
    if (kind().get() == kPeriodicEventKind) period_start().set(0);
  }
  // Header and data area; none for a kind outside 0 to 3.
  std::optional<std::uint32_t> bytes() const {
    const std::optional<std::uint32_t> header = event_header_bytes(kind().get());
    if (!header) return std::nullopt;
    return *header + created().get();
  }
};

// Where the world module's body lies in a kind-2 record, and its name text.
inline constexpr std::uint32_t kEventBodyOffset = 40;
inline constexpr std::uint32_t kEventNameOffset = 88;

// A created record's data area begins with a body of 48 bytes whose word
// +44 is the routine called with the body when the record fires (0: none).
inline constexpr std::uint32_t kEventBodyBytes = 48;
inline constexpr std::uint32_t kEventBodyRoutine = 44;
// The routines a body may name: the 32-bit value of each of the 256 object
// types, a table of the game's data that the world module's bodies take
// their routine from.
inline constexpr std::uint32_t kObjectTypeTable = 0x560458;
inline constexpr std::uint32_t kObjectTypeCount = 256;

inline constexpr std::int32_t kNoEventTarget = -1;
