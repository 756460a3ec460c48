// The library's start-up, which the executable's entry address runs, and its
// exit sequence.
//
// The start-up prepares the heap and the standard streams, runs the modules'
// static initialisers in ascending guest address, calls `game_main` and ends
// with `exit` of its result. `exit` runs the `atexit` routines (last
// registered first), then the static destructors, writes and closes every
// stream and ends the program through DOS function 4Ch.
//
// Static-destructor records lie in the loaded image, one per module, and
// `cxx_register_static_dtors` links them into the list at
// kStaticDestructorList. Known of a record: its address, and that the
// module's initialiser sets the word at +8 to 1 once its object is
// constructed. Assumed, since nothing the program declares gives it: +0 the
// next record (the list's link), +4 the destructor's guest address, +12 the
// object, which the destructor is given. `exit` calls +4 only when it is a
// game function the guest-to-host map knows; any other record is logged and
// skipped, so a wrong guess never runs a word that is no routine.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kStaticDestructorList = 0x5876B8;
inline constexpr std::uint32_t kAtexitSlots = 32;

void program_start();
[[noreturn]] void crt_exit(std::uint32_t code);
// 0, or -1 when every slot is taken.
std::int32_t crt_atexit(std::uint32_t routine);
void crt_register_static_dtors(std::uint32_t record);

// The library's host-side records as before the program starts: an empty
// heap, no stream open, no exit routine, the first random seed, no data
// selector and no key waiting in getch. The machine reset runs it; the start-up then notes DS and opens
// the standard streams.
void crt_reset_library();
