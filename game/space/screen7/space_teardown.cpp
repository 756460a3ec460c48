/*
 * Releases the mode-7 space scene in a fixed order, reached through the global screen and
 * ship-list pointers. Sounds are stopped first, then the ships that are gone run their object
 * scripts and the ship list is emptied. After that go the sound set, the panels' element arrays,
 * the bitmaps, the camera and the renderer. The scene flags change last, and the screen record is
 * still written then, so no earlier step may release it.
 */
#include "game/binding/game_function.h"
#include "game/shell/fatal_end.h"
#include "game/space/scene/panel_records.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/screen7/space_setup.h"
#include "game/location_objects/action_request.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kTextBlockFreeSource = 0x4FB195;
constexpr std::uint32_t kTextBlockFreeLine = 430;
constexpr std::uint32_t kSoundSetFreeSource = 0x4FB1A8;
constexpr std::uint32_t kSoundSetFreeLine = 518;
constexpr std::uint32_t kPanelFreeSource = 0x4FB1BB;
constexpr std::uint32_t kPanelFreeLine = 527;
constexpr std::uint32_t kTeardownDoneFormat = 0x4FB1CE;

// Stops every channel of the space sounds.
constexpr std::uint32_t kStopAllSounds = 3;
constexpr std::int32_t kStopAllGroup = 8;

// The slots of the sound set that the screen loaded itself, released in
// this order; the others are lent by other screens.
constexpr std::uint32_t kOwnSoundSlots[] = {6, 5, 4, 0};

// The last run of a leaving ship's object script: the request of the
// scripts' second list for the ship's world object.
constexpr std::uint8_t kLeavingScriptKind = 6;
constexpr std::int32_t kLeavingScriptNoTool = -1;
constexpr std::int32_t kLeavingScriptNoActor = 0;
constexpr std::int32_t kLeavingScriptNoPoint = -1;

bool ship_is_gone(const ShipRecord& ship) {
  return (ship.flags().get() & kShipDestroyed) != 0 || ship.removed().get() != 0;
}

// Only ships that are destroyed or removed and still have a world object get this run; the others
// are passed over. The ships are read from the list, so this has to come before
// `remove_every_ship` empties it.
void run_leaving_ship_scripts(const ShipList& ships) {
  if (rd8(kQuittingFlag) != 0) return;
  // The slot limit holds even if the count is larger, so no slot past the list's end is read. The
  // count is read again on each turn.
  for (std::uint32_t i = 0; i < ships.count().get() && i < ShipList::kShipSlots; ++i) {
    const ShipRecord ship(ships.ship(i).get());
    const std::uint32_t object = ship.world_object().get();
    if (!ship_is_gone(ship) || object == 0) continue;
    // Each ship gets a request in a guest frame of its own, and the script routine receives only
    // its address.
    const GuestFrame frame(ActionRequest::kBytes);
    const ActionRequest request(frame.address());
    request.set(kLeavingScriptKind, object, kLeavingScriptNoTool, kLeavingScriptNoActor, kLeavingScriptNoPoint, kLeavingScriptNoPoint);
    game_call<GameFn::ship_run_object_script_b>(request.address());
  }
}

// Takes slot 0 each time instead of walking by index. This relies on each removal lowering the
// count and leaving a remaining ship, if there is one, in slot 0; otherwise the loop would not
// end.
void remove_every_ship(const ShipList& ships) {
  while (ships.count().get() != 0)
    game_call<GameFn::ship_remove_from_scene>(ships.ship(0).get());
}

// The entries are read out of the set, so they are released before the set's own block. A slot
// holding 0 has no sound and is skipped.
void release_sound_set(const Mode7Screen& screen) {
  const Mode7SoundSet sounds(screen.sound_set().get());
  for (const std::uint32_t slot : kOwnSoundSlots)
    if (const std::uint32_t entry = sounds.sound(slot).get(); entry != 0)
      game_call<GameFn::sound_release>(entry);
  game_call<GameFn::debug_noop>();
  game_call<GameFn::mem_free>(sounds.address(), kSoundSetFreeSource, kSoundSetFreeLine);
}

}  // namespace

std::uint32_t space_teardown() {
  const Mode7Screen screen(kMode7ScreenPointer.get());
  const PanelTextItem first_text(screen.text_items().get());
  // Only the first item's text pointer is freed, so it has to be the start of the block that holds
  // the texts.
  game_call<GameFn::mem_free>(first_text.text().get(), kTextBlockFreeSource, kTextBlockFreeLine);
  game_call<GameFn::debug_noop>();
  game_call<GameFn::key_keypad_tracking_off>();
  game_call<GameFn::sound_play_effect_kind>(0u, kStopAllSounds, kStopAllGroup, std::uint8_t{0},
                                            game_call<GameFn::get_sound_volume_2>());
  game_call<GameFn::sound_effects_noop2>();

  const ShipList ships(kShipListPointer.get());
  // The ship list may be missing; then both ship steps are skipped and the rest of the release
  // still runs.
  if (ships.address() != 0) run_leaving_ship_scripts(ships);
  game_call<GameFn::space_free_effect_sprites>();
  if (ships.address() != 0) remove_every_ship(ships);

  game_call<GameFn::ai_reset_all_programs>();
  game_call<GameFn::ship_info_panels_reset>();
  game_call<GameFn::backdrop_points_free>();
  game_call<GameFn::space_shots_free>();
  game_call<GameFn::message_panels_free>();
  game_call<GameFn::ship_release_system_profiles>();
  release_sound_set(screen);
  for (std::uint32_t view = 0; view < Mode7Screen::kPanels; ++view)
    game_call<GameFn::mem_free>(screen.panel(view).elements().get(), kPanelFreeSource,
                                kPanelFreeLine);

  game_call<GameFn::mode7_free_panel_bitmaps>();
  game_call<GameFn::space_store_ships_to_objects>();
  game_call<GameFn::space_location_free>();
  game_call<GameFn::camera_free>();
  game_call<GameFn::render_shutdown>();

  // Clears two bits and keeps the others. With `kSpaceSceneSetUp` gone, the mode-9 frame loop
  // neither steps the simulation nor calls this function again when the player leaves.
  kSpaceScreenFlags.set(kSpaceScreenFlags.get() & ~(kSpaceSceneSetUp | kMode9FromMode7));
  kSpacePanelsLocked.set(0);
  // This flag is inverted: 1 says that the screen is not set up.
  screen.not_set_up().set(1);
  kRunningSpaceScene.set(-1);
  game_call<GameFn::debug_printf>(kTeardownDoneFormat);
  return 1;
}
