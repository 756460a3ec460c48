// A whole object drawn by the engine's own pass start and object drawer,
// through the real lighting, projection, clipping, scan set-up and span
// routines: a flat, a smooth and a textured quadrangle side by side and a
// translucent one in front of them, in a 160 x 120 view; and the same scene
// in a view of four times the size.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/pictures/cache_records.h"
#include "game/pictures/model_records.h"
#include "game/render3d/camera.h"
#include "game/render3d/face_drawing.h"
#include "game/render3d/lights.h"
#include "game/records/render_object_records.h"
#include "game/records/render_window.h"
#include "game/records/depth_buffer.h"
#include "game/render3d/span_state.h"
#include "runtime/host/hires_pass_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/render3d/clip_test.h"
#include "tests/game/render3d/render3d_test.h"
#include "tests/game/support/span_routing.h"
#include "tests/support/pgm_images.h"

namespace {

using SceneImage = GreyImage;

constexpr std::int32_t kSceneWidth = 160;
constexpr std::int32_t kSceneHeight = 120;
constexpr std::uint32_t kSceneWindow = 0x01000000;
constexpr std::uint32_t kSceneDepth = 0x01100000;
constexpr std::uint32_t kScenePicture = 0x01200000;
constexpr std::uint32_t kSceneTexels = 0x01210000;
constexpr std::int32_t kSceneTextureSize = 256;
constexpr std::uint32_t kScenePalette = 0x01300000;
constexpr std::int32_t kSceneScale = 4;

// Quadrangles in the object's x-y plane at depth z: (x0, y0) to (x1, y1).
struct SceneQuad {
  float x0, y0, x1, y1, z;
  std::uint16_t material;
};

// Flat, smooth and textured side by side; the translucent one nearer, over
// the flat and the smooth ones.
constexpr SceneQuad kSceneQuads[] = {
    {-9.0f, -4.0f, -3.5f, 5.0f, 0.0f, 0},
    {-2.5f, -4.0f, 3.0f, 5.0f, 0.0f, 1},
    {4.0f, -4.0f, 9.0f, 5.0f, 0.0f, 2},
    {-6.0f, -6.5f, 0.5f, -1.0f, -2.0f, 3},
};
constexpr std::uint32_t kSceneQuadCount = std::size(kSceneQuads);

// A palette of four ramps: grey, red, green and blue; entry 0 black.
SceneImage scene_palette() {
  SceneImage palette(3 * 256);
  for (std::uint32_t i = 1; i < 256; ++i) {
    const std::uint32_t level = 4 * (i % 64) + 3;
    const std::uint32_t hue = i / 64;
    for (std::uint32_t channel = 0; channel < 3; ++channel)
      palette[3 * i + channel] = static_cast<std::uint8_t>(hue == 0 || hue == channel + 1 ? level : level / 4);
  }
  return palette;
}

std::string scene_image_path() { return std::string(MERIX_TEST_DATA_DIR) + "/scene_160x120.pgm"; }

class SceneDrawing : public Render3dTest {
 protected:
  void SetUp() override {
    Render3dTest::SetUp();
    const SceneImage palette = scene_palette();
    poke_bytes(kScenePalette, palette);
    kRenderWindow.colour_mode().set(0);
    game_call<GameFn::set_render_palette>(kScenePalette);
    poke_span_routing();
    // The projecting routines' depth scale and rounding, as the clip tests
    // have them.
    for (const ProjectionConstants& constants : kClipTestProjections) {
      constants.depth_scale.set(kClipTestDepthScale);
      constants.rounding_offset.set(kClipTestRoundingOffset);
    }
    game_call<GameFn::reset_lights>();
    LightList::level_scale.set(65536.0f);
    // One light at a slant to the faces, so the smooth face shades across.
    game_call<GameFn::add_light>(0.3f, -0.5f, -1.0f);
    kCamera.position().set({0.0f, 0.0f, 0.0f});
    kCamera.matrix().set({1, 0, 0, 0, 1, 0, 0, 0, 1});
    build_texture();
    build_object();
  }

  void TearDown() override {
    g_hires_pass = HiresPass{};
    Render3dTest::TearDown();
  }

  // A checkerboard of green and blue in 4 x 4 squares, in a dark red border.
  static void build_texture() {
    const Picture picture{kScenePicture};
    picture.width().set(kSceneTextureSize);
    picture.height().set(kSceneTextureSize);
    picture.pixels().set(kSceneTexels);
    for (std::int32_t y = 0; y < kSceneTextureSize; ++y) {
      for (std::int32_t x = 0; x < kSceneTextureSize; ++x) {
        const bool border = x < 16 || y < 16 || x >= 240 || y >= 240;
        const bool odd = ((x / 64) + (y / 64)) % 2 == 1;
        wr8(kSceneTexels + static_cast<std::uint32_t>(y * kSceneTextureSize + x),
            border ? 70 : (odd ? 180 : 250));
      }
    }
  }

  void build_object() {
    const std::uint32_t materials = guest_buffer(TextureEntry::kBytes * 4);
    const auto material = [materials](std::uint32_t i, std::uint32_t colour, std::uint32_t kind,
                                      std::int32_t translucency) {
      const FaceMaterial m(materials + TextureEntry::kBytes * i);
      m.colour().set(colour);
      m.kind_and_flags().set(kind | kFaceNoFog);
      m.translucency().set(translucency);
      m.picture().set(kind == kFaceTextured ? kScenePicture : 0);
    };
    material(0, 0x7C00, kFaceFlat, 0);        // red
    material(1, 0x03E0, kFaceSmooth, 0);      // green
    material(2, 0, kFaceTextured, 0);
    material(3, 0x001F, kFaceFlat, 0x2000);   // blue, half through

    const ModelPart part(guest_buffer(ModelPart::kBytes));
    part.kind().set(3);
    part.point_count().set(4 * kSceneQuadCount);
    part.face_count().set(kSceneQuadCount);
    const std::uint32_t points = guest_buffer(Vec3f::kBytes * 4 * kSceneQuadCount);
    const std::uint32_t normals = guest_buffer(Vec3f::kBytes * 4 * kSceneQuadCount);
    const std::uint32_t texels = guest_buffer(8 * 4 * kSceneQuadCount);
    const std::uint32_t faces = guest_buffer(PolygonFace::bytes(4) * kSceneQuadCount);
    const std::uint32_t face_normals = guest_buffer(Vec3f::kBytes * kSceneQuadCount);
    const std::uint32_t planes = guest_buffer(4 * kSceneQuadCount);
    for (std::uint32_t q = 0; q < kSceneQuadCount; ++q) {
      const SceneQuad& quad = kSceneQuads[q];
      const float xs[] = {quad.x0, quad.x1, quad.x1, quad.x0};
      const float ys[] = {quad.y0, quad.y0, quad.y1, quad.y1};
      const std::int32_t us[] = {0, 0x10000, 0x10000, 0};
      const std::int32_t vs[] = {0, 0, 0x10000, 0x10000};
      const PolygonFace face(faces + PolygonFace::bytes(4) * q);
      face.material_word().set(quad.material);
      for (std::uint32_t k = 0; k < 4; ++k) {
        const std::uint32_t point = 4 * q + k;
        Vec3f(points + Vec3f::kBytes * point).set({xs[k], ys[k], quad.z});
        // Vertex normals leaning outwards, so the smooth face shades across.
        Vec3f(normals + Vec3f::kBytes * point).set({(xs[k] - 0.25f) / 20.0f, ys[k] / 20.0f, -1.0f});
        GuestField<std::int32_t>(texels + 8 * point).set(us[k]);
        GuestField<std::int32_t>(texels + 8 * point + 4).set(vs[k]);
        face.corner(k).set(static_cast<std::int16_t>(point));
      }
      Vec3f(face_normals + Vec3f::kBytes * q).set({0.0f, 0.0f, -1.0f});
      GuestField<float>(planes + 4 * q).set(-quad.z);
    }
    part.points().set(points);
    part.vertex_normals().set(normals);
    part.texture_coordinates().set(texels);
    part.faces().set(faces);
    part.face_normals().set(face_normals);
    part.face_planes().set(planes);

    const Model model(guest_buffer(Model::kBytes));
    model.part_count().set(1);
    model.parts().set(part.address());
    model.texture_entries().set(materials);
    model.part_flags_or_script().set(guest_buffer(4));
    Vec3f(model.address() + 16).set({10.0f, 7.0f, 3.0f});

    const std::uint32_t lod = guest_buffer(ModelListEntry::kBytes * 2);
    ModelListEntry(lod).distance_limit().set(1000);
    ModelListEntry(lod).model().set(model.address());
    object_ = Object3D(guest_buffer(124));
    object_.position().set({0.0f, 0.0f, 24.0f});
    object_.lod_table().set(lod);
  }

  // A view of scale x (160 x 120) at the window's top left, cleared.
  static void set_scene_view(std::uint32_t window, std::uint32_t depth, std::int32_t scale) {
    const std::int32_t width = scale * kSceneWidth;
    const std::int32_t height = scale * kSceneHeight;
    kRenderWindow.first_pixel().set(window);
    set_window(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
               static_cast<std::uint32_t>(width));
    kDetailLevel.set(kFullDetail);
    DepthBuffer::base.set(depth);
    poke_bytes(window, SceneImage(static_cast<std::size_t>(width * height), 0));
    // Depth rows of an earlier frame, flagged as written in both sets of row
    // flags: the pass start must clear the flags that the spans read.
    poke_bytes(depth, SceneImage(static_cast<std::size_t>(4 * width * height), 0x7F));
    poke_bytes(RowFlags::kBase, SceneImage(RowFlags::kRows, 1));
    poke_bytes(hires::kPassRowTable, SceneImage(static_cast<std::size_t>(hires::kMaxPassRows), 1));
    game_call<GameFn::set_view_rect>(0, 0, width - 1, height - 1, width / 2, height / 2);
    game_call<GameFn::compute_projection>(4096);
  }

  void draw_scene() {
    game_call_named_entry<GameFn::N_hr_begin>();
    game_call<GameFn::draw_object_3d>(object_.address());
  }

  static SceneImage frame(std::uint32_t window, std::int32_t scale) {
    return peek_bytes(window, static_cast<std::uint32_t>(scale * scale * kSceneWidth * kSceneHeight));
  }

  Object3D object_{0};
};

}  // namespace

TEST_F(SceneDrawing, FlatSmoothTexturedAndTranslucentFacesMakeTheExpectedFrameWithinTheDrawBounds) {
  set_scene_view(kSceneWindow, kSceneDepth, 1);
  draw_scene();
  const SceneImage drawn = frame(kSceneWindow, 1);
  // MERIX_WRITE_SCENE=1 writes the frame as the expected image, to be looked
  // at before it is checked in.
  if (std::getenv("MERIX_WRITE_SCENE") != nullptr) {
    write_pgm(scene_image_path(), drawn, kSceneWidth, kSceneHeight);
  }
  EXPECT_EQ(drawn, read_pgm(scene_image_path()));

  std::int32_t least_x = kSceneWidth, least_y = kSceneHeight, greatest_x = -1, greatest_y = -1;
  for (std::int32_t y = 0; y < kSceneHeight; ++y) {
    for (std::int32_t x = 0; x < kSceneWidth; ++x) {
      if (drawn[static_cast<std::size_t>(y * kSceneWidth + x)] == 0) continue;
      least_x = std::min(least_x, x);
      least_y = std::min(least_y, y);
      greatest_x = std::max(greatest_x, x);
      greatest_y = std::max(greatest_y, y);
    }
  }
  // The bounds hold the corners' columns and rows; a polygon covers its
  // pixels up to, not including, its right-most column and lowest row.
  EXPECT_EQ(DrawBounds::drawn.get(), 1);
  EXPECT_EQ(DrawBounds::least_sx.get(), least_x);
  EXPECT_EQ(DrawBounds::least_sy.get(), least_y);
  EXPECT_EQ(DrawBounds::greatest_sx.get(), greatest_x + 1);
  EXPECT_EQ(DrawBounds::greatest_sy.get(), greatest_y + 1);
}

TEST_F(SceneDrawing, AViewOfFourTimesTheSizeAgreesWithTheSmallOneAtItsBlockCentres) {
  set_scene_view(kSceneWindow, kSceneDepth, 1);
  draw_scene();
  const SceneImage small = frame(kSceneWindow, 1);

  // The high-resolution pass: its render target, its depth buffer and its
  // own row flags.
  g_hires_pass.open = true;
  set_scene_view(hires::kRenderTarget, hires::kPassDepthBuffer, kSceneScale);
  draw_scene();
  const SceneImage large = frame(hires::kRenderTarget, kSceneScale);

  std::int32_t agreeing = 0;
  for (std::int32_t y = 0; y < kSceneHeight; ++y) {
    for (std::int32_t x = 0; x < kSceneWidth; ++x) {
      const std::int32_t centre = (kSceneScale * y + kSceneScale / 2) * kSceneScale * kSceneWidth +
                                  kSceneScale * x + kSceneScale / 2;
      if (large[static_cast<std::size_t>(centre)] == small[static_cast<std::size_t>(y * kSceneWidth + x)])
        ++agreeing;
    }
  }
  EXPECT_GE(agreeing * 100, 95 * kSceneWidth * kSceneHeight);

  // No streaks: a block whose small pixel lies amid eight equal ones is that
  // colour in all its pixels.
  const auto small_at = [&small](std::int32_t x, std::int32_t y) {
    return small[static_cast<std::size_t>(y * kSceneWidth + x)];
  };
  std::int32_t streaked = 0;
  for (std::int32_t y = 1; y + 1 < kSceneHeight; ++y) {
    for (std::int32_t x = 1; x + 1 < kSceneWidth; ++x) {
      bool uniform = true;
      for (std::int32_t dy = -1; dy <= 1; ++dy)
        for (std::int32_t dx = -1; dx <= 1; ++dx) uniform = uniform && small_at(x + dx, y + dy) == small_at(x, y);
      if (!uniform) continue;
      for (std::int32_t by = 0; by < kSceneScale; ++by) {
        for (std::int32_t bx = 0; bx < kSceneScale; ++bx) {
          const std::int32_t at = (kSceneScale * y + by) * kSceneScale * kSceneWidth + kSceneScale * x + bx;
          if (large[static_cast<std::size_t>(at)] != small_at(x, y)) ++streaked;
        }
      }
    }
  }
  EXPECT_EQ(streaked, 0);
}
