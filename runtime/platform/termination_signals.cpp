#include "runtime/platform/termination_signals.h"

#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <initializer_list>

namespace {

void (*g_last_words)(int) = nullptr;
volatile sig_atomic_t g_in_forked_helper = 0;
pid_t g_parent_before_fork = 0;
bool g_fork_hooks_installed = false;

void on_termination_signal(int signal) {
  if (g_in_forked_helper == 0 && g_last_words != nullptr) g_last_words(signal);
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
  sigfillset(&action.sa_mask);
  for (const int signal : {SIGTERM, SIGINT}) sigaction(signal, &action, nullptr);
}
