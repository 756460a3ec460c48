/*
 * Takes one object from its record to drawn faces, with the stages sharing their data through
 * `ObjectWorkArea` in guest memory. `draw_object_3d` stores the object's address, its offset from
 * the camera, its view-space centre and its object-to-view matrix; `draw_model_parts` adds the eye
 * vector and the render flags. Each face part then goes through cull, transform and face drawing
 * in that order, because the cull counts how often seen faces use a point and the transform skips
 * points with a count of zero. The stages call each other through `game_call`, and the part stages
 * get only a part address, so the work area must be filled before they run.
 */
#include "game/render3d/object_drawing.h"

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/pictures/model_records.h"
#include "game/render3d/camera.h"
#include "game/pictures/draw_script_part_limit.h"
#include "game/records/render_object_records.h"
#include "game/records/vector_records.h"
#include "game/screen/guest_runs.h"
#include "runtime/machine/machine_arithmetic.h"
#include "runtime/machine/x87_convert.h"

namespace {

constexpr std::uint8_t kObjectFaceHidden = 0;
constexpr std::uint8_t kObjectFaceFront = 1;
constexpr std::uint8_t kObjectFaceBack = 2;
// A use count stops here: one more step would wrap the byte to 0 and the transform would skip a
// point that is in use.
constexpr std::uint8_t kVertexUseLimit = 0xFF;

// The half-sizes of a box around the model's origin, model axes.
Vec3f model_extent(const Model& model) { return Vec3f(model.address() + 16); }

bool is_face_part(const ModelPart& part) {
  const std::int32_t kind = part.kind().get();
  return kind == 2 || kind == 3;
}

// The corner count of a face part's faces.
std::uint32_t part_corners(const ModelPart& part) {
  // Kind 2 gives 3 corners and kind 3 gives 4. The result means nothing for other kinds, so
  // `is_face_part` has to be tested first.
  return static_cast<std::uint32_t>(part.kind().get()) + 1;
}

// A billboard part faces the camera: from its first drawing on the
// object-to-view matrix turns only with the camera's roll.
std::int32_t points_to_transform(const ModelPart& part) {
  const std::int32_t count = part.point_count().get();
  // The sign of the point count marks a billboard: -4 means four points that face the camera.
  if (count >= 0) return count;
  game_call<GameFn::inverse_matrix_from_angles>(0, 0, kCamera.roll().get(),
                                                ObjectWorkArea::object_to_view.address());
  return wrapping_neg(count);
}

void transform_point(const ModelPart& part, std::uint32_t k) {
  const ObjectVertex vertex = ObjectWorkArea::vertex(k);
  const Vec3f view = vertex.view().position();
  game_call<GameFn::transform_vector>(view.address(), part.points().get() + Vec3f::kBytes * k,
                                      ObjectWorkArea::object_to_view.address());
  // The rotated point is still relative to the object's origin; adding the view-space centre in
  // place finishes it. `classify_vertex` gets only the vertex address, so the sum must be stored
  // before that call.
  const Vec3fValue centre = ObjectWorkArea::view_position.get();
  const Vec3fValue rotated = view.get();
  view.set({x87_float_sum(rotated[0], centre[0]), x87_float_sum(rotated[1], centre[1]),
            x87_float_sum(rotated[2], centre[2])});
  game_call<GameFn::classify_vertex>(vertex.address());
}

bool draws_part_of(const ModelPart& part) {
  // The work arrays hold this many points and faces of one part.
  const std::uint32_t points = static_cast<std::uint32_t>(wrapping_abs(part.point_count().get()));
  // Compared as signed, so a zero or negative face count passes and the loop of `cull_part_faces`
  // does not run.
  const std::int32_t faces = part.face_count().get();
  return points <= ObjectWorkArea::kPartCapacity && faces <= static_cast<std::int32_t>(ObjectWorkArea::kPartCapacity);
}

void draw_part(const ModelPart& part) {
  // These three are set for each part that is not hidden, even one that the test below then skips.
  ObjectWorkArea::part_texture_coordinates.set(part.texture_coordinates().get());
  ObjectWorkArea::part_point_values.set(part.point_values().get());
  ObjectWorkArea::part_kind4_argument.set(part.kind4_argument().get());
  if (!is_face_part(part) || !draws_part_of(part)) return;
  // The cull only adds to the use counts, so they must start at zero; counts left by the part
  // before would have points transformed that no seen face of this part uses.
  fill_guest_run(ObjectWorkArea::vertex_use(0).address(), 0,
                 static_cast<std::uint32_t>(wrapping_abs(part.point_count().get())));
  ObjectWorkArea::part_face_normals.set(part.face_normals().get());
  ObjectWorkArea::part_vertex_normals.set(part.vertex_normals().get());
  ObjectWorkArea::part_face_planes.set(part.face_planes().get());
  game_call<GameFn::cull_part_faces>(part.address());
  game_call<GameFn::transform_part_points>(part.address());
  game_call<GameFn::draw_part_faces>(part.address());
}

}  // namespace

void draw_object_3d(std::uint32_t object_address) {
  // Reset for each object, so that the bounds of the one before do not mix with this one's.
  DrawBounds::greatest_sy.set(DrawBounds::kEmptyGreatest);
  DrawBounds::least_sx.set(DrawBounds::kEmptyLeast);
  DrawBounds::greatest_sx.set(DrawBounds::kEmptyGreatest);
  DrawBounds::least_sy.set(DrawBounds::kEmptyLeast);
  DrawBounds::drawn.set(0);
  ObjectWorkArea::object.set(object_address);
  const Object3D object(object_address);
  const Vec3fValue position = object.position().get();
  const Vec3fValue camera = kCamera.position().get();
  // Object minus camera. It is used twice: turned by the camera matrix for the view position here,
  // and by the object's inverse rotation for the eye vector in `draw_model_parts`.
  ObjectWorkArea::camera_offset.set(
      {x87_float_difference(position[0], camera[0]), x87_float_difference(position[1], camera[1]),
       x87_float_difference(position[2], camera[2])});
  game_call<GameFn::transform_vector>(ObjectWorkArea::view_position.address(),
                                      ObjectWorkArea::camera_offset.address(),
                                      kCamera.matrix().address());
  game_call<GameFn::matrix_from_angles>(object.heading().get(), object.pitch().get(),
                                        object.roll().get(), object.rotation().address());
  // Rebuilt for each object, since a billboard part overwrites this matrix while it is drawn.
  game_call<GameFn::matrix_product>(ObjectWorkArea::object_to_view.address(),
                                    object.rotation().address(), kCamera.matrix().address());
  const float distance = float_from_result(
      game_call<GameFn::vec3_distance>(kCamera.position().address(), object.position().address()));
  ObjectWorkArea::camera_distance.set(distance);

  // An entry with limit 0 ends the list. With limits 100, 500, 0 and a distance of 250, the first
  // entry is passed over and the second is used; at 500 or beyond nothing is drawn.
  for (ModelListEntry entry(object.lod_table().get()); entry.distance_limit().get() != 0;
       entry = ModelListEntry(entry.address() + ModelListEntry::kBytes)) {
    const long double limit = entry.distance_limit().get();
    // The limit must be strictly greater, so a NaN distance matches no entry. An entry without a
    // model is passed over in favour of the next one.
    if (x87_compare(limit, distance) != X87Order::greater || entry.model().get() == 0) continue;
    const Model model(entry.model().get());
    GuestFrame extent(Vec3f::kBytes);
    game_call<GameFn::transform_vector>(extent.address(), model_extent(model).address(),
                                        ObjectWorkArea::object_to_view.address());
    if (game_call<GameFn::test_bounds_in_view>(ObjectWorkArea::view_position.address(),
                                               extent.address()) != 0) {
      game_call<GameFn::draw_model_parts>(model.address(), entry.draw_flags().get());
    }
    // Stands outside the view test on purpose: the chosen entry ends the search even when its box
    // is out of view, or a later entry would be tried as well.
    break;
  }
  game_call<GameFn::clear_draw_script_bindings>();
}

void draw_model_parts(std::uint32_t model_address, std::uint32_t draw_flags) {
  const Object3D object(ObjectWorkArea::object.get());
  game_call<GameFn::inverse_matrix_from_angles>(object.heading().get(), object.pitch().get(),
                                                object.roll().get(),
                                                object.inverse_rotation().address());
  // Brings the camera offset into the model's own axes, so that the cull can use the stored face
  // normals without turning each one.
  game_call<GameFn::transform_vector>(ObjectWorkArea::eye_vector.address(),
                                      ObjectWorkArea::camera_offset.address(),
                                      object.inverse_rotation().address());
  game_call<GameFn::setup_object_lights>(object.address());

  const Model model(model_address);
  std::int32_t part_count = model.part_count().get();
  std::uint32_t part_flags = model.part_flags_or_script().get();
  // A negative count marks a model with a script: the field then holds the script's address, and
  // the flag array comes from the script. A count of -5 means five parts.
  if (part_count < 0) {
    part_count = wrapping_neg(part_count);
    const DrawScript script(part_flags);
    part_flags = script.part_flags().get();
    // Clears what an earlier run hid, so that only this run of the script decides which parts are
    // left out.
    if (part_count > 0) fill_guest_run(part_flags, 0, static_cast<std::uint32_t>(part_count));
    // Built before the script call and kept in scope across it; the call itself is not passed the
    // number of parts.
    const DrawScriptPartLimit limit(part_count);
    game_call<GameFn::run_draw_script>(script.address(), 1);
  }
  ObjectWorkArea::material_table.set(model.texture_entries().get());
  ObjectWorkArea::render_flags.set(draw_flags | ObjectWorkArea::global_draw_flags.get());
  for (std::int32_t i = 0; i < part_count; ++i) {
    const std::uint32_t index = static_cast<std::uint32_t>(i);
    if (GuestField<std::uint8_t>(part_flags + index).get() != 0) continue;
    draw_part(ModelPart(model.parts().get() + ModelPart::kBytes * index));
  }
}

void cull_part_faces(std::uint32_t part_address) {
  const ModelPart part(part_address);
  if (!is_face_part(part)) return;
  const std::uint32_t corners = part_corners(part);
  const bool billboard = part.point_count().get() < 0;
  const Vec3fValue eye = ObjectWorkArea::eye_vector.get();
  const std::int32_t face_count = part.face_count().get();
  for (std::int32_t f = 0; f < face_count; ++f) {
    const std::uint32_t index = static_cast<std::uint32_t>(f);
    const Vec3fValue normal = Vec3f(part.face_normals().get() + Vec3f::kBytes * index).get();
    // The eye vector runs from the camera to the object, so a face turned to the camera gives a
    // small or negative product: normal (0, 0, -1) and eye (0, 0, 10) give -10, which is front for
    // a plane value of 0.
    const long double p = static_cast<long double>(normal[0]) * eye[0] +
                          static_cast<long double>(normal[1]) * eye[1] +
                          static_cast<long double>(normal[2]) * eye[2];
    const float plane = GuestField<float>(part.face_planes().get() + 4 * index).get();
    const X87Order order = x87_compare(p, plane);
    const PolygonFace face(part.faces().get() + PolygonFace::bytes(corners) * index);
    std::uint8_t visibility = kObjectFaceFront;
    // An edge-on face, with both values equal, counts as turned away; a NaN on either side counts
    // as front.
    if (order != X87Order::less && order != X87Order::unordered) {
      const bool double_sided = (face.material_word().get() & PolygonFace::kDoubleSided) != 0;
      // Billboard faces are never hidden, because the eye vector follows the object's angles and
      // not the camera-facing matrix that their points will get.
      visibility = billboard || double_sided ? kObjectFaceBack : kObjectFaceHidden;
    }
    if (visibility != kObjectFaceHidden) {
      for (std::uint32_t k = 0; k < corners; ++k) {
        const auto point = static_cast<std::uint32_t>(static_cast<std::int32_t>(face.corner(k).get()));
        const GuestField<std::uint8_t> uses = ObjectWorkArea::vertex_use(point);
        if (uses.get() != kVertexUseLimit) uses.set(static_cast<std::uint8_t>(uses.get() + 1));
      }
    }
    // Written for hidden faces too, since the entry may still hold the value of an earlier part.
    ObjectWorkArea::face_visibility(index).set(visibility);
  }
}

void transform_part_points(std::uint32_t part_address) {
  const ModelPart part(part_address);
  // Called even when no point is in use, as it also replaces the matrix for a billboard.
  const std::int32_t count = points_to_transform(part);
  for (std::int32_t k = 0; k < count; ++k) {
    const std::uint32_t point = static_cast<std::uint32_t>(k);
    if (ObjectWorkArea::vertex_use(point).get() != 0) transform_point(part, point);
  }
}

// Ignores the use counts, so it needs no cull before it.
void transform_all_part_points(std::uint32_t part_address) {
  const ModelPart part(part_address);
  const std::int32_t count = points_to_transform(part);
  for (std::int32_t k = 0; k < count; ++k) transform_point(part, static_cast<std::uint32_t>(k));
}
