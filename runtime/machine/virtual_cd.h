// The virtual CD behind drive D:: each host file of the CD folder gets a run
// of 2048-byte sectors the first time the game asks for its directory entry,
// and keeps it for the whole run. Sectors are read from the host files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/machine/cd_host_file.h"

inline constexpr std::size_t kCdVirtualFileMax = 256;
inline constexpr std::uint32_t kCdSectorSize = 2048;
inline constexpr std::uint32_t kCdFirstFileSector = 1000;
// Empty sectors after each file, so no two files share a sector.
inline constexpr std::uint32_t kCdGapSectors = 16;

struct CdVirtualFile {
  std::string host_path;
  std::uint32_t first_sector = 0;
  std::uint32_t sector_count = 0;  // the last one possibly partly filled
  std::uint32_t byte_size = 0;     // low 32 bits of the host file's size
  bool open_failure_logged = false;
};

class VirtualCd {
 public:
  // The entry of a host file, compared ignoring case; a file asked for the
  // first time is appended. Nothing when the table is full or the host
  // reports no regular file at the path.
  std::optional<CdVirtualFile> file_for(const std::string& host_path);

  // Fills 2048 bytes at `destination` with a sector of the disc: the file's
  // bytes (a file's last sector completed with zeros), or zeros for a sector
  // of no file or of a file that cannot be read.
  void read_sector(std::uint32_t sector, std::uint8_t* destination);

  std::uint32_t next_free_sector() const { return next_free_sector_; }

 private:
  std::optional<std::size_t> file_index_holding(std::uint32_t sector) const;
  bool open_cached(std::size_t index);

  std::vector<CdVirtualFile> files_;
  std::uint32_t next_free_sector_ = kCdFirstFileSector;
  // The file last read stays open until a sector of another one is needed.
  std::optional<std::size_t> cached_index_;
  CdHostFile cached_file_;
};

// The one virtual CD of the run.
VirtualCd& rt_virtual_cd();
