// The installation's progress as the window shows it: a bar of 1000 steps.
#pragma once

#include <cstdint>

#include "setup/window_model/message_queue.h"

// 0 when the total is 0, else done × 1000 / total, at most 1000.
int progress_permille(std::uint64_t done, std::uint64_t total);

// The progress callback of one installation: posts the permille whenever it
// differs from the one posted before (the first call always posts).
class ProgressPoster {
 public:
  explicit ProgressPoster(MessageQueue& queue) : queue_(queue) {}

  void operator()(std::uint64_t done, std::uint64_t total);

 private:
  MessageQueue& queue_;
  int last_ = -1;
};
