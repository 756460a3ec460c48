// The vector and matrix records of the 3D engine in guest memory.
//
// `Vec3f` is three 32-bit floats x, y, z. `Matrix3` is nine 32-bit floats in
// rows, element (i, j) at index 3i + j; vectors are rows, so a vector v is
// transformed as v x M and a product a x b applies a first, then b.
//
// Engine axes: x to the right, y down the screen, z into the screen. The
// space-flight code's world axes have z up: the world vector (x, y, z) is the
// engine vector (x, -z, y).
#pragma once

#include <array>
#include <cstdint>

#include "runtime/machine/guest_record.h"

using Vec3fValue = std::array<float, 3>;
using Matrix3Value = std::array<float, 9>;

constexpr Vec3fValue engine_from_world(const Vec3fValue& world) {
  return {world[0], -world[2], world[1]};
}
constexpr Vec3fValue world_from_engine(const Vec3fValue& engine) {
  return {engine[0], engine[2], -engine[1]};
}

class Vec3f : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 12;
  using GuestRecord::GuestRecord;

  constexpr GuestField<float> component(std::uint32_t index) const {
    return field<float>(4 * index);
  }
  constexpr GuestField<float> x() const { return component(0); }
  constexpr GuestField<float> y() const { return component(1); }
  constexpr GuestField<float> z() const { return component(2); }

  Vec3fValue get() const { return {x().get(), y().get(), z().get()}; }
  void set(const Vec3fValue& value) const {
    for (std::uint32_t i = 0; i < 3; ++i) component(i).set(value[i]);
  }
};

class Matrix3 : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 36;
  using GuestRecord::GuestRecord;

  // Element `index` in row-major order.
  constexpr GuestField<float> element(std::uint32_t index) const {
    return field<float>(4 * index);
  }
  constexpr GuestField<float> element(std::uint32_t row, std::uint32_t column) const {
    return element(3 * row + column);
  }
  // A row is laid out as a `Vec3f`.
  constexpr Vec3f row(std::uint32_t index) const { return record<Vec3f>(3 * 4 * index); }

  Matrix3Value get() const {
    Matrix3Value value;
    for (std::uint32_t i = 0; i < 9; ++i) value[i] = element(i).get();
    return value;
  }
  void set(const Matrix3Value& value) const {
    for (std::uint32_t i = 0; i < 9; ++i) element(i).set(value[i]);
  }
};
