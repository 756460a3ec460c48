// Object state stepping: an object's counter lowered by an amount moves the
// object into the state the new counter calls for (1 above its threshold, 2
// at the threshold or zero, 3 below zero), runs the scripts of the stage it
// reached and lets a character show the hit with a pose.
#pragma once

#include <cstdint>

// The facing that a negative facing index stands for.
inline constexpr std::int32_t kDefaultFacing = 6;
// A pose is sequence kPoseSequenceBase + facing.
inline constexpr std::int32_t kPoseSequenceBase = 60;
// A sprite closer than this on both axes to its object's position settles
// exactly there when it poses.
inline constexpr std::int32_t kPoseSnapDistance = 10;
// The game's data: each character's pose sound number (i16, negative none),
// and the format of the sound's name from the id and the number.
inline constexpr std::uint32_t kPoseSoundNumbers = 0x56846C;
inline constexpr std::uint32_t kPoseSoundNameFormat = 0x500CA6;
inline constexpr std::uint32_t kPoseSoundNameBytes = 20;

// Game functions (arguments and results as the guest sees them).

// Lowers the counter of `object`'s companion by the low byte of `amount` and
// sets its state; answers what `object_ext4_get` answers, or 0 for a null
// object or one without a companion, which change nothing.
std::uint32_t object_step_state(std::uint32_t object, std::int32_t facing, std::uint32_t amount);
// Stops the sprite's walk, settles it on its object's position when close,
// sets the object's sequence to the pose of `facing`, starts that sequence
// and plays the character's pose sound, if it has one.
void character_play_pose(std::uint32_t sprite, std::int32_t id, std::int32_t facing);
// The sprite's copy of its object's position (two i16 at +168).
std::uint32_t sprite_object_point(std::uint32_t sprite);
