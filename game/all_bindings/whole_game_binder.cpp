// Linked into a program as an object of its own: the program's machine resets
// the run-time library's records with itself, and whenever it binds the
// guest-to-host map, it installs every subsystem's game functions, so the
// program runs the whole game.
#include "game/all_bindings/bind_game_functions.h"
#include "game/crt/startup.h"
#include "runtime/machine/dispatch.h"
#include "runtime/machine/program.h"

namespace {

[[maybe_unused]] const bool g_whole_game_bound =
    (rt_set_game_binder(&bind_game_functions), rt_set_game_records_reset(&crt_reset_library),
     true);

}  // namespace
