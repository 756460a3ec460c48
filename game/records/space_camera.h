// The camera of the space scenes: the `SpaceCamera` and the `CameraShot`
// it follows, read by the scene's camera code and the runtime's diagnostic
// log.
#pragma once

#include <cstdint>

#include "game/records/ship_records.h"
#include "game/records/vector_records.h"
#include "runtime/machine/guest_record.h"

// `CameraShot`: what the camera follows; its routine runs each frame.
class CameraShot : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 24;
  // Entry 0 is the forced shot.
  static constexpr std::uint32_t kTableEntries = 50;
  using GuestRecord::GuestRecord;

  // Guest code address of the shot's routine, 0 for none.
  constexpr GuestField<std::uint32_t> routine() const { return field<std::uint32_t>(0); }
  // The ship it shows (a ShipRecord).
  constexpr GuestField<std::uint32_t> subject() const { return field<std::uint32_t>(4); }
  // 0 to 18.
  constexpr GuestField<std::int32_t> kind() const { return field<std::int32_t>(8); }
  // The larger wins, compared signed.
  constexpr GuestField<std::int32_t> priority() const { return field<std::int32_t>(12); }
  // Live while later than the clock.
  constexpr GuestField<std::int32_t> expiry() const { return field<std::int32_t>(16); }
  // The routine's own; 0 when the shot is made.
  constexpr GuestField<std::int32_t> state() const { return field<std::int32_t>(20); }
};

// `SpaceCamera`: the camera's own copy of its view.
class SpaceCamera : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 44;
  using GuestRecord::GuestRecord;

  // Of the current shot.
  constexpr GuestField<std::int32_t> kind() const { return field<std::int32_t>(0); }
  // Masked to 14 bits.
  constexpr AngleTriple view_angles() const { return record<AngleTriple>(4); }
  // Since the previous frame; the space renderer's.
  constexpr AngleTriple rotation() const { return record<AngleTriple>(16); }
  // World axes.
  constexpr Vec3f position() const { return record<Vec3f>(28); }
  // The current CameraShot, 0 for none.
  constexpr GuestField<std::uint32_t> shot() const { return field<std::uint32_t>(40); }
};

// The table of CameraShot::kTableEntries shots, and the camera.
inline constexpr GuestField<std::uint32_t> kCameraShotTable{0x611340};
inline constexpr GuestField<std::uint32_t> kSpaceCameraPointer{0x611344};
