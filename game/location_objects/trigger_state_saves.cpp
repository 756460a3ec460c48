/*
 * Copies the use counts and counter modes of an object's script triggers into a pool record under
 * the object's id, and copies them back. Saving and restoring walk the script lists with the same
 * helper and match a trigger to its item by key and list index together. The items hang in a
 * linked list from the save record, and a repeated save overwrites the item it finds. Restoring
 * only reads the record, so it can be repeated, but the object's script lists must already be
 * built.
 */
#include "game/location_objects/trigger_state_saves.h"

#include "game/binding/game_function.h"
#include "game/shell/node_pool.h"
#include "game/records/object_records.h"
#include "game/location_objects/pool_records.h"
#include "game/location_objects/record_pool.h"
#include "game/location_objects/script_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The name texts handed to the pool's allocation, and the debug lines of the
// game's data: the save of an object (its id), and a trigger saved or
// restored (the object's id and the trigger's key).
constexpr std::uint32_t kTriggerSaveName = 0x500E3F;
constexpr std::uint32_t kTriggerItemName = 0x500E77;
constexpr std::uint32_t kSavingLine = 0x500E14;
constexpr std::uint32_t kSavedTriggerLine = 0x500E44;
constexpr std::uint32_t kRestoredTriggerLine = 0x500E7F;

std::int32_t trigger_object_id(std::uint32_t object) { return rds32(object + kObjectId); }

// Calls `visit(trigger, list)` for each trigger of the object's script
// lists, in list order.
template <typename Visit>
void for_each_trigger(std::uint32_t object, Visit visit) {
  for (std::uint32_t list = 0; list < kObjectActionKinds; ++list) {
    // The list heads are an array of 4-byte guest pointers, so list 2 starts at kObjectScripts +
    // 8. The next link is read after the visit, so a visitor must not free or unlink the node.
    for (std::uint32_t node = rd32(object + kObjectScripts + 4 * list); node != 0;
         node = rd32(node + kListNodeNext)) {
      const std::uint32_t trigger = rd32(rd32(node + kListNodeData) + kScriptEntryTrigger);
      // An entry may have no trigger; its field is then 0 and the walk goes on with the next node.
      if (trigger != 0) visit(trigger, static_cast<std::int32_t>(list));
    }
  }
}

// The key byte is sign-extended, so 0xFF becomes -1. Saving and restoring both take the key from
// here, which keeps the 32-bit comparison with the stored key consistent.
std::int32_t key_of(std::uint32_t trigger) { return rds8(trigger + kTriggerKey); }

}  // namespace

void object_save_triggers(std::uint32_t object) {
  const std::int32_t id = trigger_object_id(object);
  game_call<GameFn::debug_printf>(kSavingLine, id);
  const std::uint32_t save = pool_record_of(id, PoolKind::trigger_save, kTriggerSaveName);
  for_each_trigger(object, [&](std::uint32_t trigger, std::int32_t list) {
    // This leaves only the visit, not the walk. An item stored by an earlier save stays unchanged.
    if (rd8(trigger + kTriggerCounted) == 0) return;
    const std::int32_t key = key_of(trigger);
    std::uint32_t item = game_call<GameFn::trigger_save_find_item>(save, key, list);
    game_call<GameFn::debug_printf>(kSavedTriggerLine, id, key);
    if (item == 0) {
      item = game_call<GameFn::record_pool_alloc>(kTriggerItemBytes, kTriggerItemName);
      // The new item takes over the old head before it becomes the head itself; in the other order
      // the rest of the list would be lost. Its remaining fields are filled below, in the code
      // shared with a found item.
      wr32(item + kTriggerItemNext, rd32(save + kTriggerSaveItems));
      wr32(save + kTriggerSaveItems, item);
    }
    // The 16-bit count is widened with its sign: 0xFFFF is stored as 0xFFFFFFFF, and the restore
    // cuts it back to 0xFFFF.
    wr32(item + kTriggerItemUses, static_cast<std::uint32_t>(rds16(trigger + kTriggerUses)));
    wr32(item + kTriggerItemCounterMode,
         static_cast<std::uint32_t>(rds8(trigger + kTriggerCounterMode)));
    wr32(item + kTriggerItemKey, static_cast<std::uint32_t>(key));
    wr32(item + kTriggerItemList, static_cast<std::uint32_t>(list));
  });
}

// The key alone is not enough, because triggers in different lists may share it. Two triggers with
// the same key in one list share one item, so the later one's state is what remains.
std::uint32_t trigger_save_find_item(std::uint32_t save, std::int32_t key, std::int32_t list) {
  for (std::uint32_t item = rd32(save + kTriggerSaveItems); item != 0;
       item = rd32(item + kTriggerItemNext))
    if (rds32(item + kTriggerItemKey) == key && rds32(item + kTriggerItemList) == list) return item;
  return 0;
}

void object_restore_triggers(std::uint32_t object) {
  const std::int32_t id = trigger_object_id(object);
  const std::uint32_t save = find_pool_record(id, PoolKind::trigger_save);
  if (save == 0) return;
  // Freshly parsed triggers have not been consulted yet; each one with an
  // item gets its state back.
  for_each_trigger(object, [&](std::uint32_t trigger, std::int32_t list) {
    const std::int32_t key = key_of(trigger);
    const std::uint32_t item = game_call<GameFn::trigger_save_find_item>(save, key, list);
    if (item == 0) return;
    game_call<GameFn::debug_printf>(kRestoredTriggerLine, id, key);
    // Only the low 16 bits go back, which undoes the widening of the save. The trigger's counted
    // byte is not written here, so a restored state does not by itself make the trigger eligible
    // for the next save.
    wr16(trigger + kTriggerUses, static_cast<std::uint16_t>(rd32(item + kTriggerItemUses)));
    wr8(trigger + kTriggerCounterMode, static_cast<std::uint8_t>(rd32(item + kTriggerItemCounterMode)));
  });
}

std::uint8_t object_has_trigger_save(std::int32_t id) {
  return find_pool_record(id, PoolKind::trigger_save) != 0 ? 1 : 0;
}
