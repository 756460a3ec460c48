// The DOS file-system state: current drive, a current directory per drive,
// the disk transfer area and the DOS handle table.
#pragma once

#include <array>
#include <cstdint>
#include <string>

inline constexpr unsigned kDosDriveCount = 26;
inline constexpr unsigned kDosDriveC = 2;
inline constexpr unsigned kDosDriveD = 3;
inline constexpr unsigned kDosHandleCount = 64;
inline constexpr unsigned kDosFirstFileHandle = 5;  // 0..4 are the standard handles
inline constexpr std::uint32_t kDosTransferAreaAtReset = 0x1080;
inline constexpr std::size_t kDosDirectoryMax = 127;

struct DosFileState {
  unsigned current_drive = kDosDriveC;
  std::array<std::string, kDosDriveCount> current_directory;  // "\" or \DIR\SUB
  std::uint32_t transfer_area = kDosTransferAreaAtReset;
  std::array<int, kDosHandleCount> host_files = no_host_files();  // descriptor or -1

  static constexpr std::array<int, kDosHandleCount> no_host_files() {
    std::array<int, kDosHandleCount> files{};
    files.fill(-1);
    return files;
  }
};

extern DosFileState g_dos;

// The game root: drive C: is its `hd` folder, drive D: its `cd` folder.
extern std::string g_game_root;
inline constexpr std::size_t kGameRootMax = 511;

// Once at start: a game root longer than kGameRootMax is fatal (cut, it would
// name another folder); every current directory becomes the root and the
// folder `hd` is made in the game root (a failure is ignored).
void rt_dos_init_directories();

// Before the game program is loaded: closes every host file, current drive
// C:, every current directory the root, the transfer area at 0x1080.
void rt_dos_reset();

// Current drive and directory become those of the program's DOS path.
void rt_dos_set_program_directory(const char* path);

int rt_dos_open_file_count();

// Puts a host file into the lowest free DOS handle from 5 to 63 and returns
// that handle; -1 when every one is taken (the caller keeps the descriptor).
int dos_place_host_file(int host_file);
