#include "game/partyscreen/party_pools.h"

#include <algorithm>
#include <cstdint>

#include "game/binding/game_function.h"
#include "game/interface/numbered_texts.h"
#include "game/partyscreen/party_screen_state.h"
#include "game/records/sprite_record.h"
#include "game/records/game_clock.h"
#include "game/shell/memory.h"
#include "game/shell/node_pool.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint8_t kPoolItemNoScene = 255;
constexpr std::int32_t kNoWalkArea = -1;
constexpr std::uint32_t kPoolItemLine = 0x4F7664;
constexpr std::uint32_t kPoolSpriteFlag = 0;
// Game-clock units of one minute, and what a short absence adds to the
// threshold.
constexpr std::int32_t kClockUnitsPerMinute = 17460;
constexpr std::int32_t kShortAbsenceLead = 3;

// Takes the object of `id` out of the item pool when it is there.
void take_out_of_item_pool(std::int32_t id) {
  const std::uint32_t object = game_call<GameFn::object_resolve>(id);
  if (object == 0 || game_call<GameFn::list_find>(PartyState::item_pool.get(), object) == 0) return;
  PartyState::item_pool.set(game_call<GameFn::list_remove>(PartyState::item_pool.get(), object));
}

// The location's object table offers the optional item when one of its
// entries has a high word that is not 0.
bool table_offers_optional_item() {
  const std::uint32_t table =
      game_call<GameFn::object_table_load>(party_location_kind());
  if (table == 0) return false;
  bool offered = false;
  const std::int32_t count = rds32(table);
  for (std::int32_t i = 0; i < count && !offered; ++i)
    offered = rd16(table + 4 + 4 * static_cast<std::uint32_t>(i) + 2) != 0;
  game_call<GameFn::mem_free>(table, kNoSourceFile, kNoSourceLine);
  return offered;
}

// Gives the node's object a hidden sprite in the node's second word (0 when
// no block can be had, or no numbered text names the object's file).
void give_hidden_sprite(std::uint32_t node, std::uint32_t object) {
  std::uint32_t sprite = 0;
  const std::uint32_t block =
      game_call<GameFn::mem_alloc_2>(Sprite::kBytes, kNoSourceFile, kNoSourceLine);
  if (block != 0) {
    if (const std::uint32_t name = numbered_file_name(rds32(object + kObjectId)); name != 0) {
      sprite = game_call<GameFn::sprite_create>(block, name, kPoolSpriteFlag);
      game_call<GameFn::sprite_hide>(sprite);
    } else {
      game_call<GameFn::mem_release>(block);
    }
  }
  wr32(node + kListNodeSecond, sprite);
}

// Ages the counter by the whole minutes since the last update: a short
// absence puts it just above its threshold, and it never passes its cap.
void age_companion(std::uint32_t object, std::uint32_t companion) {
  const std::int32_t cap = rds8(companion + kCompanionCounterStart);
  const std::int32_t counter = rds8(companion + kCompanionCounter);
  if (counter < cap) {
    const std::int32_t minutes =
        static_cast<std::int32_t>(game_clock() - rd32(companion + kCompanionCrossingTimeCopy)) /
        kClockUnitsPerMinute;
    const std::int32_t threshold = rds8(companion + kCompanionThreshold);
    std::int32_t aged = counter + minutes;
    if (aged <= threshold) aged = threshold + kShortAbsenceLead;
    if (party_location_kind() == kUnseenKind) aged = cap;
    wr8(companion + kCompanionCounter, static_cast<std::uint8_t>(std::min(aged, cap)));
    game_call<GameFn::object_ext4_get>(object);
  }
  wr32(companion + kCompanionCrossingTimeCopy, game_clock());
}

void load_item_pool() {
  PartyState::item_count.set(0);
  PartyState::item_pool.set(rd32(current_location() + kLocationItems));
  take_out_of_item_pool(kPanelOnlyItem);
  if (!table_offers_optional_item()) take_out_of_item_pool(kOptionalItem);
  for (std::uint32_t node = PartyState::item_pool.get(); node != 0; node = rd32(node + kListNodeNext)) {
    const std::uint32_t object = rd32(node + kListNodeData);
    wr8(object + kObjectScene, kPoolItemNoScene);
    wr32(object + kObjectFlags, rd32(object + kObjectFlags) | kObjectCarried);
    PartyState::item_count.set(PartyState::item_count.get() + 1);
    give_hidden_sprite(node, object);
    game_call<GameFn::debug_printf>(kPoolItemLine, rd32(object + kObjectId));
  }
}

void load_walker_pool() {
  PartyState::walker_count.set(0);
  PartyState::walker_pool.set(rd32(current_location() + kLocationWalkers));
  for (std::uint32_t node = PartyState::walker_pool.get(); node != 0;
       node = rd32(node + kListNodeNext)) {
    const std::uint32_t object = rd32(node + kListNodeData);
    PartyState::walker_count.set(PartyState::walker_count.get() + 1);
    give_hidden_sprite(node, object);
    wr32(object + kObjectWalkArea, static_cast<std::uint32_t>(kNoWalkArea));
    if (const std::uint32_t companion = rd32(object + kObjectCompanion); companion != 0)
      age_companion(object, companion);
  }
}

}  // namespace

void mode1_load_pools() {
  load_item_pool();
  load_walker_pool();
}
