/*
 * Unpacks chosen entries of a ZIP archive, starting from its end: the end record gives the place
 * of the central directory, and each directory record gives the place of an entry's local header.
 * Extraction reads through one open descriptor, while listing uses the caller's read function and
 * stops at the directory; both share the directory reader and hand the filter names without
 * folders. Extraction checks declared offsets and sizes against the archive's length before it
 * reads or allocates by them. An unreadable directory ends the whole call, but a bad entry only
 * adds to a count.
 */
#include "setup/core/zip_extract.h"

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "setup/core/byte_order.h"
#include "setup/core/creation_record.h"
#include "setup/core/entry_name.h"
#include "setup/core/file_util.h"
#include "setup/core/inflate.h"
#include "setup/core/setup_log.h"
#include "setup/platform/posix_file.h"

namespace {

// The signatures are compared after a little-endian load, so kEndSignature matches the bytes 50 4b
// 05 06 in the file.
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::size_t kEndRecordBytes = 22;
constexpr std::size_t kCentralRecordBytes = 46;
constexpr std::size_t kLocalHeaderBytes = 30;
// The most a 16-bit length can state, which bounds how far before the file's end the end record
// can start.
constexpr std::size_t kMaxCommentBytes = 65535;
constexpr std::size_t kMaxNameBytes = 259;
// Larger central directories are not read: a game archive's holds a few
// thousand entries, and the size is the archive's word until it is read.
constexpr std::uint64_t kMaxCentralDirectoryBytes = 64u << 20;

// What one central directory record says of an entry. The sizes and the offset come from 32-bit
// fields but are kept in 64 bits, so later sums and products cannot wrap.
struct CentralEntry {
  std::uint16_t method = 0;
  std::uint64_t compressed_size = 0;
  std::uint64_t uncompressed_size = 0;
  std::uint64_t local_header_offset = 0;
  std::string name;
};

struct EndRecord {
  std::uint16_t entries = 0;
  std::uint64_t directory_size = 0;
  std::uint64_t directory_offset = 0;
};

// Searches backwards from the last place where a full record fits, so the match nearest the end
// wins. In a 100-byte file the first offset tried is 78; a 22-byte file has only offset 0 to try.
std::optional<EndRecord> find_end_record(const ZipReadAt& read, std::uint64_t file_size) {
  const std::uint64_t tail_size =
      std::min<std::uint64_t>(file_size, kEndRecordBytes + kMaxCommentBytes);
  std::vector<std::uint8_t> tail(static_cast<std::size_t>(tail_size));
  if (!read(tail, file_size - tail_size)) return std::nullopt;
  if (tail.size() >= kEndRecordBytes) {
    // The test comes before the decrement, so the loop starts one above the first offset tried and
    // still reaches 0 without ever using a wrapped index.
    for (std::size_t at = tail.size() - kEndRecordBytes + 1; at-- > 0;) {
      if (load_le32(&tail[at]) != kEndSignature) continue;
      return EndRecord{load_le16(&tail[at + 10]), load_le32(&tail[at + 12]),
                       load_le32(&tail[at + 16])};
    }
  }
  return std::nullopt;
}

// The records of the central directory, up to the first one that does not fit
// within the directory or lacks its signature.
std::vector<CentralEntry> parse_central_directory(const std::vector<std::uint8_t>& directory,
                                                  int entries) {
  std::vector<CentralEntry> result;
  std::size_t at = 0;
  for (int i = 0; i < entries; ++i) {
    // at never passes the end, because each step forward was first checked to fit, so the
    // subtraction cannot wrap.
    if (directory.size() - at < kCentralRecordBytes ||
        load_le32(&directory[at]) != kCentralSignature)
      break;
    const std::uint8_t* record = &directory[at];
    const std::size_t name_length = load_le16(record + 28);
    // A record with a 9-byte name, no extra field and no comment takes 46 + 9 = 55 bytes. The kept
    // name is cut at kMaxNameBytes, but the step uses the full length, or the next record would be
    // sought in the wrong place.
    const std::size_t record_bytes =
        kCentralRecordBytes + name_length + load_le16(record + 30) + load_le16(record + 32);
    if (directory.size() - at < record_bytes) break;
    const char* name = reinterpret_cast<const char*>(record + kCentralRecordBytes);
    result.push_back({load_le16(record + 10), load_le32(record + 20), load_le32(record + 24),
                      load_le32(record + 42),
                      std::string(name, std::min(name_length, kMaxNameBytes))});
    at += record_bytes;
  }
  return result;
}

// Whether the sizes the entry declares can be true: its data lies within the
// file, a stored entry's two sizes agree, and deflated data can produce the
// size at all. Nothing is allocated or written for an entry that fails this.
bool sizes_possible(const CentralEntry& entry, std::uint64_t file_size, std::uint64_t data_offset) {
  // These limits must come first: with sizes of at most 2^30 the product with kMaxDeflateRatio
  // fits in 64 bits, and comparing data_offset with file_size keeps the subtraction from wrapping.
  if (entry.compressed_size > kMaxZipEntryBytes || entry.uncompressed_size > kMaxZipEntryBytes ||
      data_offset > file_size || entry.compressed_size > file_size - data_offset) {
    return false;
  }
  if (entry.method == 0) return entry.compressed_size == entry.uncompressed_size;
  // 1000 packed bytes may declare at most 1,032,000 unpacked ones.
  if (entry.method == 8) return entry.uncompressed_size <= entry.compressed_size * kMaxDeflateRatio;
  return false;
}

// Writes the entry's bytes to the file as they are read or inflated; false
// when the data fails or a write does.
bool unpack_into(NewFile& out, const UniqueFd& fd, std::uint64_t data_offset,
                 const CentralEntry& entry) {
  if (entry.method == 0) {
    constexpr std::uint64_t kChunk = 1 << 20;
    std::vector<std::uint8_t> chunk(
        static_cast<std::size_t>(std::min(kChunk, entry.compressed_size)));
    // A stored entry of 2.5 MiB goes out in pieces of 1, 1 and 0.5 MiB. An entry of no bytes skips
    // the loop and still succeeds, which gives an empty file.
    for (std::uint64_t done = 0; done < entry.compressed_size;) {
      const std::span<std::uint8_t> piece = std::span(chunk).first(
          static_cast<std::size_t>(std::min(kChunk, entry.compressed_size - done)));
      if (!read_exact_at(fd, piece, data_offset + done) || !out.write(piece)) return false;
      done += piece.size();
    }
    return true;
  }
  std::vector<std::uint8_t> data(static_cast<std::size_t>(entry.compressed_size));
  if (!read_exact_at(fd, data, data_offset)) return false;
  const std::optional<std::uint64_t> produced =
      inflate(data, entry.uncompressed_size,
              [&out](std::span<const std::uint8_t> piece) { return out.write(piece); });
  // An empty optional equals no size, so failed inflation and output of the wrong length both give
  // false.
  return produced == entry.uncompressed_size;
}

enum class EntryOutcome { skipped, written, failed };

// The entry's name without its folders; empty for a folder entry.
std::string file_name_of(const CentralEntry& entry) {
  // Both kinds of slash separate folders: data/maps/one.dat gives one.dat, and data/ gives an
  // empty name.
  const std::size_t slash = entry.name.find_last_of("/\\");
  return slash == std::string::npos ? entry.name : entry.name.substr(slash + 1);
}

// Checks the name, the local header and the declared sizes in that order, and creates a file only
// after all three. The filter must hold a function, since calling an empty std::function throws;
// progress may be empty.
EntryOutcome extract_entry(const UniqueFd& fd, std::uint64_t file_size, const CentralEntry& entry,
                           const std::filesystem::path& destination, const ZipFilter& filter,
                           const ZipProgress& progress) {
  const std::string file_name = file_name_of(entry);
  if (file_name.empty() || !filter(file_name)) return EntryOutcome::skipped;
  if (!is_safe_entry_name(file_name)) {
    setup_log("unzip: unsafe name %s refused", entry.name.c_str());
    return EntryOutcome::failed;
  }

  std::uint8_t header[kLocalHeaderBytes];
  if (entry.local_header_offset > file_size ||
      file_size - entry.local_header_offset < kLocalHeaderBytes ||
      !read_exact_at(fd, header, entry.local_header_offset) ||
      load_le32(header) != kLocalSignature) {
    setup_log("unzip: bad entry %s", entry.name.c_str());
    return EntryOutcome::failed;
  }
  // The local header's own name and extra lengths are used because they can differ from the
  // central directory's. With lengths 9 and 0 the data starts 39 bytes after the header does.
  const std::uint64_t data_offset = entry.local_header_offset + kLocalHeaderBytes +
                                    load_le16(header + 26) + load_le16(header + 28);

  bool written = false;
  if (sizes_possible(entry, file_size, data_offset)) {
    std::optional<NewFile> out = NewFile::create(destination / file_name);
    // The commit comes last, after every byte was written, so that an incomplete entry never
    // replaces an older file.
    written = out && unpack_into(*out, fd, data_offset, entry) && out->commit();
  }
  if (!written && !writes_stopped())
    setup_log("unzip: could not extract %s (method %u)", entry.name.c_str(), entry.method);
  if (progress) progress(entry.compressed_size);
  return written ? EntryOutcome::written : EntryOutcome::failed;
}

// The archive's central directory, opened for reading its entries.
struct OpenArchive {
  UniqueFd fd;
  std::uint64_t size = 0;
  std::vector<CentralEntry> entries;
};

enum class ArchiveFailure { cannot_open, not_a_zip, damaged };

std::variant<std::vector<CentralEntry>, ArchiveFailure> read_central_directory(
    const ZipReadAt& read, std::uint64_t size) {
  const std::optional<EndRecord> end = find_end_record(read, size);
  if (!end) return ArchiveFailure::not_a_zip;
  // Comparing the offset first keeps the subtraction from wrapping. The directory must lie within
  // the archive and under the limit before a buffer of its size is allocated.
  if (end->directory_offset > size || end->directory_size > size - end->directory_offset ||
      end->directory_size > kMaxCentralDirectoryBytes) {
    return ArchiveFailure::damaged;
  }
  std::vector<std::uint8_t> directory(static_cast<std::size_t>(end->directory_size));
  if (!read(directory, end->directory_offset)) return ArchiveFailure::damaged;
  return parse_central_directory(directory, end->entries);
}

std::variant<OpenArchive, ArchiveFailure> open_archive(const std::filesystem::path& archive) {
  std::optional<UniqueFd> fd = open_for_reading(archive);
  const std::optional<std::uint64_t> size = fd ? file_size(*fd) : std::nullopt;
  if (!size) return ArchiveFailure::cannot_open;
  std::variant<std::vector<CentralEntry>, ArchiveFailure> directory = read_central_directory(
      [&fd](std::span<std::uint8_t> bytes, std::uint64_t offset) {
        // Holding fd by reference is enough, as the reads are over before fd is moved into the
        // result.
        return read_exact_at(*fd, bytes, offset);
      },
      *size);
  if (const ArchiveFailure* failure = std::get_if<ArchiveFailure>(&directory)) return *failure;
  return OpenArchive{std::move(*fd), *size,
                     std::move(std::get<std::vector<CentralEntry>>(directory))};
}

}  // namespace

std::optional<ZipCounts> zip_extract(const std::filesystem::path& archive,
                                     const std::filesystem::path& destination,
                                     const ZipFilter& filter, const ZipProgress& progress) {
  const std::variant<OpenArchive, ArchiveFailure> opened = open_archive(archive);
  if (const ArchiveFailure* failure = std::get_if<ArchiveFailure>(&opened)) {
    if (*failure == ArchiveFailure::cannot_open)
      setup_log_failure("unzip: cannot open %s", archive.c_str());
    if (*failure == ArchiveFailure::not_a_zip)
      setup_log_failure("unzip: %s is not a zip", archive.c_str());
    return std::nullopt;
  }
  const OpenArchive& open = std::get<OpenArchive>(opened);
  ZipCounts counts;
  for (const CentralEntry& entry : open.entries) {
    if (writes_stopped()) break;
    switch (extract_entry(open.fd, open.size, entry, destination, filter, progress)) {
      case EntryOutcome::written:
        ++counts.written;
        break;
      case EntryOutcome::failed:
        ++counts.failed;
        break;
      case EntryOutcome::skipped:
        break;
    }
  }
  return counts;
}

// Reads no local header and tests no method, so an entry listed here can still fail in extraction.
// The size is capped: a declared 3 GiB is reported as 1 GiB.
std::optional<std::vector<ZipEntrySize>> zip_wanted_entries(const ZipReadAt& read,
                                                            std::uint64_t archive_size,
                                                            const ZipFilter& filter) {
  const std::variant<std::vector<CentralEntry>, ArchiveFailure> directory =
      read_central_directory(read, archive_size);
  const std::vector<CentralEntry>* entries = std::get_if<std::vector<CentralEntry>>(&directory);
  if (entries == nullptr) return std::nullopt;
  std::vector<ZipEntrySize> wanted;
  for (const CentralEntry& entry : *entries) {
    std::string file_name = file_name_of(entry);
    if (!file_name.empty() && filter(file_name))
      wanted.push_back(
          {std::move(file_name), std::min(entry.uncompressed_size, kMaxZipEntryBytes)});
  }
  return wanted;
}
