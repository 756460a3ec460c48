/*
 * Takes one ship out of the space scene and releases what hangs on it. The order matters: the ship
 * leaves the list and its kind's count first, so the search for a remaining opponent, the player's
 * new target and the choice to keep a shared model see the scene without it. References from other
 * ships and from shots are cut before the memory goes, and the ship record is freed last because
 * the steps before it still read its fields.
 */
#include "game/space/startup/ship_removal.h"

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/pictures/model_records.h"
#include "game/shell/fatal_end.h"
#include "game/shell/memory.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/weapons/shot_table.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"

namespace {

constexpr std::uint32_t kDetailLevelsFreeLine = 843;
constexpr std::uint32_t kShipFreeLine = 869;
// Written when a removed ship's model stays for the other ships of its kind.
constexpr std::uint32_t kModelKeptFormat = 0x4FCC9D;

// The fight's end: sound effect 0 some five seconds later.
constexpr std::int32_t kFightOverSound = 0;
constexpr std::int32_t kFightOverSoundDelay = 1455;

// A scene of two ships keeps running its pending screen updates when the
// ship removed from it was of this kind.
constexpr std::uint8_t kUpdatingShipKind = 8;
constexpr std::uint8_t kLetteredShipKind = 10;

// The byte of the flags word that holds kShipBystander.
constexpr std::uint32_t kBystanderByte = 3;
// The top byte of a 32-bit word lies at offset 3 in little-endian memory, so shifting the flag
// down by 24 gives the mask for that single byte.
constexpr std::uint8_t kBystanderBit = kShipBystander >> 24;

std::uint32_t slot_of(const ShipList& list, std::uint32_t ship) {
  std::uint32_t slot = 0;
  while (slot < list.ships_to_walk() && list.ship(slot).get() != ship) ++slot;
  return slot;
}

// Moves the later ships down one slot so that the list has no holes. Removing slot 1 of four ships
// shifts slots 2 and 3 into 1 and 2, then zeroes slot 3. The slot must be one that holds a ship,
// as the count is lowered in any case.
void close_gap(const ShipList& list, std::uint32_t slot) {
  const std::uint32_t count = list.ships_to_walk();
  for (std::uint32_t i = slot; i + 1 < count; ++i) list.ship(i).set(list.ship(i + 1).get());
  list.count().set(count - 1);
  list.ship(count - 1).set(0);
}

// Lowers the count of the ship's kind; true while ships of the kind remain.
// A kind outside 0 to 10 is counted nowhere.
bool lower_kind_count(std::uint8_t kind) {
  // An uncounted kind reports no ships remaining, so its model is released with the ship. For the
  // others, a count of 2 becomes 1 and gives true, and a count of 1 becomes 0 and gives false.
  if (kind >= kShipKinds) return false;
  const GuestField<std::int32_t> count = ship_kind_count(kind);
  count.set(count.get() - 1);
  return count.get() != 0;
}

// A ship keeps the fight going when it is neither of the player's kind nor marked as a bystander,
// so a player with two bystanders gives false. A single remaining ship gives false too, whatever
// its kind.
bool opponent_left(const ShipList& list) {
  if (list.count().get() < 2) return false;
  for (std::uint32_t i = 0; i < list.ships_to_walk(); ++i) {
    const ShipRecord ship(list.ship(i).get());
    if (ship.kind().get() != kPlayerShipKind &&
        (ship.flag_byte(kBystanderByte).get() & kBystanderBit) == 0)
      return true;
  }
  return false;
}

// A new target is sought when the player's target was the removed ship or was empty; a target
// still in the scene is kept.
void retarget_player(const ShipList& list, std::uint32_t removed) {
  const std::uint32_t player_address = list.player().get();
  if (player_address == 0 || player_address == removed) return;
  const ShipRecord player(player_address);
  const std::uint32_t target = player.target().get();
  if ((target == removed || target == 0) && player.removed().get() == 0)
    game_call<GameFn::ship_find_target>(player_address);
}

// The selection is cleared in every case; the rest applies when the player's ship stays and the
// game is not quitting. Flight controls 0 to 3 go to 0 and control 4 goes to 1.
void end_fight(const ShipList& list, std::uint32_t removed) {
  list.selected().set(0);
  const std::uint32_t player_address = list.player().get();
  if (player_address == 0 || player_address == removed || rd8(kQuittingFlag) != 0) return;
  const ShipRecord player(player_address);
  player.flight_control(3).set(0.0F);
  player.nearest_distance().set(0.0F);
  player.has_camera_point().set(0);
  player.ai_on().set(0);
  player.target().set(0);
  for (std::uint32_t i = 0; i < 3; ++i) player.flight_control(i).set(0.0F);
  player.flight_control(4).set(1.0F);
  game_call<GameFn::ship_select_system_profile>(0);
  game_call<GameFn::sound_schedule_effect>(kFightOverSound, kFightOverSoundDelay, 0);
}

// Nothing of the scene keeps the ship once it is freed: the ships that
// target it lose their target and the shots aimed at it end.
void forget_ship(const ShipList& list, std::uint32_t ship) {
  for (std::uint32_t i = 0; i < list.ships_to_walk(); ++i) {
    const ShipRecord other(list.ship(i).get());
    if (other.target().get() == ship) other.target().set(0);
  }
  if (kSpaceShotTable.get() == 0) return;
  for (std::uint32_t i = 0; i < SpaceShot::kTableEntries; ++i) {
    const SpaceShot shot = space_shot(i);
    if (shot.in_use().get() != 0 && shot.target().get() == ship) end_space_shot(shot);
  }
}

void free_systems(const ShipRecord& ship) {
  const std::uint32_t systems = ship.systems().get();
  game_call<GameFn::ship_clear_systems>(systems);
  // The player's set lives on from scene to scene.
  if (ship.kind().get() != kPlayerShipKind) game_call<GameFn::ship_systems_shutdown>(systems);
  ship.systems().set(0);
}

// The value of keep is 1 while other ships of the kind remain, and is handed on to most of the
// freeing calls. The sprite instance goes first because it is reached through the picture object,
// which is freed further down.
void free_graphics(const ShipRecord& ship, std::uint32_t keep) {
  if (const std::uint32_t picture = ship.picture_object().get(); picture != 0) {
    const SpacePictureObject object(picture);
    if (const std::uint32_t instance = object.sprite_instance().get(); instance != 0) {
      game_call<GameFn::sprite_instance_free>(instance);
      object.sprite_instance().set(0);
    }
  }
  if (const std::uint32_t parts = ship.model_parts().get(); parts != 0) {
    game_call<GameFn::ship_free_model_data>(parts, keep);
    ship.model_parts().set(0);
  }
  game_call<GameFn::ship_free_hit_sprites>(ship.address());
  for (const GuestField<std::uint32_t> picture : {ship.picture_object(), ship.hit_effect()}) {
    if (picture.get() == 0) continue;
    game_call<GameFn::space_free_picture_object>(picture.get(), keep);
    picture.set(0);
  }
  for (std::uint32_t i = 0; i < 2; ++i)
    if (const std::uint32_t sound = ship.sound(i).get(); sound != 0)
      game_call<GameFn::sound_release>(sound);
  const std::uint32_t flags = ship.flags().get();
  if ((flags & kShipHasSpriteSet) != 0)
    game_call<GameFn::ship_free_projectile_graphics>(ship.address(), keep);
  if ((flags & kShipLoadsScreenPictures) != 0)
    game_call<GameFn::ship_free_beam_mounts>(ship.address(), keep);
}

// The table of detail levels is freed either way, but the model it points to is released only when
// no counted ship of the kind remains. The model pointer is read out of the table, so the table
// must go second.
void free_detail_levels(const ShipRecord& ship, bool kind_in_use) {
  const std::uint32_t levels = Object3D(ship.object_pointer().get()).lod_table().get();
  if (!kind_in_use) {
    game_call<GameFn::model_release>(ModelListEntry(levels).model().get());
  } else {
    game_call<GameFn::debug_printf>(kModelKeptFormat);
  }
  game_call<GameFn::mem_free>(levels, kNoSourceFile, kDetailLevelsFreeLine);
}

// Lets the screens' pending updates run once.
void run_pending_updates() {
  kPanelLockHold.set(0);
  game_call<GameFn::space_unlock_panels>();
  kPanelLockHold.set(1);
}

}  // namespace

void ship_remove_from_scene(std::uint32_t ship_address) {
  if (ship_address == 0) return;
  const ShipRecord ship(ship_address);
  const ShipList list(kShipListPointer.get());
  const std::uint32_t slot = slot_of(list, ship_address);
  game_call<GameFn::message_panel_unmute>(ship.scene_index().get());
  // The slot equals ships_to_walk() when the ship is not listed. Going on would make close_gap
  // lower the count for a ship that was never in it.
  if (slot == list.ships_to_walk()) return;

  if (const std::uint32_t object = ship.world_object().get(); object != 0) {
    game_call<GameFn::object_deactivate>(object);
    ship.world_object().set(0);
  }
  close_gap(list, slot);
  const std::uint8_t kind = ship.kind().get();
  const bool kind_in_use = lower_kind_count(kind);
  if (opponent_left(list)) {
    retarget_player(list, ship_address);
  } else {
    end_fight(list, ship_address);
  }

  free_systems(ship);
  game_call<GameFn::camera_drop_ship_shots>(ship_address);
  game_call<GameFn::scanner_erase_ship_marks>(ship_address);
  forget_ship(list, ship_address);
  const std::uint32_t keep = kind_in_use ? 1 : 0;
  free_graphics(ship, keep);
  game_call<GameFn::ai_free_ship_program>(ship_address);
  free_detail_levels(ship, kind_in_use);

  // This is the count after the removal: when three ships lose one of kind 8, two are left and the
  // updates run, while losing another kind does not run them.
  const std::uint32_t count = list.count().get();
  if (count < 2) {
    list.selected().set(0);
    run_pending_updates();
  } else if (count == 2 && kind == kUpdatingShipKind) {
    run_pending_updates();
  }
  if (kind == kLetteredShipKind && kExtraShipLetter.get() != 0) kExtraShipLetter.set(0);
  // The copy of its world object's text goes with the ship.
  if (const std::uint32_t text = ship.text().get(); text != 0)
    game_call<GameFn::mem_free>(text, kNoSourceFile, kShipFreeLine);
  game_call<GameFn::mem_free>(ship_address, kNoSourceFile, kShipFreeLine);
}
