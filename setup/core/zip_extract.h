// Extraction of ZIP archives (PKWARE's application note: end record, central
// directory, local headers), stored or deflated, into one flat folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Decides by an entry's file name (without its folders) whether it is wanted.
using ZipFilter = std::function<bool(std::string_view file_name)>;

// Told the compressed size of every wanted entry once its local header was
// read, whether it was extracted or not.
using ZipProgress = std::function<void(std::uint64_t compressed_size)>;

struct ZipCounts {
  int written = 0;  // Files written completely.
  int failed = 0;   // Wanted entries that could not be extracted.
};

// The largest entry unpacked, packed or not: an entry's packed data is read
// whole into memory, its output goes to its file as it is inflated.
inline constexpr std::uint64_t kMaxZipEntryBytes = 1ull << 30;

// Deflate makes at most 258 bytes of two bits (a one-bit length code and a
// one-bit distance code): no deflated data grows more than this many times.
inline constexpr std::uint64_t kMaxDeflateRatio = 1032;

// Writes every wanted entry to "<destination>/<file name>", replacing an older
// file only once the entry is complete; the destination folder must exist.
// Entries of different folders with the same file name end as the later one.
// An entry whose declared sizes its data cannot have is refused before
// anything is allocated for it. Nothing when the archive cannot be opened or
// is not a ZIP archive; entry-level failures are logged and counted. Once
// the thread's writes are stopped, it ends with the counts so far.
std::optional<ZipCounts> zip_extract(const std::filesystem::path& archive,
                                     const std::filesystem::path& destination,
                                     const ZipFilter& filter, const ZipProgress& progress);

// Reads `bytes.size()` bytes of an archive from `offset`; false unless all
// of them were read.
using ZipReadAt = std::function<bool(std::span<std::uint8_t> bytes, std::uint64_t offset)>;

// A wanted entry: the name of the file it is extracted to and the bytes it
// unpacks to by the central directory's word (at most kMaxZipEntryBytes).
struct ZipEntrySize {
  std::string file_name;
  std::uint64_t size = 0;
};

// The wanted entries of an archive of `archive_size` bytes that `read` reads,
// in the central directory's order; nothing when it is not a ZIP archive or
// its directory cannot be read. Logs nothing.
std::optional<std::vector<ZipEntrySize>> zip_wanted_entries(const ZipReadAt& read,
                                                            std::uint64_t archive_size,
                                                            const ZipFilter& filter);
