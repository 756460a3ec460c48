// The steps that the hit routines of the space scene share: finding the
// shield that faces a hit and the hit list behind it, the per-ship times
// that hold back repeated shield messages, the messages to the hit ship's
// panel, knocking systems out, the frame-rate term and the random draws.
#pragma once

#include <cstdint>
#include <optional>

#include "game/shell/guest_format.h"
#include "game/space/scene/space_scene_records.h"

// The category of the shields that absorb hits.
inline constexpr std::int32_t kShieldCategory = 7;
// The n of the percentage draws, `random_range`(100).
inline constexpr std::int32_t kPercentDraw = 100;

// The id of the `side`-th shield of `set` in id order (side 0 the first);
// none when the set has fewer, or for a negative side.
std::optional<std::uint32_t> facing_shield_id(const ShipSystemSet& set, std::int32_t side);
// The head of the hit list behind system `id`: a set holds lists for ids 0
// to 8 only, so a higher id has an empty one.
std::uint32_t hit_list_behind(const ShipSystemSet& set, std::uint32_t id);

// A ship's entry of one of the two hit-message time tables (eight scene
// indices each). A ship whose scene index has no entry keeps its time here
// only: it starts at the clock and is never stored, so no shield message is
// posted for it.
class HitMessageTime {
 public:
  using Table = GuestField<std::int32_t> (*)(std::uint32_t scene_index);
  // `table` is `hit_message_time` or `projectile_message_time`.
  HitMessageTime(Table table, std::int32_t scene_index);

  std::int32_t get() const { return time_; }
  void set(std::int32_t time);
  // Whether the time lies before the clock (compared as the clock wraps).
  bool due() const;

  static constexpr std::int32_t kEntries = 8;

 private:
  std::optional<GuestField<std::int32_t>> entry_;
  std::int32_t time_;
};

// `N_dbg_msg` of `text` to the panel of the ship being hit.
void post_hit_text(std::uint32_t text);
// The same for the text that sprintf makes of `format` and `words`, cut to
// the local buffer's size.
inline constexpr std::uint32_t kHitMessageBytes = 256;
template <typename... Words>
void post_hit_message(std::uint32_t format, Words... words) {
  const GuestFrame buffer(kHitMessageBytes);
  format_guest_words_into(buffer.address(), kHitMessageBytes, format, words...);
  post_hit_text(buffer.address());
}

// Clears the first two words of the system's 48-byte entry, when it has one.
void clear_system_entry(const ShipSystem& system);
// Value and second value 0, the entry cleared, the down level `level`.
void knock_out_system(const ShipSystem& system, std::int32_t level);

// About the frame rate: 291 over the frame's elapsed ticks, 1 to 30; an
// elapsed count of 0 (before the first frame of a view pass) counts as 1.
std::int32_t frame_rate_term();

// Three draws of `random_range`(n), their sum divided by 3.
std::int32_t mean_of_three_draws(std::int32_t n);

bool is_player_ship(const ShipRecord& ship);
// Clock parity picks between two alternatives of a sound.
bool game_clock_is_odd();
// `sound_play_effect` as the hit code calls it.
void play_hit_effect(std::int32_t id);
// The player's hit sample streamed by name, the first when the clock is odd.
void play_hit_sample(std::uint32_t odd_name, std::uint32_t even_name);
// A ship with part pictures marks one random face of its model.
void mark_random_face(const ShipRecord& ship);

// The camera shot of a hit ship (kind 3) and of a ship whose events follow
// (kind 2).
void request_hit_shot(const ShipRecord& ship);
void request_events_shot(const ShipRecord& ship);
// The ship's reaction to a hit, by its condition.
void react_to_hit(const ShipRecord& ship);
