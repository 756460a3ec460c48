// The face drawer: turns the faces of one transformed part into screen
// polygons. For each face seen it gathers the corners into the clipper's
// first pair of arrays, chooses how the face is coloured (one colour, or a
// fog level, light level and texel per corner) and encodes that as the
// polygon mode, then rejects, clips, widens `DrawBounds` and scans it.
#pragma once

#include <cstdint>

#include "game/pictures/model_records.h"
#include "runtime/machine/guest_record.h"

// `FaceMaterial`: an entry of the model's material table.
class FaceMaterial : public TextureEntry {
 public:
  using TextureEntry::TextureEntry;

  // A 15-bit colour code.
  constexpr GuestField<std::uint32_t> colour() const { return field<std::uint32_t>(0); }
  // Below 0x100 opaque; above, a blend level of value >> 8.
  constexpr GuestField<std::int32_t> translucency() const { return field<std::int32_t>(4); }
  // The face kind in bits 0 to 4, the material flags above.
  constexpr GuestField<std::uint32_t> kind_and_flags() const { return field<std::uint32_t>(8); }
};

// Face kinds.
inline constexpr std::uint32_t kFaceFlat = 0;
inline constexpr std::uint32_t kFaceTextured = 1;
inline constexpr std::uint32_t kFaceTexturedSecond = 2;
inline constexpr std::uint32_t kFaceSmooth = 3;
inline constexpr std::uint32_t kFaceVertexValued = 4;

// Face flags, of the material or of the object's render flags.
inline constexpr std::uint32_t kFaceUnlit = 0x0100;
inline constexpr std::uint32_t kFaceLitWhole = 0x0200;
inline constexpr std::uint32_t kFaceOpaque = 0x0400;
inline constexpr std::uint32_t kFaceSmoothFlat = 0x0800;
inline constexpr std::uint32_t kFaceNoTexture = 0x1000;
inline constexpr std::uint32_t kFaceSecondAsFirst = 0x2000;
inline constexpr std::uint32_t kFaceNoFog = 0x4000;
inline constexpr std::uint32_t kFaceNoDepth = 0x8000;

// The fog distances (never set by the game, so zero: fog is all or nothing)
// and the fog factor of the image's data.
struct FogDistances {
  static constexpr GuestField<float> near_distance{0x6369A4};
  static constexpr GuestField<float> scale{0x6369AC};
  static constexpr GuestField<float> far_distance{0x6369B0};
  static constexpr GuestField<float> factor{0x502283};
};

// The AND of the outcodes of the face being gathered.
inline constexpr GuestField<std::uint32_t> kPolygonRejectMask{0x6369C0};
// The picture of the last textured face.
inline constexpr GuestField<std::uint32_t> kCurrentFacePicture{0x6369E8};

void draw_part_faces(std::uint32_t part);
