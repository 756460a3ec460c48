// The host side of the guest's 32-bit address space: one reservation of 4 GB
// plus a guard above it, pages committed on demand, and the fault signals
// through which first touches and watched writes arrive.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::uint64_t kGuestSpaceSize = std::uint64_t{1} << 32;
// An access that starts just below 4 GB runs a few bytes past it; the guard
// keeps such an access inside the reservation.
inline constexpr std::uint64_t kGuestGuardSize = 0x10000;
inline constexpr std::uint64_t kGuestReservationSize = kGuestSpaceSize + kGuestGuardSize;

// Reserves the whole range with no access; null on failure.
std::uint8_t* reserve_address_space(std::uint64_t size);

// Makes a range read-write (committing it) or read-only, or drops its
// contents and access so that it reads as zero when committed again.
bool commit_pages(std::uint8_t* start, std::uint64_t length);
bool protect_pages_read_only(std::uint8_t* start, std::uint64_t length);
bool decommit_pages(std::uint8_t* start, std::uint64_t length);

enum class HostFaultKind { access_violation, single_step };

struct HostFault {
  HostFaultKind kind;
  const void* address;      // the faulting data address (access violations)
  const void* instruction;  // the host instruction that faulted
  void* context;            // the interrupted thread's register context
};

enum class HostFaultAnswer { continue_execution, continue_search };

using HostFaultHandler = HostFaultAnswer (*)(const HostFault&);

// Routes access violations and single-step traps to `handler`, first in line.
// A fault the handler does not take goes on to the handler that was installed
// before, or ends the process as it would have without us. The calling thread
// gets an alternate signal stack.
bool install_host_fault_handler(HostFaultHandler handler);

// Gives the calling thread an alternate signal stack (every thread that runs
// game code needs one so that faults can be served).
bool prepare_fault_stack_for_this_thread();

// Sets or clears the trap flag in an interrupted thread's context.
void set_single_step(void* context, bool enabled);
