/*
 * Starts a space scene in one pass. The scene number is looked up in a linked list of scene
 * records, and one SceneStartup value is handed from object to object while the new ships are
 * made. That value then supplies the ship count and the camera's starting place. The palette and
 * the first fire time come after that, as they need the player's ship, which slot 0 must hold by
 * then. A null ship list, an empty scene list or an unknown scene number ends the start early.
 */
#include "game/space/startup/scene_startup.h"

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/pictures/model_records.h"
#include "game/records/game_clock.h"
#include "game/shell/assertion_end.h"
#include "game/shell/node_pool.h"
#include "game/space/motion/ship_motion_fields.h"
#include "game/space/scene/panel_records.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/startup/scene_objects.h"
#include "game/location_objects/location_scene.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/x87_convert.h"

namespace {

constexpr std::uint32_t kShipKindCounts = 13;

// A number that no scene carries is printed and read back through these
// formats of the game's data, after two debug lines.
constexpr std::uint32_t kNoSceneFormat = 0x4FCF87;
constexpr std::uint32_t kNoSceneSecondFormat = 0x4FCF9D;
constexpr std::uint32_t kSceneNumberPrintFormat = 0x4FCFB2;
constexpr std::uint32_t kSceneNumberScanFormat = 0x4FCFB5;
constexpr std::uint32_t kSceneNumberTextBytes = 32;

// The scene's sound, started before its ships are made and handed back
// after.
constexpr std::uint32_t kSceneSoundName = 0x4FCFB8;
constexpr std::int32_t kStartSceneSound = 5;
constexpr std::int32_t kEndSceneSound = 6;
constexpr std::int32_t kSceneSoundChannel = 8;

constexpr AssertionFailure kNoPlayerShip = {0x4FD076, 0x4FD056, 0x4FD08F,
                                            0x4FD07A, 1664,     0x4FD0B3};
constexpr std::uint32_t kNoPlayerExitCode = 0;

// The player's ship makes its first fire decision about three seconds in.
constexpr std::int32_t kPlayerFireDelay = 873;

// The system-profile selector: elements 35 to 39 of view 3.
constexpr std::uint32_t kSelectorView = 3;
constexpr std::uint32_t kFirstSelectorElement = 35;

// Walks the linked list from its head and gives the first record that carries the number. A result
// of 0 means the end was reached, so callers test it before reading a field.
std::uint32_t find_scene(std::int32_t scene) {
  for (std::uint32_t node = kSpaceSceneList.get(); node != 0; node = rd32(node + kListNodeNext)) {
    const std::uint32_t record = rd32(node + kListNodeData);
    if (rds32(record + kSceneNumber) == scene) return record;
    rt_poll_if_requested();
  }
  return 0;
}

// The number as the game's number formats print and read it.
std::int32_t reread_scene_number(std::int32_t scene) {
  const GuestFrame text(kSceneNumberTextBytes);
  const GuestFrame number(4);
  // The cell holds the number before the scan, so a scan that converts nothing gives the same
  // number back, and the second lookup then fails like the first.
  wr32(number.address(), static_cast<std::uint32_t>(scene));
  game_call<GameFn::sprintf>(text.address(), kSceneNumberPrintFormat, scene);
  game_call<GameFn::sscanf>(text.address(), kSceneNumberScanFormat, number.address());
  return rds32(number.address());
}

// The value returned when the sound starts is needed again to end it, so it is kept across the
// loop. Ids are taken in record order, and startup is complete only after the last one.
void start_scene_objects(SceneStartup& startup, std::uint32_t record) {
  const std::uint32_t volume = game_call<GameFn::get_sound_volume_2>();
  const std::uint32_t sound = game_call<GameFn::sound_play_effect_kind>(
      kSceneSoundName, kStartSceneSound, kSceneSoundChannel, 0, volume);
  kSelectionCueSound.set(1);
  const std::uint32_t count = rd32(record + kSceneObjectCount);
  for (std::uint32_t i = 0; i < count; ++i) {
    start_scene_object(startup, rds32(record + kSceneObjects + 4 * i));
    rt_poll_if_requested();
  }
  game_call<GameFn::sound_play_effect_kind>(sound, kEndSceneSound, kSceneSoundChannel, 0,
                                            game_call<GameFn::get_sound_volume_2>());
}

void place_camera(const SceneStartup& startup) {
  const SpaceCamera camera(kSpaceCameraPointer.get());
  const Vec3fValue& base = startup.camera_base;
  // Turns the world axes into the camera's: x stays, the second value is z less the distance, the
  // third is minus y. A base of (10, 20, 300) with distance 50 gives (10, 250, -20).
  camera.position().set(
      {base[0], x87_float_difference(base[2], startup.camera_distance), -base[1]});
  game_call<GameFn::set_camera_position>(camera.position().address());
  for (std::uint32_t i = 0; i < 3; ++i) camera.view_angles().angle(i).set(0);
  game_call<GameFn::set_camera_angles>(0u, 0u, 0u);
  camera.kind().set(0);
}

// Goes from the ship's object to its LOD table and takes the model of the entry at the table's
// start, so each of these links must already be set.
void set_player_palette(const ShipRecord& player) {
  const Object3D object(player.object_pointer().get());
  const Model model(ModelListEntry(object.lod_table().get()).model().get());
  game_call<GameFn::set_render_palette>(model.palette().get());
}

// Lights the selected profile on the mode-7 screen's selector while the
// screen is set up.
void mark_profile_selector() {
  const Mode7Screen screen(kMode7ScreenPointer.get());
  if (screen.not_set_up().get() != 0) return;
  const SpacePanel panel = screen.panel(kSelectorView);
  // The elements are cleared first, so at most one is lit afterwards. Profile 2, for example,
  // lights element 37; a profile outside the range lights none.
  for (std::uint32_t k = 0; k < kSystemProfiles; ++k)
    wr8(panel_element(panel, kFirstSelectorElement + k).item().get(), 0);
  const std::int32_t profile = kCurrentSystemProfile.get();
  if (profile < 0 || profile >= static_cast<std::int32_t>(kSystemProfiles)) return;
  const std::uint32_t selected = kFirstSelectorElement + static_cast<std::uint32_t>(profile);
  wr8(panel_element(panel, selected).item().get(), 1);
}

}  // namespace

void space_mode_startup(std::int32_t scene) {
  kRunningSpaceScene.set(scene);
  const std::uint32_t list_address = kShipListPointer.get();
  if (list_address == 0 || kSpaceSceneList.get() == 0) return;
  for (std::uint32_t kind = 0; kind < kShipKindCounts; ++kind) ship_kind_count(kind).set(0);

  std::uint32_t record = find_scene(scene);
  if (record == 0) {
    game_call<GameFn::debug_printf>(kNoSceneFormat);
    game_call<GameFn::debug_printf>(kNoSceneSecondFormat);
    // The number read back replaces the one passed in for the second lookup and for SceneStartup,
    // while kRunningSpaceScene keeps the original.
    scene = reread_scene_number(scene);
    record = find_scene(scene);
    if (record == 0) return;
  }

  const ShipList list(list_address);
  // Cleared before the new objects are made, since a start object left from an earlier scene would
  // otherwise have its action run further down.
  list.start_object().set(0);
  list.arrival_object().set(0);
  list.warp_object().set(0);
  if (list.count().get() != 0) game_call<GameFn::space_store_ships_to_objects>();

  SceneStartup startup{.scene = scene};
  start_scene_objects(startup, record);
  list.count().set(startup.ships_made);
  // Slot 0 is left out because it must be the player's own ship, which the check below enforces.
  for (std::uint32_t slot = 1; slot < list.ships_to_walk(); ++slot)
    ShipRecord(list.ship(slot).get()).target().set(list.player().get());
  // Slot 0 holds the player's ship, or the scene cannot run.
  const std::uint32_t first = list.ship(0).get();
  if (first == 0 || ShipRecord(first).kind().get() != kPlayerShipKind)
    fail_assertion(GameFn::space_mode_startup, kNoPlayerExitCode, kNoPlayerShip);

  game_call<GameFn::sound_service>();
  set_player_palette(ShipRecord(first));
  game_call<GameFn::sound_service>();
  place_camera(startup);
  game_call<GameFn::space_debug_list_ships>();
  if (const std::uint32_t object = list.start_object().get(); object != 0)
    game_call<GameFn::ship_do_action_subscreen>(object);
  game_call<GameFn::player_ai_control_set>(2u);
  mark_profile_selector();
  // The field takes a clock value, not a delay: at clock 10000 it becomes 10873.
  if (const std::uint32_t player = list.player().get(); player != 0)
    ShipMotion(player).next_fire().set(static_cast<std::int32_t>(game_clock()) +
                                            kPlayerFireDelay);
}
