/*
 * Runs the picture shown on a ship's hull after a hit. The sprite file is loaded into the ship's
 * hit-effect object first; a hit then makes a sprite instance from it, and the per-frame step
 * places and draws that instance until its sequence ends. The ship's running mark ties these
 * together: it is set at the end of a successful start, keeps further hits from restarting the
 * effect, and is cleared by the step that frees the instance. The step checks neither object nor
 * mark, so it is only for a ship whose mark is set.
 */
#include "game/space/ships/ship_hit_effect.h"

#include "game/binding/game_function.h"
#include "game/render3d/maths_data.h"
#include "game/shell/palette.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/sound/space_sound_effects.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/x87_convert.h"

namespace {

// Texts of the game's data.
constexpr std::uint32_t kInstanceKind = 0x4FC90C;
constexpr std::uint32_t kNoHitInstanceFormat = 0x4FC949;
constexpr std::uint32_t kNoHitInstanceText = 0x4FC928;
constexpr std::uint32_t kNoHitInstanceSource = 0x4FC913;
constexpr std::uint32_t kNoHitInstanceLine = 146;
constexpr std::uint32_t kHitSound = 0x4FC966;
constexpr std::uint32_t kSequenceName = 0x4FC973;
constexpr std::uint32_t kDecodeLabel = 0x4FC97E;

// The hit sound streams on the effects' channel group, cutting in.
constexpr std::int32_t kEffectSoundGroup = 8;
constexpr std::uint8_t kTakeOver = 1;
constexpr std::int32_t kHitShot = 3;
constexpr std::int32_t kHitShotPriority = 0x8000;
// rand() below this: one draw in two.
constexpr std::int32_t kFlashDraws = 0x4000;
// The two colours of the flash, 6-bit DAC values.
constexpr std::uint32_t kFlashEntry = 0;
constexpr std::uint32_t kFlashDarkEntry = 172;
constexpr std::uint8_t kFlashColour[3] = {32, 16, 16};
// The frame period of a decoded hit sprite, in clock units.
constexpr std::int32_t kHitSpritePeriod = 72;

SpacePictureObject effect_of(const ShipRecord& ship) {
  return SpacePictureObject(ship.hit_effect().get());
}

// Writes the three bytes of one palette entry, then sends just that entry; entry 172 starts at
// byte 516. set_palette takes the start of the palette and the entry number, not the entry's
// address.
void set_palette_entry(std::uint32_t entry, const std::uint8_t (&colour)[3]) {
  for (std::uint32_t c = 0; c < 3; ++c) wr8(kGamePalette + 3 * entry + c, colour[c]);
  game_call<GameFn::set_palette>(kGamePalette, 1u, entry);
}

void flash_palette() {
  set_palette_entry(kFlashEntry, kFlashColour);
  set_palette_entry(kFlashDarkEntry, {0, 0, 0});
}

}  // namespace

void ship_show_hit_effect(std::uint32_t ship_address, std::uint32_t hit_point,
                          std::int32_t system) {
  const ShipRecord ship(ship_address);
  const SpacePictureObject effect = effect_of(ship);
  if (effect.address() == 0 || ship.hit_effect_running().get() != 0) return;
  // Done before the system's value is looked at, so a hit on a system already at 0 still marks the
  // ship and moves the effect, but plays nothing.
  ship.flag_byte(0).set(ship.flag_byte(0).get() | kShipHitEffectStarted);
  effect.position().set(ship.position().get());
  const ShipSystemSet systems(ship.systems().get());
  if (systems.system(static_cast<std::uint32_t>(system)).value().get() <= 0) return;

  const std::uint32_t instance = game_call<GameFn::sprite_instance_create>(
      effect.sprite_file().get(), kInstanceKind, kInstanceKind);
  // Stored even when it is 0; the running mark is then still 0, so the next hit tries again.
  effect.sprite_instance().set(instance);
  if (instance == 0) {
    game_call<GameFn::debug_printf>(kNoHitInstanceFormat, kNoHitInstanceText, kNoHitInstanceSource,
                                    kNoHitInstanceLine);
    return;
  }
  game_call<GameFn::sound_play_effect_kind>(
      kHitSound, static_cast<std::uint32_t>(SpaceSoundKind::stream), kEffectSoundGroup, kTakeOver,
      game_call<GameFn::get_sound_volume_2>());
  game_call<GameFn::camera_request_shot>(ship_address, kHitShot,
                                         ship.selection().get() | kHitShotPriority);
  game_call<GameFn::sprite_instance_set_sequence>(effect.object_pointer().get(), instance,
                                                  kSequenceName);
  // The kind is tested first, so hits on other ships draw no random number.
  if (ship.kind().get() == kPlayerShipKind &&
      static_cast<std::int32_t>(game_call<GameFn::rand>()) < kFlashDraws)
    flash_palette();
  SpaceSpriteFile(effect.sprite_file().get()).current_frame().set(0);
  // Keeps the address, not the three floats; the step reads them again on each call.
  effect.hit_point().set(hit_point);
  ship.hit_effect_running().set(1);
}

// Works out the place anew from the ship's current position on each call, so a running effect
// moves with the ship and keeps facing the hit point.
void ship_hit_effect_step(std::uint32_t ship_address) {
  const ShipRecord ship(ship_address);
  const SpacePictureObject effect = effect_of(ship);
  const std::uint32_t object = effect.object_pointer().get();
  const Vec3fValue hit = Vec3f(effect.hit_point().get()).get();
  const Vec3fValue centre = ship.position().get();

  // Room on the guest stack for two 4-byte angles, heading then pitch, followed at byte 8 by the
  // three floats of the offset.
  GuestFrame frame(2 * 4 + Vec3f::kBytes);
  const std::uint32_t angles = frame.address();
  const Vec3f offset(frame.address() + 2 * 4);
  game_call<GameFn::angles_toward_point>(angles, hit[0], hit[1], hit[2], centre[0], centre[1],
                                         centre[2]);
  const std::int32_t heading = masked_angle(static_cast<std::int32_t>(rd32(angles)));
  const std::int32_t pitch = masked_angle(static_cast<std::int32_t>(rd32(angles + 4)));
  // The direction gives no bank: the effect stands upright.
  const std::int32_t bank = 0;
  game_call<GameFn::vec3_to_view_axes>(object, ship.position().address());
  game_call<GameFn::set_object_angles>(object, heading, pitch, bank);

  // The ship's size serves as the distance from its centre to the hull. A centre of (100, 0, 0)
  // and an offset of (0, 0, 50) put the effect at (100, 0, 50).
  game_call<GameFn::angles_to_direction>(offset.address(), ship.size().get(), heading, pitch);
  const Vec3fValue step = offset.get();
  effect.position().set({x87_float_sum(centre[0], step[0]), x87_float_sum(centre[1], step[1]),
                         x87_float_sum(centre[2], step[2])});
  game_call<GameFn::vec3_to_view_axes>(object, effect.position().address());

  const std::uint32_t instance = effect.sprite_instance().get();
  // A result of 0 ends the effect: clearing the mark lets a new hit start another, and the 3D
  // object is not drawn on this last call.
  if (game_call<GameFn::sprite_instance_draw>(instance) == 0) {
    game_call<GameFn::sprite_instance_free>(instance);
    effect.sprite_instance().set(0);
    ship.hit_effect_running().set(0);
  } else if (kCurrentSpaceScreen.get() == kMode7SpaceScreen) {
    game_call<GameFn::draw_object_3d>(object);
  }
}

// The ship must already have its hit-effect object, since the file's address goes straight into
// it. A failed load stores 0, which ship_free_hit_sprites passes over.
void ship_load_hit_sprites(std::uint32_t ship_address, std::uint32_t name) {
  const SpacePictureObject effect = effect_of(ShipRecord(ship_address));
  const SpaceSpriteFile file(game_call<GameFn::space_load_sprite_file>(name));
  effect.sprite_file().set(file.address());
  if (file.address() == 0) return;
  file.period().set(0);
  game_call<GameFn::space_decode_sprite_frames>(file.address(), kDecodeLabel);
  file.period().set(kHitSpritePeriod);
}

void ship_free_hit_sprites(std::uint32_t ship_address) {
  // The file's address is read from the hit-effect object, so this must run before that object is
  // released.
  const std::uint32_t file = effect_of(ShipRecord(ship_address)).sprite_file().get();
  if (file != 0) game_call<GameFn::space_free_sprite_file>(file);
}
