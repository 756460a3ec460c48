// The sampling profiler (MX_PROF). A thread of its own looks every
// millisecond where the game thread is, the thread that runs the game
// functions and the runtime, and counts each place by its offset from the
// program's load address; every two seconds it rewrites "prof.txt" in the
// working folder from its counts.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "runtime/host/profile_table.h"
#include "runtime/platform/thread_sampling.h"

// With MX_PROF set: starts sampling the calling thread and logs
// "prof: sampling the game thread". MX_PROF_AFTER (milliseconds) delays the
// first sample. Without MX_PROF nothing happens.
void rt_start_profiler();

// The sampling loop. Only its own thread reads and writes its table, so no
// lock is needed.
class ProfileSampler {
 public:
  ProfileSampler(SampledThread target, std::uintptr_t load_address, std::string output_path);

  // Until `stop` is set: sleeps 1 ms, counts where the target is (a target
  // that does not answer in time is skipped this pass), and rewrites the
  // output file when more than 2000 ms have passed since it last did.
  void run(const std::atomic<bool>& stop);

  const ProfileTable& table() const { return table_; }

 private:
  ThreadSampler sampler_;
  std::uintptr_t load_address_;
  std::string output_path_;
  ProfileTable table_;
};
