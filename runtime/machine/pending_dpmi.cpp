// Stand-ins until the extender's services are built.
#include "runtime/machine/dpmi.h"
#include "runtime/machine/guest_heap.h"
#include "runtime/machine/log.h"

void rt_int31_dpmi() { rt_fatal("rt_int31_dpmi is not built yet"); }
void rt_simulate_real_mode_int(unsigned, std::uint32_t) {
  rt_fatal("rt_simulate_real_mode_int is not built yet");
}
// No value is returned here or in rt_dos_alloc: both rely on rt_fatal not coming back, since
// running off the end of a non-void function is undefined.
std::uint32_t rt_heap_alloc(std::uint32_t) { rt_fatal("rt_heap_alloc is not built yet"); }
void rt_heap_free(std::uint32_t, std::uint32_t) { rt_fatal("rt_heap_free is not built yet"); }
// The reference parameter is never written.
std::uint32_t rt_dos_alloc(std::uint32_t, std::uint16_t&, std::uint16_t*) {
  rt_fatal("rt_dos_alloc is not built yet");
}
void rt_heap_stats_text(char*, std::size_t) { rt_fatal("rt_heap_stats_text is not built yet"); }
