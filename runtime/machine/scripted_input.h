// Scripted test input that the event pump plays: clicks (MX_CLICK), keys
// (MX_KEYS), relative mouse motion (MX_MOUSE), then random input
// (MX_RANDOM). The variables are read once, at the first play after a
// reset. Each script (its first 4096 characters) holds entries separated by
// ';':
//   MX_CLICK  x,y,time[,buttons[,release]]  press at time, release
//                                 `release` ms later (300 when left out) or,
//                                 when it is a time after a moment, then,
//                                 the moment's entries counted from the
//                                 press (the game's handling of it); the
//                                 buttons `left` (when left out), `right`
//                                 or `both`. A press at `>` and a time after
//                                 a moment counts the moment's entries from
//                                 the click before's release (from the first
//                                 play for the first click): the first pass
//                                 of a screen's loop after the click that
//                                 leads to it, say, whose passes before
//                                 depend on the machine's pace
//   MX_KEYS   time:scancode:hold  scan code in hexadecimal, released after hold
//   MX_MOUSE  time:dx:dy          motion in host pixels: the pointer moves
//                                 with it, inside the frame, so a motion
//                                 within a click's hold drags
// A time is host milliseconds from the start, or `<entry>[:<n>]+<ms>`: that
// many milliseconds after the n-th entry into a registry entry (a moment of
// the game's flow, named as MX_SHOT_AT names them), counted from the first
// play that sees the moment; entries are counted from the first play, which
// comes before the game starts. Entries play in order, one step per script
// and play; the steps due at a play play in the order of their times. The
// log tells which entry each script waits for. An entry that does not read
// in its form stays in play and stops its script there; a moment that names
// no registry entry is a fatal error.
// Once every script is played out, MX_RANDOM (`<seed>[;<x>,<y>]...`, see
// runtime/machine/random_input.h) plays random input from the seed, a step
// some plays after the one before, with half its points on the spots given;
// a value not in that form is a fatal error.
#pragma once

#include <cstdint>
#include <optional>

// Plays the steps due at host millisecond `now`.
void play_scripted_input(std::uint64_t now);

// The host millisecond at which the next step of a script falls due; none
// when every script is played out or waits for a moment that has not come.
std::optional<std::uint64_t> next_scripted_input_ms();

// Forgets the scripts and how far they were played (machine reset).
void reset_scripted_input();
