/*
 * Reserves and protects host memory for the guest and turns SIGSEGV and SIGTRAP into calls to one
 * process-wide handler. Each signal function packs the fault into a HostFault and asks g_handler;
 * if it declines, forward passes the signal to the action saved at installation. The handlers run
 * on an alternate stack, which belongs to a single thread, so installing prepares only the calling
 * thread's.
 */
#include "runtime/platform/guest_address_space.h"

#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>

#include <cstring>

namespace {

HostFaultHandler g_handler = nullptr;
struct sigaction g_previous_segv {};
struct sigaction g_previous_trap {};

constexpr std::size_t kFaultStackSize = 64 * 1024;

// Chooses the call by SA_SIGINFO, because sa_handler and sa_sigaction may share storage and only
// that flag tells which signature the saved function has.
void forward(int signal_number, siginfo_t* info, void* context,
             const struct sigaction& previous) {
  if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
    previous.sa_sigaction(signal_number, info, context);
    return;
  }
  if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN &&
      previous.sa_handler != nullptr) {
    previous.sa_handler(signal_number);
    return;
  }
  // Returning re-executes the faulting instruction, which now meets the
  // default action and ends the process.
  signal(signal_number, SIG_DFL);
}

const void* instruction_of(void* context) {
  auto* uc = static_cast<ucontext_t*>(context);
  return reinterpret_cast<const void*>(uc->uc_mcontext.gregs[REG_RIP]);
}

void on_segv(int signal_number, siginfo_t* info, void* context) {
  const HostFault fault{HostFaultKind::access_violation, info->si_addr,
                        instruction_of(context), context};
  if (g_handler(fault) == HostFaultAnswer::continue_execution) return;
  forward(signal_number, info, context, g_previous_segv);
}

void on_trap(int signal_number, siginfo_t* info, void* context) {
  const HostFault fault{HostFaultKind::single_step, nullptr, instruction_of(context),
                        context};
  if (g_handler(fault) == HostFaultAnswer::continue_execution) return;
  forward(signal_number, info, context, g_previous_trap);
}

}  // namespace

std::uint8_t* reserve_address_space(std::uint64_t size) {
  // PROT_NONE with MAP_NORESERVE claims addresses without setting swap space aside, so a
  // reservation of several gigabytes costs little until pages are committed.
  void* p = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                 -1, 0);
  return p == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(p);
}

bool commit_pages(std::uint8_t* start, std::uint64_t length) {
  return mprotect(start, length, PROT_READ | PROT_WRITE) == 0;
}

bool protect_pages_read_only(std::uint8_t* start, std::uint64_t length) {
  return mprotect(start, length, PROT_READ) == 0;
}

bool decommit_pages(std::uint8_t* start, std::uint64_t length) {
  // Mapping over the range with MAP_FIXED discards the old pages; mprotect alone would keep their
  // bytes, and a later commit would show them again instead of zeros.
  void* p = mmap(start, length, PROT_NONE,
                 MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return p != MAP_FAILED;
}

bool prepare_fault_stack_for_this_thread() {
  stack_t current{};
  // A null first argument only queries. A large enough stack is kept, so repeated calls on a
  // thread do not map another.
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0 &&
      current.ss_size >= kFaultStackSize)
    return true;
  // Each thread that runs game code keeps its signal stack for its whole life.
  void* memory = mmap(nullptr, kFaultStackSize, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return false;
  stack_t stack{};
  stack.ss_sp = memory;
  stack.ss_size = kFaultStackSize;
  if (sigaltstack(&stack, nullptr) != 0) {
    munmap(memory, kFaultStackSize);
    return false;
  }
  return true;
}

bool install_host_fault_handler(HostFaultHandler handler) {
  if (!prepare_fault_stack_for_this_thread()) return false;
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  if (g_handler != nullptr) {
    g_handler = handler;  // already routed to us
    return true;
  }
  // Set before sigaction, because on_segv and on_trap call g_handler without a null check and may
  // run as soon as they are installed.
  g_handler = handler;
  action.sa_sigaction = on_segv;
  if (sigaction(SIGSEGV, &action, &g_previous_segv) != 0) return false;
  action.sa_sigaction = on_trap;
  return sigaction(SIGTRAP, &action, &g_previous_trap) == 0;
}

void set_single_step(void* context, bool enabled) {
  // Bit 8 of EFLAGS. The change is made in the saved context, so it takes effect when the signal
  // handler returns: the processor then runs one instruction and raises SIGTRAP.
  constexpr greg_t kTrapFlag = 0x100;
  auto* uc = static_cast<ucontext_t*>(context);
  if (enabled)
    uc->uc_mcontext.gregs[REG_EFL] |= kTrapFlag;
  else
    uc->uc_mcontext.gregs[REG_EFL] &= ~kTrapFlag;
}
