// The records of the 3D models of the space scenes as the picture and model
// library loads them: the model with its parts, part flags and drawing
// script, the entries of a model's texture table and the entries of a model
// list. In a file every pointer field of a model holds a byte offset from
// the start of the model's image; the loader turns them into guest pointers.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// A file name inside a texture entry or a model list entry: a text of at
// most 19 characters and its NUL within this many bytes.
inline constexpr std::uint32_t kRecordNameBytes = 20;

// `Model`: the start of a model's image.
class Model : public GuestRecord {
 public:
  // The record's own bytes, which the image holds in front of its arrays.
  static constexpr std::uint32_t kBytes = 44;
  using GuestRecord::GuestRecord;

  // The palette (RGB triples) of its first texture decoded with one, or 0.
  constexpr GuestField<std::uint32_t> palette() const { return field<std::uint32_t>(0); }
  // The number of parts; negative: the model has a drawing script, which
  // sets the part flags, and -count parts.
  constexpr GuestField<std::int32_t> part_count() const { return field<std::int32_t>(4); }
  // The array of `ModelPart` records.
  constexpr GuestField<std::uint32_t> parts() const { return field<std::uint32_t>(8); }
  // The `TextureEntry` array of its texture table, or 0.
  constexpr GuestField<std::uint32_t> texture_entries() const { return field<std::uint32_t>(12); }
  // Its extent along each of the three axes.
  constexpr GuestField<float> extent(std::uint32_t axis) const {
    return field<float>(16 + 4 * axis);
  }
  // A part count of 0 or more: the part flags, one byte a part (not 0: the
  // part is not drawn); a negative one: the `DrawScript`.
  constexpr GuestField<std::uint32_t> part_flags_or_script() const {
    return field<std::uint32_t>(40);
  }
};

// `ModelPart`: one part of a model, with the arrays the 3D engine draws it
// from. An array field of 0 means the part has no such array; the points
// are always there.
class ModelPart : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 44;
  // Kinds the 3D engine draws: faces of three and of four corners.
  static constexpr std::int32_t kTriangles = 2;
  static constexpr std::int32_t kQuadrangles = 3;
  using GuestRecord::GuestRecord;

  // Its magnitude is the number of points; negative: a part that always
  // faces the camera.
  constexpr GuestField<std::int32_t> point_count() const { return field<std::int32_t>(0); }
  constexpr GuestField<std::int32_t> face_count() const { return field<std::int32_t>(4); }
  // The corners of each face minus one; only kTriangles and kQuadrangles
  // are drawn.
  constexpr GuestField<std::int32_t> kind() const { return field<std::int32_t>(8); }
  // Three floats a point.
  constexpr GuestField<std::uint32_t> points() const { return field<std::uint32_t>(12); }
  // Two 32-bit texture coordinates a point.
  constexpr GuestField<std::uint32_t> texture_coordinates() const {
    return field<std::uint32_t>(16);
  }
  // One 16-bit value a point.
  constexpr GuestField<std::uint32_t> point_values() const { return field<std::uint32_t>(20); }
  // The colour argument of the faces that take their colour from the
  // point values.
  constexpr GuestField<std::uint32_t> kind4_argument() const { return field<std::uint32_t>(24); }
  // The `PolygonFace` records.
  constexpr GuestField<std::uint32_t> faces() const { return field<std::uint32_t>(28); }
  // Three floats a point.
  constexpr GuestField<std::uint32_t> vertex_normals() const { return field<std::uint32_t>(32); }
  // Three floats a face.
  constexpr GuestField<std::uint32_t> face_normals() const { return field<std::uint32_t>(36); }
  // One float a face: the distance of the face's plane.
  constexpr GuestField<std::uint32_t> face_planes() const { return field<std::uint32_t>(40); }

  static constexpr bool is_drawn_kind(std::int32_t kind) {
    return kind == kTriangles || kind == kQuadrangles;
  }
};

// `DrawScript`: the object-drawing script of a model whose drawing script
// sets its part flags.
class DrawScript : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 16;
  using GuestRecord::GuestRecord;

  // One byte a part, as the plain model's part flags.
  constexpr GuestField<std::uint32_t> part_flags() const { return field<std::uint32_t>(0); }
  constexpr GuestField<std::uint32_t> variables() const { return field<std::uint32_t>(4); }
  // Run once when the model is loaded.
  constexpr GuestField<std::uint32_t> load_code() const { return field<std::uint32_t>(8); }
  // Run at every drawing, after the pending bindings are applied.
  constexpr GuestField<std::uint32_t> draw_code() const { return field<std::uint32_t>(12); }
};

// `TextureEntry`: one entry of a model's texture table, which faces select
// by their material index.
class TextureEntry : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 36;
  using GuestRecord::GuestRecord;

  // Its `Picture`, 0 for none.
  constexpr GuestField<std::uint32_t> picture() const { return field<std::uint32_t>(12); }
  // The picture's file name within kRecordNameBytes; empty: no picture.
  constexpr std::uint32_t picture_name() const { return address() + 16; }
};

// `ModelListEntry`: one model of a model list, which is also a list of
// models by distance that the 3D engine draws an object from; an entry
// whose distance limit is 0 ends it.
class ModelListEntry : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 52;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::int32_t> distance_limit() const { return field<std::int32_t>(0); }
  constexpr GuestField<std::uint32_t> draw_flags() const { return field<std::uint32_t>(4); }
  // The loaded `Model`.
  constexpr GuestField<std::uint32_t> model() const { return field<std::uint32_t>(8); }
  // File names within kRecordNameBytes.
  constexpr std::uint32_t model_name() const { return address() + 12; }
  constexpr std::uint32_t texture_table_name() const { return address() + 32; }
};
