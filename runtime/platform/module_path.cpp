/*
 * Finds the running program's path through /proc/self/exe and its load address by asking dladdr
 * about a function of its own.
 */
#include "runtime/platform/module_path.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>

std::string executable_path() {
  std::array<char, 4096> buffer{};
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  // readlink writes no terminating null, so the returned length sets the string's size.
  if (length <= 0) return {};
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

std::string executable_folder() {
  const std::string path = executable_path();
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // For "/game" the text before the slash is empty, so the root is named outright.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

const void* executable_base() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&executable_base), &info) == 0) return nullptr;
  return info.dli_fbase;
}
