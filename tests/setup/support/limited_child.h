// Runs a piece of a test in a child process under resource limits, so that a
// test can show what code does when memory or disk space runs out without the
// test program itself running out.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

struct ChildLimits {
  // Address space the child may take on top of what it holds at the start.
  std::optional<std::uint64_t> more_memory_bytes;
  // The largest file the child may write; a write past it stops short and
  // then fails with EFBIG.
  std::optional<std::uint64_t> file_size_bytes;
  int cpu_seconds = 60;
};

// The body's result as the child's exit code (0..255); -1 when a signal ended
// the child (an exceeded limit, an abort). A sanitizer that stops the child
// ends it with its own exit code, 1.
int run_in_limited_child(const ChildLimits& limits, const std::function<int()>& body);
