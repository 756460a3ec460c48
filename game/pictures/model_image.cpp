/*
 * Checks a model image while its pointer fields are still byte offsets, turns them into guest
 * pointers, and answers questions about the relocated model. The check goes from the outside in:
 * the model record, the part records, the flags or drawing script, overlaps among the written
 * records, then the arrays and faces of the parts. Relocation repeats none of this, so it must
 * come after the check and run once. A negative part count marks a model with a drawing script;
 * its magnitude is the number of parts.
 */
#include "game/pictures/model_image.h"

#include <array>
#include <string_view>
#include <vector>

#include "game/records/render_object_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

using Fault = std::optional<std::string>;

constexpr std::uint32_t kModelPointBytes = 12;  // three floats
// The 3D engine's room for the points and the faces of one part.
constexpr std::uint64_t kPartCapacity = ObjectWorkArea::kPartCapacity;

// Widens before negating, so the lowest 32-bit value has a magnitude too: -3 gives 3 and
// -2147483648 gives 2147483648.
std::uint64_t magnitude(std::int32_t count) {
  return count < 0 ? std::uint64_t{0} - static_cast<std::int64_t>(count)
                   : static_cast<std::uint64_t>(count);
}

// The byte offsets of the image, in 64 bits.
class ImageBounds {
 public:
  explicit ImageBounds(std::uint32_t size) : size_(size) {}

  // An array of `bytes` bytes at `offset` lies within the image.
  bool holds(std::uint64_t offset, std::uint64_t bytes) const {
    // Compares with the room left after the offset, so no sum can wrap. In an image of 100 bytes,
    // offset 90 holds 10 bytes but not 11, and offset 100 holds an empty array.
    return offset <= size_ && bytes <= size_ - offset;
  }
  // The byte at `offset` lies within the image.
  bool contains(std::uint64_t offset) const { return offset < size_; }

 private:
  std::uint64_t size_;
};

// A record or array of the image that the loader or the game writes.
struct Region {
  std::uint64_t offset, bytes;
  std::string_view name;
};

bool overlap(const Region& a, const Region& b) {
  // Regions are half open: one that ends at 64 does not touch one that starts at 64. An empty
  // region overlaps nothing, wherever its offset points.
  return a.bytes != 0 && b.bytes != 0 && a.offset < b.offset + b.bytes &&
         b.offset < a.offset + a.bytes;
}

// How many points and faces a part has, and its kind.
struct PartShape {
  // Both counts lose their sign here, so a caller that must refuse a negative count has to look at
  // the part's own field.
  std::uint64_t points, faces;
  std::int32_t kind;

  explicit PartShape(const ModelPart& part)
      : points(magnitude(part.point_count().get())),
        faces(magnitude(part.face_count().get())),
        kind(part.kind().get()) {}

  bool drawn() const { return ModelPart::is_drawn_kind(kind); }
  // Has a meaning only for a drawn kind, so callers test drawn() first. A kind of 2 would give 3
  // corners.
  std::uint32_t corners() const { return static_cast<std::uint32_t>(kind) + 1; }
};

// An array of a part that may be absent (0): the bytes it holds, or nothing
// when it only has to start inside the image.
struct PartArray {
  std::string_view name;
  // Returns the field itself rather than its value, so that the check can read it and relocation
  // can write it through the same table.
  GuestField<std::uint32_t> (*field)(const ModelPart& part);
  std::optional<std::uint64_t> (*bytes)(const PartShape& shape);
};

// Both the bounds check and the relocation walk this table, so an array listed here gets both. The
// points are not listed because an offset of 0 does not mean absent for them.
constexpr std::array<PartArray, 7> kPartArrays = {{
    {"texture coordinates", [](const ModelPart& part) { return part.texture_coordinates(); },
     [](const PartShape& shape) -> std::optional<std::uint64_t> { return 8 * shape.points; }},
    {"point values", [](const ModelPart& part) { return part.point_values(); },
     [](const PartShape& shape) -> std::optional<std::uint64_t> { return 2 * shape.points; }},
    {"kind-4 argument", [](const ModelPart& part) { return part.kind4_argument(); },
     [](const PartShape&) -> std::optional<std::uint64_t> { return std::nullopt; }},
    {"faces", [](const ModelPart& part) { return part.faces(); },
     [](const PartShape& shape) -> std::optional<std::uint64_t> {
       // The size of a face follows from its corner count, which a part that is not drawn does not
       // have.
       if (!shape.drawn()) return std::nullopt;
       return PolygonFace::bytes(shape.corners()) * shape.faces;
     }},
    {"vertex normals", [](const ModelPart& part) { return part.vertex_normals(); },
     [](const PartShape& shape) -> std::optional<std::uint64_t> {
       return kModelPointBytes * shape.points;
     }},
    {"face normals", [](const ModelPart& part) { return part.face_normals(); },
     [](const PartShape& shape) -> std::optional<std::uint64_t> { return 12 * shape.faces; }},
    {"face planes", [](const ModelPart& part) { return part.face_planes(); },
     [](const PartShape& shape) -> std::optional<std::uint64_t> { return 4 * shape.faces; }},
}};

std::string part_fault(std::uint64_t part, std::string_view what) {
  return "part " + std::to_string(part) + ' ' + std::string(what);
}

// The faces of a drawn part: each corner a point of the part.
Fault corner_fault(std::uint64_t index, const PartShape& shape, std::uint32_t faces) {
  // The faces argument is a guest address, not an offset, and the caller has already checked that
  // the whole list lies inside the image.
  const std::uint32_t face_bytes = PolygonFace::bytes(shape.corners());
  for (std::uint64_t f = 0; f < shape.faces; ++f) {
    const PolygonFace face(faces + static_cast<std::uint32_t>(f) * face_bytes);
    for (std::uint32_t corner = 0; corner < shape.corners(); ++corner) {
      const std::int16_t point = face.corner(corner).get();
      // Corner numbers are signed 16-bit values, so a negative one is refused before the cast. A
      // part with 8 points accepts 0 to 7.
      if (point < 0 || static_cast<std::uint64_t>(point) >= shape.points) {
        return part_fault(index, "face " + std::to_string(f) + " names point " +
                                     std::to_string(point) + " of " + std::to_string(shape.points));
      }
    }
  }
  return std::nullopt;
}

// The records that the loader and the game write: the model record, the
// parts, the part flags and the drawing script.
using WrittenRegions = std::vector<Region>;

Fault part_record_fault(std::uint32_t block, const ImageBounds& bounds,
                        const WrittenRegions& written, std::uint64_t index, const ModelPart& part) {
  const PartShape shape(part);
  // The magnitude is tested, so a negative point count is accepted as long as its size fits.
  if (shape.points > kPartCapacity) {
    return part_fault(index, "has " + std::to_string(shape.points) + " points, more than " +
                                 std::to_string(kPartCapacity));
  }
  // The sign is tested on the field, since the shape holds only the magnitude and would let -4
  // pass as 4 faces.
  if (part.face_count().get() < 0 || shape.faces > kPartCapacity) {
    return part_fault(index, "has " + std::to_string(part.face_count().get()) +
                                 " faces, not 0 to " + std::to_string(kPartCapacity));
  }
  if (!bounds.holds(part.points().get(), kModelPointBytes * shape.points)) {
    return part_fault(index, "points past the image");
  }
  for (const PartArray& array : kPartArrays) {
    const std::uint32_t offset = array.field(part).get();
    // An offset of 0 means that the part lacks this array; relocation leaves the same fields at 0.
    if (offset == 0) continue;
    const std::optional<std::uint64_t> bytes = array.bytes(shape);
    // Where the length is known the whole array must fit; otherwise only its first byte is
    // checked.
    if (bytes ? !bounds.holds(offset, *bytes) : !bounds.contains(offset)) {
      return part_fault(index, std::string(array.name) + " past the image");
    }
  }
  if (!shape.drawn() || shape.faces == 0) return std::nullopt;
  // The loop above skips an offset of 0, so it is refused here; otherwise the corner check would
  // read the model record as faces.
  if (part.faces().get() == 0) return part_fault(index, "has faces but no face list");
  // The faces' corners and materials are checked here and must stay as
  // they are.
  const Region faces{part.faces().get(), PolygonFace::bytes(shape.corners()) * shape.faces,
                     "faces"};
  for (const Region& region : written) {
    if (overlap(faces, region))
      return part_fault(index, "faces and " + std::string(region.name) + " overlap");
  }
  return corner_fault(index, shape, block + part.faces().get());
}

// The drawing script: its record, its part flags and the starts of its
// variables and code.
Fault script_fault(std::uint32_t block, const ImageBounds& bounds, std::uint32_t script_offset,
                   std::uint64_t parts) {
  // The record has to lie inside the image before its fields can be read.
  if (!bounds.holds(script_offset, DrawScript::kBytes)) return "drawing script past the image";
  const DrawScript script(block + script_offset);
  if (!bounds.holds(script.part_flags().get(), parts)) return "part flags past the image";
  for (const auto& [field, name] :
       {std::pair{script.variables(), "variables"}, std::pair{script.load_code(), "load code"},
        std::pair{script.draw_code(), "draw code"}}) {
    // Only the start is checked, as the record gives no lengths that are used here.
    if (!bounds.contains(field.get()))
      return std::string("drawing script's ") + name + " past the image";
  }
  return std::nullopt;
}

Fault overlap_fault(const WrittenRegions& regions) {
  // Starting b after a compares each pair once and keeps a region from being compared with itself.
  for (auto a = regions.begin(); a != regions.end(); ++a) {
    for (auto b = a + 1; b != regions.end(); ++b) {
      if (overlap(*a, *b))
        return std::string(a->name) + " and " + std::string(b->name) + " overlap";
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> model_image_fault(std::uint32_t block, std::uint32_t size) {
  // Comes before the first field is read, since a shorter image would put the record's fields
  // outside the block.
  if (size < Model::kBytes) {
    return "image of " + std::to_string(size) + " bytes, smaller than a model record";
  }
  const ImageBounds bounds(size);
  const Model model(block);
  const std::uint64_t parts = magnitude(model.part_count().get());
  const std::uint32_t parts_offset = model.parts().get();
  if (!bounds.holds(parts_offset, ModelPart::kBytes * parts)) return "parts past the image";

  WrittenRegions written = {{0, Model::kBytes, "model record"},
                            {parts_offset, ModelPart::kBytes * parts, "parts"}};
  const std::uint32_t flags_or_script = model.part_flags_or_script().get();
  // The sign of the part count decides what this field points to: flag bytes directly, or a
  // drawing script that has its own flags pointer.
  if (model.part_count().get() >= 0) {
    if (!bounds.holds(flags_or_script, parts)) return "part flags past the image";
    written.push_back({flags_or_script, parts, "part flags"});
  } else {
    if (Fault fault = script_fault(block, bounds, flags_or_script, parts)) return fault;
    written.push_back({flags_or_script, DrawScript::kBytes, "drawing script"});
    // Reading the script's field is possible here because script_fault has found the record inside
    // the image.
    written.push_back(
        {DrawScript(block + flags_or_script).part_flags().get(), parts, "part flags"});
  }
  if (Fault fault = overlap_fault(written)) return fault;

  for (std::uint64_t i = 0; i < parts; ++i) {
    // The part records were found to lie inside the image as a whole, so this address stays within
    // the block.
    const ModelPart part(block + parts_offset + static_cast<std::uint32_t>(i) * ModelPart::kBytes);
    if (Fault fault = part_record_fault(block, bounds, written, i, part)) return fault;
  }
  return std::nullopt;
}

void relocate_model_image(std::uint32_t block) {
  const auto relocate = [block](GuestField<std::uint32_t> field) {
    // An offset of 0x40 in a block at 0x10000 becomes 0x10040. A second pass would add the block's
    // address again.
    field.set(field.get() + block);
  };
  const Model model(block);
  // The parts and script pointers go first, because the steps below reach the part and script
  // records through them.
  relocate(model.parts());
  relocate(model.part_flags_or_script());
  // The check does not look at this field, so whatever the file holds there is dropped instead of
  // being turned into a pointer.
  model.palette().set(0);
  if (model.part_count().get() < 0) {
    const DrawScript script(model.part_flags_or_script().get());
    for (const auto field :
         {script.part_flags(), script.variables(), script.load_code(), script.draw_code()}) {
      relocate(field);
    }
  }
  for (std::uint32_t i = 0; i < model_part_total(model); ++i) {
    const ModelPart part(model.parts().get() + i * ModelPart::kBytes);
    // Relocated even when 0, which then means that the points start at the block itself.
    relocate(part.points());
    for (const PartArray& array : kPartArrays) {
      if (array.field(part).get() != 0) relocate(array.field(part));
    }
  }
}

std::uint32_t model_part_total(const Model& model) {
  // The magnitude is at most 2147483648, so the cast loses nothing.
  return static_cast<std::uint32_t>(magnitude(model.part_count().get()));
}

// Needs a relocated model when there is a script, since the script field is then followed as a
// guest address.
std::uint32_t model_part_flags(const Model& model) {
  const std::uint32_t flags_or_script = model.part_flags_or_script().get();
  if (model.part_count().get() >= 0) return flags_or_script;
  return DrawScript(flags_or_script).part_flags().get();
}

std::optional<std::string> model_material_fault(const Model& model, std::int32_t materials) {
  for (std::uint32_t i = 0; i < model_part_total(model); ++i) {
    const ModelPart part(model.parts().get() + i * ModelPart::kBytes);
    const PartShape shape(part);
    if (!shape.drawn()) continue;
    const std::uint32_t face_bytes = PolygonFace::bytes(shape.corners());
    // The face list needs no test for 0: the image check refuses a drawn part that has faces but
    // no list, and without faces the loop does not run.
    for (std::uint32_t f = 0; f < shape.faces; ++f) {
      const PolygonFace face(part.faces().get() + f * face_bytes);
      // Bits of the word outside the mask play no part in the comparison. With 4 materials,
      // indices 0 to 3 pass.
      const std::int32_t material = face.material_word().get() & PolygonFace::kMaterialIndexMask;
      if (material >= materials) {
        return part_fault(i, "face " + std::to_string(f) + " uses material " +
                                 std::to_string(material) + " of " + std::to_string(materials));
      }
    }
  }
  return std::nullopt;
}
