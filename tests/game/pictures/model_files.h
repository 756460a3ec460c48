// Builders of the model library's files for the tests and the fuzz seeds:
// 3D model files (a header, then the model record, its parts, part flags or
// drawing script and the parts' arrays, every pointer an offset into the
// image), texture table files and model list files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/bytes.h"

// --- 3D models ---

// A face: its material word and the point indexes of its corners.
struct FaceData {
  std::uint16_t material_word = 0;
  std::vector<std::int16_t> corners;
};

// The faces' records, back to back.
Bytes face_records(const std::vector<FaceData>& faces);

// A part. An empty array is absent (its offset 0), except the points, which
// always get an offset.
struct ModelPartData {
  std::int32_t point_count = 0, face_count = 0, kind = 2;
  Bytes points, texture_coordinates, point_values, kind4_argument, faces, vertex_normals,
      face_normals, face_planes;
};

// A part of kind 2 (triangles) or 3 (quadrangles) with `points` points and
// these faces, every array present and filled with bytes that differ from
// part to part (`seed`).
ModelPartData drawn_part(std::int32_t kind, std::int32_t points, const std::vector<FaceData>& faces,
                         std::uint8_t seed);

struct ModelData {
  std::vector<ModelPartData> parts;
  // With a drawing script the part count is stored negative and the part
  // flags belong to the script.
  bool scripted = false;
  // The part flags as the file holds them; empty: a zero a part.
  Bytes part_flags;
  Bytes script_variables = Bytes(16, 0x11), script_load_code = {0x21, 0x22, 0x23},
        script_draw_code = {0x31, 0x32};
  // The model record's palette and texture entries fields as the file holds
  // them (the loader clears the one and leaves the other alone).
  std::uint32_t palette_field = 0, texture_entries_field = 0;
  std::uint16_t version = 110, first_count = 0, second_count = 0;
};

// A model file, with where its builder put the records, as offsets in the
// image (the file from byte 30 on).
struct BuiltModel {
  static constexpr std::size_t kHeaderBytes = 30;

  Bytes file;
  std::uint32_t parts = 0, part_flags = 0, script = 0;

  std::uint32_t image_size() const {
    return static_cast<std::uint32_t>(file.size() - kHeaderBytes);
  }
  // Where a field of the model record, of a part or of the script is in the
  // file.
  std::size_t model_field(std::uint32_t offset) const { return kHeaderBytes + offset; }
  std::size_t part_field(std::size_t part, std::uint32_t offset) const {
    return kHeaderBytes + parts + 44 * part + offset;
  }
  std::size_t script_field(std::uint32_t offset) const { return kHeaderBytes + script + offset; }
  // Writes a little-endian value of `width` bytes at `offset` of the file.
  void put(std::size_t offset, std::size_t width, std::uint32_t value);
  // Writes the model's extents along x, y and z into its record.
  void set_extents(const std::array<float, 3>& extents);
};

BuiltModel build_model(const ModelData& model);

// A model of three parts: triangles of 3 points (materials 0 and 1),
// quadrangles of 4 points (material 2) and one of kind 0 that is not drawn.
ModelData three_part_model();

// --- texture tables ---

struct TextureEntryData {
  Bytes attributes = Bytes(12, 0x5A);
  // Written into the entry's 20 bytes, cut there; one of 20 characters has
  // no terminator.
  std::string picture;
};

struct TextureTableData {
  std::vector<TextureEntryData> entries;
  std::uint16_t version = 110;
};

// A texture table file; a `count` other than the entries' is written as it is.
Bytes build_texture_table(const TextureTableData& table);
Bytes build_texture_table(const TextureTableData& table, std::uint32_t count);

// --- model lists ---

struct ModelListEntryData {
  std::int32_t distance_limit = 0;
  std::uint32_t draw_flags = 0;
  std::string model, texture_table;  // cut to 20 bytes as the picture names
};

// The count, then the entries and one that ends the list (all zero).
Bytes build_model_list(const std::vector<ModelListEntryData>& entries);
