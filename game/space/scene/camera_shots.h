// The camera's shot list: a table of 50 shots, each a subject ship, a kind, a
// priority and an expiry on the game clock. Game events ask for shots, which
// may be refused; the screens force a shot into entry 0 above every request;
// once per frame the upkeep makes the live shot with the highest priority
// current, or else a short default shot of the player's ship.
//
// A shot is live while its expiry is later than the clock and free once the
// clock is past it (both compared signed); for the one tick when the two are
// equal it is neither. The table and the camera live from `camera_create` to
// `camera_free`, one pair per visit of the space screens; without them the
// operations that fill or choose shots do nothing.
#pragma once

#include <cstdint>

// How long shots live, in clock units.
inline constexpr std::int32_t kRequestedShotTime = 1746;
inline constexpr std::int32_t kForcedShotTime = 5820;
inline constexpr std::int32_t kDefaultShotTime = 873;
// An expiry further than this from the clock is stale: the upkeep pulls it to
// the clock.
inline constexpr std::int32_t kStaleShotDistance = 17460;
// The kind of the default shot, and of the shot of the player's ship that
// the director forces.
inline constexpr std::int32_t kDefaultShotKind = 0;
// The priority of a forced shot, above every request.
inline constexpr std::int32_t kForcedShotPriority = 0xFFFFFF;

// Frees a table and camera of an earlier visit, then allocates both (the end
// of the game when either cannot be had) and clears the forced shot.
void camera_create();
// Frees the table, and the camera with it; with no table nothing is freed.
void camera_free();
// Puts a shot of `subject` of that kind into entry 0 at once, whatever the
// computer control says; a kind outside 0 to 18 or a missing or removed
// subject changes nothing.
void camera_force_shot(std::uint32_t subject, std::int32_t kind);
// Writes the forced shot of `subject` into entry 0 without any check of
// kind or subject; without a table nothing is written.
void write_forced_shot(std::uint32_t subject, std::int32_t kind);
// Asks for a shot; refused while the computer does not control the player's
// ship, for a missing or removed subject, a kind outside 0 to 18, a subject
// outside the eight scene slots, or a priority above that of the subject's
// last accepted request while that one still runs. A full table drops the
// request with a debug line.
void camera_request_shot(std::uint32_t subject, std::int32_t kind, std::int32_t priority);
// Entry 0 keeps subject, priority and expiry but runs no routine.
void camera_clear_forced_shot();
// Cancels every shot of `ship` and chooses the current shot again.
void camera_drop_ship_shots(std::uint32_t ship);
// Pulls stale expiries to the clock and makes the best live shot current.
void camera_shot_upkeep();
