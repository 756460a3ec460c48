// The remains of a destroyed ship: six pieces drawn with the ship's own
// faces, each with a flash, kept in the debris list until they are cleared
// away with the ship.
#pragma once

#include <cstdint>

#include "game/records/render_object_records.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_record.h"

inline constexpr std::uint32_t kDebrisPieces = 6;

// Head of the debris list (list-library nodes), newest record first.
inline constexpr GuestField<std::uint32_t> kDebrisList{0x610D88};

// Sets the bit of flag byte +42 by which the ship's explosion damages its
// target.
inline void mark_blast_hits_target(const ShipRecord& ship) {
  const GuestField<std::uint8_t> byte = ship.flag_byte(2);
  byte.set(static_cast<std::uint8_t>(byte.get() | 0x08));
}
inline bool blast_hits_target(const ShipRecord& ship) {
  return (ship.flag_byte(2).get() & 0x08) != 0;
}

// `ShipDebrisRecord` (1072 bytes).
class ShipDebrisRecord : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 1072;
  static constexpr std::uint32_t kPieceObjectBytes = 124;
  using GuestRecord::GuestRecord;

  // The piece's 3D object; its model list is the piece's `PieceModel`.
  constexpr Object3D piece(std::uint32_t i) const {
    return record<Object3D>(kPieceObjectBytes * i);
  }
  // The flash of the piece: a `SpacePictureObject`.
  constexpr GuestField<std::uint32_t> flash(std::uint32_t i) const {
    return field<std::uint32_t>(744 + 4 * i);
  }
  constexpr Vec3f position(std::uint32_t i) const { return record<Vec3f>(768 + 12 * i); }
  // Position units per unit of frame time.
  constexpr Vec3f velocity(std::uint32_t i) const { return record<Vec3f>(840 + 12 * i); }
  // Three 14-bit angles, and their change per unit of frame time.
  constexpr GuestField<std::int32_t> angle(std::uint32_t i, std::uint32_t axis) const {
    return field<std::int32_t>(912 + 12 * i + 4 * axis);
  }
  constexpr GuestField<std::int32_t> spin(std::uint32_t i, std::uint32_t axis) const {
    return field<std::int32_t>(984 + 12 * i + 4 * axis);
  }
  constexpr GuestField<std::int32_t> face_count() const { return field<std::int32_t>(1056); }
  // Clock times: the faces start fading out; the record is cleared away.
  constexpr GuestField<std::int32_t> fade_time() const { return field<std::int32_t>(1060); }
  constexpr GuestField<std::int32_t> end_time() const { return field<std::int32_t>(1064); }
  constexpr GuestField<std::uint32_t> ship() const { return field<std::uint32_t>(1068); }
};

// The one-entry model list of a debris piece (104 bytes).
class PieceModel : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 104;
  static constexpr std::int32_t kDistanceLimit = 375000;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::int32_t> distance_limit() const { return field<std::int32_t>(0); }
  constexpr GuestField<std::uint32_t> draw_flags() const { return field<std::uint32_t>(4); }
  constexpr GuestField<std::uint32_t> model() const { return field<std::uint32_t>(8); }
  // Kept beside the entry: the same model again.
  constexpr GuestField<std::uint32_t> model_again() const { return field<std::uint32_t>(60); }
};

// The `Model` of piece `i`.
inline Model piece_model(const ShipDebrisRecord& record, std::uint32_t i) {
  return Model(PieceModel(record.piece(i).lod_table().get()).model().get());
}
