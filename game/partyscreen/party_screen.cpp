/*
 * Runs one visit to the screen from allocation to release, working on two stores: PartyState,
 * which holds the pools, slots and sprites during the visit, and the location record, which
 * receives the lists at the end. mode1_screen_run clears the state, lets either the shown or the
 * unseen branch produce an answer, then commits the choice or joins the lists again. The release
 * comes last because it reads the placed walkers back from the location record. Waiting loops here
 * run their own dialog pass, scene step and interrupt poll, so walkers keep moving while the code
 * waits.
 */
#include "game/partyscreen/party_screen.h"

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/partyscreen/party_screen_state.h"
#include "game/partyscreen/party_walkers.h"
#include "game/records/sprite_record.h"
#include "game/screen/frame_globals.h"
#include "game/screens/screen_sprites.h"
#include "game/shell/list_walk.h"
#include "game/shell/node_pool.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"

namespace {

constexpr std::uint32_t kPartyBundleName = 0x4F7614;
constexpr std::uint32_t kPartyBundleRecordBytes = 16;
constexpr std::uint32_t kPaletteName = 0x4F761F;
constexpr std::uint32_t kPaletteFlags = 0x23;
constexpr std::uint32_t kMusicName = 0x4F7629;
constexpr std::uint32_t kMusicRepeat = 1;
constexpr std::uint32_t kMusicValue = 0;
constexpr std::uint32_t kMusicLevel = 0x3FFF;
constexpr std::uint8_t kPartyBlitKeyColour = 13;
constexpr std::int32_t kNoCursorFrame = -1;
constexpr std::int32_t kDefaultCursorKind = -1;
constexpr std::uint32_t kModalDialog = 2;

// The start values of the screen's state.

// The rating of a choice that left out a walker of the preset.
constexpr std::int32_t kPresetIncomplete = 2;
constexpr std::uint32_t kRatedOption = 1;

// The last column and row, not the sizes: a pitch of 640 gives 639. The pitch serves as the width
// here.
std::int32_t frame_right() { return static_cast<std::int32_t>(rd32(kScreenPitch)) - 1; }
std::int32_t frame_bottom() { return static_cast<std::int32_t>(rd32(kScreenHeight)) - 1; }
std::uint32_t location_field(std::uint32_t offset) { return current_location() + offset; }

// Slot sprites are overwritten with 0, not deleted, so this relies on release_slot_sprites having
// run at the end of the previous visit. An empty slot has two marks, kEmpty for the walker id and
// 0 for the sprite. The pool and chosen list heads are not touched here; release_screen clears
// those.
void reset_state() {
  for (std::uint32_t s = 0; s < Mode1Slot::kCount; ++s) {
    const Mode1Slot slot = PartyState::slot(s);
    slot.walker().set(Mode1Slot::kEmpty);
    slot.leaving_walker().set(Mode1Slot::kEmpty);
    slot.sprite().set(0);
  }
  PartyState::next_slide_time.set(0);
  PartyState::door_state.set(kDoorClosed);
  PartyState::list_focus.set(kWalkerPoolFocus);
  PartyState::slot_click.set(kNoPress);
  PartyState::strip_click.set(kNoPress);
  PartyState::walker_first_row.set(0);
  PartyState::walker_selected_row.set(0);
  PartyState::shown_pool_sprite.set(0);
  PartyState::drag_index.set(kNoPress);
  PartyState::drag_start.set(kNoPressPoint);
  PartyState::item_first_row.set(0);
  PartyState::item_selected_row.set(0);
  PartyState::chosen_first_cell.set(0);
  PartyState::chosen_count.set(0);
  PartyState::watched_a_moved.set(0);
  PartyState::watched_b_moved.set(0);
  PartyState::item_pool_click.set(0);
  PartyState::walker_pool_click.set(0);
}

// The optional item is marked present, and offered everywhere but at the
// locations that go without it (where it does not exist, nothing changes).
void offer_optional_item() {
  // Runs before mode1_load_pools and edits the location's own item list. The list calls return the
  // head to keep, so the result is stored back, and list_find guards against listing the item
  // twice.
  const std::uint32_t item = game_call<GameFn::object_resolve>(kOptionalItem);
  if (item == 0) return;
  wr32(item + kObjectFlags, rd32(item + kObjectFlags) | kObjectPresent);
  const std::uint32_t items = location_field(kLocationItems);
  if (party_location_kind() == kWithoutOptionalItemKind)
    wr32(items, game_call<GameFn::list_remove>(rd32(items), item));
  else if (game_call<GameFn::list_find>(rd32(items), item) == 0)
    wr32(items, game_call<GameFn::list_append>(rd32(items), item));
}

// A location that is not shown has none of the screen's controls or sprites;
// the pointers of an earlier run's go.
void forget_controls() {
  // release_screen clears the two sprites but leaves the eight control pointers as they are, so an
  // unseen run would otherwise inherit them. ask_party_panel_redraw, for one, takes a nonzero
  // panel pointer as a control it may flag.
  for (const GuestField<std::uint32_t> pointer :
       {PartyState::switch_to_0, PartyState::switch_to_1, PartyState::panel_control, PartyState::strip_control,
        PartyState::up_button, PartyState::down_button, PartyState::strip_left_button,
        PartyState::strip_right_button, PartyState::standing_sprite, PartyState::door_sprite})
    pointer.set(0);
}

// Only the shown branch loads sounds. An entry may be 0, and both release_screen and
// mode1_exit_animation test for that before using one.
void load_sounds() {
  for (std::uint32_t i = 0; i < Mode1SoundSlot::kCount; ++i) {
    const Mode1SoundSlot sound = PartyState::sound(i);
    sound.entry().set(game_call<GameFn::sound_load>(
        sound.name().get(), 0u, static_cast<std::int32_t>(sound.load_value().get())));
  }
}

// The screen starts in view 1, as a press would switch it but without the
// click.
void start_in_view_1() {
  // The view number travels as the caller value of a handler entry, just as a button would pass
  // it. Control and mouse record are 0, and the entry object must stay alive until the call
  // returns.
  const PartyHandlerEntry entry(1);
  game_call<GameFn::mode1_switch_view>(0u, entry.address(), 0u);
}

bool marker_waits() {
  const std::uint32_t marker = PartyState::marker_sprite.get();
  return PartyState::view.get() == 1 && marker != 0 &&
         (game_call<GameFn::sprite_get_flags>(marker) & Sprite::kShown) == 0;
}

// Option 0 with a preset: the party is shown arriving until the slide has
// found its destination or the player switched to the lists.
void show_preset_arriving() {
  // No modal loop is running here, so each pass does its work in turn: one dialog pass, a flush, a
  // scene step, sound service and a poll. Without the scene step nothing in this loop would
  // advance the slide, and the marker could stay hidden. With no marker sprite, or outside view 1,
  // the loop ends at once.
  while (marker_waits()) {
    game_call<GameFn::run_modal_dialog>(kScreenRoot, 0u);
    game_call_named_entry<GameFn::N_hr_flush>();
    game_call<GameFn::mode1_scene_step>(0u, 0u, 0u);
    game_call<GameFn::sound_service>();
    rt_poll_if_requested();
  }
}

// The palette, sounds and controls are set up before the pools are loaded, and the view is chosen
// before the preset is applied, since marker_waits depends on view 1.
std::int32_t run_shown_screen(std::uint32_t root) {
  game_call<GameFn::apply_palette_resource>(kPaletteName, kPaletteFlags);
  game_call<GameFn::mark_rect_dirty>(0, 0, frame_right(), frame_bottom());
  game_call<GameFn::music_play>(kMusicName, kMusicRepeat, kMusicValue, kMusicLevel);
  load_sounds();
  game_call<GameFn::mode1_build_controls>(root);
  game_call<GameFn::mode1_load_pools>();
  game_call<GameFn::redraw_location_screen>();
  start_in_view_1();
  const std::uint32_t option = rd32(kPartyOption);
  const auto result = static_cast<std::int32_t>(game_call<GameFn::mode1_apply_preset>(option));
  // The player gets the dialog when an option is set or when no preset applies. Only option 0 with
  // a preset skips it, and then the preset's own result becomes the answer.
  if (option != 0 || result == kMode1NoPreset)
    return static_cast<std::int32_t>(game_call<GameFn::run_modal_dialog>(root, kModalDialog));
  show_preset_arriving();
  return result;
}

// Uses the same pools and preset as the shown branch but opens no dialog, so the answer comes
// straight from mode1_apply_preset, called with option 0 whatever kPartyOption holds.
std::int32_t run_unseen_screen() {
  forget_controls();
  game_call<GameFn::mode1_load_pools>();
  game_call<GameFn::redraw_location_screen>();
  return static_cast<std::int32_t>(game_call<GameFn::mode1_apply_preset>(0u));
}

// Slots are waited for in turn, but the scene step inside moves the whole scene, so later walkers
// may have arrived by the time their slot is checked. The sprite is read again on each pass, so a
// slot whose sprite becomes 0 ends its wait.
void wait_for_walkers() {
  for (std::uint32_t s = 0; s < Mode1Slot::kCount; ++s) {
    const Mode1Slot slot = PartyState::slot(s);
    while (slot.sprite().get() != 0 &&
           game_call<GameFn::sprite_is_walking>(slot.sprite().get()) != 0) {
      game_call<GameFn::run_modal_dialog>(kScreenRoot, 0u);
      game_call<GameFn::mode1_scene_step>(0u, 0u, 0u);
      game_call_named_entry<GameFn::N_hr_flush>();
      rt_poll_if_requested();
    }
  }
}

// With the option that gives the dialog after the preset: 0 when every
// walker of the preset was kept, 2 when one was left out. Otherwise the
// option itself. A location without a preset has an empty row.
std::int32_t rating_of_choice(std::int32_t kind) {
  const std::uint32_t option = rd32(kPartyOption);
  if (option != kRatedOption) return static_cast<std::int32_t>(option);
  if (kind == kUnsetKind || kind == kNoPresetKind) return 0;
  std::int32_t rating = 0;
  // The visitor returns false at the first walker missing from the chosen list, which stops the
  // walk. With three preset walkers and the second left out, the rating becomes 2 and the third is
  // not looked up.
  for_each_preset_walker(kind, [&rating](std::uint32_t, std::int32_t id) {
    const std::uint32_t walker = game_call<GameFn::object_resolve>(id);
    if (game_call<GameFn::list_find>(PartyState::walker_chosen.get(), walker) == 0)
      rating = kPresetIncomplete;
    return rating == 0;
  });
  return rating;
}

void release_pool_sprites() {
  for (const GuestField<std::uint32_t> list :
       {PartyState::walker_pool, PartyState::walker_chosen, PartyState::item_chosen, PartyState::item_pool})
    game_call<GameFn::release_list_sprites>(list.get());
}

// Changes one bit and keeps the object's other flags. An empty list changes nothing.
void set_carried(std::uint32_t list, bool carried) {
  for_each_listed(list, [carried](std::uint32_t object) {
    const std::uint32_t flags = rd32(object + kObjectFlags);
    wr32(object + kObjectFlags, carried ? flags | kObjectCarried : flags & ~kObjectCarried);
  });
}

// The order matters. Walkers must stand still before their sprites enter the parting scene, and
// the rating needs the chosen list while PartyState still holds it. mode1_add_items_to_panel can
// change the chosen item list, so its head is copied to the location afterwards. Pool sprites go
// before the lists are handed over, so that no node carries a sprite out of the screen.
void confirm_choice(std::int32_t kind) {
  wait_for_walkers();
  if (kind != kUnseenKind) game_call<GameFn::mode1_exit_animation>();
  game_call<GameFn::set_cursor_kind>(kDefaultCursorKind, 0u);
  game_call<GameFn::set_busy_cursor>(kPartyBusyCursorOn);
  const std::uint32_t preferred =
      game_call<GameFn::object_pick_preferred>(PartyState::walker_chosen.get());
  wr32(location_field(kLocationActor), preferred);
  // The preferred walker is stored twice, as the id that was picked and as the record that id
  // resolves to.
  wr32(location_field(kLocationActorRecord), game_call<GameFn::object_resolve>(preferred));
  wr32(location_field(kLocationRating), static_cast<std::uint32_t>(rating_of_choice(kind)));
  if (kind != kUnseenKind) game_call<GameFn::mode1_run_slot_scene>();
  game_call<GameFn::mode1_add_items_to_panel>();
  release_pool_sprites();
  wr32(location_field(kLocationWalkers), PartyState::walker_pool.get());
  wr32(location_field(kLocationPlacedWalkers), PartyState::walker_chosen.get());
  wr32(location_field(kLocationChosenItems), PartyState::item_chosen.get());
  wr32(location_field(kLocationItems), PartyState::item_pool.get());
  set_carried(rd32(location_field(kLocationChosenItems)), true);
}

// The sprites are released while the four heads still mark separate lists; then each chosen list
// is joined behind its pool. The placed walkers and chosen items fields of the location are not
// written on this path.
void give_lists_back() {
  release_pool_sprites();
  wr32(location_field(kLocationWalkers),
       game_call<GameFn::list_concat>(PartyState::walker_pool.get(), PartyState::walker_chosen.get()));
  wr32(location_field(kLocationItems),
       game_call<GameFn::list_concat>(PartyState::item_pool.get(), PartyState::item_chosen.get()));
}

void release_sliders() {
  // The gate sprite stands for the whole group: when it is 0, the other three are neither deleted
  // nor cleared.
  if (PartyState::gate_sprite.get() == 0) return;
  for (const GuestField<std::uint32_t> slider : {PartyState::gate_sprite, PartyState::horizontal_slider,
                                                 PartyState::vertical_slider, PartyState::marker_sprite}) {
    delete_screen_sprite(slider.get());
    slider.set(0);
  }
}

// Each slot's walker sprite goes; the placed walker's node keeps the slot.
void release_slot_sprites() {
  for (std::uint32_t s = 0; s < Mode1Slot::kCount; ++s) {
    const Mode1Slot slot = PartyState::slot(s);
    if (slot.sprite().get() == 0) continue;
    // The slot knows its walker only by id, so the node is found by comparing object ids. The list
    // comes from the location record because release_screen has already cleared PartyState's
    // heads.
    for (std::uint32_t node = rd32(location_field(kLocationPlacedWalkers)); node != 0;
         node = rd32(node + kListNodeNext)) {
      if (rds32(rd32(node + kListNodeData) + kObjectId) != slot.walker().get()) continue;
      // This word held the pool sprite until release_list_sprites cleared it; from here on it is a
      // slot index, such as 2 for the third slot. Releasing list sprites after this point would
      // treat that index as a sprite.
      wr32(node + kListNodeSecond, s);
      break;
    }
    delete_screen_sprite(slot.sprite().get());
    slot.sprite().set(0);
  }
}

void release_screen(std::uint32_t root) {
  release_sliders();
  // Only the heads are dropped. The nodes now belong to the location record, so freeing them here
  // would break its lists.
  for (const GuestField<std::uint32_t> list :
       {PartyState::item_chosen, PartyState::walker_chosen, PartyState::item_pool, PartyState::walker_pool})
    list.set(0);
  release_slot_sprites();
  for (std::uint32_t i = 0; i < Mode1SoundSlot::kCount; ++i) {
    const Mode1SoundSlot sound = PartyState::sound(i);
    if (sound.entry().get() != 0) game_call<GameFn::sound_release>(sound.entry().get());
    sound.entry().set(0);
  }
  for (const GuestField<std::uint32_t> sprite : {PartyState::standing_sprite, PartyState::door_sprite}) {
    delete_screen_sprite(sprite.get());
    sprite.set(0);
  }
  // free_bundle hands back the block to release, and destroy_control does the same for the root
  // below. Both blocks came from party_screen_block in mode1_screen_run.
  game_call<GameFn::mem_release>(game_call<GameFn::free_bundle>(PartyState::bundle.get()));
  PartyState::bundle.set(0);
  game_call<GameFn::mem_release>(game_call<GameFn::destroy_control>(root));
}

}  // namespace

std::int32_t mode1_screen_run() {
  const std::uint32_t root = party_screen_block(GameFn::mode1_screen_run, UiControl::kBytes);
  game_call<GameFn::create_control>(root, kScreenRoot, 0, 0, frame_right(), frame_bottom(), 0u);
  PartyState::bundle.set(game_call<GameFn::load_bundle>(
      party_screen_block(GameFn::mode1_screen_run, kPartyBundleRecordBytes), kPartyBundleName));
  game_call<GameFn::set_blit_key_colour>(kPartyBlitKeyColour);
  reset_state();
  game_call<GameFn::cursor_from_sprite_frame>(0u, kNoCursorFrame);
  offer_optional_item();
  const std::int32_t kind = party_location_kind();
  const std::int32_t result = kind == kUnseenKind ? run_unseen_screen() : run_shown_screen(root);
  // Only the low 16 bits count: 0x1000B is read as 11, a confirmation, and 0xFFFF as -1. The
  // comparison and the returned value both use this narrowed answer.
  const auto answer = static_cast<std::int16_t>(result);
  if (answer == kMode1Confirmed)
    confirm_choice(kind);
  else
    give_lists_back();
  // Both branches have just written this list. After a confirmation it holds the items left in the
  // pool, so the chosen ones keep their carried flag; otherwise the joined list loses the flag
  // throughout.
  set_carried(rd32(location_field(kLocationItems)), false);
  release_screen(root);
  return answer;
}
