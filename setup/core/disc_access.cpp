#include "setup/core/disc_access.h"

#include "runtime/platform/case_blind_path.h"
#include "setup/core/file_util.h"
#include "setup/core/folder_tree.h"
#include "setup/core/iso9660.h"

bool cd_exists(const CdSource& source, std::string_view path) {
  if (!source.is_image) return path_exists(resolve_case_blind(source.path, path));
  IsoEntry entry;
  return iso_find(source, path, entry);
}

std::optional<std::vector<std::uint8_t>> cd_read(const CdSource& source, std::string_view path) {
  if (!source.is_image) return read_file(resolve_case_blind(source.path, path));
  IsoEntry entry;
  if (path.empty() || !iso_find(source, path, entry) || entry.is_dir ||
      entry.size > kMaxWholeFileBytes) {
    return std::nullopt;
  }
  const std::uint32_t sectors = (entry.size + kSectorBytes - 1) / kSectorBytes;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(sectors) * kSectorBytes);
  if (!read_sectors(source, entry.extent, sectors, bytes)) return std::nullopt;
  bytes.resize(entry.size);
  return bytes;
}

std::uint64_t cd_total_bytes(const CdSource& source) {
  return source.is_image ? iso_total(source, source.root_extent, source.root_size)
                         : dir_total(source.path);
}

bool cd_copy_all(const CdSource& source, const std::filesystem::path& destination,
                 Progress& progress) {
  return source.is_image
             ? iso_copy(source, source.root_extent, source.root_size, destination, &progress)
             : dir_copy(source.path, destination, &progress);
}
