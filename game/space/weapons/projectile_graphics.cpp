/*
 * Builds and releases the graphics that a ship's shots borrow. Creation makes the 3D object, loads
 * and decodes the sprite file, creates an instance of it and ties object and instance together
 * with a sequence. The launch code copies the object and instance pointers into each shot, so
 * release has to end those shots before it frees anything.
 */
#include "game/space/weapons/projectile_graphics.h"

#include "game/binding/game_function.h"
#include "game/shell/assertion_end.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/weapons/weapon_objects.h"

namespace {

// Texts of the game's data.
constexpr AssertionFailure kNoProjectileModel = {0x4FBAB7, 0x4FBA9D, 0x4FBAD0,
                                                 0x4FBABB, 404,      0x4FBAF4};
constexpr WeaponModel kProjectileModel = {
    .caller = GameFn::ship_create_projectile_graphics,
    .model_name = 0x4FBA92,
    .texture_name = 0x4FBB2B,
    .object = {0x4FBA8B, 0x4FBA76, 401},
    .levels = {0x4FBB23, 0x4FBB0E, 406},
    .no_object = nullptr,
    .no_model = kNoProjectileModel,
};
constexpr WeaponRelease kProjectileRelease = {0x4FBC49, 446, 0x4FBC5E, 447};
constexpr std::uint32_t kProjectileDecodeLabel = 0x4FBB36;
constexpr std::uint32_t kInstanceLabel = 0x4FBBB9;
constexpr std::uint32_t kProjectileSequenceName = 0x4FBC3E;
constexpr AssertionFailure kNoSpriteFile = {0x4FBB5D, 0x4FBB3E, 0x4FBB76, 0x4FBB61, 423, 0x4FBB9A};
constexpr AssertionFailure kNoSpriteInstance = {0x4FBBE2, 0x4FBBC3, 0x4FBBFB,
                                                0x4FBBE6, 428,      0x4FBC1F};
constexpr std::uint32_t kGraphicsEndExitCode = 0;

}  // namespace

void ship_create_projectile_graphics(std::uint32_t ship_address, std::uint32_t name) {
  const ShipRecord ship(ship_address);
  // Must come first: the sequence call at the end reads the object's pointer back from the ship.
  make_weapon_object(kProjectileModel, ship.projectile_object());

  const std::uint32_t file = game_call<GameFn::space_load_sprite_file>(name);
  ship.sprite_file().set(file);
  if (file == 0)
    fail_assertion(GameFn::ship_create_projectile_graphics, kGraphicsEndExitCode, kNoSpriteFile);
  // The frames are decoded before an instance is made from the file.
  game_call<GameFn::space_decode_sprite_frames>(file, kProjectileDecodeLabel);

  // The ship has just this one instance, and each shot picks its own frame of it when drawn.
  const std::uint32_t instance =
      game_call<GameFn::sprite_instance_create>(file, kInstanceLabel, kInstanceLabel);
  ship.sprite_instance().set(instance);
  if (instance == 0)
    fail_assertion(GameFn::ship_create_projectile_graphics, kGraphicsEndExitCode,
                   kNoSpriteInstance);
  game_call<GameFn::sprite_instance_set_sequence>(ship.projectile_object().get(), instance,
                                                  kProjectileSequenceName);
}

void ship_free_projectile_graphics(std::uint32_t ship_address, std::int32_t keep) {
  const ShipRecord ship(ship_address);
  // Shots still in the table hold pointers to the object and instance freed below; a later update
  // would draw through them.
  game_call<GameFn::space_shots_cancel_for_ship>(ship_address);
  game_call<GameFn::space_free_sprite_file>(ship.sprite_file().get());
  game_call<GameFn::sprite_instance_free>(ship.sprite_instance().get());
  free_weapon_object(ship.projectile_object().get(), keep, kProjectileRelease);
  // Zeroed pointers keep the record from naming graphics that are gone.
  ship.projectile_object().set(0);
  ship.sprite_file().set(0);
  ship.sprite_instance().set(0);
}
