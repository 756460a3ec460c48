/*
 * Gives one set of operations over two forms of disc: a folder, served by the file system, and an
 * image, served by the ISO 9660 functions. Each function chooses by is_image. Paths in a folder go
 * through resolve_case_blind first, while iso_find looks up those in an image.
 */
#include "setup/core/disc_access.h"

#include <algorithm>
#include <memory>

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
  // The size limit is checked before any sector is read.
  if (path.empty() || !iso_find(source, path, entry) || entry.is_dir ||
      entry.size > kMaxWholeFileBytes) {
    return std::nullopt;
  }
  // The size is the image's word: the bytes grow only as sectors are read.
  constexpr std::uint32_t kChunkSectors = 32;
  std::vector<std::uint8_t> bytes;
  std::uint64_t sector = entry.extent;
  for (std::uint64_t left = entry.size; left > 0;) {
    // Rounds up to whole sectors. With 2048-byte sectors, 70000 bytes are read as 32 sectors and
    // then 3, and the second chunk of 6144 bytes is cut to the 4464 that belong to the file.
    const std::uint32_t count = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(kChunkSectors, (left + kSectorBytes - 1) / kSectorBytes));
    const std::size_t at = bytes.size();
    bytes.resize(at + static_cast<std::size_t>(count) * kSectorBytes);
    // The span is made anew in each round because resize may have moved the buffer.
    if (!read_sectors(source, sector, count, std::span(bytes).subspan(at))) return std::nullopt;
    const std::uint64_t got = std::min<std::uint64_t>(left, std::uint64_t{count} * kSectorBytes);
    bytes.resize(at + static_cast<std::size_t>(got));
    left -= got;
    sector += count;
  }
  return bytes;
}

std::optional<DiscFile> cd_open_file(const CdSource& source, std::string_view path) {
  if (!source.is_image) {
    std::optional<UniqueFd> fd = open_for_reading(resolve_case_blind(source.path, path));
    const std::optional<std::uint64_t> size = fd ? file_size(*fd) : std::nullopt;
    if (!size) return std::nullopt;
    // std::function needs a target that can be copied, so copies of the reader share one
    // descriptor, which is released with the last of them.
    auto file = std::make_shared<UniqueFd>(std::move(*fd));
    return DiscFile{*size,
                    [file, size = *size](std::span<std::uint8_t> bytes, std::uint64_t offset) {
                      // Comparing with size - offset, after offset <= size is known, avoids the
                      // overflow that offset + bytes.size() could have.
                      return offset <= size && bytes.size() <= size - offset &&
                             read_exact_at(*file, bytes, offset);
                    }};
  }
  IsoEntry entry;
  if (path.empty() || !iso_find(source, path, entry) || entry.is_dir) return std::nullopt;
  // The entry is copied into the reader but the source is only referred to, so the source must
  // outlive it.
  return DiscFile{
      entry.size, [&source, entry](std::span<std::uint8_t> bytes, std::uint64_t offset) {
        if (offset > entry.size || bytes.size() > entry.size - offset) return false;
        // The whole sectors that hold the bytes.
        const std::uint64_t skip = offset % kSectorBytes;
        // With 2048-byte sectors, 2000 bytes from offset 3000 skip 952 bytes and need 2 sectors,
        // starting one sector after the file's first.
        const std::uint64_t count = (skip + bytes.size() + kSectorBytes - 1) / kSectorBytes;
        std::vector<std::uint8_t> sectors(static_cast<std::size_t>(count) * kSectorBytes);
        if (!read_sectors(source, entry.extent + offset / kSectorBytes,
                          static_cast<std::uint32_t>(count), sectors))
          return false;
        std::copy_n(sectors.begin() + static_cast<std::ptrdiff_t>(skip), bytes.size(),
                    bytes.begin());
        return true;
      }};
}

bool cd_lies_within(const CdSource& source, const std::filesystem::path& folder) {
  return lies_within(source.path, folder);
}

// An image is walked from its root directory, whose extent and size the source holds; a folder is
// walked from its path.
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
