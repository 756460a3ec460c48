/*
 * Samples a thread's instruction pointer by signal. The sampler clears the shared answer slot,
 * signals the target and polls the slot, yielding between looks, until the handler has stored a
 * nonzero address or the time is up. The handler has to be installed before the first sample.
 * Since the slot is shared by the whole process, an unanswered request stays recorded in its
 * sampler until the answer is collected.
 */
#include "runtime/platform/thread_sampling.h"

#include <sched.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>

namespace {

#if !defined(__x86_64__)
#error "the sampling signal reads the x86-64 instruction pointer"
#endif

// The published instruction pointer; 0 while an answer is owed.
std::atomic<std::uintptr_t> g_answer{0};
static_assert(std::atomic<std::uintptr_t>::is_always_lock_free);

// How long a sampler waits for an owed answer before it goes.
constexpr std::chrono::milliseconds kLastAnswerBound{100};

// SIGRTMIN is worked out at run time by the C library, so this cannot be a constant.
int sampling_signal() { return SIGRTMIN + 2; }

void on_sampling_signal(int /*signal*/, siginfo_t* /*info*/, void* context) {
  const auto* uc = static_cast<const ucontext_t*>(context);
  g_answer.store(static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]),
                 std::memory_order_release);
}

bool is_ours(const struct sigaction& action) {
  // The flag is tested first because sa_sigaction and sa_handler may share storage, and it tells
  // which of them is meant.
  return (action.sa_flags & SA_SIGINFO) != 0 && action.sa_sigaction == &on_sampling_signal;
}

bool is_free(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 &&
         (action.sa_handler == SIG_DFL || action.sa_handler == SIG_IGN);
}

std::optional<std::uintptr_t> wait_for_answer(std::chrono::microseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    if (const std::uintptr_t answer = g_answer.load(std::memory_order_acquire); answer != 0)
      return answer;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    sched_yield();
  }
}

}  // namespace

// gettid names the caller, so the thread to be sampled has to call this itself.
SampledThread SampledThread::current() { return SampledThread(gettid()); }

bool install_sampling_signal() {
  struct sigaction previous {};
  if (sigaction(sampling_signal(), nullptr, &previous) != 0) return false;
  if (is_ours(previous)) return true;
  if (!is_free(previous)) return false;
  struct sigaction action {};
  action.sa_sigaction = &on_sampling_signal;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  return sigaction(sampling_signal(), &action, nullptr) == 0;
}

ThreadSampler::~ThreadSampler() {
  if (request_open_) wait_for_answer(kLastAnswerBound);
}

std::optional<std::uintptr_t> ThreadSampler::sample(std::chrono::microseconds bound) {
  if (!request_open_) {
    // Cleared before the signal goes out; clearing it afterwards could wipe an answer that had
    // already arrived.
    g_answer.store(0);
    if (tgkill(getpid(), target_.id(), sampling_signal()) != 0) return std::nullopt;
    request_open_ = true;
  }
  const std::optional<std::uintptr_t> answer = wait_for_answer(bound);
  if (answer) request_open_ = false;
  return answer;
}
