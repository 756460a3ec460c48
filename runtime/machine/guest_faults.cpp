/*
 * Answers host faults on guest memory, either by committing the touched block or by serving the
 * write watch. A write to the watched page faults, is logged if it falls in the range, and is let
 * through with the page opened and single-stepping on. The trap after that one instruction
 * protects the page again, so g_watch carries the state from one fault to the next.
 */
#include "runtime/machine/guest_faults.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"
#include "runtime/platform/environment.h"
#include "runtime/platform/module_path.h"

namespace {

// Commits beyond this number still happen, only without a log line.
constexpr unsigned kLoggedCommitLimit = 20;
constexpr std::uint32_t kWatchPageSize = 4096;

// The watched range is start up to but not including end; protection works on the whole page, so
// writes beside the range fault as well.
struct WriteWatch {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  std::uint32_t remaining_hits = 0;
  std::uint32_t page = 0;  // 0: no watch
  bool rearm = false;
};

WriteWatch g_watch;
unsigned g_logged_commits = 0;

// Rounds down to the 64 KB block: offset 0x12345 gives 0x10000.
std::uint8_t* host_block_of(std::uint64_t guest_offset) {
  return g_guest_base + (guest_offset & ~std::uint64_t{kGuestCommitBlock - 1});
}

HostFaultAnswer on_single_step(const HostFault& fault) {
  // A trap that the watch did not ask for is left to other handlers.
  if (!g_watch.rearm) return HostFaultAnswer::continue_search;
  g_watch.rearm = false;
  set_single_step(fault.context, false);
  // Once the hits are used up the page stays open, and later writes run without faults.
  if (g_watch.remaining_hits > 0) protect_pages_read_only(guest_ptr(g_watch.page), kWatchPageSize);
  return HostFaultAnswer::continue_execution;
}

// The instruction has not run yet, so the logged "now" value is the one from before the write.
// Writes outside the range use up no hit.
HostFaultAnswer on_watched_page(const HostFault& fault, std::uint32_t guest) {
  commit_pages(guest_ptr(g_watch.page), kWatchPageSize);
  if (guest >= g_watch.start && guest < g_watch.end && g_watch.remaining_hits > 0) {
    --g_watch.remaining_hits;
    rt_log_printf("watch: write to %08x (now %08x) host %p base %p esp %08x\n", guest,
                  rd32(guest & ~3u), fault.instruction, executable_base(), g_cpu.esp);
    if (env_is_set("MX_WATCH_BT")) rt_log_backtrace("watch");
  }
  // The write goes through; the trap after it protects the page again.
  g_watch.rearm = true;
  set_single_step(fault.context, true);
  return HostFaultAnswer::continue_execution;
}

}  // namespace

HostFaultAnswer rt_exception_handler(const HostFault& fault) {
  if (fault.kind == HostFaultKind::single_step) return on_single_step(fault);

  const auto* host = static_cast<const std::uint8_t*>(fault.address);
  if (g_guest_base == nullptr || host < g_guest_base ||
      host >= g_guest_base + kGuestReservationSize)
    return HostFaultAnswer::continue_search;
  // Kept in 64 bits for the comparisons, so that an access in the guard above 4 GB is not mistaken
  // for a low guest address.
  const std::uint64_t offset = static_cast<std::uint64_t>(host - g_guest_base);
  const auto guest = static_cast<std::uint32_t>(offset);

  // Comes before the commit on demand, which would open the page without logging the write or
  // setting up the trap.
  if (g_watch.page != 0 && offset >= g_watch.page && offset < g_watch.page + kWatchPageSize)
    return on_watched_page(fault, guest);

  if (!commit_pages(host_block_of(offset), kGuestCommitBlock)) {
    rt_log_printf("guest access fault at %08x\n", guest);
    return HostFaultAnswer::continue_search;
  }
  if (g_logged_commits < kLoggedCommitLimit) {
    ++g_logged_commits;
    rt_log_printf("note: committed guest page at %08x on demand host %p base %p\n", guest,
                  fault.instruction, executable_base());
  }
  return HostFaultAnswer::continue_execution;
}

// "1234,8,5" watches 0x1234 up to 0x123c for 5 hits and protects the page at 0x1000. Left-out
// parts mean 4 bytes and 200 hits.
void rt_arm_watch() {
  const auto text = env_value("MX_WATCH");
  if (!text) return;
  const char* p = text->c_str();
  char* rest = nullptr;
  const auto address = static_cast<std::uint32_t>(std::strtoul(p, &rest, 16));
  std::uint32_t length = 4;
  std::uint32_t hits = 200;
  if (*rest == ',') {
    length = static_cast<std::uint32_t>(std::strtoul(rest + 1, &rest, 16));
    if (*rest == ',') hits = static_cast<std::uint32_t>(std::strtoul(rest + 1, &rest, 10));
  }
  g_watch = WriteWatch{address, address + length, hits, address & ~(kWatchPageSize - 1), false};
  protect_pages_read_only(guest_ptr(g_watch.page), kWatchPageSize);
  rt_log_printf("watch: armed on %08x-%08x\n", g_watch.start, g_watch.end);
}

void reset_guest_faults() {
  g_watch = WriteWatch{};
  g_logged_commits = 0;
}
