// The byte counter of one installation.
#pragma once

#include <cstdint>
#include <functional>

using ProgressCallback = std::function<void(std::uint64_t done, std::uint64_t total)>;

struct Progress {
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  ProgressCallback callback;  // May be empty.
};

// Adds the count to the bytes done and tells the callback, when there is one.
void progress_add(Progress& progress, std::uint64_t count);
