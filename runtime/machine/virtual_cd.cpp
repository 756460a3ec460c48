/*
 * Lays host files out on a disc that exists only as a table, and serves its sectors. file_for
 * hands out sector runs in the order of first request; read_sector finds the run that holds a
 * sector and reads at the matching offset through a cache of one open file. files_ only grows, so
 * the index in cached_index_ keeps naming the same file.
 */
#include "runtime/machine/virtual_cd.h"

#include <sys/stat.h>

#include <cstring>

#include "runtime/machine/log.h"
#include "runtime/platform/case_blind_path.h"

std::optional<CdVirtualFile> VirtualCd::file_for(const std::string& host_path) {
  for (const CdVirtualFile& file : files_)
    if (equal_case_blind(file.host_path, host_path)) return file;
  // Checked after the search, so files already listed are still found when the table is full.
  if (files_.size() == kCdVirtualFileMax) return std::nullopt;

  struct stat info {};
  if (stat(host_path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  CdVirtualFile file;
  file.host_path = host_path;
  file.first_sector = next_free_sector_;
  file.byte_size = static_cast<std::uint32_t>(info.st_size);
  // Rounds up: 2049 bytes take 2 sectors, an empty file none. The 64-bit sum cannot overflow for
  // sizes near 4 GB.
  file.sector_count = static_cast<std::uint32_t>(
      (std::uint64_t{file.byte_size} + kCdSectorSize - 1) / kCdSectorSize);
  next_free_sector_ += file.sector_count + kCdGapSectors;
  files_.push_back(file);
  return file;
}

std::optional<std::size_t> VirtualCd::file_index_holding(std::uint32_t sector) const {
  for (std::size_t i = 0; i < files_.size(); ++i) {
    const CdVirtualFile& file = files_[i];
    // The first test keeps the unsigned subtraction from wrapping below zero.
    if (sector >= file.first_sector && sector - file.first_sector < file.sector_count) return i;
  }
  return std::nullopt;
}

bool VirtualCd::open_cached(std::size_t index) {
  if (cached_index_ == index) return true;
  // Forgotten before the open, so a failure cannot leave the index naming a file that is no longer
  // the open one.
  cached_index_.reset();
  CdVirtualFile& file = files_[index];
  if (!cached_file_.open(file.host_path)) {
    if (!file.open_failure_logged)
      rt_log_printf("cd: cannot open %s - its sectors read as zeros\n", file.host_path.c_str());
    // Limits the message to one per file; later reads still try the open again.
    file.open_failure_logged = true;
    return false;
  }
  cached_index_ = index;
  return true;
}

void VirtualCd::read_sector(std::uint32_t sector, std::uint8_t* destination) {
  std::memset(destination, 0, kCdSectorSize);
  const std::optional<std::size_t> index = file_index_holding(sector);
  if (!index || !open_cached(*index)) return;
  const std::uint64_t offset = std::uint64_t{sector - files_[*index].first_sector} * kCdSectorSize;
  cached_file_.read_at(offset, destination, kCdSectorSize);
}

VirtualCd& rt_virtual_cd() {
  static VirtualCd cd;
  return cd;
}
