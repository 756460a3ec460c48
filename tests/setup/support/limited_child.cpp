/*
 * Forks, applies the requested limits in the child, runs the body there and hands its result back
 * as the exit code. The limits go on in a fixed order, with the change of user last because the
 * steps before it may need the rights it gives up.
 */
#include "tests/setup/support/limited_child.h"

#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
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
    // The value is given in kB: 2048 becomes 2097152 bytes.
    if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
  }
  return 0;
}

void set_limit(int resource, std::uint64_t value) {
  const rlimit limit{value, value};
  if (setrlimit(resource, &limit) != 0) _exit(kLimitNotPermitted);
}

bool write_text(const char* path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  out.flush();
  return static_cast<bool>(out);
}

// A mount namespace of the process's own: directly where it may mount (root),
// else inside a user namespace that maps its user and group to themselves.
bool enter_private_mount_namespace() {
  if (unshare(CLONE_NEWNS) == 0) return true;
  // Read before the new user namespace exists, since inside it the ids are unmapped until the maps
  // are written.
  const std::string uid = std::to_string(geteuid());
  const std::string gid = std::to_string(getegid());
  return unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 &&
         write_text("/proc/self/setgroups", "deny") &&
         write_text("/proc/self/uid_map", uid + " " + uid + " 1") &&
         write_text("/proc/self/gid_map", gid + " " + gid + " 1");
}

void mount_read_only(const std::filesystem::path& folder) {
  if (!enter_private_mount_namespace() ||
      mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount("tmpfs", folder.c_str(), "tmpfs", MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) != 0)
    _exit(kLimitNotPermitted);
}

void become(uid_t user) {
  // Groups go first: once the user has changed, the right to change them is gone.
  if (setgroups(0, nullptr) != 0 || setresgid(user, user, user) != 0 ||
      setresuid(user, user, user) != 0)
    _exit(kLimitNotPermitted);
}

}  // namespace

int run_in_limited_child(const ChildLimits& limits, const std::function<int()>& body) {
  // Output still buffered at the fork would be printed by both processes.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    set_limit(RLIMIT_CPU, static_cast<std::uint64_t>(limits.cpu_seconds));
    if (limits.file_size_bytes) {
      // Ignoring the signal lets the write fail with EFBIG instead of killing the child.
      std::signal(SIGXFSZ, SIG_IGN);
      set_limit(RLIMIT_FSIZE, *limits.file_size_bytes);
    }
    if (limits.more_memory_bytes)
      set_limit(RLIMIT_AS, address_space_bytes() + *limits.more_memory_bytes);
    if (limits.read_only_folder) mount_read_only(*limits.read_only_folder);
    if (limits.user) become(*limits.user);
    const int result = body();
    std::fflush(nullptr);
    // Skips the exit handlers inherited from the test program, hence the flush above.
    _exit(result);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
