// The space scene's camera, its current shot, the ships and the list of them.
#pragma once

#include <cstdint>

#include "game/render3d/vector_records.h"
#include "runtime/machine/guest_record.h"

// Three 32-bit angles in a row.
class AngleTriple : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::uint32_t> angle(std::uint32_t index) const {
    return field<std::uint32_t>(4 * index);
  }
};

class ShipRecord : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;

  constexpr Vec3f position() const { return record<Vec3f>(300); }
  constexpr AngleTriple angles() const { return record<AngleTriple>(336); }
  // The ship it targets (a ShipRecord), 0 for none.
  constexpr GuestField<std::uint32_t> target() const { return field<std::uint32_t>(1352); }
};

// What the camera follows; its routine runs each frame.
class CameraShot : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;

  // Guest code address of the shot's routine.
  constexpr GuestField<std::uint32_t> routine() const { return field<std::uint32_t>(0); }
  // The ship it shows (a ShipRecord).
  constexpr GuestField<std::uint32_t> subject() const { return field<std::uint32_t>(4); }
};

class SpaceCamera : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;

  constexpr AngleTriple view_angles() const { return record<AngleTriple>(4); }
  constexpr Vec3f position() const { return record<Vec3f>(28); }
  // The current CameraShot, 0 for none.
  constexpr GuestField<std::uint32_t> shot() const { return field<std::uint32_t>(40); }
};

class ShipList : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::uint32_t> count() const { return field<std::uint32_t>(0); }
  // Guest address of ship `index` (a ShipRecord).
  constexpr GuestField<std::uint32_t> ship(std::uint32_t index) const {
    return field<std::uint32_t>(16 + 4 * index);
  }
};

// Guest addresses of the SpaceCamera and the ShipList.
inline constexpr GuestField<std::uint32_t> kSpaceCameraPointer{0x611344};
inline constexpr GuestField<std::uint32_t> kShipListPointer{0x611380};
