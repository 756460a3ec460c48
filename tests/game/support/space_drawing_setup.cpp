/*
 * Prepares guest memory and the game's own renderer so that a test can draw ships. The data has to
 * be poked before start_space_renderer runs the engine's routines, and the camera and models
 * follow once the renderer is up. Vectors and names reach the game by guest address, so they are
 * first laid out in short-lived guest frames.
 */
#include "tests/game/support/space_drawing_setup.h"

#include <stdexcept>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/pictures/model_records.h"
#include "game/pictures/render_buffers.h"
#include "game/render3d/clip_volume.h"
#include "game/render3d/lights.h"
#include "game/screen/frame_globals.h"
#include "tests/game/support/render3d_maths_data.h"
#include "tests/game/support/span_routing.h"

namespace {

// The mode-7 screen's renderer settings.
constexpr float kAmbientLight = 0.55F;
constexpr std::int32_t kFieldOfView = 2731;
constexpr std::uint32_t kModelDrawFlags = 0x4000;
constexpr std::uint32_t kModelLevels = 2;  // the one level and the end

// A name for a game function: guest text that lives as long as the call.
class GuestName {
 public:
  // The frame has kRecordNameBytes bytes, which must hold the name and its terminator.
  explicit GuestName(const char* text) : frame_(kRecordNameBytes) {
    write_guest_text(frame_.address(), text);
  }
  std::uint32_t address() const { return frame_.address(); }

 private:
  GuestFrame frame_;
};

}  // namespace

void poke_render3d_drawing_data() {
  poke_render3d_maths_data();
  poke_projection_constants();
  // Each projecting routine has constants of its own, so all six sets need the same values for
  // their results to agree.
  for (const ProjectionConstants& constants :
       {kClassifyProjection, kNearFinishProjection, kLeftFinishProjection, kRightFinishProjection,
        kTopFinishProjection, kBottomFinishProjection}) {
    constants.depth_scale.set(0x1p22);
    constants.rounding_offset.set(0.5);
  }
  LightList::level_scale.set(65536.0F);
  poke_span_routing();
}

void start_space_renderer() {
  SavedView::width.set(static_cast<std::int32_t>(kFrameWidth));
  SavedView::height.set(static_cast<std::int32_t>(kFrameHeight));
  SavedView::frame_offset.set(0);
  // A failed start throws, so a test stops here instead of drawing without a renderer.
  if (game_call<GameFn::render_startup>() != 0) throw std::runtime_error("render_startup failed");
  game_call<GameFn::render_view_reset>(0u);
  game_call<GameFn::set_ambient_light>(kAmbientLight);
  game_call<GameFn::set_view_rect_relative>(0.0F, 0.0F, 1.0F, 1.0F, 0.5F, 0.5F, kFieldOfView);
  game_call<GameFn::model_set_draw_flags>(kModelDrawFlags);
  game_call<GameFn::add_light>(0.0F, -1.0F, 1.0F);
}

void place_camera(const Vec3fValue& place) {
  GuestFrame position(Vec3f::kBytes);
  Vec3f(position.address()).set(place);
  game_call<GameFn::set_camera_position>(position.address());
  game_call<GameFn::set_camera_angles>(0, 0, 0);
}

std::uint32_t give_ship_model(const ShipRecord& ship, const char* model_name,
                              const char* table_name) {
  // The temporary name lives until the end of the whole statement, so its guest text is still
  // there while model_load runs.
  const Model model(game_call<GameFn::model_load>(GuestName(model_name).address()));
  game_call<GameFn::model_load_textured>(model.address(), GuestName(table_name).address());
  const std::uint32_t levels =
      game_call<GameFn::mem_alloc>(ModelListEntry::kBytes * kModelLevels, 0u, 0u, 0u);
  // Both entries are zeroed and only the first is filled below: it gets the limit 4000 and the
  // model, and the second stays zero as the end of the list.
  game_call<GameFn::memset>(levels, 0u, ModelListEntry::kBytes * kModelLevels);
  const ModelListEntry level(levels);
  level.distance_limit().set(kShipModelReach);
  level.model().set(model.address());
  // The ship's pointer and the object's model list are set before the sync, so the object it works
  // on is already complete.
  ship.object_pointer().set(ship.object().address());
  ship.object().lod_table().set(levels);
  game_call<GameFn::ship_sync_object>(ship.address());
  return model.address();
}
