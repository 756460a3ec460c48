/*
 * Makes, frees and prints the list of ships and the scene list that the space screens work from.
 * Both are reached through global pointers: setup replaces whatever they held, while freeing acts
 * only when both are present and leaves both at 0, so a repeated call does nothing. The ship
 * records themselves are not freed here.
 */
#include "game/space/ships/ship_list.h"

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/shell/assertion_end.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/interrupts.h"

namespace {

constexpr std::uint32_t kOldListSource = 0x4FCE4D;
constexpr std::uint32_t kOldListLine = 1257;
constexpr std::uint32_t kListKind = 0x4FCE77;
constexpr std::uint32_t kListSource = 0x4FCE62;
constexpr std::uint32_t kListLine = 1259;
constexpr AssertionFailure kNoShipList = {0x4FCE8D, 0x4FCE7E, 0x4FCEA6, 0x4FCE91, 1260, 0x4FCECA};
constexpr AssertionFailure kNoScenes = {0x4FCF07, 0x4FCED9, 0x4FCF20, 0x4FCF0B, 1271, 0x4FCF44};
constexpr std::uint32_t kFreeListSource = 0x4FCF72;
constexpr std::uint32_t kFreeListLine = 1291;

constexpr std::int32_t kSpaceLocation = 16;
constexpr std::uint32_t kSpaceEndExitCode = 0;

// Listing formats.
constexpr std::uint32_t kListTopFormat = 0x4FD0D7;
constexpr std::uint32_t kListTitleFormat = 0x4FD0EF;
constexpr std::uint32_t kListCountFormat = 0x4FD106;
constexpr std::uint32_t kListRuleFormat = 0x4FD119;
constexpr std::uint32_t kListShipFormat = 0x4FD130;

// Each scene record is one block of the game's heap.
void free_scene_list() {
  // The heap's free function goes along as the callback, so each scene record is released together
  // with its list entry.
  game_call<GameFn::list_destroy>(kSpaceSceneList.get(), guest_address_of(GameFn::mem_free));
  kSpaceSceneList.set(0);
}

}  // namespace

void space_location_setup() {
  if (const std::uint32_t old = kShipListPointer.get(); old != 0)
    game_call<GameFn::mem_free>(old, kOldListSource, kOldListLine);
  const std::uint32_t block =
      game_call<GameFn::mem_alloc>(ShipList::kBytes, kListKind, kListSource, kListLine);
  kShipListPointer.set(block);
  // A failed allocation ends the game here, so the field writes at the end of setup never go to
  // address 0.
  if (block == 0) fail_assertion(GameFn::space_location_setup, kSpaceEndExitCode, kNoShipList);

  if (kSpaceSceneList.get() != 0) free_scene_list();
  const std::uint32_t scenes = game_call<GameFn::location_load>(kSpaceLocation);
  kSpaceSceneList.set(scenes);
  if (scenes == 0) fail_assertion(GameFn::space_location_setup, kSpaceEndExitCode, kNoScenes);

  const ShipList list(block);
  // A 0 left from the zeroed block would read as the first slot, so having no special index needs
  // -1.
  list.special_index().set(-1);
  list.start_object().set(0);
  list.arrival_object().set(0);
  list.warp_object().set(0);
}

void space_location_free() {
  const std::uint32_t list = kShipListPointer.get();
  if (list == 0 || kSpaceSceneList.get() == 0) return;
  free_scene_list();
  game_call<GameFn::mem_free>(list, kFreeListSource, kFreeListLine);
  kExtraShipLetter.set(0);
  kShipListPointer.set(0);
}

void space_debug_list_ships() {
  const ShipList list(kShipListPointer.get());
  if (list.address() == 0) return;
  game_call<GameFn::debug_printf>(kListTopFormat);
  game_call<GameFn::debug_printf>(kListTitleFormat);
  game_call<GameFn::debug_printf>(kListCountFormat, list.count().get());
  game_call<GameFn::debug_printf>(kListRuleFormat);
  // The loop takes its limit from ships_to_walk, not from the count printed above.
  for (std::uint32_t i = 0; i < list.ships_to_walk(); ++i) {
    rt_poll_if_requested();
    const ShipRecord ship(list.ship(i).get());
    const std::uint8_t kind = ship.kind().get();
    // Slots are printed from 1, so the ship in slot 0 appears as number 1; the kind byte is
    // widened to a full argument word.
    game_call<GameFn::debug_printf>(kListShipFormat, i + 1, std::uint32_t{kind},
                                    ship_kind_base_name(kind).get());
  }
}
