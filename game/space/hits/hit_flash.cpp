/*
 * Runs a ship's hit flash from loading its sprites to freeing the finished instance. Loading fills
 * the effect file slots, which must happen before a flash can start; starting picks a slot, hangs
 * a new sprite instance on the ship's picture object and sets the ship's running mark. The step
 * then draws and moves that object once per call until the draw reports the end, when it frees the
 * instance and clears the mark so that another flash can start.
 */
#include "game/space/hits/hit_flash.h"

#include "game/binding/game_function.h"
#include "game/debug/general_routines.h"
#include "game/space/hits/hit_steps.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/sound/space_sound_effects.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"

namespace {

// The names of the effect sprite files in the game's data.
constexpr std::uint32_t kEffectSpriteNames = 0x565874;

// Texts of the game's data.
constexpr std::uint32_t kEffectDecodeLabel = 0x4F9673;
constexpr std::uint32_t kInstanceTag = 0x4F9570;
constexpr std::uint32_t kFlashSequenceName = 0x4F95CD;
// The flash sound's name; its first character is the sound's digit.
constexpr std::uint32_t kFlashSoundName = 0x4F9564;
constexpr std::int32_t kFlashSoundDigits = 4;
constexpr std::int32_t kFlashSoundGroup = 8;
constexpr std::uint8_t kFlashSoundTakesOver = 1;

// The four words go to debug_printf in this order, the format first and the other three as its
// arguments.
struct Trace {
  std::uint32_t format, text, source, line;
};
constexpr Trace kNoEffectFile = {0x4F9656, 0x4F962F, 0x4F961F, 268};
constexpr Trace kNoFlashInstance = {0x4F95B0, 0x4F958D, 0x4F957D, 195};
constexpr Trace kFlashWithoutInstance = {0x4F9602, 0x4F95E6, 0x4F95D6, 219};

// Bits 3 and 4 of the flags: the first is also the hit effect's mark.
constexpr std::uint8_t kFlashStarted = kShipHitEffectStarted | 0x10;

void trace(const Trace& t) { game_call<GameFn::debug_printf>(t.format, t.text, t.source, t.line); }

// Frames count from 0, so a sequence of 12 frames ends on frame 11.
bool shows_last_frame(const SpriteInstance& instance) {
  const SpaceSpriteFile sequence(instance.file().get());
  return instance.frame().get() == sequence.frame_count().get() - 1;
}

}  // namespace

void space_load_effect_sprites() {
  for (std::uint32_t i = 0; i < kEffectSpriteFiles; ++i) {
    // The table holds 4-byte addresses of the names, not the names themselves.
    const std::uint32_t file =
        game_call<GameFn::space_load_sprite_file>(rd32(kEffectSpriteNames + 4 * i));
    effect_sprite_file(i).set(file);
    if (file == 0) trace(kNoEffectFile);
    game_call<GameFn::space_decode_sprite_frames>(file, kEffectDecodeLabel);
    // Polling after each file keeps a request from waiting until the whole set is loaded.
    rt_poll_if_requested();
  }
}

void ship_spawn_effect_sprite(std::uint32_t ship_address) {
  const ShipRecord ship(ship_address);
  // A second hit must not replace a running instance: the picture object holds the pointer that
  // the step later frees.
  if (ship.flash_running().get() != 0) return;
  ship.flag_byte(0).set(ship.flag_byte(0).get() | kFlashStarted);
  const SpacePictureObject flash(ship.picture_object().get());
  // Draws include their upper end, hence the minus one: 0 to 3 for four files.
  const auto file = static_cast<std::uint32_t>(random_draw(kEffectSpriteFiles - 1));
  const std::uint32_t instance = game_call<GameFn::sprite_instance_create>(
      effect_sprite_file(file).get(), kInstanceTag, kInstanceTag);
  // Stored before the test, so after a failure the slot holds 0, which the step recognises as no
  // instance.
  flash.sprite_instance().set(instance);
  if (instance == 0) {
    trace(kNoFlashInstance);
    ship.flash_running().set(0);
    return;
  }
  game_call<GameFn::sprite_instance_set_sequence>(flash.object_pointer().get(), instance,
                                                  kFlashSequenceName);
  // Writes the digit, '0' to '4', over the first character of the name in game memory; this must
  // come before the play call, which is given that same name.
  wr8(kFlashSoundName, static_cast<std::uint8_t>('0' + random_draw(kFlashSoundDigits)));
  game_call<GameFn::sound_play_effect_kind>(
      kFlashSoundName, static_cast<std::uint32_t>(SpaceSoundKind::stream), kFlashSoundGroup,
      kFlashSoundTakesOver, game_call<GameFn::get_sound_volume_2>());
  flash.position().set(ship.position().get());
  // Set last, once instance, sequence and position are in place.
  ship.flash_running().set(1);
}

void ship_hit_flash_step(std::uint32_t ship_address) {
  const ShipRecord ship(ship_address);
  const SpacePictureObject flash(ship.picture_object().get());
  const SpriteInstance instance(flash.sprite_instance().get());
  if (instance.address() == 0) {
    trace(kFlashWithoutInstance);
    ship.flash_running().set(0);
    return;
  }
  if (game_call<GameFn::sprite_instance_draw>(instance.address()) == 0) {
    game_call<GameFn::sprite_instance_free>(instance.address());
    // Clearing the slot along with the mark keeps the freed instance from being drawn or freed
    // again.
    flash.sprite_instance().set(0);
    ship.flash_running().set(0);
    return;
  }
  // Runs on each step that still shows the last frame, so a slow sequence can mark several faces.
  if (shows_last_frame(instance)) mark_random_face(ship);
  game_call<GameFn::effect_object_move>(flash.address());
  // On other screens the flash still advances, marks faces and moves, so it ends there too.
  if (kCurrentSpaceScreen.get() == kMode7SpaceScreen)
    game_call<GameFn::draw_object_3d>(flash.object_pointer().get());
}
