// `EventInfo`, the world module's 48-byte description of an event: its own
// heap copy of the name (+0, 0 when none), two raw 12-byte position blocks
// (+4 and +16; the world's code reads each as three i32) and the event's
// number, indexes, kind and flags.
#pragma once

#include <cstdint>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_record.h"

class EventInfo : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 48;
  static constexpr std::uint32_t kPositionBytes = 12;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::uint32_t> name() const { return field<std::uint32_t>(0); }
  // Raw block `index` (0 or 1): +4 or +16.
  constexpr std::uint32_t position(std::uint32_t index) const {
    return address() + 4 + kPositionBytes * index;
  }
  constexpr GuestField<std::int32_t> number() const { return field<std::int32_t>(28); }
  constexpr GuestField<std::int16_t> top_index() const { return field<std::int16_t>(32); }
  constexpr GuestField<std::uint8_t> kind() const { return field<std::uint8_t>(34); }
  constexpr GuestField<std::uint8_t> flag() const { return field<std::uint8_t>(35); }
  constexpr GuestField<std::uint8_t> extra_byte() const { return field<std::uint8_t>(36); }
  constexpr GuestField<std::int16_t> first_sub_index() const { return field<std::int16_t>(38); }
  constexpr GuestField<std::int16_t> second_sub_index() const { return field<std::int16_t>(40); }
  constexpr GuestField<std::uint32_t> value() const { return field<std::uint32_t>(44); }
};

// Fills the record: the name duplicated when it is not 0, the two position
// blocks as they came, then the eight slots into +44, +28, +32 (16 bits),
// +34 (8), +38 (16), +40 (16), +35 (8) and +36 (8); answers the record.
std::uint32_t event_info_construct(std::uint32_t record, std::uint32_t name,
                                   GuestByValue<3> first_position,
                                   GuestByValue<3> second_position, std::uint32_t value,
                                   std::uint32_t number, std::uint32_t top_index,
                                   std::uint32_t kind, std::uint32_t first_sub_index,
                                   std::uint32_t second_sub_index, std::uint32_t flag,
                                   std::uint32_t extra_byte);
// No name, the position blocks constructed (left as they are), number,
// indexes -1, kind 255, flags and value 0; answers the record.
std::uint32_t event_info_construct_default(std::uint32_t record);
// Frees the name copy when there is one; answers the record.
std::uint32_t event_info_destroy(std::uint32_t record);
