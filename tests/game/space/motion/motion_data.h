// The flight tables, reference vectors and constants of the game's data
// that ship motion reads, poked with small round values: turn response
// 10 x i, throttle speed 5 x i, manoeuvre factor 0.5 + i / 16; command
// index chop(command / 128 x 40), throttle speed index chop(throttle / 100 x
// 38), throttle turn index chop(throttle / 100 x 23), computer index
// chop(min(speed, 100) / 100 x 20) / 2; small ships below size 10 turn 4
// times faster; commanded speeds below -100 become the reverse speed.
// Steering wraps angles above half a turn, saturates beyond 128 (64 for
// bank) and has dead zones of 2; smoothing halves reversals and gives a
// steady input back unchanged. The collision course reaches 1000, counts
// ships below speed 1 as slow, and limits by half the speed and the
// closing speed.
#pragma once

// Clock units per time unit of the flight model.
inline constexpr int kMotionTimeUnit = 291;

void poke_motion_data();
