/*
 * Runs the game's object drawing routines on records built by hand in guest memory and checks what
 * they write and call. draw_object_3d places the object relative to the camera, picks a model by
 * distance, tests its box and calls draw_model_parts, which readies the part flags and takes the
 * parts it does not skip through culling, transform and face drawing. These steps share
 * ObjectWorkArea: culling counts the uses of each point and the transform passes over points with
 * a count of 0, so their order matters. Fakes in a GameCallRecorder stand in for neighbouring
 * routines where a test looks at one step alone.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "game/binding/game_function.h"
#include "game/pictures/model_records.h"
#include "game/render3d/camera.h"
#include "game/render3d/draw_script.h"
#include "game/records/render_object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/render3d/draw_script_programs.h"
#include "tests/game/render3d/render3d_test.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/support/float_samples.h"

namespace {

// A NaN never compares equal to itself, so float results are compared by their bits. The same bits
// carry a faked float result through the recorder, whose fakes return 32-bit words.
std::uint32_t object_test_float_bits(float value) { return std::bit_cast<std::uint32_t>(value); }

constexpr Matrix3Value kObjectTestIdentity{1, 0, 0, 0, 1, 0, 0, 0, 1};

class ObjectDrawing : public Render3dTest {
 protected:
  void SetUp() override {
    Render3dTest::SetUp();
    object_ = Object3D(guest_buffer(124));
    // With the identity, view axes equal world axes; a test that needs a turned camera overwrites
    // this before its call.
    kCamera.matrix().set(kObjectTestIdentity);
  }

  // A level-of-detail table of (limit, model) entries, ended by limit 0.
  std::uint32_t lod_table(const std::vector<std::pair<std::int32_t, std::uint32_t>>& entries) {
    // The extra last entry is the end mark. Nothing writes its limit, so the table ends there only
    // because the buffer starts out as zeros.
    const std::uint32_t table = guest_buffer(ModelListEntry::kBytes * (entries.size() + 1));
    for (std::uint32_t i = 0; i < entries.size(); ++i) {
      const ModelListEntry entry(table + ModelListEntry::kBytes * i);
      entry.distance_limit().set(entries[i].first);
      // Entry 0 gets 0x100, entry 1 gets 0x200 and so on, so the flags handed to the drawer show
      // which entry was taken.
      entry.draw_flags().set(0x100 * (i + 1));
      entry.model().set(entries[i].second);
    }
    return table;
  }

  // A part of `faces` triangles over points 0, 1, 2 with face normals
  // (0, 0, -1) and plane values `plane`.
  ModelPart triangle_part(std::uint32_t faces, float plane, std::int32_t points = 3) {
    // A negative `points` makes the part a billboard. Only its sign may vary, as the point array
    // below has room for three points, (0, 0, 1), (1, 2, 1) and (2, 4, 1), whatever count is
    // passed.
    const ModelPart part(guest_buffer(ModelPart::kBytes));
    part.point_count().set(points);
    part.face_count().set(static_cast<std::int32_t>(faces));
    part.kind().set(2);
    part.faces().set(guest_buffer(8 * faces));
    part.face_normals().set(guest_buffer(12 * faces));
    part.face_planes().set(guest_buffer(4 * faces));
    for (std::uint32_t f = 0; f < faces; ++f) {
      const PolygonFace face(part.faces().get() + 8 * f);
      for (std::uint32_t k = 0; k < 3; ++k) face.corner(k).set(static_cast<std::int16_t>(k));
      Vec3f(part.face_normals().get() + 12 * f).set({0.0f, 0.0f, -1.0f});
      GuestField<float>(part.face_planes().get() + 4 * f).set(plane);
    }
    const std::uint32_t point_array = guest_buffer(12 * 3);
    for (std::uint32_t k = 0; k < 3; ++k) {
      Vec3f(point_array + 12 * k).set({static_cast<float>(k), 2.0f * static_cast<float>(k), 1.0f});
    }
    part.points().set(point_array);
    return part;
  }

  // Address 0 is a placeholder until SetUp points the object at its guest buffer.
  Object3D object_{0};
  GameCallRecorder recorder_;
};

}  // namespace

TEST_F(ObjectDrawing, LevelOfDetailWalk) {
  const std::uint32_t near_model = guest_buffer(64), far_model = guest_buffer(64);
  struct Case {
    const char* name;
    std::vector<std::pair<std::int32_t, std::uint32_t>> entries;
    float distance;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> drawn;  // model, flags
  };
  // The walk takes the first entry that has a model and whose limit is strictly above the
  // distance. With limits 100 and 1000, a distance of 100 fails 100 < 100 but passes 100 < 1000,
  // so the second model is drawn with flags 0x200. A NaN fails every such comparison and draws
  // nothing. A negative limit is an ordinary entry, since only 0 ends the table.
  const Case cases[] = {
      {"nearest entry", {{100, near_model}, {1000, far_model}}, 50.0f, {{near_model, 0x100}}},
      {"a distance equal to the limit goes on", {{100, near_model}, {1000, far_model}}, 100.0f,
       {{far_model, 0x200}}},
      {"just below the limit", {{100, near_model}}, 99.99f, {{near_model, 0x100}}},
      {"an entry without a model is passed over", {{100, 0}, {1000, far_model}}, 50.0f,
       {{far_model, 0x200}}},
      {"beyond the last limit", {{100, near_model}}, 100.5f, std::nullopt},
      {"an empty table", {}, 0.0f, std::nullopt},
      {"limits are signed", {{-5, near_model}, {10, far_model}}, -6.0f, {{near_model, 0x100}}},
      {"an unordered distance", {{100, near_model}}, std::numeric_limits<float>::quiet_NaN(),
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A recorder for each case keeps the calls of earlier cases out of the comparison.
    GameCallRecorder recorder;
    // The distance comes straight from the case, so the positions of object and camera play no
    // part here.
    recorder.fake(GameFn::vec3_distance, 2,
                  [&c](const RecordedCall&) { return object_test_float_bits(c.distance); });
    recorder.fake(GameFn::test_bounds_in_view, 2, [](const RecordedCall&) { return 1u; });
    recorder.fake(GameFn::draw_model_parts, 2);
    recorder.fake(GameFn::clear_draw_script_bindings, 0);
    object_.lod_table().set(lod_table(c.entries));
    // Stale bounds, so that the checks below prove a reset. It must happen even when no model is
    // drawn, or the object would keep the bounds of the one before.
    DrawBounds::drawn.set(1);
    DrawBounds::least_sx.set(3);
    game_call<GameFn::draw_object_3d>(object_.address());
    std::vector<RecordedCall> expected;
    if (c.drawn) expected.push_back({GameFn::draw_model_parts, {c.drawn->first, c.drawn->second}});
    expected.push_back({GameFn::clear_draw_script_bindings, {}});
    // The comparison covers order too: the bindings are cleared after the parts are drawn, and
    // also when none are.
    EXPECT_EQ(recorder.calls_among({GameFn::draw_model_parts, GameFn::clear_draw_script_bindings}),
              expected);
    EXPECT_EQ(DrawBounds::drawn.get(), 0);
    EXPECT_EQ(DrawBounds::least_sx.get(), 65535);
    EXPECT_EQ(DrawBounds::least_sy.get(), 65535);
    EXPECT_EQ(DrawBounds::greatest_sx.get(), -65535);
    EXPECT_EQ(DrawBounds::greatest_sy.get(), -65535);
  }
}

// The offset is object minus camera, (9, 18, 27); the matrix swaps x and y to give the view
// position (18, 9, 27), and the distance is sqrt(81 + 324 + 729), about 33.675. The model's vector
// at byte 16 is turned by the object-to-view matrix as well, from (1, 2, 3) to (2, 1, 3).
TEST_F(ObjectDrawing, PlacesTheObjectInViewAndTestsTheModelsBox) {
  const Model model(guest_buffer(64));
  Vec3f(model.address() + 16).set({1.0f, 2.0f, 3.0f});
  object_.position().set({10.0f, 20.0f, 30.0f});
  kCamera.position().set({1.0f, 2.0f, 3.0f});
  kCamera.matrix().set({0, 1, 0, 1, 0, 0, 0, 0, 1});  // swaps x and y
  object_.lod_table().set(lod_table({{1000, model.address()}}));
  std::vector<Vec3fValue> box;
  // The arguments are guest addresses, so the vectors are read during the call, as the real
  // routine would see them. The result 0 means out of view: no parts may be drawn, yet the
  // bindings are still cleared.
  recorder_.fake(GameFn::test_bounds_in_view, 2, [&box](const RecordedCall& call) {
    box = {Vec3f(call.arguments[0]).get(), Vec3f(call.arguments[1]).get()};
    return 0u;
  });
  recorder_.fake(GameFn::draw_model_parts, 2);
  recorder_.fake(GameFn::clear_draw_script_bindings, 0);
  game_call<GameFn::draw_object_3d>(object_.address());
  EXPECT_EQ(ObjectWorkArea::object.get(), object_.address());
  EXPECT_EQ(ObjectWorkArea::camera_offset.get(), (Vec3fValue{9.0f, 18.0f, 27.0f}));
  EXPECT_EQ(ObjectWorkArea::view_position.get(), (Vec3fValue{18.0f, 9.0f, 27.0f}));
  EXPECT_NEAR(ObjectWorkArea::camera_distance.get(), 33.67492, 1e-4);
  // Angles 0: the object-to-view matrix is the camera's.
  EXPECT_EQ(ObjectWorkArea::object_to_view.get(), (Matrix3Value{0, 1, 0, 1, 0, 0, 0, 0, 1}));
  EXPECT_EQ(box, (std::vector<Vec3fValue>{{18.0f, 9.0f, 27.0f}, {2.0f, 1.0f, 3.0f}}));
  EXPECT_TRUE(recorder_.calls_of(GameFn::draw_model_parts).empty());
  EXPECT_EQ(recorder_.calls_of(GameFn::clear_draw_script_bindings).size(), 1u);
}

TEST_F(ObjectDrawing, PartsDrawnAndSkipped) {
  const Model model(guest_buffer(64));
  const std::uint32_t parts = guest_buffer(ModelPart::kBytes * 6);
  model.parts().set(parts);
  model.texture_entries().set(0x4444);
  for (std::uint32_t i = 0; i < 6; ++i) {
    const ModelPart part(parts + ModelPart::kBytes * i);
    // Kinds run 2, 3, 2, 4, 2, 3, and only kinds 2 and 3 hold faces to draw. The limit of 5000
    // applies to faces and to the magnitude of the point count: 5001 rules out parts 2 and 4,
    // while part 5 with -5000 is a billboard just within it.
    part.kind().set(i == 3 ? 4 : 2 + (i & 1));
    part.point_count().set(i == 4 ? 5001 : (i == 5 ? -5000 : 3));
    part.face_count().set(i == 2 ? 5001 : 1);
    // Marker values that differ by part, so the work area shows at the end which part was set up
    // last.
    part.texture_coordinates().set(0x1000 + i);
    part.face_normals().set(0x2000 + i);
  }
  const std::uint32_t script = guest_buffer(16);
  const std::uint32_t flags = guest_buffer(8);
  DrawScript(script).part_flags().set(flags);
  for (std::uint32_t i = 0; i < 8; ++i) wr8(flags + i, 0xAA);
  // A negative count says that the model has six parts and that the next field holds a draw script
  // rather than flags. The script's flags are cleared for exactly those six before it runs, so
  // byte 6 keeps its 0xAA.
  model.part_count().set(-6);
  model.part_flags_or_script().set(script);
  // Joined to the 0x300 passed in the call, this gives the 0x4300 the face drawer must see.
  ObjectWorkArea::global_draw_flags.set(0x4000);
  std::vector<std::uint8_t> flags_at_run;
  for (const GameFn fn : {GameFn::inverse_matrix_from_angles, GameFn::setup_object_lights,
                          GameFn::transform_part_points}) {
    recorder_.fake(fn, 1);
  }
  // The flags are copied inside the fake because it then changes them itself, which also shows
  // that they are read only after the script has run.
  recorder_.fake(GameFn::run_draw_script, 2, [&](const RecordedCall&) {
    for (std::uint32_t i = 0; i < 7; ++i) flags_at_run.push_back(rd8(flags + i));
    wr8(flags + 1, 1);  // the script hides part 1
    return 0u;
  });
  recorder_.fake(GameFn::cull_part_faces, 1);
  recorder_.fake(GameFn::draw_part_faces, 1, [](const RecordedCall&) {
    EXPECT_EQ(ObjectWorkArea::render_flags.get(), 0x4300u);
    EXPECT_EQ(ObjectWorkArea::material_table.get(), 0x4444u);
    return 0u;
  });
  game_call<GameFn::draw_model_parts>(model.address(), 0x300);
  EXPECT_EQ(flags_at_run, (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0xAA}));
  EXPECT_EQ(recorder_.calls_of(GameFn::run_draw_script),
            (std::vector<RecordedCall>{{GameFn::run_draw_script, {script, 1}}}));
  // Model part 0 and the billboard part 5 are drawn; 1 hidden, 2 and 4 too large, 3 no face part.
  EXPECT_EQ(recorder_.calls_among({GameFn::cull_part_faces, GameFn::transform_part_points,
                                   GameFn::draw_part_faces}),
            (std::vector<RecordedCall>{{GameFn::cull_part_faces, {parts}},
                                       {GameFn::transform_part_points, {parts}},
                                       {GameFn::draw_part_faces, {parts}},
                                       {GameFn::cull_part_faces, {parts + 5 * 44}},
                                       {GameFn::transform_part_points, {parts + 5 * 44}},
                                       {GameFn::draw_part_faces, {parts + 5 * 44}}}));
  // Every part not hidden hands on its face drawer values, drawn or not.
  EXPECT_EQ(ObjectWorkArea::part_texture_coordinates.get(), 0x1005u);
  EXPECT_EQ(ObjectWorkArea::part_face_normals.get(), 0x2005u);

  // A model without a script keeps its flags as the game set them.
  recorder_.clear();
  // With a positive count the field points at the flags themselves. Byte 1 still holds the 1
  // written by the fake above, so part 1 stays hidden and part 0 alone is drawn; a reset here
  // would lose what the game had set.
  model.part_count().set(2);
  model.part_flags_or_script().set(flags);
  game_call<GameFn::draw_model_parts>(model.address(), 0x300);
  EXPECT_TRUE(recorder_.calls_of(GameFn::run_draw_script).empty());
  EXPECT_EQ(recorder_.calls_of(GameFn::draw_part_faces),
            (std::vector<RecordedCall>{{GameFn::draw_part_faces, {parts}}}));
  EXPECT_EQ(rd8(flags + 1), 1);
}

// p is the dot product of eye and normal, (-2) * (-1) = 2, and V is the plane value. A face gets 1
// when p < V; otherwise it gets 2 if it is double-sided or in a billboard, and 0 if neither. An
// unordered comparison counts as visible, so a NaN plane gives 1.
TEST_F(ObjectDrawing, CullingByEyeAndPlane) {
  struct Case {
    const char* name;
    float plane;  // p is 2: eye (0, 0, -2), normals (0, 0, -1)
    bool double_sided;
    bool billboard;
    std::uint8_t visibility;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"p < V", 3.0f, false, false, 1},     {"p = V", 2.0f, false, false, 0},
      {"p = V, double-sided", 2.0f, true, false, 2},
      {"p = V, billboard", 2.0f, false, true, 2},
      {"p > V", 1.0f, false, false, 0},     {"unordered", nan, false, false, 1},
  };
  ObjectWorkArea::eye_vector.set({0.0f, 0.0f, -2.0f});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ModelPart part = triangle_part(2, c.plane, c.billboard ? -3 : 3);
    // Only face 1 is marked, which leaves face 0 as a single-sided control: at p = V face 1 gets 2
    // and face 0 gets 0. Being a billboard belongs to the whole part, so there both faces get 2.
    if (c.double_sided) PolygonFace(part.faces().get() + 8).material_word().set(0x8000);
    for (std::uint32_t k = 0; k < 3; ++k) ObjectWorkArea::vertex_use(k).set(0);
    game_call<GameFn::cull_part_faces>(part.address());
    EXPECT_EQ(ObjectWorkArea::face_visibility(1).get(), c.visibility);
    const std::uint8_t first = c.billboard ? 2 : (c.visibility == 2 ? 0 : c.visibility);
    EXPECT_EQ(ObjectWorkArea::face_visibility(0).get(), first);
    // Any nonzero visibility adds one use to each corner, and both faces share points 0, 1 and 2.
    const int uses = (first != 0) + (c.visibility != 0);
    for (std::uint32_t k = 0; k < 3; ++k) EXPECT_EQ(ObjectWorkArea::vertex_use(k).get(), uses);
  }
}

TEST_F(ObjectDrawing, UseCountersStopAtTheirTopAndGateTheTransform) {
  ObjectWorkArea::eye_vector.set({0.0f, 0.0f, -2.0f});
  // The 300 faces use point 0 301 times, point 1 299 times and point 2 300 times. The 8-bit
  // counters must stop at 255: if they wrapped, a point used 256 times would read 0 and be left
  // untransformed.
  const ModelPart part = triangle_part(300, 3.0f);
  ObjectWorkArea::vertex_use(1).set(0);
  PolygonFace(part.faces().get()).corner(1).set(0);  // point 1 unused by face 0 only
  for (std::uint32_t k = 0; k < 3; ++k) ObjectWorkArea::vertex_use(k).set(0);
  game_call<GameFn::cull_part_faces>(part.address());
  EXPECT_EQ(ObjectWorkArea::vertex_use(0).get(), 255);
  EXPECT_EQ(ObjectWorkArea::vertex_use(1).get(), 255);
  EXPECT_EQ(ObjectWorkArea::vertex_use(2).get(), 255);

  // A count of 0 must keep point 2 from being transformed or classified, so its marker position
  // (-1, -1, -1) survives. Point 1 becomes 2 * (1, 2, 1) + (100, 200, 300) = (102, 204, 302).
  ObjectWorkArea::vertex_use(2).set(0);
  ObjectWorkArea::object_to_view.set({2, 0, 0, 0, 2, 0, 0, 0, 2});
  ObjectWorkArea::view_position.set({100.0f, 200.0f, 300.0f});
  ObjectWorkArea::vertex(2).view().position().set({-1.0f, -1.0f, -1.0f});
  recorder_.fake(GameFn::classify_vertex, 1);
  game_call<GameFn::transform_part_points>(part.address());
  EXPECT_EQ(recorder_.calls(), (std::vector<RecordedCall>{
                                   {GameFn::classify_vertex, {ObjectWorkArea::vertex(0).address()}},
                                   {GameFn::classify_vertex, {ObjectWorkArea::vertex(1).address()}}}));
  EXPECT_EQ(ObjectWorkArea::vertex(1).view().position().get(), (Vec3fValue{102.0f, 204.0f, 302.0f}));
  EXPECT_EQ(ObjectWorkArea::vertex(2).view().position().get(), (Vec3fValue{-1.0f, -1.0f, -1.0f}));

  recorder_.clear();
  // This variant ignores the use counts: point 2 is transformed although its count is still 0.
  game_call<GameFn::transform_all_part_points>(part.address());
  EXPECT_EQ(recorder_.calls().size(), 3u);
  EXPECT_EQ(ObjectWorkArea::vertex(2).view().position().get(), (Vec3fValue{104.0f, 208.0f, 302.0f}));
}

// Of two quiet NaNs the x87 returns the one with the larger significand, whichever operand it is,
// and a signalling NaN comes out quiet. SSE arithmetic returns the first operand instead, so plain
// float code would give other bits for some of these pairs.
TEST_F(ObjectDrawing, NaNOffsetsAndPointsAreTheOnesTheX87Picks) {
  const auto nan = [](std::uint32_t bits) { return std::bit_cast<float>(bits); };
  const auto bits = object_test_float_bits;
  // Quiet and signalling NaNs of both signs, each pair in both orders.
  const Vec3fValue first = {nan(0x7FC00001u), nan(0x7F800200u), nan(0xFFC00100u)};
  const Vec3fValue second = {nan(0xFFC00100u), nan(0xFFC00003u), nan(0x7F800200u)};
  const ModelPart part = triangle_part(1, 3.0f);
  ObjectWorkArea::object_to_view.set(kObjectTestIdentity);
  recorder_.fake(GameFn::classify_vertex, 1);
  recorder_.fake(GameFn::test_bounds_in_view, 2);
  recorder_.fake(GameFn::clear_draw_script_bindings, 0);
  for (const auto& [a, b] : {std::pair{first, second}, std::pair{second, first}}) {
    object_.position().set(a);
    kCamera.position().set(b);
    object_.lod_table().set(lod_table({{1000, guest_buffer(64)}}));
    game_call<GameFn::draw_object_3d>(object_.address());
    for (std::uint32_t axis = 0; axis < 3; ++axis)
      EXPECT_EQ(bits(ObjectWorkArea::camera_offset.component(axis).get()),
                bits(static_cast<float>(x87_loaded(a[axis]) - x87_loaded(b[axis]))))
          << "offset " << axis;

    // Point 0 on each axis alone: through the identity its NaN reaches the
    // sum with the view position.
    Vec3f(part.points().get()).set(a);
    ObjectWorkArea::view_position.set(b);
    game_call<GameFn::transform_all_part_points>(part.address());
    for (std::uint32_t axis = 0; axis < 3; ++axis) {
      // NaN times 0 is still NaN, so even under the identity each sum takes in all three
      // components of the point. The expected value therefore repeats the whole sum in extended
      // precision, narrows it to float and only then adds the view position.
      long double rotated = 0.0L;
      for (std::uint32_t k = 0; k < 3; ++k)
        rotated += x87_loaded(a[k]) * x87_loaded(kObjectTestIdentity[3 * k + axis]);
      EXPECT_EQ(bits(ObjectWorkArea::vertex(0).view().position().component(axis).get()),
                bits(static_cast<float>(x87_loaded(static_cast<float>(rotated)) +
                                        x87_loaded(b[axis]))))
          << "point " << axis;
    }
  }
}

// For a billboard the transform asks for a matrix of heading 0, pitch 0 and the camera's roll, and
// has it written over object_to_view itself. Anything transformed later uses that matrix until
// object_to_view is set again.
TEST_F(ObjectDrawing, ABillboardTurnsOnlyWithTheCameraRollAndTheMatrixStays) {
  const ModelPart part = triangle_part(1, 3.0f, -3);
  kCamera.roll().set(0x1000);
  ObjectWorkArea::object_to_view.set({5, 0, 0, 0, 5, 0, 0, 0, 5});
  recorder_.fake(GameFn::classify_vertex, 1);
  recorder_.fake(GameFn::inverse_matrix_from_angles, 4);
  // Nonzero counts let all three points past the gate; the count of -3 is used by its magnitude.
  for (std::uint32_t k = 0; k < 3; ++k) ObjectWorkArea::vertex_use(k).set(1);
  game_call<GameFn::transform_part_points>(part.address());
  EXPECT_EQ(recorder_.calls_of(GameFn::inverse_matrix_from_angles),
            (std::vector<RecordedCall>{{GameFn::inverse_matrix_from_angles,
                                        {0, 0, 0x1000, ObjectWorkArea::object_to_view.address()}}}));
  EXPECT_EQ(recorder_.calls_of(GameFn::classify_vertex).size(), 3u);
}

TEST_F(ObjectDrawing, TheScriptMayHideOnlyTheModelsParts) {
  const Model model(guest_buffer(64));
  model.parts().set(guest_buffer(ModelPart::kBytes * 2));  // kind 0: never drawn
  const DrawScript script(guest_buffer(16));
  // Four bytes for a model of two parts, so a write to the flag of part 2 would land inside the
  // buffer and show.
  const std::uint32_t flags = guest_buffer(4);
  script.part_flags().set(flags);
  script.variables().set(guest_buffer(16));
  using C = DrawScriptCode;
  // The script runs for real here. It pushes 1 and 2, and hide_parts takes two part numbers from
  // the stack. The model has parts 0 and 1, so number 1 is hidden and number 2 must be ignored
  // rather than written past the model's flags.
  const Bytes program = script_program_bytes(
      {{C::integer_immediate, 1}, {C::integer_immediate, 2}, {C::hide_parts, 2}, {C::end}});
  const std::uint32_t code = guest_buffer(static_cast<std::uint32_t>(program.size()));
  guest_copy_in(code, program.data(), program.size());
  script.draw_code().set(code);
  model.part_count().set(-2);
  model.part_flags_or_script().set(script.address());
  for (const GameFn fn : {GameFn::inverse_matrix_from_angles, GameFn::setup_object_lights}) {
    recorder_.fake(fn, 1);
  }
  game_call<GameFn::draw_model_parts>(model.address(), 0);
  EXPECT_EQ(rd8(flags + 1), 1);  // part 1 hidden
  EXPECT_EQ(rd8(flags + 2), 0);  // part 2 is not the model's: left alone
}
