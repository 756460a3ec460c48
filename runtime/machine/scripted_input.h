// Scripted test input that the event pump plays: left-button clicks
// (MX_CLICK), keys (MX_KEYS) and relative mouse motion (MX_MOUSE). Each
// variable is read once, at the first play after a reset, and holds entries
// separated by ';' with times in host milliseconds:
//   MX_CLICK  x,y,time            press at time, release 300 ms later
//   MX_KEYS   time:scancode:hold  scan code in hexadecimal, released after hold
//   MX_MOUSE  time:dx:dy          motion in host pixels
// Entries play in order, one step per script and play. An entry that does
// not read in its form stays in play and stops its script there.
#pragma once

#include <cstdint>

// Plays the steps due at host millisecond `now`.
void play_scripted_input(std::uint64_t now);

// Forgets the scripts and how far they were played (machine reset).
void reset_scripted_input();
