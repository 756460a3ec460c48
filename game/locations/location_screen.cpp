#include "game/locations/location_screen.h"

#include "game/binding/game_function.h"
#include "game/interface/buttons.h"
#include "game/shell/control_entries.h"
#include "game/records/ui_control.h"
#include "game/records/location_screen_state.h"
#include "game/locations/sprite_cursor.h"
#include "game/screen/frame_globals.h"
#include "game/shell/node_pool.h"
#include "game/shell/out_of_memory.h"
#include "game/shell/own_debug_line.h"
#include "game/location_objects/action_request.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "game/location_objects/pending_actions.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Dialog-loop modes: a drawing pass without input, the screen's loop, and
// bringing the scene and the layout up to date without a pass.
constexpr std::uint32_t kScreenDrawPass = 0;
constexpr std::uint32_t kScreenLoop = 2;
constexpr std::uint32_t kScreenLayoutUpdate = 3;

constexpr std::int32_t kNoAnchor = -1;

constexpr std::uint32_t kPanelBundleRecordBytes = 16;
constexpr std::uint32_t kBusyCursorOff = 0;
constexpr std::uint32_t kLeaveResultByte = 0xFE;
constexpr std::int32_t kFirstLeavingLocation = 10;

std::uint32_t new_screen_block(std::uint32_t bytes) {
  return mem_alloc_2_or_fail(GameFn::run_location_screen, bytes);
}

std::uint32_t new_screen_control(std::int32_t x1, std::int32_t y1) {
  return game_call<GameFn::create_control>(new_screen_block(UiControl::kBytes), kScreenRoot, 0, 0,
                                           x1, y1, 0u);
}

std::uint32_t placed_objects() {
  return rd32(current_location() + location_list(LocationList::placed));
}

void choose_player_character() {
  const std::uint32_t location = current_location();
  const std::uint32_t id = game_call<GameFn::object_pick_preferred>(placed_objects());
  wr32(location + kLocationActor, id);
  kLocationPlayerCharacter.set(static_cast<std::int32_t>(id));
  wr32(location + kLocationActorRecord, game_call<GameFn::object_resolve>(id));
}

// The sprites of the first placed objects that have one; an object without
// a sprite gets a debug line.
void play_entry_scene() {
  kLocationSliderValue.set(0);
  wr32(current_location() + kLocationLevel, 0);
  const GuestFrame sprites(4 * kEntrySceneSprites);
  std::uint32_t count = 0;
  for (std::uint32_t node = placed_objects(); node != 0; node = rd32(node + kListNodeNext)) {
    const std::uint32_t object = rd32(node + kListNodeData);
    const std::uint32_t sprite = rd32(object + kObjectSprite);
    if (sprite == 0) {
      debug_line_of_own_format("Object %d has no sprite for the entry scene\n",
                               rd32(object + kObjectId));
    } else if (count < kEntrySceneSprites) {
      wr32(sprites.address() + 4 * count++, sprite);
    }
  }
  game_call<GameFn::sprite_scene_screen_run>(sprites.address(), count, 0u, 0u, 0u);
  game_call<GameFn::play_location_arrival_music>();
  game_call<GameFn::location_music_schedule>();
}

void set_up_screen(std::uint32_t play_entry) {
  kLocationScreenRoot.set(new_screen_control(static_cast<std::int32_t>(rd32(kScreenPitch)) - 1,
                                             static_cast<std::int32_t>(rd32(kScreenHeight)) - 1));
  kLocationPanelPictures.set(game_call<GameFn::load_bundle>(new_screen_block(kPanelBundleRecordBytes),
                                                            kLocationPanelBundleName));
  game_call<GameFn::set_conversation_anchor>(kLocationPortraitX, kLocationPortraitY, 0u);
  kLocationHandlerValue.set(-1);
  kLocationHandlerFlag.set(0);
  kLocationHandlerByteAndMusicFlags.set(0);
  kLocationHandlerWord.set(-1);
  game_call<GameFn::build_location_panel>(kLocationScreenRoot.get());
  kLocationPanelMode.set(1);
  choose_player_character();
  game_call<GameFn::run_modal_dialog>(kScreenRoot, kScreenLayoutUpdate);
  if (play_entry != 0) play_entry_scene();
  game_call<GameFn::refresh_location_objects>(0u);
  add_control_entry(kLocationScreenRoot.get(), kPassHandler, 0, GameFn::location_world_tick);
  const std::uint32_t tick = new_screen_control(0, 0);
  kLocationTickControl.set(tick);
  add_control_entry(tick, kPassHandler, 0, GameFn::location_tick);
  game_call<GameFn::set_busy_cursor>(kBusyCursorOff);
  game_call<GameFn::set_cursor_kind>(static_cast<std::int32_t>(kLocationPanelMode.get()), 0u);
  game_call<GameFn::run_modal_dialog>(kScreenRoot, kScreenDrawPass);
  game_call<GameFn::redraw_location_screen>();
}

// The walk requests among the arrival actions: each object walks to its
// point, and one that stands there already has its arrival actions run.
void start_requested_walks() {
  for (std::uint32_t node = rd32(kArrivalActions); node != 0; node = rd32(node + kListNodeNext)) {
    const ActionRequest request(rd32(node + kListNodeData));
    if (request.kind().get() != kWalkToPointRequest) continue;
    const GuestFrame point(4);
    wr16(point.address(), static_cast<std::uint16_t>(request.x().get()));
    wr16(point.address() + 2, static_cast<std::uint16_t>(request.y().get()));
    const std::uint32_t object =
        game_call<GameFn::object_resolve>(static_cast<std::uint32_t>(request.actor().get()));
    const auto walking = static_cast<std::int32_t>(game_call<GameFn::walk_object_to>(
        object, point.address(), guest_address_of(GameFn::object_walk_ended)));
    if (walking == 0)
      game_call<GameFn::object_run_pending>(object, static_cast<std::uint32_t>(PendingMode::arrival));
  }
}

bool screen_ends(std::uint32_t result) {
  return (result & 0xFF) == kLeaveResultByte || (result & 0xFF00) == 0 ||
         current_location_number() >= kFirstLeavingLocation;
}

// Deletes the sprite (the block comes back to be released).
void release_sprite(std::uint32_t sprite) {
  game_call<GameFn::mem_release>(game_call<GameFn::sprite_delete>(sprite, 0u));
}

void release_control(const GuestField<std::uint32_t>& global) {
  if (global.get() == 0) return;
  game_call<GameFn::mem_release>(game_call<GameFn::destroy_control>(global.get()));
  global.set(0);
}

void tear_down_screen() {
  for (const GuestField<std::uint32_t>& sound : kLocationSoundEntries) {
    if (sound.get() == 0) continue;
    game_call<GameFn::sound_release>(sound.get());
    sound.set(0);
  }
  release_control(kLocationTickControl);
  while (static_cast<std::int32_t>(game_call<GameFn::push_pop_cursor>(kCursorPop)) >= 1) {
  }
  restore_normal_cursor();
  kLocationHeldItem.set(0);
  kLocationSliderLabelFlag.set(0);
  kLocationSliderLabel.set(0);
  for (std::uint32_t i = 0; i < kLocationPanelItemCount.get(); ++i) {
    const std::uint32_t sprite = rd32(kLocationPanelItems.get() + i * kLocationPanelItemBytes + 8);
    if (sprite != 0) release_sprite(sprite);
  }
  kLocationPanelItemCount.set(0);
  if (kLocationPortraitSprite.get() != 0) {
    release_sprite(kLocationPortraitSprite.get());
    kLocationPortraitSprite.set(0);
  }
  game_call<GameFn::set_conversation_anchor>(kNoAnchor, kNoAnchor, 0u);
  if (kLocationPanelPictures.get() != 0) {
    game_call<GameFn::mem_release>(game_call<GameFn::free_bundle>(kLocationPanelPictures.get()));
    kLocationPanelPictures.set(0);
  }
  release_control(kLocationPanelControl);
  game_call<GameFn::objects_remove_sprites>(placed_objects());
  kLocationSliderStrip.set(0);
  // The root's pointer stays as it was.
  if (const std::uint32_t root = kLocationScreenRoot.get(); root != 0)
    game_call<GameFn::mem_release>(game_call<GameFn::destroy_control>(root));
  game_call<GameFn::memset>(kLocationItemSlots, 0u, 4 * kLocationItemSlotCount);
}

}  // namespace

std::uint32_t run_location_screen(std::uint32_t play_entry) {
  set_up_screen(play_entry);
  std::uint32_t result = 0;
  do {
    game_call<GameFn::update_slider_knob>(0u, 0u, 0u);
    start_requested_walks();
    result = game_call<GameFn::run_modal_dialog>(kLocationScreenRoot.get(), kScreenLoop);
  } while (!screen_ends(result));
  tear_down_screen();
  return result;
}
