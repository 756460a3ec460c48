/*
 * Brings the program up and takes it down. Two records drive the exit: a host-side stack of
 * routine addresses, and a linked list of destructor records in guest memory whose head is at
 * kStaticDestructorList. crt_exit empties the stack, then the list, and closes the streams last,
 * because the routines called before may still write to them.
 */
#include "game/crt/startup.h"

#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/console_input.h"
#include "game/crt/heap.h"
#include "game/crt/interrupt_calls.h"
#include "game/crt/random_numbers.h"
#include "game/crt/services.h"
#include "game/crt/stream_records.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/dispatch.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"

namespace {

constexpr std::uint32_t kTerminate = 0x4C00;

std::vector<std::uint32_t> g_exit_routines;
bool g_exiting = false;

void run_exit_routines() {
  // Popped before the call, so a routine registered by a running one lands on top and runs next.
  while (!g_exit_routines.empty()) {
    const std::uint32_t routine = g_exit_routines.back();
    g_exit_routines.pop_back();
    game_call_address(routine);
  }
}

// Each record leaves the list before its destructor runs, so an exit from
// inside a destructor does not run it again.
void run_static_destructors() {
  for (std::uint32_t record = rd32(kStaticDestructorList); record != 0;
       record = rd32(kStaticDestructorList)) {
    wr32(kStaticDestructorList, rd32(record));
    const std::uint32_t destructor = rd32(record + 4);
    if (destructor == 0 || rd32(record + 8) == 0) continue;
    if (rt_find_host_function(destructor) == nullptr) {
      rt_log_printf("exit: static destructor record %08x names %08x, no known function; skipped\n",
                    record, destructor);
      continue;
    }
    game_call_address(destructor, rd32(record + 12));
  }
}

}  // namespace

void crt_reset_library() {
  g_exit_routines.clear();
  g_exiting = false;
  crt_note_data_selector(0);
  crt_reset_heap();
  crt_forget_streams();
  crt_reset_random_seed();
  crt_reset_console_input();
}

void program_start() {
  crt_note_data_selector(g_cpu.ds);
  crt_open_standard_streams();
  rt_load_segment(SegmentRegister::es, g_cpu.ds);
  game_call<GameFn::store_mouse_data_pointer>();
  game_call<GameFn::init_screen_root>();
  game_call<GameFn::beam_effect_static_init>();
  game_call<GameFn::world_static_init>();
  game_call<GameFn::map_view_origin_init>();
  game_call<GameFn::travel_record_startup>();
  game_call<GameFn::exit>(game_call<GameFn::game_main>());
}

void crt_exit(std::uint32_t code) {
  // A nested crt_exit, made by an exit routine or a destructor, finds the flag set: it leaves the
  // rest of both lists alone and goes straight to the streams and DOS.
  if (!g_exiting) {
    g_exiting = true;
    run_exit_routines();
    run_static_destructors();
  }
  close_all_streams();
  // Only the low byte of the code fits beside the function number: -1 gives 0x4CFF.
  ServiceRegisters registers{.eax = kTerminate | (code & 0xFF)};
  crt_dos_service(registers);
  rt_fatal("exit: DOS function 4Ch returned");
}

std::int32_t crt_atexit(std::uint32_t routine) {
  if (g_exit_routines.size() == kAtexitSlots) return -1;
  g_exit_routines.push_back(routine);
  return 0;
}

void crt_register_static_dtors(std::uint32_t record) {
  // The new record becomes the head. Link a record once only: linking the head again would make it
  // its own successor, and the walk at exit would not end.
  wr32(record, rd32(kStaticDestructorList));
  wr32(kStaticDestructorList, record);
}
