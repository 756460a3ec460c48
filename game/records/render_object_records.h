// The records that object drawing, lighting, clipping, face drawing and the
// scan set-up share: the 3D object, the transformed and the polygon vertex,
// the mode word, the per-object work area and the rectangle of the last
// object drawn.
//
// Positions are engine axes; view space is an engine position minus the
// camera position, times the camera matrix (x right, y down, z the depth).
#pragma once

#include <cstdint>

#include "game/records/vector_records.h"
#include "runtime/machine/guest_record.h"

// `Object3D`: kept by the space subsystems inside their own records; these
// are the fields the engine uses.
class Object3D : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;

  constexpr Vec3f position() const { return record<Vec3f>(0); }
  // 14-bit angles, 0 to 0x3FFF.
  constexpr GuestField<std::int32_t> heading() const { return field<std::int32_t>(12); }
  constexpr GuestField<std::int32_t> pitch() const { return field<std::int32_t>(16); }
  constexpr GuestField<std::int32_t> roll() const { return field<std::int32_t>(20); }
  // Guest address of the object's `LodEntry` array.
  constexpr GuestField<std::uint32_t> lod_table() const { return field<std::uint32_t>(24); }
  // Rewritten from the angles by every drawing of the object.
  constexpr Matrix3 rotation() const { return record<Matrix3>(28); }
  // Rewritten from the angles whenever the object passes the view test.
  constexpr Matrix3 inverse_rotation() const { return record<Matrix3>(76); }
};

// The first 12 bytes of both vertex records: the projected point.
class ScreenPoint : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::int32_t> sx() const { return field<std::int32_t>(0); }
  constexpr GuestField<std::int32_t> sy() const { return field<std::int32_t>(4); }
  // Larger is nearer, at most 0xFFFFF.
  constexpr GuestField<std::int32_t> depth() const { return field<std::int32_t>(8); }
};

// Outcode bits: the planes of the view volume a vertex lies outside.
inline constexpr std::uint32_t kOutsideNear = 0x001;  // nearer than z = 1
inline constexpr std::uint32_t kOutsideLeft = 0x002;
inline constexpr std::uint32_t kOutsideRight = 0x004;
inline constexpr std::uint32_t kOutsideTop = 0x008;
inline constexpr std::uint32_t kOutsideBottom = 0x010;
inline constexpr std::uint32_t kOutsideScreenLeft = 0x020;
inline constexpr std::uint32_t kOutsideScreenRight = 0x040;
inline constexpr std::uint32_t kOutsideScreenTop = 0x080;
inline constexpr std::uint32_t kOutsideScreenBottom = 0x100;

// `ClipVertex` (16 bytes): the view-space half of a polygon vertex.
class ClipVertex : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 16;
  using GuestRecord::GuestRecord;

  constexpr Vec3f position() const { return record<Vec3f>(0); }
  constexpr GuestField<std::uint32_t> outcode() const { return field<std::uint32_t>(12); }
};

// `ObjectVertex` (28 bytes): the transformed and projected point; sx and sy
// are -1 when the point was not projected, and the depth is written only
// when it is.
class ObjectVertex : public ScreenPoint {
 public:
  static constexpr std::uint32_t kBytes = 28;
  using ScreenPoint::ScreenPoint;

  constexpr ClipVertex view() const { return record<ClipVertex>(12); }
};

// `ScreenVertex` (28 bytes): the polygon vertex of the clipper and the scan
// set-up. Levels are 16.16 fixed point; a light level of 0x10000 leaves a
// colour unchanged, a fog level of 0x10000 is full fog.
class ScreenVertex : public ScreenPoint {
 public:
  static constexpr std::uint32_t kBytes = 28;
  using ScreenPoint::ScreenPoint;

  constexpr GuestField<std::int32_t> fog_level() const { return field<std::int32_t>(12); }
  constexpr GuestField<std::int32_t> light_level() const { return field<std::int32_t>(16); }
  // Texel column and row, 16.16.
  constexpr GuestField<std::int32_t> u() const { return field<std::int32_t>(20); }
  constexpr GuestField<std::int32_t> v() const { return field<std::int32_t>(24); }
};

// `PolygonFace`: a face of a model part: its material word, then the point
// indexes of its corners (three or four, by the part's kind).
class PolygonFace : public GuestRecord {
 public:
  // Bits 0 to 14 of the material word: the face's entry of the model's
  // material table; bit 15: the face is drawn from both sides.
  static constexpr std::uint16_t kMaterialIndexMask = 0x7FFF;
  static constexpr std::uint16_t kDoubleSided = 0x8000;
  using GuestRecord::GuestRecord;

  // The bytes of a face of `corners` corners.
  static constexpr std::uint32_t bytes(std::uint32_t corners) { return 2 + 2 * corners; }

  constexpr GuestField<std::uint16_t> material_word() const { return field<std::uint16_t>(0); }
  constexpr GuestField<std::int16_t> corner(std::uint32_t index) const {
    return field<std::int16_t>(2 + 2 * index);
  }
};

// The mode word that travels with a polygon from the face drawer through the
// clipper to the scan set-up: the polygon mode in bits 0 to 4, the face
// material's flags above, the blend bit set for a translucent polygon and the
// orientation bit rewritten for every triangle by the scan set-up.
inline constexpr std::uint32_t kPolygonModeMask = 0x1F;
inline constexpr std::uint32_t kBlendBit = 0x20;
inline constexpr std::uint32_t kOrientationBit = 0x40;

constexpr std::uint32_t polygon_mode(std::uint32_t mode_word) {
  return mode_word & kPolygonModeMask;
}

// The attributes that vary over a polygon besides its position.
struct PolygonAttributes {
  bool fog;      // fog level
  bool light;    // light level
  bool texture;  // u and v
  friend bool operator==(const PolygonAttributes&, const PolygonAttributes&) = default;
};

// The attribute words of a polygon's `ScreenVertex` records that its mode
// makes valid. The two modes of a pair (1 and 2, 5 and 6, 8 and 9, 10 and
// 11) differ only in the span routines chosen for them.
constexpr PolygonAttributes polygon_mode_attributes(std::uint32_t mode) {
  switch (mode) {
    case 1:
    case 2: return {.fog = true, .light = true, .texture = true};
    case 3: return {.fog = true, .light = true, .texture = false};
    case 4:
    case 7: return {.fog = false, .light = true, .texture = false};
    case 5:
    case 6: return {.fog = false, .light = true, .texture = true};
    case 8:
    case 9: return {.fog = true, .light = false, .texture = true};
    case 10:
    case 11: return {.fog = false, .light = false, .texture = true};
    default: break;
  }
  return {.fog = false, .light = false, .texture = false};
}

// The per-object work area: guest globals rewritten for each object (and the
// per-part entries for each part). Within one drawing every value is written
// before it is read.
struct ObjectWorkArea {
  // Room for the points and faces of one part.
  static constexpr std::uint32_t kPartCapacity = 5000;

  // Vertex-use counters, one unsigned byte per point.
  static constexpr GuestField<std::uint8_t> vertex_use(std::uint32_t point) {
    return GuestField<std::uint8_t>(0x611F44 + point);
  }
  // Object rotation x camera matrix.
  static constexpr Matrix3 object_to_view{0x6132CC};
  static constexpr ObjectVertex vertex(std::uint32_t point) {
    return ObjectVertex(0x6132FC + ObjectVertex::kBytes * point);
  }
  // One byte per face: 0 not drawn, 1 front side, 2 back side of a
  // double-sided face or of a billboard face.
  static constexpr GuestField<std::uint8_t> face_visibility(std::uint32_t face) {
    return GuestField<std::uint8_t>(0x6355DC + face);
  }
  // Object position minus camera position times the object's inverse
  // rotation, model axes.
  static constexpr Vec3f eye_vector{0x636964};
  static constexpr GuestField<float> camera_distance{0x636970};
  static constexpr Vec3f view_position{0x636974};
  // ORed into every object's render flags; `model_reset_draw_flags` and
  // `model_set_draw_flags` write it.
  static constexpr GuestField<std::uint32_t> global_draw_flags{0x636980};
  // Guest address of the `Object3D` being drawn.
  static constexpr GuestField<std::uint32_t> object{0x636984};
  // The material table of the model being drawn.
  static constexpr GuestField<std::uint32_t> material_table{0x636988};
  // Object position minus camera position, engine axes.
  static constexpr Vec3f camera_offset{0x63698C};
  // The chosen level-of-detail entry's flags ORed with the global ones.
  static constexpr GuestField<std::uint32_t> render_flags{0x6369DC};
  // The current part's arrays and kind-4 argument, copied from its record.
  static constexpr GuestField<std::uint32_t> part_texture_coordinates{0x6369EC};
  static constexpr GuestField<std::uint32_t> part_point_values{0x6369E0};
  static constexpr GuestField<std::uint32_t> part_kind4_argument{0x6369D8};
  static constexpr GuestField<std::uint32_t> part_vertex_normals{0x6369CC};
  static constexpr GuestField<std::uint32_t> part_face_normals{0x6369D4};
  static constexpr GuestField<std::uint32_t> part_face_planes{0x6369B4};
};

// `DrawBounds`: the screen rectangle of the last object drawn, read by the
// space scene after each drawing.
struct DrawBounds {
  static constexpr GuestField<std::int32_t> greatest_sy{0x6369F8};
  static constexpr GuestField<std::int32_t> least_sx{0x6369FC};
  static constexpr GuestField<std::int32_t> greatest_sx{0x636A00};
  static constexpr GuestField<std::int32_t> least_sy{0x636A04};
  static constexpr GuestField<std::int32_t> drawn{0x636A08};

  // The empty rectangle each drawing starts from.
  static constexpr std::int32_t kEmptyLeast = 65535;
  static constexpr std::int32_t kEmptyGreatest = -65535;
};
