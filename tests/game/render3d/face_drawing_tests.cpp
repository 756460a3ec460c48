/*
 * Runs the part face drawer on a small part built in guest memory and checks which neighbours it
 * calls and with what. The fixture lays out points, materials, normals, texture coordinates and a
 * picture, and puts recording fakes in place of the length, lighting, fog, clipping, bounds and
 * scan functions. A test adds faces, adjusts visibility, outcodes or flags, draws, then reads the
 * recorded calls and the screen vertices left in the clip array. Recorded calls and the face count
 * outlive a draw, so a test that draws several set-ups clears the recorder and sets the count to 0
 * between them.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#include "game/binding/game_function.h"
#include "game/pictures/cache_records.h"
#include "game/render3d/face_drawing.h"
#include "game/records/render_object_records.h"
#include "game/render3d/polygon_clipper.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/render3d/render3d_test.h"
#include "tests/game/support/game_call_recorder.h"

namespace {

constexpr std::uint32_t kFaceTestColour = 0x1234;
constexpr std::uint32_t kFaceTestKind4Argument = 0x55;
// What the lighting fakes answer: recognisable, and telling which call made them.
constexpr std::uint32_t kLitColourMark = 0x10000;
// Both marks lie above the bits of the test colour and apart from each other, so a colour both lit
// and fogged arrives as 0x31234, one only lit as 0x11234 and one only fogged as 0x21234.
constexpr std::uint32_t kFoggedColourMark = 0x20000;
// Answered for a normal outside the part's vertex normals; it can't be mistaken for the 1 to 4
// answered for the vertex normals themselves.
constexpr std::int32_t kFaceLevel = 0x7777;

// The fakes answer with a 32-bit word, so a float result has to be handed over as its bits; a
// plain conversion would turn 10.0f into the integer 10.
std::uint32_t float_bits(float value) { return std::bit_cast<std::uint32_t>(value); }

// A quadrangle part of faces over points 0 to 3, with fakes of every
// neighbour the face drawer calls.
class FaceDrawing : public Render3dTest {
 protected:
  void SetUp() override {
    Render3dTest::SetUp();
    // The face tables have room for eight entries: 36 bytes a material, 12 a normal, 10 a face. A
    // test that adds a ninth face without setting the count back would write past them.
    materials_ = guest_buffer(36 * 8);
    ObjectWorkArea::material_table.set(materials_);
    ObjectWorkArea::render_flags.set(0);
    normals_ = guest_buffer(12 * 8);
    for (std::uint32_t f = 0; f < 8; ++f) Vec3f(normals_ + 12 * f).set({0.0f, 0.0f, -1.0f - f});
    ObjectWorkArea::part_face_normals.set(normals_);
    vertex_normals_ = guest_buffer(12 * 4);
    ObjectWorkArea::part_vertex_normals.set(vertex_normals_);
    texels_ = guest_buffer(8 * 4);
    ObjectWorkArea::part_texture_coordinates.set(texels_);
    values_ = guest_buffer(2 * 4);
    ObjectWorkArea::part_point_values.set(values_);
    ObjectWorkArea::part_kind4_argument.set(kFaceTestKind4Argument);
    picture_ = guest_buffer(32);
    // One more than a power of two in each direction, because the drawer scales texture
    // coordinates by the size less one: by 64 across and by 32 down.
    Picture(picture_).width().set(65);
    Picture(picture_).height().set(33);
    for (std::uint32_t i = 0; i < 4; ++i) {
      const ObjectVertex vertex = ObjectWorkArea::vertex(i);
      // The points go round a square on the screen: (10, 10), (50, 10), (50, 50), (10, 50). Each
      // position and each depth therefore tells which point a screen vertex was made from.
      vertex.sx().set(static_cast<std::int32_t>(10 + 40 * (i == 1 || i == 2)));
      vertex.sy().set(static_cast<std::int32_t>(10 + 40 * (i >= 2)));
      vertex.depth().set(static_cast<std::int32_t>(1000 + i));
      vertex.view().position().set({static_cast<float>(i), 1.0f, 5.0f});
      vertex.view().outcode().set(0);
      GuestField<std::int32_t>(texels_ + 8 * i).set(static_cast<std::int32_t>(i) * 0x100);
      GuestField<std::int32_t>(texels_ + 8 * i + 4).set(0x80);
      // The stored values run from -2 to 1, so that the sign extension of the 16-bit value is
      // tested along with its scaling.
      GuestField<std::int16_t>(values_ + 2 * i).set(static_cast<std::int16_t>(i) - 2);
    }
    part_ = guest_buffer(44);
    // Kind 3 makes the drawer take four corners a face; kind 2 makes it take three.
    ModelPart(part_).kind().set(3);
    faces_ = guest_buffer(10 * 8);
    ModelPart(part_).faces().set(faces_);

    recorder_.fake(GameFn::vec3_length, 1, [this](const RecordedCall&) { return float_bits(distance_); });
    recorder_.fake(GameFn::light_face_colour, 2,
                   [](const RecordedCall& call) { return call.arguments[1] | kLitColourMark; });
    // Tells the normals apart by address: vertex normal n answers n + 1, and an address outside
    // the 48 bytes of the array, such as a face normal or a negated copy, answers the face level.
    recorder_.fake(GameFn::light_vertex_level, 1, [this](const RecordedCall& call) {
      return call.arguments[0] >= vertex_normals_ && call.arguments[0] < vertex_normals_ + 48
                 ? (call.arguments[0] - vertex_normals_) / 12 + 1
                 : static_cast<std::uint32_t>(kFaceLevel);
    });
    recorder_.fake(GameFn::fog_colour, 2,
                   [](const RecordedCall& call) { return call.arguments[1] | kFoggedColourMark; });
    // The member is read when the call comes, so a test can change the answer without installing
    // another fake. The default is the array the drawer itself fills, with the corner count left
    // as it was.
    recorder_.fake(GameFn::clip_polygon, 2, [this](const RecordedCall&) { return clip_answer_; });
    recorder_.fake(GameFn::widen_draw_bounds, 2);
    recorder_.fake(GameFn::scan_polygon, 5);
    recorder_.fake(GameFn::scan_polygon_no_depth, 5);
  }

  // Face f of the part, on points 0 to 3, with material f.
  void add_face(std::uint32_t kind_and_flags, std::uint8_t visibility = 1,
                std::uint32_t picture = 0, std::int32_t translucency = 0) {
    // The current count is the index of the new face, its material and its visibility. Setting the
    // count to 0 therefore makes the next call overwrite face 0.
    const std::uint32_t f = static_cast<std::uint32_t>(ModelPart(part_).face_count().get());
    const PolygonFace face(faces_ + 10 * f);
    face.material_word().set(static_cast<std::uint16_t>(f));
    for (std::uint32_t k = 0; k < 4; ++k) face.corner(k).set(static_cast<std::int16_t>(k));
    const FaceMaterial material(materials_ + 36 * f);
    material.colour().set(kFaceTestColour);
    material.translucency().set(translucency);
    material.kind_and_flags().set(kind_and_flags);
    material.picture().set(picture);
    ObjectWorkArea::face_visibility(f).set(visibility);
    ModelPart(part_).face_count().set(static_cast<std::int32_t>(f + 1));
  }

  void draw() { game_call<GameFn::draw_part_faces>(part_); }

  // Both scan functions are gathered, so an expected list also fails when the drawer picks the
  // wrong one of the two or scans a face twice.
  std::vector<RecordedCall> scans() const {
    return recorder_.calls_among({GameFn::scan_polygon, GameFn::scan_polygon_no_depth});
  }

  std::uint32_t materials_ = 0, normals_ = 0, vertex_normals_ = 0, texels_ = 0, values_ = 0;
  std::uint32_t picture_ = 0, part_ = 0, faces_ = 0;
  // Beyond the far distance of 0 that the game's own fog values hold, so a fogged face gets full
  // fog unless a test sets other distances.
  float distance_ = 10.0f;
  std::uint32_t clip_answer_ = kScreenClipArrayA;
  GameCallRecorder recorder_;
};

}  // namespace

// The low bits of the word choose the kind and the higher flags change it. Without fog, textured
// kinds 1 and 2 become 5 and 6 and smooth 3 becomes 7; unlit, the textured ones become 8 and 9, or
// 10 and 11 without fog as well. The flags stay in the mode: 0x4101 gives 0x410A. A textured face
// without a texture is drawn smooth, and a smooth one that is unlit, lit as a whole or seen from
// behind is drawn flat.
TEST_F(FaceDrawing, ModeAndColourArgumentPerKindAndFlags) {
  constexpr std::uint32_t kLit = kFaceTestColour | kLitColourMark;
  constexpr std::uint32_t kLitFogged = kLit | kFoggedColourMark;
  struct Case {
    const char* name;
    std::uint32_t kind_and_flags;
    std::uint8_t visibility;
    bool picture;
    std::uint32_t mode;
    std::uint32_t colour;  // 0: the picture
  };
  const Case cases[] = {
      {"flat", 0, 1, false, 0, kLitFogged},
      {"flat unlit", 0x0100, 1, false, 0x0100, kFaceTestColour | kFoggedColourMark},
      {"flat no fog", 0x4000, 1, false, 0x4000, kLit},
      {"textured", 1, 1, true, 1, 0},
      {"second family", 2, 1, true, 2, 0},
      {"textured no fog", 0x4001, 1, true, 0x4005, 0},
      {"second no fog", 0x4002, 1, true, 0x4006, 0},
      {"second as first, no fog", 0x6002, 1, true, 0x6005, 0},
      {"second as first", 0x2002, 1, true, 0x2001, 0},
      {"textured unlit", 0x0101, 1, true, 0x0108, 0},
      {"second unlit", 0x0102, 1, true, 0x0109, 0},
      {"textured unlit no fog", 0x4101, 1, true, 0x410A, 0},
      {"second unlit no fog", 0x4102, 1, true, 0x410B, 0},
      {"textured lit whole", 0x0201, 1, true, 0x0201, 0},
      {"textured without texture", 0x1001, 1, true, 0x1003, kFaceTestColour},
      {"textured, picture 0", 1, 1, false, 3, kFaceTestColour},
      {"textured, picture 0, no fog", 0x4001, 1, false, 0x4007, kFaceTestColour},
      {"textured, no texture, unlit", 0x1101, 1, true, 0x1100, kFaceTestColour | kFoggedColourMark},
      {"smooth", 3, 1, false, 3, kFaceTestColour},
      {"smooth no fog", 0x4003, 1, false, 0x4007, kFaceTestColour},
      {"smooth drawn flat", 0x0803, 1, false, 0x0800, kLitFogged},
      {"smooth unlit", 0x0103, 1, false, 0x0100, kFaceTestColour | kFoggedColourMark},
      {"smooth lit whole", 0x0203, 1, false, 0x0200, kLitFogged},
      {"smooth back side", 3, 2, false, 0, kLitFogged},
      {"textured back side", 1, 2, true, 1, 0},
      {"vertex-valued", 4, 1, false, 4, kFaceTestKind4Argument},
      {"vertex-valued no fog", 0x4004, 1, false, 0x4004, kFaceTestKind4Argument},
      {"vertex-valued unlit", 0x0104, 1, false, 0x0104, kFaceTestKind4Argument},
      {"flag bits carried", 0x00E3, 1, false, 0xE3, kFaceTestColour},
      {"visibility 9 draws as 1", 3, 9, false, 3, kFaceTestColour},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder_.clear();
    ModelPart(part_).face_count().set(0);
    add_face(c.kind_and_flags, c.visibility, c.picture ? picture_ : 0);
    draw();
    // The picture's guest address is known only once the fixture has run, so the table holds 0 in
    // its place.
    const std::uint32_t colour = c.colour == 0 ? picture_ : c.colour;
    EXPECT_EQ(scans(), (std::vector<RecordedCall>{
                           {GameFn::scan_polygon, {kScreenClipArrayA, colour, c.mode, 4, 0}}}));
  }
}

TEST_F(FaceDrawing, APartWithoutFacesCallsNothing) {
  draw();
  EXPECT_TRUE(recorder_.calls().empty());
}

// Faces, normals and visibilities are walked in step. If a skipped face failed to advance one of
// them, the third face would be drawn with the data of an earlier one.
TEST_F(FaceDrawing, UnseenAndUndrawableFacesAdvanceEveryPointer) {
  add_face(0, 0);  // not seen
  add_face(7);     // no kind of the drawer
  add_face(0x4000);
  PolygonFace(faces_ + 20).corner(0).set(2);  // the drawn face starts at point 2
  PolygonFace(faces_ + 20).corner(2).set(0);
  draw();
  // The normal at offset 24 is entry 2 of 12 bytes. A single call also shows that neither skipped
  // face was lit.
  EXPECT_EQ(recorder_.calls_of(GameFn::light_face_colour),
            (std::vector<RecordedCall>{{GameFn::light_face_colour,
                                        {normals_ + 24, kFaceTestColour}}}));
  ASSERT_EQ(scans().size(), 1u);
  EXPECT_EQ(ScreenVertex(kScreenClipArrayA).sx().get(), 50);
  EXPECT_EQ(ScreenVertex(kScreenClipArrayA).sy().get(), 50);
}

// A face is dropped without clipping only if all its corners share one of the five plane bits. The
// bits for the screen's edges don't reject, yet they do send the face to the clipper, as does a
// plane bit on some of the corners.
TEST_F(FaceDrawing, OnlyTheFivePlanesRejectAndAnyOutcodeGoesToTheClipper) {
  struct Case {
    const char* name;
    std::uint32_t outcodes[4];
    bool clipped;
    bool drawn;
  };
  const Case cases[] = {
      {"all inside", {0, 0, 0, 0}, false, true},
      {"one behind the near plane", {kOutsideNear, 0, 0, 0}, true, true},
      {"all left", {kOutsideLeft, kOutsideLeft, kOutsideLeft | kOutsideTop, kOutsideLeft}, false, false},
      {"all below", {kOutsideBottom, kOutsideBottom, kOutsideBottom, kOutsideBottom}, false, false},
      {"all past the screen's left edge",
       {kOutsideScreenLeft, kOutsideScreenLeft, kOutsideScreenLeft, kOutsideScreenLeft}, true, true},
      {"left and right, no common plane", {kOutsideLeft, kOutsideRight, kOutsideLeft, 0}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder_.clear();
    ModelPart(part_).face_count().set(0);
    // Flat, unlit and without fog, so the outcodes alone decide which calls are made.
    add_face(0x4100);
    std::uint32_t any = 0;
    for (std::uint32_t i = 0; i < 4; ++i) {
      ObjectWorkArea::vertex(i).view().outcode().set(c.outcodes[i]);
      any |= c.outcodes[i];
    }
    draw();
    // The mask is the OR of the corners' outcodes and is stored for rejected faces too, so it's
    // checked in each case.
    EXPECT_EQ(kPolygonClipMask.get(), any);
    EXPECT_EQ(recorder_.calls_of(GameFn::clip_polygon).size(), c.clipped ? 1u : 0u);
    EXPECT_EQ(scans().size(), c.drawn ? 1u : 0u);
    EXPECT_EQ(recorder_.calls_of(GameFn::widen_draw_bounds).size(), c.drawn ? 1u : 0u);
  }
}

// The clipper may return another buffer and change the count through the pointer it's given. Both
// must be taken from its answer for the bounds and the scan alike.
TEST_F(FaceDrawing, AClippedPolygonIsScannedFromTheClippersBufferWithItsCount) {
  add_face(0x4100);
  ObjectWorkArea::vertex(1).view().outcode().set(kOutsideNear);
  clip_answer_ = kScreenClipArrayB;
  recorder_.fake(GameFn::clip_polygon, 2, [](const RecordedCall& call) {
    EXPECT_EQ(rd32(call.arguments[1]), 4u);
    // The drawer repeats the first corner after the last one, so the edge from corner 3 back to
    // corner 0 can be clipped without wrapping the index.
    EXPECT_EQ(ClipVertex(kViewClipArrayA + 4 * ClipVertex::kBytes).position().get(),
              ClipVertex(kViewClipArrayA).position().get());
    wr32(call.arguments[1], 5);
    return kScreenClipArrayB;
  });
  draw();
  EXPECT_EQ(recorder_.calls_among({GameFn::widen_draw_bounds, GameFn::scan_polygon}),
            (std::vector<RecordedCall>{
                {GameFn::widen_draw_bounds, {kScreenClipArrayB, 5}},
                {GameFn::scan_polygon, {kScreenClipArrayB, kFaceTestColour, 0x4100, 5, 0}}}));

  recorder_.clear();
  // An answer of 0 means nothing is left of the polygon. Point 1 still has its near outcode from
  // above, so the second draw reaches the clipper again.
  recorder_.fake(GameFn::clip_polygon, 2, [](const RecordedCall&) { return 0u; });
  draw();
  EXPECT_TRUE(scans().empty());
  EXPECT_TRUE(recorder_.calls_of(GameFn::widen_draw_bounds).empty());
}

TEST_F(FaceDrawing, ABackSideIsLitWithTheNegatedNormalAndTheStoredOneStays) {
  add_face(3, 2);
  std::vector<Vec3fValue> seen;
  // The normal is read during the call, as the address may lead to a temporary copy that a later
  // face overwrites.
  recorder_.fake(GameFn::light_face_colour, 2, [&seen](const RecordedCall& call) {
    seen.push_back(Vec3f(call.arguments[0]).get());
    return call.arguments[1];
  });
  draw();
  EXPECT_EQ(seen, (std::vector<Vec3fValue>{{-0.0f, -0.0f, 1.0f}}));
  EXPECT_EQ(Vec3f(normals_).get(), (Vec3fValue{0.0f, 0.0f, -1.0f}));
  // Float equality takes -0 and 0 as the same, so only the bits show that the sign of each
  // component was flipped.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(seen[0][0]), 0x80000000u);

  // A textured back side lit as a whole takes the negated normal too.
  recorder_.clear();
  ModelPart(part_).face_count().set(0);
  add_face(1, 2, picture_);
  recorder_.fake(GameFn::light_vertex_level, 1, [&seen](const RecordedCall& call) {
    seen.push_back(Vec3f(call.arguments[0]).get());
    return static_cast<std::uint32_t>(kFaceLevel);
  });
  draw();
  // One normal from the flat draw and one from this draw: the level is worked out once for the
  // whole face and then given to its four corners.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1], (Vec3fValue{-0.0f, -0.0f, 1.0f}));
  for (std::uint32_t k = 0; k < 4; ++k) EXPECT_EQ(ScreenVertex(kScreenClipArrayA + 28 * k).light_level().get(), kFaceLevel);
}

// At or below the near distance the level is 0, at or past the far one 0x10000, and between them
// (distance - near) * scale * factor: (7.25 - 5) * 2 * 1000 = 4500. The near test has to win when
// both distances are 0, or distance 0 would get full fog.
TEST_F(FaceDrawing, FogLevelByDistance) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float near_distance, far_distance, scale, factor, distance;
    std::int32_t level;
  };
  const Case cases[] = {
      {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0},           // the game's values: distance 0
      {0.0f, 0.0f, 0.0f, 1.0f, 10.0f, 0x10000},    // ... and any other distance: full fog
      {5.0f, 20.0f, 2.0f, 1000.0f, 5.0f, 0},       // at the near distance
      {5.0f, 20.0f, 2.0f, 1000.0f, 20.0f, 0x10000},  // at the far distance
      {5.0f, 20.0f, 2.0f, 1000.0f, 7.25f, 4500},   // between, truncated product
      {5.0f, 20.0f, 1.0f, -0.3f, 8.0f, 0},         // -0.9 truncates toward zero
      {5.0f, 20.0f, 2.0f, 1000.0f, nan, 0},        // unordered
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    FogDistances::near_distance.set(c.near_distance);
    FogDistances::far_distance.set(c.far_distance);
    FogDistances::scale.set(c.scale);
    FogDistances::factor.set(c.factor);
    distance_ = c.distance;
    recorder_.clear();
    ModelPart(part_).face_count().set(0);
    add_face(0x0103);  // smooth drawn flat: one fogging of the first point
    add_face(0x0101, 1, picture_);  // textured unlit: a fog level per corner
    draw();
    EXPECT_EQ(recorder_.calls_of(GameFn::fog_colour).at(0).arguments[0],
              static_cast<std::uint32_t>(c.level));
    // The second face was drawn last, so the array holds its corners and not those of the flat
    // face.
    for (std::uint32_t k = 0; k < 4; ++k) {
      EXPECT_EQ(ScreenVertex(kScreenClipArrayA + 28 * k).fog_level().get(), c.level);
    }
    EXPECT_EQ(recorder_.calls_of(GameFn::vec3_length).at(0).arguments[0],
              ObjectWorkArea::vertex(0).view().address());
  }
}

// Every attribute of a screen vertex is looked up by the corner's point number, and the mode
// decides where its light level comes from: the vertex normals here, the stored point values for
// kind 4.
TEST_F(FaceDrawing, CornerAttributesFollowTheMode) {
  add_face(1, 1, picture_);  // textured, lit per corner, fogged
  PolygonFace(faces_).corner(3).set(-1);  // below the array: read, never a host fault
  ObjectWorkArea::vertex(0xFFFFFFFF).view().outcode().set(0);
  draw();
  for (std::uint32_t k = 0; k < 3; ++k) {
    const ScreenVertex vertex(kScreenClipArrayA + 28 * k);
    SCOPED_TRACE(k);
    EXPECT_EQ(vertex.depth().get(), static_cast<std::int32_t>(1000 + k));
    EXPECT_EQ(vertex.light_level().get(), static_cast<std::int32_t>(k + 1));
    EXPECT_EQ(vertex.fog_level().get(), 0x10000);
    // Texture coordinates are multiplied by the picture's size less one: for k = 2, 0x200 * 64 =
    // 0x8000.
    EXPECT_EQ(vertex.u().get(), static_cast<std::int32_t>(64 * 0x100 * k));
    EXPECT_EQ(vertex.v().get(), 32 * 0x80);
  }
  // A fifth vertex of 28 bytes repeats the first and closes the outline, even when nothing was
  // clipped.
  EXPECT_EQ(peek_bytes(kScreenClipArrayA, 28), peek_bytes(kScreenClipArrayA + 4 * 28, 28));

  ModelPart(part_).face_count().set(0);
  add_face(4);  // the stored values as light levels
  draw();
  for (std::uint32_t k = 0; k < 4; ++k) {
    // The stored value becomes the whole part of a 16.16 level: -2 gives 0xFFFE0000, which is
    // -131072, and 1 gives 65536.
    EXPECT_EQ(ScreenVertex(kScreenClipArrayA + 28 * k).light_level().get(),
              static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int32_t>(k) - 2) << 16));
  }
}

// Flag 0x8000 of the object selects the scan without depth. Flag 0x0400 sets the translucency
// passed on to 0, whether the face's material carries it or the object's render flags do.
TEST_F(FaceDrawing, TranslucencyAndDepthFlagsReachTheScan) {
  add_face(0x4100, 1, 0, 300);
  add_face(0x4500, 1, 0, 300);
  ObjectWorkArea::render_flags.set(0x8000);
  draw();
  EXPECT_EQ(scans(), (std::vector<RecordedCall>{
                         {GameFn::scan_polygon_no_depth, {kScreenClipArrayA, kFaceTestColour, 0x4100, 4, 300}},
                         {GameFn::scan_polygon_no_depth, {kScreenClipArrayA, kFaceTestColour, 0x4500, 4, 0}}}));
  recorder_.clear();
  // The same two faces are drawn again. Face 0 lacks the flag in its material, so its 300 can only
  // have been dropped because of the object's flags.
  ObjectWorkArea::render_flags.set(0x0400);
  draw();
  EXPECT_EQ(scans().at(0), (RecordedCall{GameFn::scan_polygon, {kScreenClipArrayA, kFaceTestColour, 0x4100, 4, 0}}));
}

TEST_F(FaceDrawing, PartsOfNeitherTrianglesNorQuadranglesDrawNothing) {
  add_face(0x4100);
  // No neighbour at all may be called for these kinds, so the whole record is checked and not just
  // the scans.
  for (const std::int32_t kind : {0, 1, 4, -1}) {
    ModelPart(part_).kind().set(kind);
    draw();
  }
  EXPECT_TRUE(recorder_.calls().empty());
  ModelPart(part_).kind().set(2);
  draw();
  EXPECT_EQ(scans().at(0).arguments[3], 3u);
}

TEST_F(FaceDrawing, FallbacksToFlatAndSmoothKeepTheirColours) {
  // A vertex-valued face without an argument is lit and fogged as a flat face.
  ObjectWorkArea::part_kind4_argument.set(0);
  add_face(4);
  draw();
  EXPECT_EQ(scans().at(0).arguments[1], kFaceTestColour | kLitColourMark | kFoggedColourMark);
  EXPECT_EQ(scans().at(0).arguments[2], 0u);

  // A textured face without a picture leaves 0 as the current picture.
  kCurrentFacePicture.set(picture_);
  recorder_.clear();
  ModelPart(part_).face_count().set(0);
  add_face(1);
  draw();
  EXPECT_EQ(kCurrentFacePicture.get(), 0u);
  // One call a corner shows that the face fell back to smooth shading, not to flat.
  EXPECT_EQ(recorder_.calls_of(GameFn::light_vertex_level).size(), 4u);
}
