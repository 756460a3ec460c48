// The guest machine a benchmark runs game code on: the host's services, guest
// memory with its fault handler, a clean CPU record and a stack, and no host
// timer polls.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "runtime/host/host_services.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_faults.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/poll.h"
#include "runtime/machine/program.h"

inline void prepare_guest_machine() {
  install_host_services();
  if (!guest_memory_reserve() || !install_host_fault_handler(&rt_exception_handler)) {
    std::fprintf(stderr, "cannot set up guest memory\n");
    std::exit(1);
  }
  allow_poll_timer(false);
  rt_reset_machine();
  reset_cpu_state(g_cpu);
  g_cpu.esp = 0x800000;
}
