/*
 * Keeps the one DOS file state that the file services share. g_game_root must be set before the
 * directories are initialised, and the program's directory must be set after a reset, which would
 * put it back to the root. Handles index a table of host descriptors where a negative value marks
 * a free slot.
 */
#include "runtime/machine/dos_file_state.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "runtime/machine/log.h"

DosFileState g_dos{};
std::string g_game_root;

namespace {

void set_every_directory_to_root() {
  for (std::string& directory : g_dos.current_directory) directory = "\\";
}

}  // namespace

void rt_dos_init_directories() {
  if (g_game_root.size() > kGameRootMax)
    rt_fatal("The game folder's path is longer than %zu characters:\n%s", kGameRootMax,
             g_game_root.c_str());
  set_every_directory_to_root();
  mkdir((g_game_root + "/hd").c_str(), 0777);
}

void rt_dos_reset() {
  for (unsigned handle = 0; handle < kDosHandleCount; ++handle) {
    int& file = g_dos.host_files[handle];
    // The standard handles are emptied without closing what they hold.
    if (handle >= kDosFirstFileHandle && file >= 0) close(file);
    file = -1;
  }
  g_dos.current_drive = kDosDriveC;
  set_every_directory_to_root();
  g_dos.transfer_area = kDosTransferAreaAtReset;
}

void rt_dos_set_program_directory(const char* path) {
  if (path[0] == '\0' || path[1] != ':') return;
  char letter = path[0];
  if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
  // A character below 'a' wraps to a huge unsigned number, so the one range test refuses it as
  // well: '1' gives -48 before the cast.
  const unsigned drive = static_cast<unsigned>(static_cast<unsigned char>(letter) - 'a');
  if (drive >= kDosDriveCount) return;
  g_dos.current_drive = drive;
  const char* last_backslash = std::strrchr(path, '\\');
  std::string& directory = g_dos.current_directory[drive];
  // C:\PLAY.EXE has its last backslash right after the colon and gives the root; C:\GAME\PLAY.EXE
  // gives \GAME.
  if (last_backslash == nullptr || last_backslash == path + 2) {
    directory = "\\";
  } else {
    directory.assign(path + 2, last_backslash);
    if (directory.size() > kDosDirectoryMax) directory.resize(kDosDirectoryMax);
  }
}

int rt_dos_open_file_count() {
  int count = 0;
  for (unsigned handle = kDosFirstFileHandle; handle < kDosHandleCount; ++handle)
    if (g_dos.host_files[handle] >= 0) ++count;
  return count;
}

int dos_place_host_file(int host_file) {
  for (unsigned handle = kDosFirstFileHandle; handle < kDosHandleCount; ++handle) {
    if (g_dos.host_files[handle] < 0) {
      g_dos.host_files[handle] = host_file;
      return static_cast<int>(handle);
    }
  }
  return -1;
}
