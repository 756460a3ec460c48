#include "setup/core/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <thread>

#include "setup/core/install_stop.h"

namespace {

constexpr int kStoppingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The handler only notes the signal, asks for the stop (which the next write
// heeds) and wakes the watching thread through the pipe: the waiting and the
// end are done there, outside the handler.
std::atomic<int> signal_received{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");
int wake_pipe_write = -1;

constexpr int signal_exit_code(int number) { return 128 + number; }

void on_stopping_signal(int number) {
  int none = 0;
  if (!signal_received.compare_exchange_strong(none, number)) _exit(signal_exit_code(number));
  request_install_stop();
  const int saved_errno = errno;
  const char byte = 0;
  [[maybe_unused]] const ssize_t written = write(wake_pipe_write, &byte, 1);
  errno = saved_errno;
}

void watch_for_signals(int wake_pipe_read) {
  char byte = 0;
  while (read(wake_pipe_read, &byte, 1) < 0 && errno == EINTR) {
  }
  stop_installations_and_exit(signal_exit_code(signal_received));
}

}  // namespace

void stop_installations_on_signals() {
  int wake_pipe[2];
  if (pipe2(wake_pipe, O_CLOEXEC) != 0) return;
  wake_pipe_write = wake_pipe[1];
  std::thread(watch_for_signals, wake_pipe[0]).detach();
  struct sigaction action {};
  action.sa_handler = on_stopping_signal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (const int number : kStoppingSignals) sigaction(number, &action, nullptr);
}

int exit_code_unless_signalled(int exit_code) {
  if (const int number = signal_received) stop_installations_and_exit(signal_exit_code(number));
  return exit_code;
}
