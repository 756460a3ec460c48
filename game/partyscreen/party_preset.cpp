/*
 * Chooses two fixed items by id, then, for a location kind with a preset, fills the slots, runs
 * the entrances and chooses the listed items. Ids are turned into pool indexes just before each
 * move, since a move takes an entry out of the pool and shifts those behind it. The entrances run
 * inside the call: walk_in steps the screen itself until the next walker may start.
 */
#include "game/partyscreen/party_preset.h"

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/partyscreen/party_screen_state.h"
#include "game/shell/node_pool.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"

namespace {

constexpr std::uint32_t kPresetNotApplied = 2;
constexpr std::uint32_t kComingIn = 1;
// How many changes of a walker's frame count the next walker waits for at
// most, beyond the first.
constexpr std::int32_t kEntranceFrames = 20;

// The index of the first entry of `list` whose object has `id`, -1 for none.
std::int32_t index_of_id(std::uint32_t list, std::int32_t id) {
  std::int32_t index = 0;
  for (std::uint32_t node = list; node != 0; node = rd32(node + kListNodeNext), ++index)
    if (rds32(rd32(node + kListNodeData) + kObjectId) == id) return index;
  return -1;
}

void place_preset_walkers(std::int32_t kind) {
  std::uint32_t slot = 0;
  for_each_preset_walker(kind, [&slot](std::uint32_t, std::int32_t id) {
    const std::int32_t index = index_of_id(PartyState::walker_pool.get(), id);
    // A walker missing from the pool uses up no slot: if the second of three ids is absent, the
    // third goes into slot 1.
    if (index < 0) return true;
    game_call<GameFn::mode1_place_walker>(index, slot);
    // Hidden so that the placed walkers are not seen standing in their slots before their
    // entrances begin.
    if (const std::uint32_t sprite = PartyState::slot(slot).sprite().get(); sprite != 0)
      game_call<GameFn::sprite_hide>(sprite);
    return ++slot < Mode1Slot::kCount;
  });
}

// Starts the walker of slot s through the door and waits until it stands or
// has shown its share of frames.
void walk_in(std::uint32_t s) {
  const std::uint32_t sprite = PartyState::slot(s).sprite().get();
  if (sprite == 0) return;
  game_call<GameFn::mode1_walk_slot>(s, kComingIn);
  std::uint32_t frames = game_call<GameFn::sprite_get_sequence_state>(sprite);
  std::int32_t changes = 0;
  for (;;) {
    if (const std::uint32_t now = game_call<GameFn::sprite_get_sequence_state>(sprite);
        now != frames) {
      frames = now;
      // The test comes before the increment, so 20 changes are counted and the 21st ends the wait,
      // whether or not the walker has arrived.
      if (changes == kEntranceFrames) return;
      ++changes;
    }
    if (game_call<GameFn::sprite_is_walking>(sprite) == 0) {
      game_call<GameFn::sprite_set_sequence>(sprite, kWalkerStandingSequence);
      return;
    }
    game_call<GameFn::run_modal_dialog>(kScreenRoot, 0u);
    game_call<GameFn::mode1_scene_step>(0u, 0u, 0u);
    rt_poll_if_requested();
  }
}

void choose_preset_items(std::int32_t kind) {
  const std::uint32_t items = preset_items(kind);
  if (items == 0) return;
  for (std::uint32_t i = 0;; ++i) {
    const std::int32_t id = rds32(items + 4 * i);
    // The id list carries no count; this end mark is what stops the loop.
    if (id == kEndOfIds) return;
    const std::int32_t index = index_of_id(PartyState::item_pool.get(), id);
    if (index >= 0) game_call<GameFn::mode1_choose_item>(index, 0u);
  }
}

}  // namespace

std::int32_t mode1_apply_preset(std::uint32_t option) {
  // These two run before the kind is looked at, so locations without a preset get them too. The
  // answers are ignored: an item not in the pool is passed over.
  game_call<GameFn::mode1_choose_item_by_id>(kOptionalItem);
  game_call<GameFn::mode1_choose_item_by_id>(kStandardItem);
  const std::int32_t kind = party_location_kind();
  if (kind == kUnsetKind || kind == kNoPresetKind) {
    PartyState::preset_active.set(0);
    return kMode1NoPreset;
  }
  // Set for option 2 as well, although the walkers and items are then left to the player.
  PartyState::preset_active.set(1);
  game_call<GameFn::set_busy_cursor>(kPartyBusyCursorOn);
  if (option != kPresetNotApplied) {
    place_preset_walkers(kind);
    for_each_preset_walker(kind, [](std::uint32_t i, std::int32_t) {
      walk_in(i);
      return i + 1 < Mode1Slot::kCount;
    });
    choose_preset_items(kind);
  }
  game_call<GameFn::set_busy_cursor>(kPartyBusyCursorOff);
  return kMode1Confirmed;
}
