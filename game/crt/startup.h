// The library's start-up, which the executable's entry address runs, and its
// exit sequence.
//
// The start-up prepares the heap and the standard streams, runs the modules'
// static initialisers in ascending guest address, calls `game_main` and ends
// with `exit` of its result. `exit` runs the `atexit` routines (last
// registered first), then the static destructors, writes and closes every
// stream and ends the program through DOS function 4Ch.
//
// A static-destructor record, linked in by `cxx_register_static_dtors`, is
// +0 the next record, +4 the destructor's guest address, +8 non-zero once its
// object is constructed, +12 the object, which the destructor is given.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kStaticDestructorList = 0x5876B8;
inline constexpr std::uint32_t kAtexitSlots = 32;

void program_start();
[[noreturn]] void crt_exit(std::uint32_t code);
// 0, or -1 when every slot is taken.
std::int32_t crt_atexit(std::uint32_t routine);
void crt_register_static_dtors(std::uint32_t record);

// The library's state as the start-up makes it: DS noted as its data
// selector, an empty heap, the standard streams, no exit routines.
void crt_reset_library();
