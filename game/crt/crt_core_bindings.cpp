/*
 * Connects the library routines that deal with start-up, the heap, streams, file handles,
 * directory searches, the clock, ports and interrupts to the game function names they answer for.
 * Each row pairs a `GameFn` with the adapter that `game_function` makes from a native routine, so
 * no library work is done here. The table is a compile-time constant and is handed out as a view.
 * A further routine needs its header above and a row in the table.
 */
#include "game/crt/crt_core_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/crt/array_routines.h"
#include "game/crt/clock_routines.h"
#include "game/crt/console_input.h"
#include "game/crt/directory_search.h"
#include "game/crt/environment.h"
#include "game/crt/file_status.h"
#include "game/crt/files.h"
#include "game/crt/heap.h"
#include "game/crt/interrupt_calls.h"
#include "game/crt/port_routines.h"
#include "game/crt/startup.h"
#include "game/crt/stream_format.h"
#include "game/crt/streams.h"

namespace {

// Two names may share a routine: `getc` runs `crt_fgetc` and `putc` runs `crt_fputc`, so a change
// to either routine reaches both of its names. `cxx_array_construct` and `cxx_array_apply` build
// arrays the same way but keep separate routines, because each reports its own name when the
// element type is unknown. `game_function` is given nothing but the routine, so what it knows of
// arguments and result comes from the C++ signature; changing a parameter type there changes the
// binding too. The array's length is deduced from the rows.
constexpr std::array kCoreBindings = {
    GameBinding{GameFn::program_start, &game_function<&program_start>},
    GameBinding{GameFn::exit, &game_function<&crt_exit>},
    GameBinding{GameFn::atexit, &game_function<&crt_atexit>},
    GameBinding{GameFn::cxx_register_static_dtors, &game_function<&crt_register_static_dtors>},
    GameBinding{GameFn::malloc, &game_function<&crt_malloc>},
    GameBinding{GameFn::free, &game_function<&crt_free>},
    GameBinding{GameFn::calloc, &game_function<&crt_calloc>},
    GameBinding{GameFn::realloc, &game_function<&crt_realloc>},
    GameBinding{GameFn::fopen, &game_function<&crt_fopen>},
    GameBinding{GameFn::fclose, &game_function<&crt_fclose>},
    GameBinding{GameFn::fread, &game_function<&crt_fread>},
    GameBinding{GameFn::fwrite, &game_function<&crt_fwrite>},
    GameBinding{GameFn::fgetc, &game_function<&crt_fgetc>},
    GameBinding{GameFn::getc, &game_function<&crt_fgetc>},
    GameBinding{GameFn::fputc, &game_function<&crt_fputc>},
    GameBinding{GameFn::putc, &game_function<&crt_fputc>},
    GameBinding{GameFn::fgets, &game_function<&crt_fgets>},
    GameBinding{GameFn::fputs, &game_function<&crt_fputs>},
    GameBinding{GameFn::fseek, &game_function<&crt_fseek>},
    GameBinding{GameFn::ftell, &game_function<&crt_ftell>},
    GameBinding{GameFn::rewind, &game_function<&crt_rewind>},
    GameBinding{GameFn::fflush, &game_function<&crt_fflush>},
    GameBinding{GameFn::feof, &game_function<&crt_feof>},
    GameBinding{GameFn::ferror, &game_function<&crt_ferror>},
    GameBinding{GameFn::ungetc, &game_function<&crt_ungetc>},
    GameBinding{GameFn::puts, &game_function<&crt_puts>},
    GameBinding{GameFn::printf, &game_function<&crt_printf>},
    GameBinding{GameFn::fprintf, &game_function<&crt_fprintf>},
    GameBinding{GameFn::vfprintf, &game_function<&crt_vfprintf>},
    GameBinding{GameFn::fscanf, &game_function<&crt_fscanf>},
    GameBinding{GameFn::open, &game_function<&crt_open>},
    GameBinding{GameFn::read, &game_function<&crt_read>},
    GameBinding{GameFn::write, &game_function<&crt_write>},
    GameBinding{GameFn::lseek, &game_function<&crt_lseek>},
    GameBinding{GameFn::close, &game_function<&crt_close>},
    GameBinding{GameFn::tell, &game_function<&crt_tell>},
    GameBinding{GameFn::filelength, &game_function<&crt_filelength>},
    GameBinding{GameFn::unlink, &game_function<&crt_unlink>},
    GameBinding{GameFn::rename, &game_function<&crt_rename>},
    GameBinding{GameFn::access, &game_function<&crt_access>},
    GameBinding{GameFn::dos_read, &game_function<&crt_dos_read>},
    GameBinding{GameFn::stat, &game_function<&crt_stat>},
    GameBinding{GameFn::dos_findfirst, &game_function<&crt_dos_findfirst>},
    GameBinding{GameFn::dos_findnext, &game_function<&crt_dos_findnext>},
    GameBinding{GameFn::getenv, &game_function<&crt_getenv>},
    GameBinding{GameFn::time, &game_function<&crt_time>},
    GameBinding{GameFn::sleep, &game_function<&crt_sleep>},
    GameBinding{GameFn::delay, &game_function<&crt_delay>},
    GameBinding{GameFn::getch, &game_function<&crt_getch>},
    GameBinding{GameFn::inp, &game_function<&crt_inp>},
    GameBinding{GameFn::outp, &game_function<&crt_outp>},
    GameBinding{GameFn::int386x, &game_function<&crt_int386x>},
    GameBinding{GameFn::segread, &game_function<&crt_segread>},
    GameBinding{GameFn::restore_data_segment, &game_function<&crt_restore_data_segment>},
    GameBinding{GameFn::cxx_array_construct, &game_function<&crt_array_construct>},
    GameBinding{GameFn::cxx_array_apply, &game_function<&crt_array_apply>},
    GameBinding{GameFn::cxx_array_destroy, &game_function<&crt_array_destroy>},
};

}  // namespace

// The span points into a table with static storage, so it stays valid for the whole run and can be
// kept without copying the rows.
std::span<const GameBinding> crt_core_bindings() { return kCoreBindings; }
