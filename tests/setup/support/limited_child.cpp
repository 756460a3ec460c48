#include "tests/setup/support/limited_child.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

// The address space the process holds now (VmSize): sanitizers reserve a lot
// of it up front, so a limit must count from here.
std::uint64_t address_space_bytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
  }
  return 0;
}

void set_limit(int resource, std::uint64_t value) {
  const rlimit limit{value, value};
  if (setrlimit(resource, &limit) != 0) _exit(126);
}

}  // namespace

int run_in_limited_child(const ChildLimits& limits, const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    set_limit(RLIMIT_CPU, static_cast<std::uint64_t>(limits.cpu_seconds));
    if (limits.file_size_bytes) {
      std::signal(SIGXFSZ, SIG_IGN);
      set_limit(RLIMIT_FSIZE, *limits.file_size_bytes);
    }
    if (limits.more_memory_bytes)
      set_limit(RLIMIT_AS, address_space_bytes() + *limits.more_memory_bytes);
    const int result = body();
    std::fflush(nullptr);
    _exit(result);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
