#include "runtime/platform/file_placement.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace {

bool flush_opened(const char* path, int flags) {
  const int descriptor = open(path, flags | O_CLOEXEC);
  if (descriptor < 0) return false;
  const bool flushed = fsync(descriptor) == 0;
  close(descriptor);
  return flushed;
}

bool flush_host_file(const char* path) { return flush_opened(path, O_RDONLY); }
bool rename_host_file(const char* from, const char* to) { return std::rename(from, to) == 0; }
bool flush_host_folder(const char* path) { return flush_opened(path, O_RDONLY | O_DIRECTORY); }

DiscSteps g_disc_steps{&flush_host_file, &rename_host_file, &flush_host_folder};

}  // namespace

DiscSteps& disc_steps() { return g_disc_steps; }

bool put_file_in_place(const std::string& from, const std::string& to) {
  if (!g_disc_steps.flush_file(from.c_str()) || !g_disc_steps.rename(from.c_str(), to.c_str()))
    return false;
  // The rename is done either way: a folder whose entries cannot be flushed
  // (some file systems refuse it) keeps them as its file system does.
  const std::filesystem::path folder = std::filesystem::path(to).parent_path();
  g_disc_steps.flush_folder(folder.empty() ? "." : folder.c_str());
  return true;
}
