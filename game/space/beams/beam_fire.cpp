/*
 * Starts a ship's beam attack on its target and leaves its state in the guest records for the
 * later steps that run the beams. ship_fire_beams checks both ships, sets off the return fire or
 * the combat alert, takes one hit chance for the whole attack, tests the range and then tries the
 * mounts. Each started mount is marked as firing, draws its own hit or miss and raises the ship's
 * beams_in_flight, which must be back at 0 before the ship can attack again. The beam sounds, the
 * camera shot and the attack mark follow only when at least one mount started.
 */
#include "game/space/beams/beam_fire.h"


#include "game/binding/game_function.h"
#include "game/debug/general_routines.h"
#include "game/render3d/maths_data.h"
#include "game/records/vector_records.h"
#include "game/records/game_clock.h"
#include "game/shell/small_routines.h"
#include "game/space/scene/panel_records.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/weapons/weapon_attacks.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/x87_convert.h"

namespace {

constexpr std::uint8_t kHasBeams = 0x02;            // flag byte 1


// The combat alert: the profile it selects, and the launcher items of view
// 1 it fills.
constexpr std::int32_t kCombatProfile = 4;
constexpr std::uint32_t kAlertView = 1;
constexpr std::uint32_t kAlertElements[] = {43, 44};
constexpr std::int32_t kAlertVolley = 100;

// A mount of the player's ship starts while its panel picture shows this
// state.
constexpr std::int32_t kMountPictureIdle = 0;

// A computer-controlled mount starts only above this power.
constexpr std::int32_t kLeastMountPower = 25;
// How long a computer-controlled beam fires: a base and a spread per step
// of the option; a miss fires for about a second.
constexpr std::int32_t kBeamDuration = 873;
constexpr std::int32_t kDurationPerOption = 582;
constexpr std::int32_t kMissDuration = 291;
// The miss point's two angles before the mask: 1380 - 0..2688 and
// 690 - 0..1380.
constexpr std::int32_t kMissHeadingTop = 1380;
constexpr std::int32_t kMissHeadingSpan = 2688;
constexpr std::int32_t kMissPitchTop = 690;
constexpr std::int32_t kMissPitchSpan = 1380;

// Sound effects.
constexpr std::int32_t kOutOfRangeEffect = 40;
constexpr std::int32_t kMissEffect = 28;
constexpr std::int32_t kMissEffectDelay = 145;
constexpr std::int32_t kPlayerBeamEffect = 30;
constexpr std::int32_t kComputerBeamEffect = 26;
constexpr std::uint32_t kBeamSoundKind = 1;
constexpr std::int32_t kBeamSoundGroup = 8;

constexpr std::int32_t kAttackShotPriority = 0x4000;

// Constants and texts of the game's data.
constexpr std::uint32_t kBeamRange = 0x4FBD0E;        // f32
constexpr std::uint32_t kMissDistanceFactor = 0x4FBD26;  // f64
constexpr std::uint32_t kBeamSoundLimit = 0x4FBD2E;   // f64
constexpr std::uint32_t kBeamSoundFade = 0x4FBD36;    // f64
constexpr std::uint32_t kAnswerMessage = 0x4FBCF6;
constexpr std::uint32_t kSpriteLabel = 0x4FBD12;
constexpr std::uint32_t kBeamSequenceName = 0x4FBD1A;
// The factors of the hit chance, in the order the formula uses them.
constexpr std::uint32_t kChanceConstants[] = {0x4FBF6C, 0x4FBF74, 0x4FBF7C, 0x4FBF84,
                                              0x4FBF8C, 0x4FBF94, 0x4FBF9C, 0x4FBFA4};

// Numbers run from 1 to 8, so 1 reads the first entry; 0 would wrap to an index far outside the
// array.
long double chance_constant(std::uint32_t number) { return rdf64(kChanceConstants[number - 1]); }

// The sign removed as a comparison with 0 does: a NaN stays as it is.
float compared_magnitude(float value) { return value < 0.0F ? -value : value; }

Mode7Screen mode7() { return Mode7Screen(kMode7ScreenPointer.get()); }

GaugeItem player_item(std::uint32_t mount) {
  return GaugeItem(mode7().gauge_items().get() + GaugeItem::kBytes * mount);
}

// The player's first attack on a kind-6 ship makes it fire back at once;
// the ship's events follow a while later.
void answer_players_attack(const ShipRecord& target) {
  if (target.kind().get() != kAnsweringShipKind) return;
  const ShipRecord player(ShipList(kShipListPointer.get()).player().get());
  schedule_answer_events(player);
  // The nested call has the answering ship as attacker, so it takes the computer's branch of
  // ship_fire_beams and does not come back here. It returns at once while that ship's earlier
  // beams still run.
  game_call<GameFn::ship_fire_beams>(player.target().get());
}

// While the computer flies the player's ship, an attack on it switches the
// panel to combat: groups 1 and 2 on, full power, full volleys and the
// combat profile, until that profile runs with the groups on.
void raise_combat_alert() {
  if (mode7().computer_control().get() == 0) return;
  // Both have to hold for an early return: if the groups were switched off or another profile was
  // chosen since, the whole alert is set up again on the next attack.
  if (kCurrentSystemProfile.get() == kCombatProfile && kCategory12On.get() != 0) return;
  kCategory12On.set(1);
  game_call<GameFn::mode7_toggle_groups_1_2>(1);
  game_call<GameFn::mode7_panel_reset_values>(0);
  for (const std::uint32_t element : kAlertElements)
    GaugeItem(panel_element(mode7().panel(kAlertView), element).item().get())
        .second_value()
        .set(kAlertVolley);
  if (kCurrentSystemProfile.get() != kCombatProfile)
    game_call<GameFn::ship_select_system_profile>(kCombatProfile);
}

bool may_start(const ShipRecord& ship, const BeamMount& mount, std::uint32_t index) {
  const auto may_fire = [&] {
    return (game_call<GameFn::beam_mount_may_fire>(ship.address(), index) & 0xFF) != 0;
  };
  // A mount without a gauge is judged by its power system: a value of 25 refuses and 26 starts,
  // and no system at all refuses. A mount with a gauge needs both gauge values above 0. Either way
  // beam_mount_may_fire has to agree.
  if (mount.gauge().get() == 0) {
    if (!may_fire()) return false;
    const std::uint32_t system = mount.system().get();
    return system != 0 && ShipSystem(system).value().get() > kLeastMountPower;
  }
  const GaugeItem item(mount.gauge().get());
  return item.first_value().get() > 0 && item.second_value().get() > 0 && may_fire();
}

// The point beside the target that a missing beam sweeps, kept in view
// axes.
void aim_beside(const BeamMount& mount, const ShipRecord& target) {
  // A draw of 2000 gives -620; the mask folds such a negative heading onto a non-negative angle.
  // Both angles fall about evenly to either side of 0.
  const std::int32_t heading = (kMissHeadingTop - random_draw(kMissHeadingSpan)) & kAngleMask;
  const std::int32_t pitch = (kMissPitchTop - random_draw(kMissPitchSpan)) & kAngleMask;
  const float reach = static_cast<float>(static_cast<long double>(target.size().get()) *
                                         rdf64(kMissDistanceFactor));
  const Vec3f point = mount.miss_point();
  game_call<GameFn::angles_to_direction>(point.address(), reach,
                                         heading, pitch);
  // y is saved first because the next write replaces it in guest memory: (1, 2, 3) becomes (1, -3,
  // 2). The later beam step adds this point to the beam's end in the same axes.
  const float y = point.y().get();
  point.y().set(-point.z().get());
  point.z().set(y);
}

struct Attack {
  ShipRecord attacker, target;
  bool player;
  bool missed = false;
};

void start_mount(Attack& attack, const BeamMount& mount, std::uint32_t index,
                 std::int32_t chance) {
  const ShipRecord& ship = attack.attacker;
  // On the player's ship the gauge's second value goes into shot_length, and stop_time stays as it
  // was unless the beam misses; any other ship's mount gets a stop time at once, which a miss
  // replaces.
  if (attack.player)
    mount.shot_length().set(player_item(index).second_value().get());
  else
    mount.stop_time().set(game_clock_after(
        kBeamDuration + random_draw(kComputerControlOption.get() * kDurationPerOption)));
  const std::uint32_t instance = game_call<GameFn::sprite_instance_create>(
      ship.beam_sprite_file().get(), kSpriteLabel, kSpriteLabel);
  mount.sprite_instance().set(instance);
  if (instance != 0)
    game_call<GameFn::sprite_instance_set_sequence>(mount.beam_object().get(), instance,
                                                    kBeamSequenceName);
  // Misses count too, so this comes before the draw and its early return.
  ship.beams_in_flight().set(ship.beams_in_flight().get() + 1);
  // A chance of 30 hits on draws 0 to 29; a chance of 0 or less misses on every draw.
  if (random_draw(100) < chance) {
    mount.misses().set(0);
    return;
  }
  mount.misses().set(1);
  attack.missed = true;
  aim_beside(mount, attack.target);
  mount.stop_time().set(game_clock_after(kMissDuration));
}

void start_mounts(Attack& attack, std::int32_t chance) {
  const ShipRecord& ship = attack.attacker;
  const auto mounts = static_cast<std::uint32_t>(ship.beam_mount_count().get());
  for (std::uint32_t i = 0; i < mounts; ++i) {
    const BeamMount mount = ship.beam_mount(i);
    if (mount.firing().get() != 0) continue;
    // The damage step charges for the ticks since this stamp, so a stale one would bill the idle
    // time as well. A mount that is already firing was skipped above and keeps its own.
    mount.last_hit_time().set(static_cast<std::int32_t>(game_clock()));
    if (may_start(ship, mount, i)) mount.firing().set(1);
    if (mount.firing().get() != 0) start_mount(attack, mount, i, chance);
  }
}

// The beam sound fades with the camera's distance from the attacker.
std::int32_t beam_volume(const ShipRecord& attacker) {
  const long double away = camera_distance(attacker);
  if (away > rdf64(kBeamSoundLimit)) return 0;
  const long double fade = rdf64(kBeamSoundFade);
  const auto volume = static_cast<std::int32_t>(rd32(kSoundVolume));
  // Half way to the fade distance, a sound setting of 80 gives 40. The value is rounded to float
  // before its fraction is cut off.
  return x87_truncate<std::int32_t>(static_cast<float>((fade - away) / fade * volume));
}

void finish_attack(const Attack& attack) {
  const ShipRecord& attacker = attack.attacker;
  mark_attack(attacker, attack.target, attack.player);
  game_call<GameFn::sound_play_effect>(attack.player ? kPlayerBeamEffect : kComputerBeamEffect, 0);
  if (const std::uint32_t sound = attacker.sound(0).get(); sound != 0)
    game_call<GameFn::sound_play_effect_kind>(sound, kBeamSoundKind, kBeamSoundGroup, 0,
                                              beam_volume(attacker));
  game_call<GameFn::camera_request_shot>(attacker.address(), 0,
                                         attacker.selection().get() | kAttackShotPriority);
}

bool may_attack(const ShipRecord& attacker, const ShipRecord& target) {
  // Both addresses are tested first, so that the chain stops before it reads a field at guest
  // address 0.
  return attacker.address() != 0 && target.address() != 0 && target.removed().get() == 0 &&
         (game_call<GameFn::ship_is_faded_out>(target.address()) & 0xFF) == 0 &&
         attacker.fade_level().get() != kShipFullyFaded &&
         (attacker.flag_byte(1).get() & kHasBeams) != 0 && attacker.beams_in_flight().get() == 0;
}

}  // namespace

void ship_fire_beams(std::uint32_t ship) {
  const ShipRecord attacker(ship);
  const ShipRecord target(ship != 0 ? attacker.target().get() : 0);
  if (!may_attack(attacker, target)) return;
  Attack attack{attacker, target, attacker.kind().get() == kPlayerShipKind};
  if (attack.player) {
    // This runs before the range test, so an answering target is told to fire back even when the
    // player's own attack then ends as out of range.
    answer_players_attack(target);
  } else {
    if (attacker.kind().get() == kAnsweringShipKind)
      game_call_named_entry<GameFn::N_dbg_msg>(attacker.scene_index().get(), kAnswerMessage);
    raise_combat_alert();
  }
  const std::int32_t chance = game_call<GameFn::beam_hit_chance>(ship);
  if (kSpacePanelsLocked.get() == 0) game_call<GameFn::space_lock_panels>();

  // A distance that does not compare (a NaN) counts as in range.
  if (weapon_distance(attacker.position(), target.position()) > rdf32(kBeamRange)) {
    if (attack.player) {
      game_call<GameFn::sound_play_effect>(kOutOfRangeEffect, 0);
      return;
    }
    // A computer's ship out of range gives up silently, except one of the answering kind, which
    // goes on at any distance.
    if (attacker.kind().get() != kAnsweringShipKind) return;
  }
  start_mounts(attack, chance);
  if (attack.player && attack.missed)
    game_call<GameFn::sound_schedule_effect>(kMissEffect, kMissEffectDelay, 0);
  // may_attack required a count of 0, so a count still at 0 here means that no mount started.
  if (attacker.beams_in_flight().get() == 0) return;
  finish_attack(attack);
}

std::uint8_t beam_mount_may_fire(std::uint32_t ship_address, std::int32_t index) {
  const ShipRecord ship(ship_address);
  if (ship.kind().get() == kPlayerShipKind) {
    const PanelStatePicture picture(mode7().anim_items().get() +
                                    PanelStatePicture::kBytes * static_cast<std::uint32_t>(index));
    return picture.state().get() == kMountPictureIdle ? 1 : 0;
  }
  const std::uint32_t target = ship.target().get();
  if (target == 0) return 0;
  const auto code = static_cast<std::int32_t>(game_call<GameFn::ship_reference_points>(
      ship_address, ShipRecord(target).position().address()));
  // Bit 1 of the code picks the mount: codes 2, 3, 6 and 7 give mount 1, codes 0, 1, 4 and 5 mount
  // 0. A mount numbered 2 or higher is never chosen.
  return index == ((code >> 1) & 1) ? 1 : 0;
}

std::int32_t beam_hit_chance(std::uint32_t ship_address) {
  const ShipRecord ship(ship_address);
  const ShipRecord target(ship.target().get());
  const long double range = weapon_distance(ship.position(), target.position());
  const float speed = compared_magnitude(
      static_cast<float>(target.readout_value().get() / chance_constant(1)));
  const float size = static_cast<float>(target.size().get() / chance_constant(2) *
                                            chance_constant(3) +
                                        chance_constant(4));
  const long double near = chance_constant(5);
  const float closeness =
      static_cast<float>((near - range) / near * chance_constant(6) + chance_constant(7));
  // With a size of 0.8 and a closeness of 0.5, aim is 0.6; a speed of 0.5 then gives a chance of
  // 0.7 before the last factor. A speed of 0 gives 1 whatever the size and distance.
  const float aim = compared_magnitude(static_cast<float>(1.0L - static_cast<long double>(size) * closeness));
  const float chance = compared_magnitude(static_cast<float>(1.0L - static_cast<long double>(speed) * aim));
  return x87_truncate<std::int32_t>(chance * chance_constant(8));
}
