/*
 * Turns one fire order into a set of waiting shots. ship_fire_projectile checks that the ship may
 * fire, picks the launcher, takes the ammunition and tests the distance. A Volley then carries the
 * result to launch_shots, which fills one table entry per shot, and to finish_volley, which marks
 * the attack and asks for camera and sound. Nothing moves here: the per-frame update in
 * projectile_flight.cpp flies a shot once its launch time is reached. Both sides share the shot
 * table and its in-flight count, so a claimed entry and the count must change together.
 */
#include "game/space/weapons/projectile_fire.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "game/binding/game_function.h"
#include "game/debug/general_routines.h"
#include "game/render3d/maths_data.h"
#include "game/records/vector_records.h"
#include "game/records/game_clock.h"
#include "game/shell/small_routines.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/weapons/shot_table.h"
#include "game/space/weapons/weapon_attacks.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/x87_convert.h"

namespace {

constexpr std::uint8_t kMayFireProjectiles = 0x04;  // flag byte 1
// Set by may_fire when the staged kind is asked to fire outside its firing stage.
constexpr std::uint8_t kHeldFire = 0x10;            // flag byte 3

// A ship of this kind fires only at this stage of its part-visibility step.
constexpr std::uint8_t kStagedKind = 9;
constexpr std::int32_t kFiringStage = 6;

// The other ships' launcher systems follow their launcher numbers.
constexpr std::int32_t kLauncherSystemOffset = 4;

// Sound effects.
constexpr std::int32_t kStockLaunchEffect = 26;
constexpr std::int32_t kEmptyLauncherEffect = 32;
constexpr std::int32_t kPlayerVolleyEffect = 34;
constexpr std::int32_t kPlayerVolleyDelay = 145;
constexpr std::int32_t kTooCloseEffect = 39;
constexpr std::uint32_t kLaunchSoundKind = 1;
constexpr std::int32_t kLaunchSoundGroup = 8;

constexpr std::int32_t kVolleyShotPriority = 0x4000;

// Shots.
constexpr float kFallbackSpeed = 525.0F;
constexpr std::int32_t kShotLifetime = 11649;
// Guidance begins when this delay has passed, or sooner if the shot comes within its homing
// distance.
constexpr std::int32_t kGuidedHomingDelay = 582;
constexpr std::int32_t kUnguidedHomingDelay = 1600;
constexpr std::int32_t kLaunchGap = 40;
constexpr std::int32_t kLaunchGapSpread = 30;
constexpr std::uint32_t kStartScatter = 3;
constexpr std::uint8_t kComputerShotKind = 1;

// Constants and texts of the game's data.
constexpr std::uint32_t kMinimumDistance = 0x4FBC73;  // f32
constexpr std::uint32_t kHomingFactor = 0x4FBCCC;     // f64
constexpr std::uint32_t kLaunchSoundLimit = 0x4FBCD4;  // f64
constexpr std::uint32_t kLaunchSoundFade = 0x4FBCDC;   // f64
constexpr std::uint32_t kFadedTargetFormat = 0x4FBC77;

// The speed a shot leaves with: the attacker's speed made non-negative plus
// an addend, or the fallback when that sum is not above a threshold.
struct SpeedRule {
  // Where addend and threshold share an address, the sum can pass only if the ship's speed is not
  // 0.
  std::uint32_t format, addend, threshold;  // the f32 at both addresses
};
constexpr SpeedRule kSecondLauncherAhead = {0x4FBC9A, 0x4FBCA0, 0x4FBCA4};
constexpr SpeedRule kSecondLauncherBack = {0x4FBCA8, 0x4FBCAE, 0x4FBCAE};
constexpr SpeedRule kFirstLauncherAhead = {0x4FBCC1, 0x4FBCC8, 0x4FBCC8};
constexpr SpeedRule kFirstLauncherBack = {0x4FBCB2, 0x4FBCB9, 0x4FBCBD};

// Speed 0 counts as back for the second launcher but as ahead for the first.
const SpeedRule& speed_rule(std::int32_t side, float speed) {
  if (side == kSecondLauncher) return speed > 0.0F ? kSecondLauncherAhead : kSecondLauncherBack;
  return speed >= 0.0F ? kFirstLauncherAhead : kFirstLauncherBack;
}

std::int32_t shot_speed(const ShipRecord& attacker, std::int32_t side) {
  const float speed = attacker.readout_value().get();
  const SpeedRule& rule = speed_rule(side, speed);
  game_call<GameFn::debug_printf>(rule.format);
  const float sum = x87_float_sum(std::fabs(static_cast<long double>(speed)), rdf32(rule.addend));
  // For a ship at rest, both launchers get a rule whose addend and threshold are the same value.
  // The sum then equals the threshold, fails the strict comparison, and the shot leaves at 525.
  const float chosen = sum > rdf32(rule.threshold) ? sum : kFallbackSpeed;
  return x87_truncate<std::int32_t>(chosen);
}

// The volley: who fires at whom from which launcher, and the fan of its
// headings.
struct Volley {
  ShipRecord attacker, target;
  std::int32_t side;
  bool player;
  // heading_offset belongs to the next shot; aim_shot adds heading_step after each one, so the
  // shots must be aimed in order and exactly once.
  std::int32_t shots, heading_offset, heading_step;
};

// The start point: launch point 0 turned by the attacker, plus the
// attacker's position and 0 to 3 whole units on each axis.
void place_shot(const SpaceShot& shot, const ShipRecord& attacker) {
  // This writes the turned offset straight into the shot's position, which is why the loop below
  // adds to each coordinate instead of replacing it.
  game_call<GameFn::ship_mount_offset>(attacker.address(), shot.position().address(), 0);
  for (std::uint32_t axis = 0; axis < 3; ++axis) {
    const long double scatter = random_draw(kStartScatter);
    const GuestField<float> coordinate = shot.position().component(axis);
    coordinate.set(x87_float_sum(scatter + attacker.position().component(axis).get(),
                                 coordinate.get()));
  }
}

void aim_shot(const SpaceShot& shot, Volley& volley) {
  const AngleTriple angles = volley.attacker.angles();
  // The second launcher fires backward: half a turn of pitch reverses the direction while the
  // heading stays that of the ship.
  const std::uint32_t pitch_turn = volley.side == kSecondLauncher ? kHalfTurn : 0;
  // Unsigned arithmetic lets a negative offset wrap, and the mask brings it back into 14 bits:
  // heading 20 with offset -50 becomes 16354.
  const std::uint32_t heading =
      angles.angle(0).get() + static_cast<std::uint32_t>(volley.heading_offset);
  volley.heading_offset += volley.heading_step;
  shot.angles().angle(0).set(heading & kAngleMask);
  shot.angles().angle(1).set((angles.angle(1).get() + pitch_turn) & kAngleMask);
  shot.angles().angle(2).set(angles.angle(2).get() & kAngleMask);
}

// Two draws: frame 0 is the likelier start.
void start_animation(const SpaceShot& shot, const ShipRecord& attacker) {
  // The shots of a ship share its one sprite instance, so each shot keeps its own frame number and
  // the flight code writes it into the instance before drawing.
  const SpriteInstance instance(attacker.sprite_instance().get());
  shot.sprite_instance().set(instance.address());
  const std::int32_t frames = SpaceSpriteFile(instance.file().get()).frame_count().get();
  shot.frame_count().set(frames);
  const std::int32_t first = random_draw(frames - 1);
  shot.frame().set(first > 0 ? random_draw(frames - 1) : 0);
}

void time_shot(const SpaceShot& shot, std::int32_t index) {
  shot.expiry().set(game_clock_after(kShotLifetime));
  // Reads the shot's kind, so the kind has to be stored before this runs.
  shot.homing_time().set(game_clock_after(shot.kind().get() != kUnguidedShot ? kGuidedHomingDelay
                                                                              : kUnguidedHomingDelay));
  // The gap of 40 to 70 is drawn anew for each shot and multiplied by its index. Shot 0 may leave
  // at once, shot 2 after 80 to 140 and shot 3 after 120 to 210, so neighbours can swap order.
  const std::int32_t gap = random_draw(kLaunchGapSpread) + kLaunchGap;
  shot.launch_time().set(game_clock_after(static_cast<std::int32_t>(
      static_cast<std::uint32_t>(index) * static_cast<std::uint32_t>(gap))));
}

// The first free entry, counted in flight; none while 99 are in flight or
// when the count and the table disagree.
std::optional<SpaceShot> take_free_entry() {
  if (kSpaceShotsInFlight.get() >= static_cast<std::int32_t>(SpaceShot::kMostInFlight))
    return std::nullopt;
  for (std::uint32_t index = 0; index < SpaceShot::kTableEntries; ++index) {
    const SpaceShot shot = space_shot(index);
    if (shot.in_use().get() != 0) continue;
    // Only the count is raised here. The caller must set in_use before asking again, or the same
    // entry would be handed out twice.
    kSpaceShotsInFlight.set(kSpaceShotsInFlight.get() + 1);
    return shot;
  }
  return std::nullopt;
}

void launch_shots(Volley& volley) {
  const ShipRecord& attacker = volley.attacker;
  for (std::int32_t i = 0; i < volley.shots; ++i) {
    const std::optional<SpaceShot> entry = take_free_entry();
    // With no entry left the rest of the volley is dropped; its ammunition stays spent, and
    // finish_volley still runs.
    if (!entry) return;
    const SpaceShot& shot = *entry;
    shot.in_use().set(1);
    shot.shooter().set(attacker.address());
    shot.speed().set(shot_speed(attacker, volley.side));
    // The launch distance times a factor: guidance may start early once the shot is nearer to its
    // target than this.
    shot.homing_distance().set(x87_truncate<std::int32_t>(
        static_cast<long double>(weapon_distance(attacker.position(), volley.target.position())) *
        rdf64(kHomingFactor)));
    place_shot(shot, attacker);
    aim_shot(shot, volley);
    start_animation(shot, attacker);
    // A player's shot takes its kind from the setting, any other ship's shot is always kind 1.
    // time_shot depends on this value.
    shot.kind().set(volley.player ? kCategory12On.get() : kComputerShotKind);
    shot.target().set(volley.target.address());
    shot.object().set(attacker.projectile_object().get());
    time_shot(shot, i);
  }
}

std::uint32_t launch_volume(const ShipRecord& attacker) {
  const long double away = camera_distance(attacker);
  if (away > rdf64(kLaunchSoundLimit)) return 0;
  const long double fade = rdf64(kLaunchSoundFade);
  // The volume falls linearly with camera distance: full at 0, half at half the fade distance. The
  // cast to a signed integer makes the product truncate toward zero.
  return static_cast<std::uint32_t>(x87_truncate<std::int32_t>(
      (fade - away) / fade * static_cast<std::int32_t>(rd32(kSoundVolume))));
}

void finish_volley(const Volley& volley) {
  const ShipRecord& attacker = volley.attacker;
  const ShipRecord& target = volley.target;
  mark_attack(attacker, target, volley.player);
  game_call<GameFn::camera_request_shot>(attacker.address(), 0,
                                         attacker.selection().get() | kVolleyShotPriority);
  if (volley.player)
    game_call<GameFn::sound_schedule_effect>(kPlayerVolleyEffect, kPlayerVolleyDelay, 0);
  // A sound of 0 means the ship has none for launching, and the call is skipped.
  if (const std::uint32_t sound = attacker.sound(1).get(); sound != 0)
    game_call<GameFn::sound_play_effect_kind>(sound, kLaunchSoundKind, kLaunchSoundGroup, 0,
                                              launch_volume(attacker));
}

bool computer_controls_player() {
  return Mode7Screen(kMode7ScreenPointer.get()).computer_control().get() != 0;
}

GaugeItem launcher_item(std::int32_t launcher) {
  return GaugeItem(Mode7Screen(kMode7ScreenPointer.get()).gauge_items().get() +
                   GaugeItem::kBytes * static_cast<std::uint32_t>(launcher));
}

// The player's volley from the launcher's ammunition, which both the gauge
// item and its system count; 0 or less when it is empty.
std::int32_t take_player_volley(std::int32_t side) {
  const GaugeItem item = launcher_item(side);
  // The first value is what is left and the second caps one volley: with 5 left and a cap of 2,
  // two shots go and 3 remain. Gauge item and system are lowered by the same amount to stay in
  // step.
  const std::int32_t shots = std::min(item.first_value().get(), item.second_value().get());
  item.first_value().set(item.first_value().get() - shots);
  const ShipSystem system(item.system().get());
  system.value().set(system.value().get() - shots);
  return shots;
}

// The ship's projectile stock: the first setting of its energy store.
GuestField<std::int32_t> projectile_stock(const ShipSystemSet& systems) {
  return systems.regulators().store_setting(0);
}

// Another ship's volley from its stock: 0 when it does not fire.
std::int32_t take_stock_volley(const ShipRecord& attacker, std::int32_t side) {
  const ShipSystemSet systems(attacker.systems().get());
  const GuestField<std::int32_t> stock = projectile_stock(systems);
  // With the option at 2 the draw asks for 2 to 6 shots, and a stock of 3 limits that to 3.
  const std::int32_t shots = std::min(random_draw(2 * kComputerControlOption.get()) + 2, stock.get());
  const auto launcher = static_cast<std::uint32_t>(side + kLauncherSystemOffset);
  // Launcher 6 is system 10 and launcher 7 is system 11. This test comes before the stock is
  // lowered, so a launcher system at 0 costs no ammunition and makes no sound.
  if (systems.system(launcher).value().get() == 0 || shots == 0) return 0;
  stock.set(stock.get() - shots);
  game_call<GameFn::sound_play_effect>(kStockLaunchEffect, 0);
  return shots;
}

void sound_empty_launchers() {
  // One empty launcher stays silent; the effect needs both at 0 and a player who is not under
  // computer control.
  if (launcher_item(kFirstLauncher).first_value().get() == 0 &&
      launcher_item(kSecondLauncher).first_value().get() == 0 && !computer_controls_player())
    game_call<GameFn::sound_play_effect>(kEmptyLauncherEffect, 0);
}

// Whether the ship may fire at its target now; a staged ship out of stage
// holds its fire.
bool may_fire(const ShipRecord& attacker, const ShipRecord& target) {
  // The address tests come first because the later conditions read fields of these records.
  if (attacker.address() == 0 || target.address() == 0 || attacker.systems().get() == 0 ||
      (attacker.flag_byte(1).get() & kMayFireProjectiles) == 0)
    return false;
  if (attacker.kind().get() == kStagedKind && attacker.part_stage().get() != kFiringStage) {
    attacker.flag_byte(3).set(attacker.flag_byte(3).get() | kHeldFire);
    return false;
  }
  return target.removed().get() == 0 && attacker.fade_level().get() != kShipFullyFaded;
}

// Called before the ammunition and distance checks, so a target of the answering kind fires its
// beams even if no shot of the player's leaves.
void answer_with_beams(const ShipRecord& player, const ShipRecord& target) {
  if (target.kind().get() != kAnsweringShipKind) return;
  schedule_answer_events(player);
  game_call<GameFn::ship_fire_beams>(target.address());
}

}  // namespace

void ship_fire_projectile(std::uint32_t attacker_address, std::int32_t /*kind*/,
                          std::int32_t spread) {
  const ShipRecord attacker(attacker_address);
  // The target is read only from a real attacker; address 0 yields target 0, which may_fire turns
  // down.
  const ShipRecord target(attacker_address != 0 ? attacker.target().get() : 0);
  if (!may_fire(attacker, target)) return;
  if (kSpacePanelsLocked.get() == 0) game_call<GameFn::space_lock_panels>();

  const bool player = attacker.kind().get() == kPlayerShipKind;
  if (player) answer_with_beams(attacker, target);
  const auto side = static_cast<std::int32_t>(
      game_call<GameFn::ship_launcher_side>(attacker_address, target.address()));
  std::int32_t shots = 0;
  if (player) {
    shots = take_player_volley(side);
    if (shots <= 0) {
      sound_empty_launchers();
      return;
    }
  } else {
    shots = take_stock_volley(attacker, side);
    if (shots == 0) return;
  }

  // The volley has already been taken from the ammunition here, so stopping for distance still
  // uses it up.
  if (weapon_distance(attacker.position(), target.position()) < rdf32(kMinimumDistance)) {
    if (player && !computer_controls_player())
      game_call<GameFn::sound_play_effect>(kTooCloseEffect, 0);
    return;
  }

  Volley volley{attacker, target, side, player, shots, 0, 0};
  // A single shot flies straight ahead, and the division by shots - 1 needs at least two.
  if (shots >= 2) {
    const std::int32_t player_spread = kVolleySpread.get();
    const std::int32_t fan = player && player_spread > 0 ? player_spread : spread;
    if (fan > 0) {
      // Three shots over a fan of 100 get offsets -50, 0 and 50. Four get a step of 33, hence -50,
      // -17, 16 and 49, as the division drops the remainder.
      volley.heading_offset = -(fan >> 1);
      volley.heading_step = fan / (shots - 1);
    }
  }
  // Only the low byte of the result counts. A faded-out target is merely reported, and the volley
  // still leaves.
  if (game_call<GameFn::ship_is_faded_out>(target.address()) & 0xFF)
    game_call<GameFn::debug_printf>(kFadedTargetFormat);
  launch_shots(volley);
  finish_volley(volley);
}

// Only bit 1 decides: code 6 selects the second launcher, code 5 the first.
std::int32_t ship_launcher_side(std::uint32_t ship, std::uint32_t other) {
  const auto code = static_cast<std::int32_t>(game_call<GameFn::ship_reference_points>(
      ship, ShipRecord(other).position().address()));
  return (code & 2) != 0 ? kSecondLauncher : kFirstLauncher;
}

// The result is an offset from the ship, without its position; place_shot adds that afterwards.
void ship_mount_offset(std::uint32_t ship_address, std::uint32_t out, std::int32_t index) {
  const ShipRecord ship(ship_address);
  GuestFrame frame(Matrix3::kBytes);
  const AngleTriple angles = ship.angles();
  game_call<GameFn::matrix_from_angles>(angles.angle(0).get(), angles.angle(1).get(),
                                        angles.angle(2).get(), frame.address());
  game_call<GameFn::transform_vector>(
      out, ship.launch_point(static_cast<std::uint32_t>(index)).address(), frame.address());
}
