// `PlaceRef`, the world module's 28-byte reference to a place: the top entry
// index (+0) and five sub-entry indexes (+2 to +10), -1 for none; the
// object id (+12, 32 bits, -1 for none); the display words +16 to +26, of
// which +20 is kept by the reset and the copy.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

class PlaceRef : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 28;
  static constexpr std::uint32_t kSubIndexCount = 5;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::int16_t> top_index() const { return field<std::int16_t>(0); }
  constexpr GuestField<std::int16_t> sub_index(std::uint32_t index) const {
    return field<std::int16_t>(2 + 2 * index);
  }
  constexpr GuestField<std::int32_t> object_id() const { return field<std::int32_t>(12); }
  // Display word at `offset` (16 to 26).
  constexpr GuestField<std::int16_t> display_word(std::uint32_t offset) const {
    return field<std::int16_t>(offset);
  }
};

// `place_ref_clear`; answers the reference.
std::uint32_t place_ref_construct(std::uint32_t reference);
// Indexes and object id -1, display words 0 except +20.
void place_ref_clear(std::uint32_t reference);
// The same, keeping the top index.
void place_ref_clear_keep_top(std::uint32_t reference);
// The same, keeping the top index and the first sub-index.
void place_ref_clear_sub4(std::uint32_t reference);
// Copies everything but the display word +20.
void place_ref_copy(std::uint32_t destination, std::uint32_t source);
