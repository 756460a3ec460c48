// `WorldLocation`, the world module's 24-byte location record: two `Vec3s`
// (+0 and +6) and five place-reference words from +12 on, the last of which
// (+20) is also read and written as one 32-bit value. Construction sets only
// the two vectors. The current location is the static instance at guest
// 0x610338.
#pragma once

#include <cstdint>

#include "game/planets/world_vectors.h"
#include "runtime/machine/guest_record.h"

class WorldLocation : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 24;
  using GuestRecord::GuestRecord;

  constexpr Vec3sPair vectors() const { return record<Vec3sPair>(0); }
  constexpr GuestField<std::int16_t> place_word(std::uint32_t index) const {
    return field<std::int16_t>(12 + 2 * index);
  }
  constexpr GuestField<std::uint32_t> data() const { return field<std::uint32_t>(20); }
};

inline constexpr WorldLocation kCurrentWorldLocation{0x610338};

// Both vectors (0, 0, 0), each coordinate from one of the `coord_zero`
// routines; answers the location.
std::uint32_t world_location_construct(std::uint32_t location);
std::uint32_t world_location_make(std::uint32_t location);
void world_location_set_vectors(std::uint32_t location, std::uint32_t x1, std::uint32_t y1,
                                std::uint32_t z1, std::uint32_t x2, std::uint32_t y2,
                                std::uint32_t z2);
std::uint32_t world_location_set_data(std::uint32_t location, std::uint32_t value);
std::uint32_t world_location_get_data(std::uint32_t location);
// The destructors: nothing to free; answer the location.
std::uint32_t world_location_destroy(std::uint32_t location);
std::uint32_t world_location_dispose(std::uint32_t location);

// Six copies of one routine that answers 0.
std::uint32_t coord_zero();
