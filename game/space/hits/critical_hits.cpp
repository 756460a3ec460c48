/*
 * Rolls six independent random events against one ship's system set, in a fixed order, and then
 * lets the ship react. The first five post a text and write knocked-out states straight into the
 * systems; the sixth destroys the ship. Several can fire in one call, and a later one overwrites
 * the down levels an earlier one wrote. Texts go to the current hit panel, so that must be set
 * before the call.
 */
#include "game/space/hits/critical_hits.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/debug/general_routines.h"
#include "game/space/hits/hit_steps.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/ships/system_set_walk.h"

namespace {

// Texts of the game's data.
constexpr std::uint32_t kShieldsDownText = 0x4F7FA2;
constexpr std::uint32_t kCategory1DownText = 0x4F7FBE;
constexpr std::uint32_t kAllSystemsText = 0x4F7FCE;
constexpr std::uint32_t kLastSystemText = 0x4F7FE8;
constexpr std::uint32_t kNextToLastSystemText = 0x4F7FFA;

constexpr std::int32_t kGateDraw = 30;
constexpr std::int32_t kGateReach = 40;
constexpr std::int32_t kLikelyEvent = 20;
constexpr std::int32_t kRareEvent = 15;

// Event A: one draw in nine per shield brings a random down level.
constexpr std::int32_t kShieldLevelDraw = 8;
constexpr std::int32_t kShieldLevelDrawn = 3;

constexpr std::int32_t kCategory1 = 1;
// Event C halves the down level, at random, of these categories.
constexpr std::array kLightlyHitCategories = {3, 4, 5, 6, 10, 13};

// The last two systems of the player's set and of any other.
constexpr std::uint32_t kPlayerLastSystem = 34;
constexpr std::uint32_t kOtherLastSystem = 19;

constexpr std::int32_t kPlayerShieldsDownEffect = 50;
constexpr std::int32_t kOtherShieldsDownEffect = 55;
constexpr std::int32_t kCategory1DownQueued = 41;
constexpr std::int32_t kPlayerAllSystemsEffect = 51;
constexpr std::int32_t kPlayerAllSystemsQueued = 52;
constexpr std::int32_t kOtherAllSystemsEffect = 54;
constexpr std::int32_t kLastSystemEffect = 73;

// Draws include both ends, 0 to 100, so a chance of 20 fires on 20 of 101 values.
bool event_fires(std::int32_t chance) { return random_draw(kPercentDraw) < chance; }

// At a frame-rate term of 30 the limit is 10, and 11 of the 31 possible draws pass; at a term of
// 10 or less the limit is at least 30, so the gate cannot fail.
bool passes_gate() {
  return random_draw(kGateDraw) <= kGateReach - frame_rate_term();
}

bool lightly_hit(const ShipSystem& system) {
  const std::int32_t category = system.category().get();
  for (const std::int32_t light : kLightlyHitCategories)
    if (category == light) return true;
  return false;
}

void shields_down(const ShipRecord& ship, const ShipSystemSet& set, bool player) {
  post_hit_text(kShieldsDownText);
  request_hit_shot(ship);
  play_hit_effect(player ? kPlayerShieldsDownEffect : kOtherShieldsDownEffect);
  for_each_system_in(set, kShieldCategory, [](const ShipSystem& shield) {
    // knock_out_system stores whatever level it is given, so the present one is passed back unless
    // the draw hits; the drawn replacement can be lower than the present level.
    std::int32_t level = shield.level().get();
    if (random_draw(kShieldLevelDraw) == kShieldLevelDrawn)
      level = random_draw(shield.level_max().get());
    knock_out_system(shield, level);
  });
}

void category1_down(const ShipRecord& ship, const ShipSystemSet& set, bool player) {
  post_hit_text(kCategory1DownText);
  // One face is marked per system found, and the same face may be drawn again.
  for_each_system_in(set, kCategory1, [&ship](const ShipSystem& system) {
    knock_out_system(system, system.level_max().get());
    mark_random_face(ship);
  });
  if (player) game_call<GameFn::sound_queue_effect>(kCategory1DownQueued, std::uint8_t{0});
}

void all_systems_down(const ShipRecord& ship, const ShipSystemSet& set, bool player) {
  post_hit_text(kAllSystemsText);
  request_hit_shot(ship);
  if (player) {
    play_hit_effect(kPlayerAllSystemsEffect);
    game_call<GameFn::sound_queue_effect>(kPlayerAllSystemsQueued, std::uint8_t{1});
  } else {
    play_hit_effect(kOtherAllSystemsEffect);
  }
  for_each_system(set, [&ship](const ShipSystem& system) {
    mark_random_face(ship);
    mark_random_face(ship);
    const std::int32_t most = system.level_max().get();
    // With a maximum of 9, a lightly hit system draws 0 to 4, while another goes straight to 9.
    knock_out_system(system, lightly_hit(system) ? random_draw(most >> 1) : most);
  });
}

// Knocks out one of the set's last two systems (`from_last` 0 or 1); an id
// the set does not have is left alone.
void last_system_down(const ShipRecord& ship, const ShipSystemSet& set, bool player,
                      std::uint32_t from_last, std::uint32_t text) {
  post_hit_text(text);
  request_hit_shot(ship);
  const std::uint32_t last =
      set.kind().get() == kPlayerShipKind ? kPlayerLastSystem : kOtherLastSystem;
  // The player's kind gives 34 or 33, other kinds 19 or 18.
  const std::uint32_t id = last - from_last;
  // Ids count from 0, so the count itself is already out of range. The text and the camera shot
  // have gone out by now even if no system matches.
  if (id < system_count(set)) {
    const ShipSystem system = set.system(id);
    knock_out_system(system, system.level_max().get());
  }
  if (player) play_hit_effect(kLastSystemEffect);
}

}  // namespace

void ship_critical_hit(std::uint32_t set_address, std::int32_t gated) {
  const ShipSystemSet set(set_address);
  const ShipRecord ship(set.owner().get());
  const bool player = is_players_set(set);
  // An ungated call skips the gate's draw altogether.
  if (gated != 0 && !passes_gate()) return;
  if (event_fires(kLikelyEvent)) shields_down(ship, set, player);
  if (event_fires(kLikelyEvent)) category1_down(ship, set, player);
  // Shields are not a lightly hit category, so one that kept its level in the shield event goes to
  // its maximum here.
  if (event_fires(kRareEvent)) all_systems_down(ship, set, player);
  // Coming after the event for all systems, this raises the last system to its full level even if
  // it drew a lighter one there.
  if (event_fires(kLikelyEvent)) last_system_down(ship, set, player, 0, kLastSystemText);
  if (event_fires(kLikelyEvent)) last_system_down(ship, set, player, 1, kNextToLastSystemText);
  if (event_fires(kRareEvent)) {
    request_events_shot(ship);
    game_call<GameFn::ship_destroy>(ship.address());
  }
  react_to_hit(ship);
}
