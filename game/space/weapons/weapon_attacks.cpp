/*
 * Keeps the state that an attack leaves on ships, and measures the distances the weapon code asks
 * for. Both distance functions end in the game's own `vec3_distance`, reached through the function
 * table with guest addresses. `mark_attack` works on flag bytes and system records that lie in
 * guest memory, so its effects outlast the call and decide what the next attack does.
 */
#include "game/space/weapons/weapon_attacks.h"

#include <bit>
#include <cstdint>

#include "game/binding/game_function.h"
#include "game/debug/general_routines.h"
#include "game/records/game_clock.h"

namespace {

// Kept on the attacker; no code here clears it.
constexpr std::uint8_t kFirstAttackDone = 0x04;    // flag byte 0
// Kept on the target. It shares flag byte 0 with the attacker's bit, so a ship that both attacks
// and is attacked can hold both.
constexpr std::uint8_t kTargetMarked = 0x01;       // flag byte 0
// Set by the attack that first marks the target and taken away by the next one.
constexpr std::uint8_t kTargetNewlyMarked = 0x02;  // flag byte 0
constexpr std::uint8_t kFireRequested = 0x08;      // flag byte 3

// The due time is the clock plus 1455 plus a draw made with 873; a draw of 100 asks for 1555 from
// now.
constexpr std::int32_t kAnswerDelay = 1455;
constexpr std::int32_t kAnswerSpread = 873;

// Event numbers for `ship_fire_event_script`; attacker and target get the same one.
constexpr std::int32_t kPlayerFirstAttackEvent = 2;
constexpr std::int32_t kFirstAttackEvent = 3;
constexpr std::int32_t kAttackerRole = 1;
constexpr std::int32_t kTargetRole = 2;

}  // namespace

void schedule_answer_events(const ShipRecord& player) {
  // 0 stands for no time set. Further attacks before then neither postpone the events nor make
  // another draw.
  if (player.event_time().get() == 0)
    player.event_time().set(game_clock_after(kAnswerDelay + random_draw(kAnswerSpread)));
}

float weapon_distance(const Vec3f& p, const Vec3f& q) {
  // The game function returns the bits of the float in an integer, so they are reinterpreted, not
  // converted: 0x3F800000 gives 1.0, where a conversion would give about 1.07 billion.
  return std::bit_cast<float>(game_call<GameFn::vec3_distance>(p.address(), q.address()));
}

float camera_distance(const ShipRecord& ship) {
  // `get_camera_position` writes to a guest address, so the vector needs room in guest memory. The
  // frame provides it and must outlive each use of `camera`.
  GuestFrame frame(Vec3f::kBytes);
  const Vec3f camera(frame.address());
  game_call<GameFn::get_camera_position>(camera.address());
  return weapon_distance(camera, ship.position());
}

void mark_attack(const ShipRecord& attacker, const ShipRecord& target, bool player) {
  // The bit belongs to the attacker alone, so its attack on a second target fires no event for
  // either ship.
  if ((attacker.flag_byte(0).get() & kFirstAttackDone) == 0) {
    const std::int32_t event = player ? kPlayerFirstAttackEvent : kFirstAttackEvent;
    game_call<GameFn::ship_fire_event_script>(attacker.address(), event);
    game_call<GameFn::ship_fire_event_script>(target.address(), event);
    // Set after both scripts ran, so they still find the bit clear. The byte is read afresh here,
    // which keeps whatever a script changed in it.
    attacker.flag_byte(0).set(attacker.flag_byte(0).get() | kFirstAttackDone);
  }
  // Roles are written on every attack, so the latest one decides: an attacker that is then
  // attacked goes from 1 to 2. Both ships need a system set, as the pointers are followed
  // unchecked.
  ShipSystemSet(attacker.systems().get()).combat_role().set(kAttackerRole);
  ShipSystemSet(target.systems().get()).combat_role().set(kTargetRole);
  attacker.flag_byte(3).set(attacker.flag_byte(3).get() & ~kFireRequested);
  const GuestField<std::uint8_t> flags = target.flag_byte(0);
  // From flag byte 0x04 the first attack gives 0x07 and the second 0x05; later ones leave 0x05.
  // Bits other than the two marks are kept.
  if ((flags.get() & kTargetMarked) == 0)
    flags.set(flags.get() | kTargetNewlyMarked | kTargetMarked);
  else
    flags.set(flags.get() & ~kTargetNewlyMarked);
}
