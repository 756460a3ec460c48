// What the projectile and the beam attacks of a ship share: the answering
// ship kind, the distance between two points of the scene, and the marks an
// attack leaves on the attacker and its target.
#pragma once

#include "game/records/vector_records.h"
#include "game/space/scene/space_scene_records.h"

// A ship of this kind answers the player's attacks with its beams, fires
// them at any range and lands extra hits with them.
inline constexpr std::uint8_t kAnsweringShipKind = 6;

// The player's attack on a ship of the answering kind makes the player's
// ship's events due a while later, unless a time is already set.
void schedule_answer_events(const ShipRecord& player);

// `vec3_distance` of the two points, through the function table.
float weapon_distance(const Vec3f& p, const Vec3f& q);
// How far the camera is from the ship, which the attack sounds fade with.
float camera_distance(const ShipRecord& ship);

// After an attack started: the first-attack events of both ships (once per
// attacker, the player's event or the others'), the combat roles, the
// attacker's fire request cleared, and the target marked, newly so when it
// was not marked yet.
void mark_attack(const ShipRecord& attacker, const ShipRecord& target, bool player);
