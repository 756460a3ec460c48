/*
 * Reads directory records from the data track's sectors and builds lookup, size totals and copying
 * on them. iso_dir() turns an extent into a list of entries; iso_find() calls it for each path
 * component, TreeWalk for each directory it enters. A walk remembers the extents it entered, so
 * iso_total() and iso_copy() each start with a fresh TreeWalk. Both go through follow(), so the
 * total is chosen by the same rules as the files copied.
 */
#include "setup/core/iso9660.h"

#include <set>

#include "runtime/platform/case_blind_path.h"
#include "setup/core/byte_order.h"
#include "setup/core/entry_name.h"
#include "setup/core/file_util.h"
#include "setup/core/setup_log.h"

namespace {

constexpr std::size_t kMinRecordBytes = 34;  // 33 fixed bytes and a one-byte identifier.
constexpr std::size_t kMaxNameChars = 63;
constexpr std::uint32_t kCopyChunkSectors = 32;

// "README.;1" stops at the semicolon as "README." and then loses its dot, while "SETUP.EXE;1"
// becomes "SETUP.EXE". Only one trailing dot is dropped.
std::string record_name(const std::uint8_t* identifier, std::size_t length) {
  std::string name;
  for (std::size_t i = 0; i < length && name.size() < kMaxNameChars; ++i) {
    if (identifier[i] == ';') break;  // The version number follows.
    name.push_back(static_cast<char>(identifier[i]));
  }
  if (!name.empty() && name.back() == '.') name.pop_back();
  return name;
}

// A walk over one tree: each directory is entered at most once, so a directory
// record that points back at itself, at a parent or at a directory already
// seen cannot make the walk repeat.
class TreeWalk {
 public:
  explicit TreeWalk(const CdSource& source) : source_(source) {}

  std::uint64_t total(std::uint32_t extent, std::uint32_t size, int depth);
  bool copy(std::uint32_t extent, std::uint32_t size, const std::filesystem::path& destination,
            Progress* progress, int depth);

 private:
  // Whether a listed entry is to be walked into: a safe name, and for a
  // directory one not entered before and not too deep.
  bool follow(const IsoEntry& entry, int depth, bool log);
  bool copy_file_extent(const IsoEntry& entry, const std::filesystem::path& path,
                        Progress* progress);

  const CdSource& source_;
  std::set<std::uint32_t> entered_;
};

// Asking about a directory also marks it as entered, so a second call for the same extent refuses
// it. Files are not marked: several records may share an extent.
bool TreeWalk::follow(const IsoEntry& entry, int depth, bool log) {
  if (!is_safe_entry_name(entry.name)) {
    if (log) setup_log("skipped the disc entry '%s': not a usable file name", entry.name.c_str());
    return false;
  }
  if (!entry.is_dir) return true;
  // The starting directory has depth 0, so directories at depth 16 still have their files handled
  // but their subfolders left out. Tested before the insertion, so a folder refused here can still
  // be entered from a shallower place.
  if (depth >= kMaxTreeDepth) return false;
  if (!entered_.insert(entry.extent).second) {
    if (log)
      setup_log("skipped the disc folder %s: it repeats a folder already copied",
                entry.name.c_str());
    return false;
  }
  return true;
}

std::uint64_t TreeWalk::total(std::uint32_t extent, std::uint32_t size, int depth) {
  // follow() never sees the starting directory, so it is marked here; otherwise a record pointing
  // back at it would be entered once more.
  entered_.insert(extent);
  std::uint64_t sum = 0;
  for (const IsoEntry& entry : iso_dir(source_, extent, size)) {
    if (!follow(entry, depth, false)) continue;
    sum += entry.is_dir ? total(entry.extent, entry.size, depth + 1) : entry.size;
  }
  return sum;
}

bool TreeWalk::copy_file_extent(const IsoEntry& entry, const std::filesystem::path& path,
                                Progress* progress) {
  std::optional<NewFile> out = NewFile::create(path);
  if (!out) return false;
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(kCopyChunkSectors) * kSectorBytes);
  std::uint64_t left = entry.size;
  // An empty file skips the loop and is still created and committed.
  for (std::uint64_t sector = entry.extent; left > 0;) {
    // Rounded up to whole sectors. With sectors of 2048 bytes, a file of 70000 bytes takes 35: one
    // read of 32 sectors writes 65536 bytes, then a read of 3 writes only the remaining 4464.
    const std::uint64_t sectors_left = (left + kSectorBytes - 1) / kSectorBytes;
    const std::uint32_t count =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(kCopyChunkSectors, sectors_left));
    if (!read_sectors(source_, sector, count, buffer)) {
      setup_log_failure("read error in %s", entry.name.c_str());
      return false;
    }
    const std::size_t bytes = static_cast<std::size_t>(
        std::min<std::uint64_t>(left, static_cast<std::uint64_t>(count) * kSectorBytes));
    if (!out->write(std::span(buffer).first(bytes))) return false;
    if (progress != nullptr) progress_add(*progress, bytes);
    left -= bytes;
    sector += count;
  }
  return out->commit();
}

bool TreeWalk::copy(std::uint32_t extent, std::uint32_t size,
                    const std::filesystem::path& destination, Progress* progress, int depth) {
  entered_.insert(extent);
  const std::vector<IsoEntry> entries = iso_dir(source_, extent, size);
  make_dirs(destination);
  for (const IsoEntry& entry : entries) {
    if (!follow(entry, depth, true)) continue;
    const std::filesystem::path path = destination / entry.name;
    const bool ok = entry.is_dir ? copy(entry.extent, entry.size, path, progress, depth + 1)
                                 : copy_file_extent(entry, path, progress);
    // A failed file or subfolder ends the whole copy, whereas an entry refused by follow() is
    // merely passed over.
    if (!ok) return false;
  }
  return true;
}

}  // namespace

std::vector<IsoEntry> iso_dir(const CdSource& source, std::uint32_t extent, std::uint32_t size) {
  std::vector<IsoEntry> entries;
  // Bounds the buffer allocated below, as the size comes from the image.
  if (size > kMaxDirectoryBytes) return entries;
  const std::uint64_t sectors =
      (static_cast<std::uint64_t>(size) + kSectorBytes - 1) / kSectorBytes;
  std::vector<std::uint8_t> data(static_cast<std::size_t>(sectors * kSectorBytes));
  if (!read_sectors(source, extent, static_cast<std::uint32_t>(sectors), data)) return entries;

  std::size_t position = 0;
  while (position < size) {
    const std::size_t length = data[position];
    // Records do not cross sector boundaries, so a zero length marks padding. With sectors of 2048
    // bytes, position 2000 moves on to 2048.
    if (length == 0) {
      // No further records in this sector.
      position = (position / kSectorBytes + 1) * kSectorBytes;
      continue;
    }
    // The minimum length makes bytes 32 and 33 readable below. The upper limit is the buffer, in
    // whole sectors, not the directory's size.
    if (length < kMinRecordBytes || length > data.size() - position) break;
    const std::uint8_t* record = &data[position];
    const std::size_t identifier_length = record[32];
    if (33 + identifier_length > length) break;
    position += length;
    // A one-letter name also has length 1, but its byte is above 1: 'A' is 65.
    if (identifier_length == 1 && record[33] <= 1)
      continue;  // The directory itself and its parent.
    entries.push_back({record_name(record + 33, identifier_length), load_le32(record + 2),
                       load_le32(record + 10), (record[25] & 0x02) != 0});
  }
  return entries;
}

// Descends from the root one component at a time, listing each directory anew. `found` is
// overwritten at every match, so after a failed lookup it may hold the last parent that matched.
bool iso_find(const CdSource& source, std::string_view path, IsoEntry& found) {
  if (path.empty()) return true;
  if (path.front() == '/' || path.front() == '\\') return false;
  std::uint32_t extent = source.root_extent;
  std::uint32_t size = source.root_size;
  bool in_directory = true;
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    if (end == start) {
      ++start;  // Runs of separators count as one.
      continue;
    }
    // "A.TXT/B" fails here when A.TXT is a file, but "A.TXT/" is found: trailing separators are
    // consumed before this test.
    if (!in_directory) return false;
    // Cut to the length at which record_name() cuts, so that a longer name still matches its
    // shortened entry.
    const std::string_view component = path.substr(start, std::min(end - start, kMaxNameChars));
    const std::vector<IsoEntry> entries = iso_dir(source, extent, size);
    const auto match = std::find_if(entries.begin(), entries.end(), [&](const IsoEntry& entry) {
      return equal_case_blind(entry.name, component);
    });
    if (match == entries.end()) return false;
    found = *match;
    extent = match->extent;
    size = match->size;
    in_directory = match->is_dir;
    start = end;
  }
  return true;
}

std::uint64_t iso_total(const CdSource& source, std::uint32_t extent, std::uint32_t size) {
  return TreeWalk(source).total(extent, size, 0);
}

bool iso_copy(const CdSource& source, std::uint32_t extent, std::uint32_t size,
              const std::filesystem::path& destination, Progress* progress) {
  return TreeWalk(source).copy(extent, size, destination, progress, 0);
}
