/*
 * Launches a program through posix_spawn and releases the spawn settings on each path that
 * initialised them.
 */
#include "setup/platform/detached_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <string>

bool start_detached(const std::filesystem::path& program,
                    const std::filesystem::path& working_folder) {
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return false;
  }
  std::string argument0 = program.string();
  char* const argv[] = {argument0.data(), nullptr};
  pid_t pid = 0;
  // The first step that fails ends the chain, and then nothing is spawned. The folder changes only
  // in the child, which reads empty input and, in a new session, is cut off from the terminal's
  // Ctrl+C.
  const bool prepared =
      posix_spawn_file_actions_addchdir_np(&actions, working_folder.c_str()) == 0 &&
      posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0 &&
      posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID) == 0;
  const bool started =
      prepared && posix_spawn(&pid, argument0.c_str(), &actions, &attributes, argv, environ) == 0;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return started;
}
