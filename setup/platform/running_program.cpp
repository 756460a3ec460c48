/*
 * Resolves the running executable's path through the kernel's /proc/self/exe symbolic link.
 */
#include "setup/platform/running_program.h"

#include <system_error>

std::filesystem::path running_program_path() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return path;
}
