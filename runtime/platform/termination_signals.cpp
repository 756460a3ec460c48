#include "runtime/platform/termination_signals.h"

#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <initializer_list>

namespace {

void (*g_last_words)(int) = nullptr;
volatile sig_atomic_t g_in_forked_helper = 0;
pid_t g_parent_before_fork = 0;
bool g_fork_hooks_installed = false;
// Read and written by the handler, on whichever thread the signal reaches.
std::atomic<bool> g_deferred{false};
std::atomic<int> g_noted_signal{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

void on_termination_signal(int signal) {
  if (g_in_forked_helper == 0) {
    int none = 0;
    if (g_deferred.load() && g_noted_signal.compare_exchange_strong(none, signal)) return;
    if (g_last_words != nullptr) g_last_words(signal);
  }
  _exit(128 + signal);
}

void before_fork() { g_parent_before_fork = getpid(); }

void in_forked_child() {
  g_in_forked_helper = 1;
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  // The parent may have ended before the request above was made.
  if (getppid() != g_parent_before_fork) _exit(128 + SIGTERM);
}

}  // namespace

void end_process_on_termination_signals(void (*last_words)(int signal)) {
  g_last_words = last_words;
  if (!g_fork_hooks_installed)
    g_fork_hooks_installed = pthread_atfork(&before_fork, nullptr, &in_forked_child) == 0;
  struct sigaction action {};
  action.sa_handler = &on_termination_signal;
  // A deferred signal returns to the program: the file operation it came
  // in goes on rather than failing.
  action.sa_flags = SA_RESTART;
  sigfillset(&action.sa_mask);
  for (const int signal : {SIGTERM, SIGINT}) sigaction(signal, &action, nullptr);
}

void defer_termination_signals(bool deferred) { g_deferred.store(deferred); }

int noted_termination_signal() { return g_noted_signal.load(); }
