/*
 * Builds the scene a ship's destruction runs in: a fixed clock, the mode 7 screen, the game data
 * it reads, and recorded fakes for the functions it calls. Tests add ships, run the game code and
 * then ask what was played, scheduled or loaded. The sound lists are worked out from the call log
 * at each request, so they show what the log holds at that moment, whereas loaded_models is filled
 * by the `model_load` fake itself.
 */
#include "tests/game/space/destruction/destruction_test.h"

#include "game/binding/game_function.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"

void DestructionTest::poke_destruction_data() {
  poke_text(0x4F9987, "gen");
  poke_text(0x4F998F, "_pc0");
  poke_text(0x56586C, "dflt");
  poke_text(0x4F99AB, "_z");
  poke_text(0x4F9A8E, "flash");
  poke_text(0x4F9AA8, "destroyed");
  wrf32(0x4F9A82, kVelocityFactor);
  wrf64(0x4F9A86, kVelocityOffset);
}

void DestructionTest::SetUp() {
  ShipTest::SetUp();
  set_game_clock(kNow);
  kCurrentSpaceScreen.set(kMode7SpaceScreen);
  poke_destruction_data();

  fake_named(GameFn::N_dbg_msg, 1);
  // refuse_model is looked up at each call, so a test can replace it after SetUp. A refused name
  // answers 0 and adds nothing to loaded_models.
  fake_named(GameFn::model_load, 0, [this](const RecordedCall& call) -> std::uint32_t {
    if (refuse_model(peek_text(call.arguments[0]))) return 0;
    loaded_models.push_back(allocate(Model::kBytes));
    return loaded_models.back();
  });
  fake_neighbour(GameFn::space_create_picture_object,
                 [](const RecordedCall&) { return make_picture_object().address(); });
  // The half is a whole number, so 5 gives 2; it makes every random choice repeatable.
  fake_neighbour(GameFn::random_range, [](const RecordedCall& call) { return call.arguments[0] / 2; });
  for (const GameFn neighbour :
       {GameFn::camera_force_shot, GameFn::camera_request_shot, GameFn::ship_spawn_effect_sprite,
        GameFn::sound_play_effect, GameFn::sound_schedule_effect, GameFn::sprite_instance_create,
        GameFn::sprite_instance_set_sequence, GameFn::vec3_to_view_axes,
        GameFn::set_object_angles, GameFn::draw_object_3d, GameFn::space_scale_model_vertices,
        GameFn::message_panel_mute, GameFn::ship_fire_event_script,
        GameFn::space_run_subscreen_request,
        GameFn::script_run, GameFn::script_entry_evaluate, GameFn::ship_reference_points,
        GameFn::vec3_distance, GameFn::ship_pct_all_systems, GameFn::space_volume_by_distance,
        GameFn::ship_take_hit})
    fake_neighbour(neighbour);
}

ShipRecord DestructionTest::add_scene_ship(const ShipPlan& plan, std::uint32_t object_flags) {
  const ShipRecord ship = add_ship(plan);
  // Has to follow add_ship(), as the faces belong to that ship's model; faces_of() later reads
  // them through the first entry of the model list.
  give_faces(ship, kFaces, 0x100, kDrawFlags);
  const std::uint32_t object = allocate(264);
  wr32(object + kObjectFlags, object_flags);
  ship.world_object().set(object);
  return ship;
}

ShipRecord DestructionTest::add_player() {
  const ShipRecord player = add_scene_ship({.kind = kPlayerShipKind});
  player.size().set(2.0f);
  return player;
}

std::uint32_t DestructionTest::faces_of(const ShipRecord& ship) {
  return Model(ModelListEntry(ship.object().lod_table().get()).model().get())
      .texture_entries()
      .get();
}

std::vector<std::int32_t> DestructionTest::played() const {
  std::vector<std::int32_t> ids;
  for (const NeighbourCall& call : calls_of(GameFn::sound_play_effect))
    ids.push_back(static_cast<std::int32_t>(call.arguments[0]));
  return ids;
}

std::vector<std::vector<std::uint32_t>> DestructionTest::scheduled() const {
  std::vector<std::vector<std::uint32_t>> effects;
  for (const NeighbourCall& call : calls_of(GameFn::sound_schedule_effect))
    effects.push_back({call.arguments[0], call.arguments[1], call.arguments[2] & 0xFF});
  return effects;
}
