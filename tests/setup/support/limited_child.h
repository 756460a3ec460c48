// Runs a piece of a test in a child process under resource limits, so that a
// test can show what code does when memory or disk space runs out without the
// test program itself running out; and with a read-only disc or as another
// user, without changing what the test program sees or may do.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

struct ChildLimits {
  // Address space the child may take on top of what it holds at the start.
  std::optional<std::uint64_t> more_memory_bytes;
  // The largest file the child may write; a write past it stops short and
  // then fails with EFBIG.
  std::optional<std::uint64_t> file_size_bytes;
  int cpu_seconds = 60;
  // A folder the child sees as an empty file system mounted read-only, in a
  // mount namespace of its own (in a user namespace of its own too where only
  // that lets it mount).
  std::optional<std::filesystem::path> read_only_folder;
  // The user and group the child runs as (only root may change them).
  std::optional<uid_t> user;
};

// The child's exit code when a limit cannot be set up here: the system does
// not permit the mount or the change of user.
inline constexpr int kLimitNotPermitted = 126;

// The body's result as the child's exit code (0..255); -1 when a signal ended
// the child (an exceeded limit, an abort). A sanitizer that stops the child
// ends it with its own exit code, 1.
int run_in_limited_child(const ChildLimits& limits, const std::function<int()>& body);
