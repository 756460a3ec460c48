/*
 * Builds model, texture table and model list files in memory as little-endian bytes. For a model
 * the fixed records are reserved first, ImageLayout appends each array behind them, and the offset
 * it answers is written back into the record that owns the array; a 30-byte header then goes in
 * front of the finished image. Offsets therefore count from the image, and BuiltModel adds the
 * header when a test changes the file afterwards. Texture tables and lists are runs of fixed-size
 * entries.
 */
#include "tests/game/pictures/model_files.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

#include "tests/game/support/field_bytes.h"

namespace {

constexpr std::size_t kModelRecordBytes = 44;
constexpr std::size_t kPartBytes = 44;
constexpr std::size_t kScriptBytes = 16;
constexpr std::size_t kNameBytes = 20;
constexpr std::size_t kTextureEntryBytes = 36;
constexpr std::size_t kListEntryBytes = 52;

// `count` bytes counting up from `first`.
Bytes counting_bytes(std::size_t count, std::uint8_t first) {
  Bytes bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
  return bytes;
}

// A name in a field of kNameBytes at `offset`: cut there, and terminated
// when it is shorter.
void put_name(Bytes& record, std::size_t offset, const std::string& name) {
  // Writes no terminator itself: a shorter name relies on the zeros already in the record, and one
  // of 20 characters fills the field to its last byte.
  std::copy_n(name.begin(), std::min(name.size(), kNameBytes), record.begin() + offset);
}

// Lays out the arrays of the image one after the other: each `place`
// appends the bytes and answers their offset.
class ImageLayout {
 public:
  // Reserving the records up front keeps every later array away from offset 0, which is what lets
  // 0 stand for an absent one.
  explicit ImageLayout(std::size_t records) : image_(records) {}

  std::uint32_t place(const Bytes& bytes) {
    const auto offset = static_cast<std::uint32_t>(image_.size());
    append(image_, bytes);
    return offset;
  }
  // Offset 0 for an absent (empty) array.
  std::uint32_t place_optional(const Bytes& bytes) { return bytes.empty() ? 0 : place(bytes); }
  void put(std::size_t offset, std::size_t width, std::uint32_t value) {
    // Low byte first; at() throws when the field lies outside the bytes laid out so far.
    for (std::size_t i = 0; i < width; ++i)
      image_.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
  }
  Bytes& image() { return image_; }

 private:
  Bytes image_;
};

}  // namespace

Bytes face_records(const std::vector<FaceData>& faces) {
  Bytes out;
  for (const FaceData& face : faces) {
    put_le(out, face.material_word, 2);
    for (const std::int16_t corner : face.corners)
      put_le(out, static_cast<std::uint16_t>(corner), 2);
  }
  return out;
}

ModelPartData drawn_part(std::int32_t kind, std::int32_t points, const std::vector<FaceData>& faces,
                         std::uint8_t seed) {
  // A negative count is stored as given while the arrays are sized by its magnitude: -4 points
  // still get 48 bytes of coordinates.
  const auto point_total = static_cast<std::size_t>(points < 0 ? -points : points);
  const std::size_t face_total = faces.size();
  // Each array starts one value above the one before: seed 1 starts the points at 0x10 and the
  // texture coordinates at 0x11, so an array taken from the wrong offset shows.
  const auto first = static_cast<std::uint8_t>(seed * 16);
  ModelPartData part;
  part.point_count = points;
  part.face_count = static_cast<std::int32_t>(face_total);
  part.kind = kind;
  part.points = counting_bytes(12 * point_total, first);
  part.texture_coordinates = counting_bytes(8 * point_total, first + 1);
  part.point_values = counting_bytes(2 * point_total, first + 2);
  part.kind4_argument = counting_bytes(4, first + 3);
  part.faces = face_records(faces);
  part.vertex_normals = counting_bytes(12 * point_total, first + 4);
  part.face_normals = counting_bytes(12 * face_total, first + 5);
  part.face_planes = counting_bytes(4 * face_total, first + 6);
  return part;
}

void BuiltModel::put(std::size_t offset, std::size_t width, std::uint32_t value) {
  for (std::size_t i = 0; i < width; ++i)
    file.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

void BuiltModel::set_extents(const std::array<float, 3>& extents) {
  constexpr std::uint32_t kExtentsField = 16;
  // The floats go in as their bit patterns, at +16, +20 and +24 of the model record; build_model
  // leaves these fields zero.
  for (std::uint32_t axis = 0; axis < 3; ++axis)
    put(model_field(kExtentsField + 4 * axis), 4, std::bit_cast<std::uint32_t>(extents[axis]));
}

BuiltModel build_model(const ModelData& model) {
  const std::size_t part_total = model.parts.size();
  ImageLayout layout(kModelRecordBytes + kPartBytes * part_total);
  BuiltModel built;
  built.parts = kModelRecordBytes;
  const Bytes flags = model.part_flags.empty() ? Bytes(part_total) : model.part_flags;
  const auto signed_total = static_cast<std::int32_t>(part_total);
  layout.put(0, 4, model.palette_field);
  // The sign tells a reader what the field at +40 points to: 3 parts are stored as 3 with the part
  // flags there, or as -3 with the script record there.
  layout.put(4, 4, static_cast<std::uint32_t>(model.scripted ? -signed_total : signed_total));
  layout.put(8, 4, built.parts);
  layout.put(12, 4, model.texture_entries_field);
  if (model.scripted) {
    // The script record is placed before the arrays it points to, then filled in as each of them
    // gets its offset.
    built.script = layout.place(Bytes(kScriptBytes));
    built.part_flags = layout.place(flags);
    layout.put(built.script, 4, built.part_flags);
    layout.put(built.script + 4, 4, layout.place(model.script_variables));
    layout.put(built.script + 8, 4, layout.place(model.script_load_code));
    layout.put(built.script + 12, 4, layout.place(model.script_draw_code));
    layout.put(40, 4, built.script);
  } else {
    built.part_flags = layout.place(flags);
    layout.put(40, 4, built.part_flags);
  }
  for (std::size_t i = 0; i < part_total; ++i) {
    const ModelPartData& part = model.parts[i];
    const std::size_t record = built.parts + kPartBytes * i;
    layout.put(record, 4, static_cast<std::uint32_t>(part.point_count));
    layout.put(record + 4, 4, static_cast<std::uint32_t>(part.face_count));
    layout.put(record + 8, 4, static_cast<std::uint32_t>(part.kind));
    // Placed even when empty, so a part without points still has a nonzero offset here, unlike the
    // arrays below.
    layout.put(record + 12, 4, layout.place(part.points));
    // The order is the file format: entry a goes to the field at +16 + 4 * a, so the faces, fourth
    // here, are found at +28.
    const Bytes* arrays[] = {
        &part.texture_coordinates, &part.point_values, &part.kind4_argument, &part.faces,
        &part.vertex_normals,      &part.face_normals, &part.face_planes};
    for (std::size_t a = 0; a < std::size(arrays); ++a)
      layout.put(record + 16 + 4 * a, 4, layout.place_optional(*arrays[a]));
  }

  Bytes& image = layout.image();
  // The size counts the image alone, without the header, so it can be written only once all arrays
  // are placed.
  put_le(built.file, static_cast<std::uint32_t>(image.size()), 4);
  put_le(built.file, model.version, 2);
  put_le(built.file, model.first_count, 2);
  put_le(built.file, model.second_count, 2);
  built.file.resize(BuiltModel::kHeaderBytes, 0xEE);  // bytes the loader does not read
  append(built.file, image);
  return built;
}

ModelData three_part_model() {
  ModelData model;
  model.parts.push_back(drawn_part(2, 3, {{0x0000, {0, 1, 2}}, {0x8001, {2, 1, 0}}}, 1));
  model.parts.push_back(drawn_part(3, 4, {{0x0002, {0, 1, 2, 3}}}, 2));
  ModelPartData hidden;
  hidden.point_count = 2;
  hidden.kind = 0;
  hidden.points = counting_bytes(24, 0x70);
  // Placed last of all, these two bytes end the image: without a script they take 523 and 524 of
  // its 525 bytes, which the validation cases near the image's end build on.
  hidden.kind4_argument = {0x7A, 0x7B};
  model.parts.push_back(hidden);
  return model;
}

Bytes build_texture_table(const TextureTableData& table) {
  return build_texture_table(table, static_cast<std::uint32_t>(table.entries.size()));
}

Bytes build_texture_table(const TextureTableData& table, std::uint32_t count) {
  Bytes entries;
  for (const TextureEntryData& data : table.entries) {
    // Another length would either spill into the picture pointer at +12 or leave part of the
    // attributes unset.
    if (data.attributes.size() != 12) throw std::invalid_argument("12 bytes of attributes");
    Bytes entry(kTextureEntryBytes);
    std::copy(data.attributes.begin(), data.attributes.end(), entry.begin());
    // A picture pointer that the loader replaces.
    entry = FieldBytes(entry, kTextureEntryBytes).set(12, 4, 0x0BADBEEF).bytes();
    put_name(entry, 16, data.picture);
    append(entries, entry);
  }
  Bytes file;
  // The byte size follows the real entries while `count` is the caller's, so a test can make the
  // two disagree.
  put_le(file, static_cast<std::uint32_t>(entries.size()), 4);
  put_le(file, count, 4);
  put_le(file, table.version, 2);
  file.resize(30, 0xEE);
  append(file, entries);
  return file;
}

Bytes build_model_list(const std::vector<ModelListEntryData>& entries) {
  Bytes file;
  // The count leaves out the closing zero record: one entry gives a count of 1 followed by 104
  // bytes.
  put_le(file, static_cast<std::uint32_t>(entries.size()), 4);
  for (const ModelListEntryData& data : entries) {
    Bytes entry = FieldBytes(kListEntryBytes)
                      .set(0, 4, data.distance_limit)
                      .set(4, 4, data.draw_flags)
                      .set(8, 4, 0x0BADBEEF)
                      .bytes();
    put_name(entry, 12, data.model);
    put_name(entry, 32, data.texture_table);
    append(file, entry);
  }
  append(file, Bytes(kListEntryBytes));
  return file;
}
