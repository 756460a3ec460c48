/*
 * Shares one atomic flag and a count of running installations guarded by a mutex. A request only
 * sets the flag, which the installation has to poll; the last RunningInstallation to go clears it
 * and wakes stop_installations_and_exit().
 */
#include "setup/core/install_stop.h"

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

std::atomic<bool> stop_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
std::mutex running_mutex;
std::condition_variable none_running;
int running = 0;

}  // namespace

void request_install_stop() { stop_requested = true; }

bool install_stop_requested() { return stop_requested; }

RunningInstallation::RunningInstallation() {
  const std::lock_guard lock(running_mutex);
  ++running;
}

RunningInstallation::~RunningInstallation() {
  const std::lock_guard lock(running_mutex);
  if (--running > 0) return;
  stop_requested = false;
  none_running.notify_all();
}

void stop_installations_and_exit(int exit_code) {
  std::unique_lock lock(running_mutex);
  stop_requested = true;
  // Waiting releases the mutex, so the destructors can count down, and takes it again before
  // returning.
  none_running.wait(lock, [] { return running == 0; });
  // Held until the end: no installation starts in between.
  _exit(exit_code);
}
