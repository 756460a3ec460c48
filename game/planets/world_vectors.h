// The world module's small vector records: the map point (a `Point2D`), the
// vector of three signed 16-bit words `Vec3s` and the pair of two of them,
// `Vec3sPair`, with their member functions.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

class Vec3s : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 6;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::int16_t> coordinate(std::uint32_t axis) const {
    return field<std::int16_t>(2 * axis);
  }
};

class Vec3sPair : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 12;
  using GuestRecord::GuestRecord;

  constexpr Vec3s first() const { return record<Vec3s>(0); }
  constexpr Vec3s second() const { return record<Vec3s>(Vec3s::kBytes); }
};

std::uint32_t map_point_copy(std::uint32_t destination, std::uint32_t source);
std::uint32_t map_point_set(std::uint32_t point, std::uint32_t x, std::uint32_t y);
// The point's destructor: nothing to undo.
std::uint32_t map_point_release(std::uint32_t point);

// Sets the three words from the low 16 bits of x, y and z. `vec3s_set_2` is
// a second copy of the same routine.
void vec3s_set(std::uint32_t vector, std::uint32_t x, std::uint32_t y, std::uint32_t z);
void vec3s_set_2(std::uint32_t vector, std::uint32_t x, std::uint32_t y, std::uint32_t z);
// 1 when x, y and z are equal, compared in that order, else 0; `vec3s_equal_2`
// is a second copy.
std::uint32_t vec3s_equal(std::uint32_t a, std::uint32_t b);
std::uint32_t vec3s_equal_2(std::uint32_t a, std::uint32_t b);

// Copies the 12 bytes, first vector then second (two copies of the routine).
std::uint32_t vec3s_pair_copy(std::uint32_t destination, std::uint32_t source);
std::uint32_t vec3s_pair_copy_2(std::uint32_t destination, std::uint32_t source);
// Reads six words from a byte stream into the pair; answers the address
// after them.
std::uint32_t vec3s_pair_read(std::uint32_t pair, std::uint32_t source);
// first = the vector, second = (0, 0, 0).
void vec3s_pair_set_first(std::uint32_t pair, std::uint32_t vector);
std::uint32_t vec3s_pair_set_first_2(std::uint32_t pair, std::uint32_t vector);
// second = the vector, then first = (0, 0, 0).
std::uint32_t vec3s_pair_set_second(std::uint32_t pair, std::uint32_t vector);
// first = second = the vector.
void vec3s_pair_set_both(std::uint32_t pair, std::uint32_t vector);
// 1 when both vectors are equal; the second ones are compared only when the
// first ones are.
std::uint32_t vec3s_pair_equal(std::uint32_t a, std::uint32_t b);
// The pair's constructors: nothing to set.
std::uint32_t vec3s_pair_construct(std::uint32_t pair);
std::uint32_t vec3s_pair_construct_2(std::uint32_t pair);
