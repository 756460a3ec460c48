// The routines that place the space camera around the current shot's subject
// for one frame each: turns about it, chase and lead, orbits, holds and the
// opening from its motion trail. The director calls the routine a shot names
// with the shot as argument; the routines take the subject from the camera's
// current shot instead, which is the same shot. Without a camera, a shot or
// a subject they leave the camera as it is.
#pragma once

#include <cstdint>

// The kind of the shot that the trail and zoom-in shots force when they end.
inline constexpr std::int32_t kFollowUpShotKind = 16;

// Behind the subject at the zoom distance (zoom factor times its size), its
// roll turned by 0, a quarter, a half and three quarters of a turn; the last
// one with the up vector turned round.
void camera_shot_turn_0();
void camera_shot_turn_quarter();
void camera_shot_turn_half();
void camera_shot_turn_three_quarters();
// Tilted behind the subject at the zoom distance, and ahead of it at its size
// times the game's lead factor.
void camera_shot_chase();
void camera_shot_lead();
// Tilted behind the subject at the zoom distance, turned by the orbit angle
// that the player steers.
void camera_shot_steered_orbit();
// Hands the `SpaceCamera` position and angles to the 3D camera unchanged;
// also bound for the two other hold shots, which are the same routine.
void camera_shot_hold();
// A revolution of 64 frames about the subject, 256 angle units a frame, at
// the zoom distance taken when it starts; the tilted one turns about the
// subject's vertical axis.
void camera_shot_orbit();
void camera_shot_orbit_tilted();
// One frame behind where the subject was 30 motion steps ago, then the
// forced follow-up shot of the subject in entry 0, removed or not.
void camera_shot_from_trail();
