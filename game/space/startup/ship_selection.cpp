/*
 * Keeps track of the ship the player has picked. Once its tests have passed, ship_select writes
 * the choice to the list, to the ship's own mark and to the target of the player's ship.
 * ship_select_next tries one slot after another through it and takes a result of 0 as the sign to
 * move on.
 */
#include "game/space/startup/ship_selection.h"

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/space/scene/panel_records.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/interrupts.h"

namespace {

constexpr std::int32_t kSelectionAttempts = 9;

// The first ship information panel stops showing a selected ship.
void clear_selection_panel() {
  const ShipInfoPanel panel(Mode7Screen(kMode7ScreenPointer.get()).info_items().get());
  panel.left_bitmap().set(0);
  panel.right_bitmap().set(0);
  SpaceFrameState::redraw_request.set(1);
}

}  // namespace

std::uint32_t ship_select(std::uint32_t slot) {
  const ShipList list(kShipListPointer.get());
  if (slot >= list.ships_to_walk()) return 0;
  const ShipRecord ship(list.ship(slot).get());
  if (ship.kind().get() == kPlayerShipKind || ship.removed().get() != 0 ||
      (game_call<GameFn::ship_is_faded_out>(ship.address()) & 0xFF) != 0)
    return 0;
  // The old mark is cleared before the new one is set, so selecting the same ship again leaves it
  // marked.
  if (const std::uint32_t previous = list.selected().get(); previous != 0)
    ShipRecord(previous).selection().set(kShipNotSelected);
  list.selected_index().set(static_cast<std::int32_t>(slot));
  list.selected().set(ship.address());
  ship.selection().set(kShipSelected);
  game_call<GameFn::ship_info_panels_update>(ship.address());
  if (const std::uint32_t player = list.player().get(); player != 0)
    ShipRecord(player).target().set(ship.address());
  return ship.address();
}

std::uint32_t ship_select_next(std::int32_t step) {
  const ShipList list(kShipListPointer.get());
  const auto count = static_cast<std::int32_t>(list.count().get());
  // The search steps a copy of the stored index. With three ships and index 2, a step of +1 gives
  // 3, wraps to 0, is refused there for the player's ship and goes on to slot 1.
  std::int32_t index = list.selected_index().get();
  for (std::int32_t attempt = 0; attempt < kSelectionAttempts; ++attempt) {
    index += step;
    if (index >= count) index = 0;
    if (index < 0) index = count;
    const auto slot = static_cast<std::uint32_t>(index);
    if (slot < list.ships_to_walk() && list.ship(slot).get() != 0) {
      if (const std::uint32_t ship = game_call<GameFn::ship_select>(slot); ship != 0) return ship;
    }
    rt_poll_if_requested();
  }
  list.selected().set(0);
  clear_selection_panel();
  return 0;
}

std::uint8_t ship_kind_count_exceeds_one(std::int32_t kind) {
  return ship_kind_count(static_cast<std::uint32_t>(kind)).get() > 1 ? 1 : 0;
}
