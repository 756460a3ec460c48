/*
 * Holds the small shared steps from which the hit routines are built: looking up a shield and the
 * systems behind it, pacing and posting messages, zeroing systems, and asking for sounds, damage
 * pictures and camera shots. Most work directly on game records, so their effects are seen at once
 * by the next step. Texts go to the panel held in a shared variable, which a hit routine sets
 * before it posts anything.
 */
#include "game/space/hits/hit_steps.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/debug/general_routines.h"
#include "game/records/game_clock.h"
#include "game/space/sound/space_sound_effects.h"
#include "game/space/ships/system_set_walk.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/machine_arithmetic.h"

namespace {

// The set's list heads, +40 to +72.
constexpr std::uint32_t kHitListIds = 9;
constexpr std::uint32_t kEntryWordsCleared = 2;

constexpr std::int32_t kTicksPerSecond = 291;
constexpr std::int32_t kMostFrameRate = 30;

constexpr std::int32_t kHitShotKind = 3;
constexpr std::int32_t kHitShotPriorityBit = 0x8000;
constexpr std::int32_t kEventsShotKind = 2;
constexpr std::int32_t kEventsShotPriorityBit = 0x40000;

// The player's hit samples stream on the effects' group, cutting in.
constexpr std::int32_t kHitSampleGroup = 8;
constexpr std::uint8_t kHitSampleTakesOver = 1;

}  // namespace

// With shields at ids 2, 5 and 9, side 1 gives id 5 and side 3 gives none.
std::optional<std::uint32_t> facing_shield_id(const ShipSystemSet& set, std::int32_t side) {
  std::int32_t seen = 0;
  for (std::uint32_t id = 0; id < system_count(set); ++id) {
    if (set.system(id).category().get() != kShieldCategory) continue;
    if (seen == side) return id;
    ++seen;
  }
  return std::nullopt;
}

std::uint32_t hit_list_behind(const ShipSystemSet& set, std::uint32_t id) {
  return id < kHitListIds ? set.hit_list(id).get() : 0;
}

HitMessageTime::HitMessageTime(Table table, std::int32_t scene_index)
    : time_(static_cast<std::int32_t>(game_clock())) {
  // The table has eight entries; an index outside 0 to 7 must not reach it, so the time then stays
  // in this object alone.
  if (scene_index >= 0 && scene_index < kEntries) {
    entry_ = table(static_cast<std::uint32_t>(scene_index));
    time_ = entry_->get();
  }
}

// Writes both the copy held here and the table entry, so the pause lasts beyond this hit.
void HitMessageTime::set(std::int32_t time) {
  time_ = time;
  if (entry_) entry_->set(time);
}

// A time equal to the clock is not yet due.
bool HitMessageTime::due() const { return game_clock_until(time_) < 0; }

void post_hit_text(std::uint32_t text) {
  game_call_named_entry<GameFn::N_dbg_msg>(kHitMessagePanel.get(), text);
}

void clear_system_entry(const ShipSystem& system) {
  const std::uint32_t entry = system.gauge_a().get();
  if (entry == 0) return;
  for (std::uint32_t word = 0; word < kEntryWordsCleared; ++word) wr32(entry + 4 * word, 0);
}

// The level replaces the old one instead of adding to it, and is not checked against the system's
// maximum; callers pass a fitting value.
void knock_out_system(const ShipSystem& system, std::int32_t level) {
  system.value().set(0);
  system.value2().set(0);
  system.level().set(level);
  clear_system_entry(system);
}

// Integer division: 10 ticks give 29, 5 give 58 cut to 30, and 300 give 0 raised to 1.
std::int32_t frame_rate_term() {
  const std::int32_t elapsed = SpaceFrameState::elapsed_ticks.get();
  return std::clamp(kTicksPerSecond / (elapsed != 0 ? elapsed : 1), 1, kMostFrameRate);
}

// The result stays within 0 to n but leans to the middle, and the division drops the remainder:
// draws of 5, 2 and 1 give 8 / 3 = 2.
std::int32_t mean_of_three_draws(std::int32_t n) {
  std::int32_t sum = 0;
  for (int i = 0; i < 3; ++i) sum = wrapping_add(sum, random_draw(n));
  return sum / 3;
}

bool is_player_ship(const ShipRecord& ship) { return ship.kind().get() == kPlayerShipKind; }

// Varies the sound without using up a random draw.
bool game_clock_is_odd() { return (game_clock() & 1) != 0; }

void play_hit_effect(std::int32_t id) {
  game_call<GameFn::sound_play_effect>(id, std::uint8_t{0});
}

void play_hit_sample(std::uint32_t odd_name, std::uint32_t even_name) {
  game_call<GameFn::sound_play_effect_kind>(
      game_clock_is_odd() ? odd_name : even_name, static_cast<std::uint32_t>(SpaceSoundKind::stream),
      kHitSampleGroup, kHitSampleTakesOver, game_call<GameFn::get_sound_volume_2>());
}

void mark_random_face(const ShipRecord& ship) {
  const ShipPartPictureSet parts(ship.model_parts().get());
  if (parts.address() == 0) return;
  // Faces count from 0 and the draw includes its upper end, so 6 parts give faces 0 to 5.
  const std::int32_t face = random_draw(wrapping_sub(parts.count().get(), 1));
  game_call<GameFn::ship_attach_damage_picture>(ship.address(), face);
}

void request_hit_shot(const ShipRecord& ship) {
  // The priority bit is added to the ship's selection value, whose own bits are passed on as well.
  game_call<GameFn::camera_request_shot>(ship.address(), kHitShotKind,
                                         ship.selection().get() | kHitShotPriorityBit);
}

void request_events_shot(const ShipRecord& ship) {
  game_call<GameFn::camera_request_shot>(ship.address(), kEventsShotKind,
                                         ship.selection().get() | kEventsShotPriorityBit);
}

void react_to_hit(const ShipRecord& ship) {
  game_call<GameFn::ship_react_by_condition>(ship.address());
}
