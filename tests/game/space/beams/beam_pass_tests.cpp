// A beam in the high-resolution 3D pass from end to end: the space frame
// loop's pass start opens a pass at twice the resolution, the hit step draws
// one beam through the real 3D engine into it, and the game's end of the 3D
// pass, reached through the map, closes the pass and then draws the two
// launcher readouts into the frame over the 3D view.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/pictures/model_records.h"
#include "game/render3d/camera.h"
#include "game/render3d/face_drawing.h"
#include "game/records/render_object_records.h"
#include "game/render3d/pass_start.h"
#include "game/records/render_window.h"
#include "game/render3d/viewport.h"
#include "game/screen/frame_globals.h"
#include "game/space/beams/weapon_readouts.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/host/hires_pass.h"
#include "runtime/host/host_options.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/space_drawing_setup.h"
#include "tests/host/hires_pass_test.h"

namespace {

// The game's 3D window, of a size that the viewport keeps whole; the two
// launcher boxes lie inside it.
constexpr SceneWindow kView{200, 300, 192, 144};
constexpr int kScale = 2;

// Records of the scene in a free stretch of guest memory.
constexpr std::uint32_t kRecords = 0x00900000;
constexpr std::uint32_t kRecordBytes = 0x4000;
constexpr std::uint32_t kAttacker = kRecords;
constexpr std::uint32_t kTarget = kRecords + 0x800;
constexpr std::uint32_t kBeam = kRecords + 0x1000;
constexpr std::uint32_t kLevels = kRecords + 0x1080;
constexpr std::uint32_t kModel = kRecords + 0x10A0;
constexpr std::uint32_t kPart = kRecords + 0x1100;
constexpr std::uint32_t kPoints = kRecords + 0x1180;
constexpr std::uint32_t kNormals = kRecords + 0x11C0;
constexpr std::uint32_t kTexels = kRecords + 0x1200;
constexpr std::uint32_t kFaces = kRecords + 0x1240;
constexpr std::uint32_t kFaceNormal = kRecords + 0x1280;
constexpr std::uint32_t kFacePlane = kRecords + 0x1290;
constexpr std::uint32_t kMaterial = kRecords + 0x12A0;
constexpr std::uint32_t kPartFlags = kRecords + 0x12E0;
constexpr std::uint32_t kPalette = kRecords + 0x1400;
constexpr std::uint32_t kMode7 = kRecords + 0x1800;
constexpr std::uint32_t kGauges = kRecords + 0x1900;
constexpr std::uint32_t kLauncherSystems = kRecords + 0x1C00;

// The beam crosses the view 100 units ahead, from 20 left to 20 right: a
// thin triangle from the mount to its end vertex, facing the camera.
constexpr Vec3fValue kAttackerAt = {-20, 100, 0};
constexpr Vec3fValue kTargetAt = {20, 100, 0};

std::int32_t beam_frame(std::uint32_t) { return 2; }
std::vector<std::string> g_texts;
void note_text(std::int32_t x, std::int32_t y, std::uint32_t text) {
  g_texts.push_back(std::to_string(x) + "," + std::to_string(y) + ":" + peek_text(text));
}
void no_gauge(std::uint32_t) {}

void build_beam_model() {
  const ModelPart part(kPart);
  part.kind().set(ModelPart::kTriangles);
  part.point_count().set(3);
  part.face_count().set(1);
  // Point 0 is the end vertex that the hit step aims.
  Vec3f(kPoints + Vec3f::kBytes).set({0, 0, 0});
  Vec3f(kPoints + 2 * Vec3f::kBytes).set({0, 3, 0});
  for (std::uint32_t i = 0; i < 3; ++i) Vec3f(kNormals + Vec3f::kBytes * i).set({0, 0, -1});
  const PolygonFace face(kFaces);
  face.material_word().set(PolygonFace::kDoubleSided);
  for (std::uint32_t k = 0; k < 3; ++k) face.corner(k).set(static_cast<std::int16_t>(k));
  Vec3f(kFaceNormal).set({0, 0, -1});
  GuestField<float>(kFacePlane).set(0);
  part.points().set(kPoints);
  part.vertex_normals().set(kNormals);
  part.texture_coordinates().set(kTexels);
  part.faces().set(kFaces);
  part.face_normals().set(kFaceNormal);
  part.face_planes().set(kFacePlane);
  const FaceMaterial material(kMaterial);
  material.colour().set(0x7FFF);
  material.kind_and_flags().set(kFaceFlat | kFaceNoFog);
  const Model model(kModel);
  model.part_count().set(1);
  model.parts().set(kPart);
  model.texture_entries().set(kMaterial);
  model.part_flags_or_script().set(kPartFlags);
  Vec3f(kModel + 16).set({40, 5, 1});
  ModelListEntry(kLevels).distance_limit().set(100000);
  ModelListEntry(kLevels).model().set(kModel);
  Object3D(kBeam).lod_table().set(kLevels);
}

void build_ships() {
  const ShipRecord attacker(kAttacker);
  attacker.kind().set(5);
  attacker.position().set(kAttackerAt);
  attacker.target().set(kTarget);
  attacker.beam_mount_count().set(1);
  attacker.beams_in_flight().set(1);
  const BeamMount mount = attacker.beam_mount(0);
  mount.beam_object().set(kBeam);
  mount.misses().set(0);
  mount.firing().set(1);
  const ShipRecord target(kTarget);
  target.kind().set(4);
  target.position().set(kTargetAt);
}

void build_launcher_readouts() {
  kMode7ScreenPointer.set(kMode7);
  Mode7Screen(kMode7).gauge_items().set(kGauges);
  for (std::uint32_t i = 0; i < 2; ++i) {
    const GaugeItem item(kGauges + GaugeItem::kBytes * (6 + i));
    const ShipSystem system(kLauncherSystems + ShipSystem::kBytes * i);
    system.value().set(7);
    item.system().set(system.address());
    item.second_value().set(static_cast<std::int32_t>(3 + i));
  }
  poke_text(0x4FBCF0, "%d");
  poke_text(0x4FBCF3, "%d");
}

// The 3D engine as the space screen sets it up: the maths tables and
// projection constants of the game's data, the span routing, a palette in
// which every entry above 0 is bright, one light, the camera at the origin
// looking along +z, and the window's view and projection.
void set_up_engine() {
  poke_render3d_drawing_data();
  for (std::uint32_t i = 0; i < 3 * 256; ++i) wr8(kPalette + i, i < 3 ? 0 : 0xFF);
  kRenderWindow.colour_mode().set(0);
  kRenderWindow.aspect().set(1.0);
  kRenderWindow.bytes_per_pixel().set(1);
  game_call<GameFn::set_render_palette>(kPalette);
  game_call<GameFn::reset_lights>();
  game_call<GameFn::add_light>(0.0F, 0.0F, 1.0F);
  kCamera.position().set({0, 0, 0});
  kCamera.matrix().set({1, 0, 0, 0, 1, 0, 0, 0, 1});
  kDetailLevel.set(kFullDetail);
  wr32(kScreenPitch, 640);
  game_call<GameFn::set_view_rect>(0, 0, kView.width - 1, kView.height - 1, kView.width / 2,
                                   kView.height / 2);
  game_call<GameFn::compute_projection>(4096);
}

class BeamPass : public HiresPassTest {
 protected:
  void SetUp() override {
    HiresPassTest::SetUp();
    g_host_options.render_scale = kScale;
    g_texts.clear();
    fakes_.install(GameFn::N_hr_begin, &game_function<&N_hr_begin>);
    fakes_.install(GameFn::N_hr_end, &game_function<&N_hr_end>);
    fakes_.install(GameFn::compute_viewport, &game_function<&compute_viewport>);
    fakes_.install(GameFn::sprite_instance_draw, &game_function<&beam_frame>);
    fakes_.install(GameFn::gauge_draw, &game_function<&no_gauge>);
    fakes_.install(GameFn::draw_status_text, &game_function<&note_text>);
    guest_zero_range(kRecords, kRecordBytes);
    // The engine's view set-up works on the scene's window and clears it;
    // the scene is laid out again over it.
    set_up_scene(kView);
    set_up_engine();
    set_up_scene(kView);
    build_beam_model();
    build_ships();
    build_launcher_readouts();
    kCurrentSpaceScreen.set(kMode7SpaceScreen);
  }
};

TEST_F(BeamPass, TheClosedPassLeavesTheBeamInTheFrameAndTheLauncherReadoutsOverIt) {
  begin_from(kSpaceLoopEntry);
  ASSERT_NE(rt_hires_row_table(), 0u) << "the pass is open";
  game_call<GameFn::ship_beam_hit_step>(kAttacker);
  game_call_named_entry<GameFn::N_hr_end>(1);

  EXPECT_EQ(rt_hires_row_table(), 0u) << "the pass is closed";
  EXPECT_EQ(rd32(hires::kWindowWidth), static_cast<std::uint32_t>(kView.width));
  // The beam: pixels of the window that the frame's pattern no longer
  // shows, all of them where the beam lies, across the window's middle.
  int changed = 0;
  int outside = 0;
  for (int y = 0; y < kView.height; ++y) {
    for (int x = 0; x < kView.width; ++x) {
      const int fx = kView.x0 + x;
      const int fy = kView.y0 + y;
      const bool in_box = fx >= 268 && fx <= 290 && ((fy >= 356 && fy <= 376) || (fy >= 414 && fy <= 434));
      if (in_box || frame_pixel(fx, fy) == frame_pattern(fx, fy)) continue;
      ++changed;
      if (x < 60 || x > 140 || y < 65 || y > 85) ++outside;
    }
  }
  EXPECT_GT(changed, 20);
  EXPECT_EQ(outside, 0);
  // The readouts after the pass: both boxes cleared to 0 in the frame, the
  // first one over the beam, and both numbers drawn.
  for (const int top : {356, 414})
    for (int y = top; y <= top + 20; ++y)
      for (int x = 268; x <= 290; ++x) ASSERT_EQ(frame_pixel(x, y), 0) << x << "," << y;
  EXPECT_EQ(g_texts, (std::vector<std::string>{"268,356:3", "268,414:4"}));
}

}  // namespace
