/*
 * Moves a ship ahead within the battle, or refuses when its systems or flags do not allow it. The
 * ship's state is measured once into a WarpPower, which decides between refusal and jump and also
 * gives the jump length. A jump then runs in a fixed order: sound and fade, movie, palettes and
 * sprites, the move itself, the drain of the systems, and the picture after arrival. The
 * measurement has to come before the drain, because the drain zeroes values that it reads.
 */
#include "game/space/command/warps.h"

#include <array>
#include <cstdint>

#include "game/binding/game_function.h"
#include "game/records/code_word_flags.h"
#include "game/records/ui_control.h"
#include "game/movies/movie_catalogue.h"
#include "game/records/sprite_record.h"
#include "game/records/game_clock.h"
#include "game/shell/memory.h"
#include "game/space/command/command_records.h"
#include "game/space/command/warp_steps.h"
#include "game/starmap/database/journey_start.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/machine_arithmetic.h"
#include "runtime/machine/x87_convert.h"

namespace {

// Systems of the warp drive: their values take part in the warp power, and
// the warp drains them.
constexpr std::uint32_t kDrainedSystems[] = {32, 34, 33, kWarpCoilA, kWarpCoilB};
constexpr std::int32_t kLeastJumpCoilValue = 200;
constexpr std::int32_t kLeastPercentage = 25;
// Below this, the refusal names the percentage's systems too.
constexpr std::int32_t kWeakPercentage = 50;

// The game's texts of a refusal to the player.
constexpr std::uint32_t kJumpRefusedText = 0x4FC48C;
constexpr std::uint32_t kFirstGroupWeakText = 0x4FC4A0;
constexpr std::uint32_t kSecondGroupWeakText = 0x4FC4C4;

constexpr std::int32_t kWarpEffect = 113;
constexpr std::int32_t kFadeOutTarget = 2;
constexpr std::uint32_t kFadeOutFlags = 2;
// Departure movies are catalogue numbers from this one on.
constexpr std::int32_t kFirstDepartureMovie = 21;

// The game's resources of the warp: its palette half, and the palettes of
// the sprites and of the screen after the jump.
constexpr std::uint32_t kWarpPaletteHalf = 0x4FC4E6;
constexpr std::uint32_t kSpritePalette = 0x4FC4F3;
constexpr std::uint8_t kSpritePaletteFlags = 33;
constexpr std::uint32_t kArrivalPalette = 0x4FC55F;
constexpr std::uint8_t kArrivalPaletteFlags = 97;
constexpr std::int32_t kWarpScreenRight = 639, kWarpScreenBottom = 479;

// The three warp sprites: name, allocation text and layer.
struct WarpSprite {
  std::uint32_t name;
  std::uint32_t source;
  std::int32_t layer;
};
constexpr std::array<WarpSprite, 3> kWarpSprites = {{
    {0x4FC511, 0x4FC4FD, -2000},
    {0x4FC532, 0x4FC51E, -1500},
    {0x4FC552, 0x4FC53E, -1500},
}};
// The sprites show for about three seconds.
constexpr std::int32_t kSpriteShowTime = 873;

// f32 of the game's data: a ship nearer than this to the first ship of the
// list keeps the panels locked after the jump.
constexpr std::uint32_t kNearShipDistance = 0x4FC56A;

// The percentages stay beside the verdict because a refusal needs them again to choose its texts.
struct WarpPower {
  std::int32_t first_percentage;
  std::int32_t second_percentage;
  bool can_warp;
  std::int32_t power;
};

WarpPower measure_warp_power(const ShipRecord &ship) {
  const ShipSystemSet systems(ship.systems().get());
  const bool player = ship.kind().get() == kPlayerShipKind;
  const std::uint32_t set = systems.address();
  // The player's ship and the others take their percentages from different system groups, but the
  // coil ids below are the same for both.
  const auto first =
      static_cast<std::int32_t>(player ? game_call<GameFn::ship_pct_systems_32_34>(set)
                                       : game_call<GameFn::ship_pct_systems_17_19>(set));
  const auto second =
      static_cast<std::int32_t>(player ? game_call<GameFn::ship_pct_systems_27_31>(set)
                                       : game_call<GameFn::ship_pct_systems_15_16>(set));
  const std::int32_t coil_a = system_value(systems, kWarpCoilA);
  const std::int32_t coil_b = system_value(systems, kWarpCoilB);
  // The limits are inclusive: percentages of 25 and coils of 200 still pass. One failing condition
  // is enough to refuse.
  const bool can_warp = ship.removed().get() == 0 && (ship.flags().get() & kShipNoWarp) == 0 &&
                        first >= kLeastPercentage && second >= kLeastPercentage &&
                        coil_a >= kLeastJumpCoilValue && coil_b >= kLeastJumpCoilValue;
  // Summed unsigned so that an overflow wraps instead of being undefined. At the least values
  // allowed, 300 * 25 + 100 * 25 + 30 * (200 + 200) gives 22000.
  const std::uint32_t power =
      300u * static_cast<std::uint32_t>(first) + 100u * static_cast<std::uint32_t>(second) +
      30u * (static_cast<std::uint32_t>(coil_a) + static_cast<std::uint32_t>(coil_b));
  return {first, second, can_warp, static_cast<std::int32_t>(power)};
}

void refuse_jump(const ShipRecord &ship, const WarpPower &measured) {
  // A set code-word flag is used up by the refusal, together with its deadline, and this refusal
  // stays silent. The test precedes the check of the ship's kind, so it holds for other ships too.
  if (kFirstCodeWordTyped.get() != 0) {
    kFirstCodeWordTyped.set(0);
    kCodeWordDeadline.set(0);
    return;
  }
  if (ship.kind().get() != kPlayerShipKind) return;
  schedule_warp_refused_sounds();
  const std::int32_t panel = ship.scene_index().get();
  game_call_named_entry<GameFn::N_dbg_msg>(panel, kJumpRefusedText);
  // This limit lies above the 25 that a jump needs, so a group at 40 is named here although the
  // refusal came from another condition, such as a weak coil.
  if (measured.first_percentage < kWeakPercentage)
    game_call_named_entry<GameFn::N_dbg_msg>(panel, kFirstGroupWeakText);
  if (measured.second_percentage < kWeakPercentage)
    game_call_named_entry<GameFn::N_dbg_msg>(panel, kSecondGroupWeakText);
}

void play_departure_movie() {
  const std::int32_t count = kDepartureMoviesShown.get();
  // With a count of 0 or 1 no random number is drawn and the first departure movie, 21, plays.
  const std::int32_t choice =
      count <= 1 ? 0 : static_cast<std::int32_t>(game_call<GameFn::random_range>(count - 1));
  const GuestFrame name(movie_catalogue_name_bytes());
  game_call<GameFn::movie_catalogue_name_of>(kFirstDepartureMovie + choice, name.address());
  game_call_named_entry<GameFn::N_movie_play>(name.address());
}

// Returns 0 when the memory or the sprite could not be had; the show then goes on without that
// sprite.
std::uint32_t make_warp_sprite(const WarpSprite &plan) {
  const std::uint32_t block =
      game_call<GameFn::mem_alloc_2>(Sprite::kBytes, kNoAllocationKind, plan.source, kNoSourceLine);
  if (block == 0) return 0;
  const std::uint32_t sprite = game_call<GameFn::sprite_create>(block, plan.name, 0u);
  if (sprite == 0) return 0;
  game_call<GameFn::control_set_layer>(sprite, plan.layer);
  game_call<GameFn::sprite_show>(sprite);
  return sprite;
}

// The sprites over the screen until the clock has reached the end of their
// time, the dialog loop serving scene, sound and input meanwhile.
void show_warp_sprites() {
  std::array<std::uint32_t, kWarpSprites.size()> sprites{};
  for (std::size_t i = 0; i < kWarpSprites.size(); ++i)
    sprites[i] = make_warp_sprite(kWarpSprites[i]);
  const std::int32_t end = game_clock_after(kSpriteShowTime);
  while (true) {
    // The clock is tested after the dialog loop has run, so the sprites get at least one pass.
    game_call<GameFn::run_modal_dialog>(kScreenRoot, 0u);
    game_call_named_entry<GameFn::N_hr_flush>();
    if (game_clock_reached(end)) break;
    rt_poll_while_waiting();
  }
  // The index is unsigned, so it is tested before it is lowered: the loop visits 2, 1, 0 and stops
  // without wrapping. Sprites go in the reverse order of their creation.
  for (std::size_t i = sprites.size(); i-- > 0;) {
    if (sprites[i] == 0) continue;
    game_call<GameFn::mem_release>(game_call<GameFn::sprite_delete>(sprites[i], 0u));
  }
}

void jump_ahead(const ShipRecord &ship, std::int32_t power) {
  // The length is the power plus a quarter of it, with the shift dropping the fraction: 22000 +
  // 5500 = 27500.
  const auto length = static_cast<float>(static_cast<std::int32_t>(
      static_cast<std::uint32_t>(power) + static_cast<std::uint32_t>(power >> 2)));
  const GuestFrame offset(Vec3f::kBytes);
  game_call<GameFn::angles_to_direction>(offset.address(), length, ship.angles().angle(0).get(),
                                         ship.angles().angle(1).get());
  const Vec3f step(offset.address());
  // The offset is added to the present position, so the jump is relative to where the ship stands.
  for (std::uint32_t axis = 0; axis < 3; ++axis) {
    const GuestField<float> coordinate = ship.position().component(axis);
    coordinate.set(x87_float_sum(coordinate.get(), step.component(axis).get()));
  }
}

bool a_ship_near_the_first() {
  const ShipList ships(kShipListPointer.get());
  const std::uint32_t first = ShipRecord(ships.ship(0).get()).position().address();
  // Starts at 1 because the first ship's distance to itself is 0 and would count as near. With no
  // further ship in the list the answer is false.
  for (std::uint32_t index = 1; index < ships.ships_to_walk(); ++index) {
    const float distance = float_from_result(game_call<GameFn::vec3_distance>(
        ShipRecord(ships.ship(index).get()).position().address(), first));
    if (distance < rdf32(kNearShipDistance)) return true;
  }
  return false;
}

}  // namespace

void warp_jump(std::uint32_t ship_address) {
  const ShipRecord ship(ship_address);
  const WarpPower measured = measure_warp_power(ship);
  if (!measured.can_warp) {
    refuse_jump(ship, measured);
    return;
  }
  game_call<GameFn::sound_play_effect>(kWarpEffect, std::uint8_t{0});
  game_call<GameFn::fade_sound_and_palette>(kFadeOutTarget, kFadeOutFlags);
  game_call<GameFn::clear_screen>(0u);
  play_departure_movie();
  game_call<GameFn::clear_screen>(0u);

  // The warp's palette is in place before the sprites are made, since they are shown as soon as
  // they are created.
  apply_warp_palette_half(GameFn::N_dbg_warp, kWarpPaletteHalf);
  game_call<GameFn::apply_palette_resource>(kSpritePalette, kSpritePaletteFlags);
  game_call<GameFn::mark_rect_dirty>(0, 0, kWarpScreenRight, kWarpScreenBottom);
  show_warp_sprites();
  hand_warp_object_to_location();

  jump_ahead(ship, measured.power);
  const ShipSystemSet systems(ship.systems().get());
  // This leaves both coils at 0, below the 200 that a jump needs, so another jump is refused until
  // their values have risen again.
  for (const std::uint32_t id : kDrainedSystems) systems.system(id).value().set(0);

  game_call<GameFn::clear_screen>(0u);
  game_call<GameFn::apply_palette_resource>(kArrivalPalette, kArrivalPaletteFlags);
  game_call<GameFn::mark_rect_dirty>(0, 0, kWarpScreenRight, kWarpScreenBottom);
  SpaceFrameState::redraw_request.set(1);
  kSpaceSceneToStart.set(-1);
  // Tested after the move, so a jumping ship counts with its new position. When a ship is near,
  // the lock hold is left as it was.
  if (!a_ship_near_the_first()) {
    kPanelLockHold.set(0);
    game_call<GameFn::space_unlock_panels>();
  }
}
