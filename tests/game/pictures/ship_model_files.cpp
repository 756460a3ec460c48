/*
 * Builds a small spaceship for the picture tests: a model file, a texture table and three plate
 * pictures in different formats. The hull is a row of elliptical rings joined by quadrangles, and
 * each end is closed by a fan of triangles. `PartBuilder` gathers points and faces and derives
 * normals and planes from them. Faces name their material by its index in the texture table, so
 * the order in which `build_ship_model_files` appends entries must agree with the constants here
 * and with `band_material`.
 */
#include "tests/game/pictures/ship_model_files.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numbers>
#include <string_view>

#include "game/pictures/model_records.h"
#include "tests/game/pictures/model_files.h"
#include "tests/game/pictures/picture_files.h"

namespace {

using Point = std::array<float, 3>;

// First and last point of a ring share a place but not a texture coordinate: 0 at one, 1 at the
// other. With a single point the last segment would run the picture backwards from its coordinate
// to 0.
constexpr std::uint32_t kRingPoints = ShipModelFiles::kSegments + 1;  // the seam twice
constexpr std::uint32_t kRings = ShipModelFiles::kBands + 1;
constexpr std::uint32_t kStripeBand = ShipModelFiles::kBands / 2;
// Index of the stripe's entry, straight after the plate pictures 0 to 2. It must stay equal to
// `kTexturePictures`.
constexpr std::uint16_t kStripeMaterial = 3;
constexpr std::int32_t kTexturePictures = 3;
constexpr std::uint16_t kTextureSide = 64;
constexpr std::uint32_t kOne = 0x10000;  // 1.0 in 16.16 texture coordinates
// Face kinds of the materials: textured and smooth-shaded.
constexpr std::uint32_t kTexturedKind = 1;
constexpr std::uint32_t kShadedKind = 3;
constexpr std::uint32_t kStripeColour = 0x56B5;
constexpr std::uint8_t kGifCommentLabel = 0xFE;

Point minus(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
float dot(const Point& a, const Point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Point cross(const Point& a, const Point& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// The vector must not be of zero length, as the division has no guard.
Point unit(const Point& a) {
  const float length = std::sqrt(dot(a, a));
  return {a[0] / length, a[1] / length, a[2] / length};
}

// Writes the float's bit pattern as a 32-bit number, with no conversion of the value.
void put_float(Bytes& out, float value) { put_le(out, std::bit_cast<std::uint32_t>(value), 4); }
void put_point(Bytes& out, const Point& p) {
  for (const float c : p) put_float(out, c);
}

// One part as it is built: points with their normals and texture
// coordinates, and faces with their normals and plane distances.
class PartBuilder {
 public:
  // Returns the index that faces use for the point, so a part may hold at most 32,768 of them. The
  // normal may come in any length and is scaled to 1 here. Texture coordinates must not be
  // negative, as they are cast to unsigned: 0.5 becomes 0x8000.
  std::int16_t add_point(const Point& p, const Point& normal, float u, float v) {
    points_.push_back(p);
    put_point(part_.points, p);
    put_point(part_.vertex_normals, unit(normal));
    put_le(part_.texture_coordinates, static_cast<std::uint32_t>(u * kOne), 4);
    put_le(part_.texture_coordinates, static_cast<std::uint32_t>(v * kOne), 4);
    return static_cast<std::int16_t>(points_.size() - 1);
  }

  // A face whose corners run clockwise as seen from the side `outward`
  // points to, which is the side it is drawn from.
  void add_face(std::vector<std::int16_t> corners, std::uint16_t material, const Point& outward) {
    const auto at = [this, &corners](std::size_t k) {
      return points_[static_cast<std::size_t>(corners[k])];
    };
    // The third corner's edge comes first in the product, which turns the normal towards a viewer
    // who sees the corners clockwise. With corners (0,0,0), (0,1,0), (1,0,0) it is (0,0,1).
    Point normal = unit(cross(minus(at(2), at(0)), minus(at(1), at(0))));
    if (dot(normal, outward) < 0) {
      // A normal on the wrong side means the wrong winding. The first corner stays put and the
      // others turn round, so 0 1 2 3 becomes 0 3 2 1, and the plane below can still be taken
      // through corner 0.
      std::reverse(corners.begin() + 1, corners.end());
      normal = {-normal[0], -normal[1], -normal[2]};
    }
    faces_.push_back({material, corners});
    put_point(part_.face_normals, normal);
    // The distance is chosen so that normal · p + distance = 0 for every point p of the face's
    // plane.
    put_float(part_.face_planes, -dot(normal, at(0)));
  }

  // Takes the counts from what was added, so it has to be called after the last point and face.
  ModelPartData finish(std::int32_t kind) {
    part_.kind = kind;
    part_.point_count = static_cast<std::int32_t>(points_.size());
    part_.face_count = static_cast<std::int32_t>(faces_.size());
    part_.faces = face_records(faces_);
    return part_;
  }

 private:
  std::vector<Point> points_;
  std::vector<FaceData> faces_;
  ModelPartData part_;
};

// The hull's cross-section at `t` (0 at the tail, 1 at the nose) is an
// ellipse scaled by this.
float section_scale(float t) {
  // The sine's argument runs from 0.08 to 0.92 of pi, so the scale is 1 in the middle and about
  // 0.5 at either end. It never reaches 0, which leaves open ends for `hull_ends` to close.
  return std::sqrt(std::sin(std::numbers::pi_v<float> * (0.08F + 0.84F * t)));
}

Point ring_point(std::uint32_t ring, std::uint32_t segment) {
  const float t = static_cast<float>(ring) / ShipModelFiles::kBands;
  const float angle =
      2 * std::numbers::pi_v<float> * static_cast<float>(segment) / ShipModelFiles::kSegments;
  const float scale = section_scale(t);
  // The rings cover 0.45 of the length to either side of the middle; the remaining 0.05 at each
  // end belongs to the tips.
  return {ShipModelFiles::kBeam / 2 * scale * std::cos(angle),
          ShipModelFiles::kHeight / 2 * scale * std::sin(angle),
          ShipModelFiles::kLength * 0.45F * (2 * t - 1)};
}

// An ellipse's normal has its components divided by the half axes, not multiplied by them. Whole
// axes serve as well, since the common factor drops out when `add_point` scales to length 1. The
// hull's taper is left out, hence the 0.
Point ring_normal(std::uint32_t segment) {
  const float angle =
      2 * std::numbers::pi_v<float> * static_cast<float>(segment) / ShipModelFiles::kSegments;
  return {std::cos(angle) / ShipModelFiles::kBeam, std::sin(angle) / ShipModelFiles::kHeight, 0};
}

float segment_u(std::uint32_t segment) {
  return static_cast<float>(segment) / ShipModelFiles::kSegments;
}

// The material of band `band`'s quadrangle at `segment`: a panel's, which
// follow the usual entries, or a plate picture's and the stripe's.
std::uint16_t band_material(std::uint32_t band, std::uint32_t segment, const HullPanels& panels) {
  // Panels repeat around each band and run on from band to band. With four a band and eight
  // materials, band 1 at segment 6 gives (4 + 2) % 8 = 6 and so material 10. `per_band` must not
  // be 0 when there are materials.
  if (!panels.materials.empty()) {
    const std::uint32_t panel = (band * panels.per_band + segment % panels.per_band) %
                                static_cast<std::uint32_t>(panels.materials.size());
    return static_cast<std::uint16_t>(kStripeMaterial + 1 + panel);
  }
  // Without panels the middle band is the stripe, and the others take the three plate pictures in
  // turn.
  return static_cast<std::uint16_t>(band == kStripeBand ? kStripeMaterial : band % kTexturePictures);
}

ModelPartData hull_bands(const HullPanels& panels) {
  PartBuilder part;
  // Points are added ring by ring, the repeated seam point included; `index` below relies on
  // exactly this order.
  for (std::uint32_t ring = 0; ring < kRings; ++ring)
    for (std::uint32_t s = 0; s < kRingPoints; ++s)
      part.add_point(ring_point(ring, s), ring_normal(s), segment_u(s),
                     static_cast<float>(ring) / ShipModelFiles::kBands);
  const auto index = [](std::uint32_t ring, std::uint32_t s) {
    return static_cast<std::int16_t>(ring * kRingPoints + s);
  };
  for (std::uint32_t band = 0; band < ShipModelFiles::kBands; ++band) {
    for (std::uint32_t s = 0; s < ShipModelFiles::kSegments; ++s) {
      const Point middle = ring_point(band, s);
      // The third argument only has to point away from the axis, as `add_face` uses no more than
      // the sign of its product with the normal.
      part.add_face({index(band, s), index(band, s + 1), index(band + 1, s + 1), index(band + 1, s)},
                    band_material(band, s, panels), {middle[0], middle[1], 0});
    }
  }
  return part.finish(ModelPart::kQuadrangles);
}

// The two ends: a fan of triangles from a tip on the axis to the last ring.
ModelPartData hull_ends() {
  PartBuilder part;
  for (const std::uint32_t ring : {0u, ShipModelFiles::kBands}) {
    const float direction = ring == 0 ? -1.0F : 1.0F;
    const Point tip = {0, 0, direction * ShipModelFiles::kLength / 2};
    // The tip comes before its ring, so ring point k has the index `first_tip` + 1 + k. It also
    // keeps the second end's indices right, where `first_tip` is no longer 0.
    const std::int16_t first_tip = part.add_point(tip, {0, 0, direction}, 0.5F, ring == 0 ? 0 : 1);
    for (std::uint32_t s = 0; s < kRingPoints; ++s) {
      const Point side = ring_normal(s);
      // The ring's points are added again, not shared with the bands, because here their normals
      // lean towards the tip and their texture rows differ.
      part.add_point(ring_point(ring, s),
                     {side[0], side[1], direction / ShipModelFiles::kLength}, segment_u(s),
                     ring == 0 ? 0.1F : 0.9F);
    }
    for (std::uint32_t s = 0; s < ShipModelFiles::kSegments; ++s) {
      const auto corner = [first_tip](std::uint32_t k) {
        return static_cast<std::int16_t>(first_tip + 1 + static_cast<std::int16_t>(k));
      };
      const Point middle = ring_point(ring, s);
      // The outward hint is pushed a whole length along the axis, so that it points out of this
      // end as well as away from the axis. The ends take material 0 even when panels are given.
      part.add_face({first_tip, corner(s), corner(s + 1)}, 0,
                    {middle[0], middle[1], middle[2] + direction * ShipModelFiles::kLength});
    }
  }
  return part.finish(ModelPart::kTriangles);
}

// Twelve bytes in a fixed order: colour, the opaque 0, then the kind.
Bytes material_attributes(std::uint32_t colour, std::uint32_t kind) {
  Bytes attributes;
  put_le(attributes, colour, 4);
  put_le(attributes, 0, 4);  // opaque
  put_le(attributes, kind, 4);
  return attributes;
}

// Hull plates with seams and a grain that differs from picture to picture.
Bytes plate_pixels(std::uint32_t picture) {
  Bytes pixels;
  for (std::uint32_t y = 0; y < kTextureSide; ++y)
    for (std::uint32_t x = 0; x < kTextureSide; ++x) {
      // Seams lie on every sixteenth row and column. The plates' values run from 40 to 40 + 60 +
      // 40 + 10 = 150, so they never meet the seam's 200. Adding the picture's number swaps light
      // and dark plates from one picture to the next.
      const bool seam = x % 16 == 0 || y % 16 == 0;
      const std::uint32_t plate = (x / 16 + y / 16 + picture) % 2;
      pixels.push_back(static_cast<std::uint8_t>(seam ? 200 : 40 + 60 * plate + picture * 20 +
                                                                    (x * 7 + y * 13) % 11));
    }
  return pixels;
}

// The plates' pictures in the three formats the texture loader reads, with
// the same pixels and colours: a GIF whose comment precedes its image, an
// ILBM of packed bit planes and a PCX.
struct PlateFormat {
  const char* extension;
  Bytes (*build)(const GifFile& gif);
};

Bytes plate_gif(const GifFile& gif) {
  // Works on a copy, so the caller's GIF stays without the comment.
  GifFile commented = gif;
  const std::string_view comment = "hull plate";
  commented.extensions.push_back(
      gif_extension(kGifCommentLabel, Bytes(comment.begin(), comment.end())));
  return build_gif(commented);
}

Bytes plate_ilbm(const GifFile& gif) {
  // Takes size and pixels from the first image and the colours from the global table, so the GIF
  // must have both; `plate_pcx` does the same.
  const GifImage& image = gif.images.front();
  IlbmPicture ilbm;
  ilbm.width = image.width;
  ilbm.height = image.height;
  ilbm.compression = 1;
  ilbm.pixels = image.pixels;
  ilbm.colour_map = gif.global_table;
  return build_ilbm(ilbm);
}

Bytes plate_pcx(const GifFile& gif) {
  const GifImage& image = gif.images.front();
  PcxPicture pcx;
  pcx.width = image.width;
  pcx.height = image.height;
  pcx.pixels = image.pixels;
  pcx.palette = gif.global_table;
  return build_pcx(pcx);
}

// The position is the picture's number. A missing row would leave a null builder, which the loop
// in `build_ship_model_files` calls without a check.
constexpr std::array<PlateFormat, kTexturePictures> kPlateFormats{
    {{".GIF", &plate_gif}, {".LBM", &plate_ilbm}, {".PCX", &plate_pcx}}};

}  // namespace

ShipModelFiles build_ship_model_files(const std::string& name, const Bytes& palette,
                                      const HullPanels& panels) {
  ModelData data;
  data.parts = {hull_bands(panels), hull_ends()};
  BuiltModel model = build_model(data);
  // Half sizes, measured from the middle. The length is the tips' distance, not that of the end
  // rings.
  model.set_extents(
      {ShipModelFiles::kBeam / 2, ShipModelFiles::kHeight / 2, ShipModelFiles::kLength / 2});

  ShipModelFiles files;
  files.model = model.file;
  TextureTableData table;
  for (std::int32_t n = 0; n < kTexturePictures; ++n) {
    // Entry n of the table and picture n are made in the same pass, so material n finds the file
    // that was written for it.
    const PlateFormat format = kPlateFormats[n];
    const std::string picture = name + std::to_string(n) + format.extension;
    table.entries.push_back({material_attributes(0, kTexturedKind), picture});
    GifFile gif = single_image_gif(kTextureSide, kTextureSide, 8,
                                   plate_pixels(static_cast<std::uint32_t>(n)));
    // Replaced before the format is built, since all three builders draw their colours from this
    // table. An empty palette keeps the one that `single_image_gif` supplied.
    if (!palette.empty()) gif.global_table = palette;
    files.pictures.push_back({picture, format.build(gif)});
  }
  // Has to follow the three pictures and precede the panels: it becomes entry 3, and panel i entry
  // 4 + i, as `band_material` counts them.
  table.entries.push_back({material_attributes(kStripeColour, kShadedKind), ""});
  for (std::size_t i = 0; i < panels.materials.size(); ++i) {
    const HullPanel& panel = panels.materials[i];
    // Textured panels share the three pictures in turn, so panel 4 takes picture 1.
    table.entries.push_back(
        {material_attributes(panel.colour, panel.kind_and_flags),
         panel.textured ? files.pictures[i % files.pictures.size()].name : std::string()});
  }
  files.texture_table = build_texture_table(table);
  return files;
}
