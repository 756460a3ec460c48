/*
 * Draws the visible faces of one part, one after another. Each face becomes a `FaceInDrawing`;
 * `draw_face` resets the two outcode masks and picks a routine by kind, which fills the clipper's
 * rings and settles the mode word and colour argument, and `finish_face` turns the result into a
 * clipped, scanned polygon. A kind that cannot be drawn as asked falls back to a simpler one:
 * textured to smooth, smooth or vertex-valued to flat. The rings and masks are shared guest
 * memory, so one face must be finished before the next is gathered.
 */
#include "game/render3d/face_drawing.h"

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/pictures/cache_records.h"
#include "game/records/render_object_records.h"
#include "game/render3d/polygon_clipper.h"
#include "game/records/vector_records.h"
#include "game/screen/guest_runs.h"
#include "runtime/machine/machine_arithmetic.h"
#include "runtime/machine/x87_convert.h"

namespace {

constexpr std::int32_t kFaceDrawerFullFog = 0x10000;
// Outcode bits outside these five cannot reject a face here, though they still count in the clip
// mask, which is tested whole.
constexpr std::uint32_t kFaceDrawerRejectPlanes = kOutsideNear | kOutsideLeft | kOutsideRight |
                                                  kOutsideTop | kOutsideBottom;
// A visibility of 0 skips the face, 2 draws it from behind, and other values draw it as a front.
constexpr std::uint8_t kFaceBackSeen = 2;

// One face on its way through the drawer.
struct FaceInDrawing {
  std::uint32_t corners;  // guest address of the first point index
  std::uint32_t corner_count;
  std::uint32_t normal;  // guest address of the stored face normal
  bool back_seen;
  FaceMaterial material;
  std::uint32_t flags;  // the material's ORed with the render flags
  // The material's word without its kind bits and without the render flags; a routine that changes
  // the mode ORs the new one into it.
  std::uint32_t flag_base;
  std::uint32_t mode_word;
  // A colour, a picture address or the part's kind 4 argument, depending on the mode.
  std::uint32_t colour_argument;
};

ScreenVertex screen_ring(std::uint32_t k) {
  return ScreenVertex(kScreenClipArrayA + ScreenVertex::kBytes * k);
}
ClipVertex clip_ring(std::uint32_t k) { return ClipVertex(kViewClipArrayA + ClipVertex::kBytes * k); }

// The point a corner names; a negative index reaches below the array as the
// machine's address arithmetic does.
std::uint32_t corner_point(const FaceInDrawing& face, std::uint32_t k) {
  const std::int16_t index = GuestField<std::int16_t>(face.corners + 2 * k).get();
  // An index of -1 becomes 0xFFFFFFFF, and multiplying it by an entry size wraps to one entry
  // below the array.
  return static_cast<std::uint32_t>(static_cast<std::int32_t>(index));
}

std::int32_t fog_level_at(std::uint32_t position) {
  const long double distance = float_from_result(game_call<GameFn::vec3_length>(position));
  const long double near_distance = FogDistances::near_distance.get();
  // The near test comes first and decides when both distances are 0: a distance of 0 gives no fog,
  // and 5 passes on to the next test, is not below 0, and gives full fog.
  if (x87_compare(distance, near_distance) != X87Order::greater) return 0;
  if (x87_compare(distance, FogDistances::far_distance.get()) != X87Order::less) {
    return kFaceDrawerFullFog;
  }
  return x87_truncate<std::int32_t>((distance - near_distance) *
                                    static_cast<long double>(FogDistances::scale.get()) *
                                    static_cast<long double>(FogDistances::factor.get()));
}

std::int32_t vertex_light_level(std::uint32_t point) {
  const std::uint32_t normal = ObjectWorkArea::part_vertex_normals.get() + Vec3f::kBytes * point;
  return static_cast<std::int32_t>(game_call<GameFn::light_vertex_level>(normal));
}

// The face normal the face is lit with: for a back side a negated copy in
// `room`, the stored one untouched.
std::uint32_t lighting_normal(const FaceInDrawing& face, const GuestFrame& room) {
  if (!face.back_seen) return face.normal;
  const Vec3fValue stored = Vec3f(face.normal).get();
  // The returned address points into `room`, so the caller's frame must live until the light
  // routine has returned.
  const Vec3f negated(room.address());
  negated.set({-stored[0], -stored[1], -stored[2]});
  return negated.address();
}

// Copies the corner's point into entry k of both rings and adds its outcode
// to the face's masks; then `attributes(k, point)` fills the attribute
// words the mode uses.
template <typename Attributes>
void gather_corners(const FaceInDrawing& face, Attributes attributes) {
  for (std::uint32_t k = 0; k < face.corner_count; ++k) {
    const std::uint32_t point = corner_point(face, k);
    const ObjectVertex vertex = ObjectWorkArea::vertex(point);
    copy_guest_run(clip_ring(k).address(), vertex.view().address(), ClipVertex::kBytes);
    const std::uint32_t outcode = vertex.view().outcode().get();
    // Outcodes 1, 0 and 1 leave 1 in the clip mask and 0 in the reject mask, so the face is
    // clipped; only a bit set at every corner survives the AND.
    kPolygonClipMask.set(kPolygonClipMask.get() | outcode);
    kPolygonRejectMask.set(kPolygonRejectMask.get() & outcode);
    // Copies only the first 12 bytes. Attribute words that the callback does not write may hold an
    // earlier face's values, so the mode must match what was filled.
    copy_guest_run(screen_ring(k).address(), vertex.address(), 12);
    attributes(k, point);
  }
}

void gather_corners(const FaceInDrawing& face) {
  gather_corners(face, [](std::uint32_t, std::uint32_t) {});
}

void set_fog_level(std::uint32_t k) {
  // Measures from the view position in the clip ring, so it may run only once `gather_corners` has
  // copied corner k there.
  screen_ring(k).fog_level().set(fog_level_at(clip_ring(k).address()));
}

void draw_flat(FaceInDrawing& face) {
  GuestFrame room(Vec3f::kBytes);
  std::uint32_t colour = face.material.colour().get();
  if ((face.flags & kFaceUnlit) == 0) {
    colour = game_call<GameFn::light_face_colour>(lighting_normal(face, room), colour);
  }
  if ((face.flags & kFaceNoFog) == 0) {
    // One colour serves the whole face, so the first corner's distance fogs it all. Fog is applied
    // to the lit colour, not the other way round.
    const ObjectVertex first = ObjectWorkArea::vertex(corner_point(face, 0));
    colour = game_call<GameFn::fog_colour>(fog_level_at(first.view().address()), colour);
  }
  face.colour_argument = colour;
  gather_corners(face);
}

void draw_smooth(FaceInDrawing& face) {
  if ((face.flags & (kFaceUnlit | kFaceLitWhole | kFaceSmoothFlat)) != 0) {
    // The kind bits of `flag_base` are clear, which is `kFaceFlat`. A face seen from behind always
    // lands here, because `draw_part_faces` gives it `kFaceLitWhole`.
    face.mode_word = face.flag_base;
    draw_flat(face);
    return;
  }
  face.colour_argument = face.material.colour().get();
  const bool fog = (face.flags & kFaceNoFog) == 0;
  gather_corners(face, [fog](std::uint32_t k, std::uint32_t point) {
    if (fog) set_fog_level(k);
    screen_ring(k).light_level().set(vertex_light_level(point));
  });
  // With fog the mode word is left alone, so callers must already have `kFaceSmooth` in it.
  if (!fog) face.mode_word = face.flag_base | 7;
}

void draw_vertex_valued(FaceInDrawing& face) {
  const std::uint32_t argument = ObjectWorkArea::part_kind4_argument.get();
  if (argument == 0) {
    face.mode_word = face.flag_base;
    draw_flat(face);
    return;
  }
  face.colour_argument = argument;
  const std::uint32_t values = ObjectWorkArea::part_point_values.get();
  gather_corners(face, [values](std::uint32_t k, std::uint32_t point) {
    const std::int16_t value = GuestField<std::int16_t>(values + 2 * point).get();
    // The value becomes the high half of a 16.16 level: 3 gives 0x30000 and -1 gives -0x10000.
    screen_ring(k).light_level().set(static_cast<std::int32_t>(static_cast<std::uint32_t>(value) << 16));
  });
}

// `kind` is 1 or 2 and the mode follows from it: lit with fog keeps the kind, lit without fog
// gives 5 or 6, unlit with fog 8 or 9, unlit without fog 10 or 11. None of these meets the 0, 3, 4
// and 7 of the other routines.
void draw_textured(FaceInDrawing& face, std::uint32_t kind) {
  const std::uint32_t picture = face.material.picture().get();
  kCurrentFacePicture.set(picture);
  if (picture == 0 || (face.flags & kFaceNoTexture) != 0) {
    face.mode_word = face.flag_base | kFaceSmooth;
    draw_smooth(face);
    return;
  }
  face.colour_argument = picture;
  // Scaling by the size less one puts a coordinate of one whole on the last texel instead of one
  // past it: 63 times the coordinate for a width of 64.
  const std::int32_t width = wrapping_sub(Picture(picture).width().get(), 1);
  const std::int32_t height = wrapping_sub(Picture(picture).height().get(), 1);
  const std::uint32_t coordinates = ObjectWorkArea::part_texture_coordinates.get();
  const auto set_texel = [=](std::uint32_t k, std::uint32_t point) {
    // Coordinates are stored per point, not per corner: 8 bytes each, u and then v.
    const std::uint32_t texel = coordinates + 8 * point;
    const ScreenVertex vertex = screen_ring(k);
    vertex.u().set(wrapping_mul(width, GuestField<std::int32_t>(texel).get()));
    vertex.v().set(wrapping_mul(height, GuestField<std::int32_t>(texel + 4).get()));
  };
  const bool fog = (face.flags & kFaceNoFog) == 0;
  if ((face.flags & kFaceUnlit) != 0) {
    gather_corners(face, [&](std::uint32_t k, std::uint32_t point) {
      if (fog) set_fog_level(k);
      set_texel(k, point);
    });
    face.mode_word = face.flag_base | (fog ? kind + 7 : kind + 9);
    return;
  }
  const bool whole = (face.flags & kFaceLitWhole) != 0;
  std::int32_t face_level = 0;
  // One level from the face normal serves every corner. It goes through `lighting_normal`, so a
  // back side is lit from its own side.
  if (whole) {
    GuestFrame room(Vec3f::kBytes);
    face_level = static_cast<std::int32_t>(
        game_call<GameFn::light_vertex_level>(lighting_normal(face, room)));
  }
  gather_corners(face, [&](std::uint32_t k, std::uint32_t point) {
    if (fog) set_fog_level(k);
    screen_ring(k).light_level().set(whole ? face_level : vertex_light_level(point));
    set_texel(k, point);
  });
  if (!fog) face.mode_word = face.flag_base | (kind + 4);
}

// Rejects, clips, bounds and scans the gathered polygon.
void finish_face(const FaceInDrawing& face) {
  if ((kPolygonRejectMask.get() & kFaceDrawerRejectPlanes) != 0) return;
  const std::uint32_t n = face.corner_count;
  // Entry n repeats entry 0 to close the outline, so both rings need room for one entry more than
  // the corners; the count stays n.
  copy_guest_run(screen_ring(n).address(), screen_ring(0).address(), ScreenVertex::kBytes);
  std::uint32_t polygon = kScreenClipArrayA;
  std::int32_t count = static_cast<std::int32_t>(n);
  if (kPolygonClipMask.get() != 0) {
    copy_guest_run(clip_ring(n).address(), clip_ring(0).address(), Vec3f::kBytes);
    // The count travels both ways through this guest word: the clipper is handed the corner count
    // and its result is read back. The polygon address is replaced too, so both must be taken from
    // the clipper.
    GuestFrame local(4);
    const GuestField<std::int32_t> clipped_count(local.address());
    clipped_count.set(count);
    polygon = game_call<GameFn::clip_polygon>(face.mode_word, local.address());
    if (polygon == 0) return;
    count = clipped_count.get();
  }
  // Comes after rejection and clipping, so faces that vanish do not widen the bounds.
  game_call<GameFn::widen_draw_bounds>(polygon, count);
  // The flag may come from the object's render flags, which makes even a translucent material
  // opaque.
  const std::int32_t translucency =
      (face.flags & kFaceOpaque) != 0 ? 0 : face.material.translucency().get();
  if ((face.flags & kFaceNoDepth) != 0) {
    game_call<GameFn::scan_polygon_no_depth>(polygon, face.colour_argument, face.mode_word, count,
                                             translucency);
  } else {
    game_call<GameFn::scan_polygon>(polygon, face.colour_argument, face.mode_word, count,
                                    translucency);
  }
}

void draw_face(FaceInDrawing& face) {
  const std::uint32_t kind = face.mode_word & kPolygonModeMask;
  // The starting values for an OR and an AND; without the reset, the previous face's corners would
  // still count.
  kPolygonClipMask.set(0);
  kPolygonRejectMask.set(0xFFFFFFFF);
  switch (kind) {
    case kFaceFlat: draw_flat(face); break;
    case kFaceTextured: draw_textured(face, kind); break;
    case kFaceTexturedSecond:
      if ((face.flags & kFaceSecondAsFirst) != 0) {
        // The mode word has to change along with the argument, since `draw_textured` leaves it
        // alone for a lit face with fog.
        face.mode_word = face.flag_base | kFaceTextured;
        draw_textured(face, kFaceTextured);
      } else {
        draw_textured(face, kind);
      }
      break;
    case kFaceSmooth: draw_smooth(face); break;
    case kFaceVertexValued: draw_vertex_valued(face); break;
    default: break;  // gathers nothing: the reject mask stays full
  }
  finish_face(face);
}

}  // namespace

void draw_part_faces(std::uint32_t part_address) {
  const ModelPart part(part_address);
  const std::int32_t part_kind = part.kind().get();
  // The object drawer sends only triangle and quadrangle parts; the rings
  // have room for no more corners.
  if (part_kind != 2 && part_kind != 3) return;
  // Kind 2 has three corners and kind 3 has four.
  const std::uint32_t corner_count = static_cast<std::uint32_t>(part_kind) + 1;
  std::uint32_t face_address = part.faces().get();
  std::uint32_t normal = ObjectWorkArea::part_face_normals.get();
  const std::int32_t face_count = part.face_count().get();
  for (std::int32_t f = 0; f < face_count; ++f) {
    const std::uint8_t visibility = ObjectWorkArea::face_visibility(static_cast<std::uint32_t>(f)).get();
    if (visibility != 0) {
      const PolygonFace record(face_address);
      const FaceMaterial material(ObjectWorkArea::material_table.get() +
                                  TextureEntry::kBytes *
                                      (record.material_word().get() & PolygonFace::kMaterialIndexMask));
      const std::uint32_t word = material.kind_and_flags().get();
      std::uint32_t flags = word | ObjectWorkArea::render_flags.get();
      // The corner normals are used as stored, facing the front, so a back side is lit by its face
      // normal, which can be negated.
      if (visibility == kFaceBackSeen) flags |= kFaceLitWhole;
      // The corner indices follow the 2 bytes at the start of the face record.
      FaceInDrawing face{.corners = face_address + 2,
                         .corner_count = corner_count,
                         .normal = normal,
                         .back_seen = visibility == kFaceBackSeen,
                         .material = material,
                         .flags = flags,
                         .flag_base = word & ~kPolygonModeMask,
                         .mode_word = word,
                         .colour_argument = 0};
      draw_face(face);
    }
    // Both addresses move on for unseen faces as well, or the normals and records would no longer
    // match index f.
    face_address += PolygonFace::bytes(corner_count);
    normal += Vec3f::kBytes;
  }
}
