// Where another thread of this process is running, read without stopping it
// for longer than a signal handler takes.
//
// The sampler sends the thread a real-time signal. Its handler publishes the
// instruction pointer that the signal interrupted, with one atomic store, and
// returns; the sampler waits a short while for that answer. The handler is
// installed with SA_RESTART, so a system call that the signal interrupts goes
// on as if nothing had happened (sleeps are not restarted by the kernel: code
// that sleeps loops on EINTR).
//
// One sampler asks at a time in the whole process: the answer has one place.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>

// A thread that can be sampled, named by its kernel thread id.
class SampledThread {
 public:
  // The calling thread.
  static SampledThread current();

  pid_t id() const { return id_; }

 private:
  explicit SampledThread(pid_t id) : id_(id) {}
  pid_t id_;
};

// Installs the handler of the sampling signal; true when it is in place (also
// when it already was). False when the signal is taken by a handler of
// someone else, which is left alone.
bool install_sampling_signal();

class ThreadSampler {
 public:
  explicit ThreadSampler(SampledThread target) : target_(target) {}
  // Waits a little for an answer still owed, so that it cannot reach the
  // next sampler.
  ~ThreadSampler();
  ThreadSampler(const ThreadSampler&) = delete;
  ThreadSampler& operator=(const ThreadSampler&) = delete;

  // The target's instruction pointer at the moment the signal reached it, or
  // nothing when the target did not answer within `bound` (or is gone). A
  // request that got no answer stays open: the next call waits for its answer
  // instead of sending another signal, so signals never pile up at a thread
  // that holds them back.
  std::optional<std::uintptr_t> sample(std::chrono::microseconds bound);

 private:
  SampledThread target_;
  bool request_open_ = false;
};
