#include "runtime/machine/le_loader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "runtime/machine/descriptors.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"

// The file is the user's and is trusted in nothing: every offset, count and
// size is checked in 64-bit arithmetic against the file and the guest address
// space. The whole image is checked before the first guest byte is written,
// so a refused file leaves guest memory as it was.

namespace {

constexpr std::uint64_t kGuestEnd = std::uint64_t{1} << 32;

constexpr unsigned kMaxHeaders = 16;
constexpr std::uint64_t kHeaderProbeSize = 64;  // bytes of a header that must be in the file
constexpr std::uint64_t kMzNewHeaderField = 0x3C;
constexpr std::int64_t kMzPageSize = 512;
constexpr std::uint64_t kBoundNextHeaderField = 0x1C;
constexpr std::uint64_t kLeHeaderSize = 0x84;  // up to and including the data pages offset

constexpr std::uint64_t kObjectEntrySize = 24;
constexpr std::uint64_t kPageMapEntrySize = 4;
constexpr std::uint32_t kLowBaseLimit = 0x400000;  // bases below are moved up by this much
constexpr std::uint32_t kVideoStart = 0xA0000;
constexpr std::uint32_t kVideoEnd = 0xC0000;

constexpr std::uint8_t kFixupTypeMask = 0x0F;
constexpr std::uint8_t kFixupSourceList = 0x20;
constexpr std::uint8_t kFixupTarget32 = 0x10;
constexpr std::uint8_t kFixupObject16 = 0x40;

// One step of the load: its value, or why the file is refused. Made from
// either, so that a step returns whichever it has.
template <typename T>
struct Step {
  Step(T found) : value(std::move(found)) {}
  Step(LeLoadStatus why) : refusal(why) {}

  std::optional<T> value;
  LeLoadStatus refusal = LeLoadStatus::ok;
};

class FileBytes {
 public:
  explicit FileBytes(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

  bool has(std::uint64_t offset, std::uint64_t length) const {
    return offset <= bytes_.size() && length <= bytes_.size() - offset;
  }
  bool has_signature(std::uint64_t offset, const char (&signature)[3]) const {
    return has(offset, 2) && std::memcmp(at(offset), signature, 2) == 0;
  }
  // Little-endian value of `width` bytes; the caller has checked the range.
  std::uint32_t value(std::uint64_t offset, unsigned width) const {
    std::uint32_t result = 0;
    for (unsigned i = width; i-- > 0;) result = (result << 8) | bytes_[offset + i];
    return result;
  }
  std::uint32_t u16(std::uint64_t offset) const { return value(offset, 2); }
  std::uint32_t u32(std::uint64_t offset) const { return value(offset, 4); }
  const std::uint8_t* at(std::uint64_t offset) const { return bytes_.data() + offset; }
  std::uint64_t size() const { return bytes_.size(); }

 private:
  std::vector<std::uint8_t> bytes_;
};

// The file's bytes; when it cannot be read, `read_error` gets the system's
// reason (0 for something there that is no plain file).
Step<FileBytes> read_file(const std::string& path, int& read_error) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (status.type() == std::filesystem::file_type::not_found) return LeLoadStatus::missing;
  if (error) {
    read_error = error.value();
    return LeLoadStatus::unreadable;
  }
  if (status.type() == std::filesystem::file_type::directory) {
    read_error = EISDIR;
    return LeLoadStatus::unreadable;
  }
  if (status.type() != std::filesystem::file_type::regular) return LeLoadStatus::unreadable;
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    read_error = errno;
    return LeLoadStatus::unreadable;
  }
  std::vector<std::uint8_t> bytes;
  struct stat file {};
  if (::fstat(descriptor, &file) != 0) {
    read_error = errno;
  } else if (static_cast<std::uintmax_t>(file.st_size) > kGuestEnd) {
    ::close(descriptor);
    return LeLoadStatus::foreign;
  } else {
    try {
      bytes.resize(static_cast<std::size_t>(file.st_size));
    } catch (const std::bad_alloc&) {
      read_error = ENOMEM;  // no host memory to read it into
    }
  }
  for (std::size_t done = 0; read_error == 0 && done < bytes.size();) {
    const ssize_t got = ::read(descriptor, bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) read_error = got < 0 ? errno : EIO;  // EIO: it ended before its size
    else done += static_cast<std::size_t>(got);
  }
  ::close(descriptor);
  if (read_error != 0) return LeLoadStatus::unreadable;
  if (bytes.empty()) return LeLoadStatus::empty;
  return FileBytes(std::move(bytes));
}

struct HeaderPair {
  std::uint64_t mz = 0;  // the MZ header whose new-header offset leads to the LE header
  std::uint64_t le = 0;
};

// Why the header walk stops at `offset`, where no whole header fits: a file
// that ends exactly where a DOS program's image does holds no LE executable;
// one that ends inside a header, or before the end of an image that its header
// declares, is cut short.
LeLoadStatus end_of_header_walk(const FileBytes& file, std::uint64_t offset) {
  if (offset == file.size()) return LeLoadStatus::foreign;
  if (offset > file.size() || file.has_signature(offset, "MZ") || file.has_signature(offset, "BW"))
    return LeLoadStatus::truncated;
  return LeLoadStatus::foreign;
}

// Follows MZ and bound-extender headers from the start of the file.
Step<HeaderPair> find_le_header(const FileBytes& file) {
  std::uint64_t offset = 0;
  for (unsigned i = 0; i < kMaxHeaders; ++i) {
    if (!file.has(offset, kHeaderProbeSize)) return end_of_header_walk(file, offset);
    if (file.has_signature(offset, "MZ")) {
      const std::uint64_t next = offset + file.u32(offset + kMzNewHeaderField);
      if (file.has_signature(next, "LE")) return HeaderPair{offset, next};
      // The image fills `pages` pages of 512 bytes, the last one only up to
      // its byte count when that is not 0.
      const std::int64_t last_page_bytes = file.u16(offset + 2);
      const std::int64_t pages = file.u16(offset + 4);
      const std::int64_t image_size =
          pages * kMzPageSize - (last_page_bytes != 0 ? kMzPageSize - last_page_bytes : 0);
      if (image_size <= 0) return LeLoadStatus::foreign;  // the walk would not move on
      offset += static_cast<std::uint64_t>(image_size);
    } else if (file.has_signature(offset, "BW")) {
      offset = file.u32(offset + kBoundNextHeaderField);
    } else {
      return LeLoadStatus::foreign;
    }
  }
  return LeLoadStatus::foreign;
}

struct LeHeader {
  std::uint32_t module_pages = 0;
  std::uint32_t eip_object = 0;
  std::uint32_t eip = 0;
  std::uint32_t esp_object = 0;
  std::uint32_t esp = 0;
  std::uint64_t page_size = 0;
  std::uint32_t last_page_bytes = 0;
  std::uint32_t object_count = 0;
  // Absolute file offsets.
  std::uint64_t object_table = 0;
  std::uint64_t page_map = 0;
  std::uint64_t fixup_pages = 0;
  std::uint64_t fixup_records = 0;
  std::uint64_t data_pages = 0;
};

Step<LeHeader> read_le_header(const FileBytes& file, HeaderPair at) {
  if (!file.has(at.le, kLeHeaderSize)) return LeLoadStatus::truncated;
  const auto field = [&](std::uint64_t offset) { return file.u32(at.le + offset); };
  LeHeader header;
  header.module_pages = field(0x14);
  header.eip_object = field(0x18);
  header.eip = field(0x1C);
  header.esp_object = field(0x20);
  header.esp = field(0x24);
  header.page_size = field(0x28);
  header.last_page_bytes = field(0x2C);
  header.object_table = at.le + field(0x40);
  header.object_count = field(0x44);
  header.page_map = at.le + field(0x48);
  header.fixup_pages = at.le + field(0x68);
  header.fixup_records = at.le + field(0x6C);
  header.data_pages = at.mz + field(0x80);
  return header;
}

struct PlacedObject {
  std::uint32_t base = 0;
  std::uint64_t size = 0;  // base + size never passes the end of guest memory
  std::uint32_t flags = 0;
  std::uint32_t first_page = 0;  // 1-based page map index
  std::uint32_t page_count = 0;

  std::uint64_t end() const { return base + size; }
  std::uint64_t page_address(std::uint64_t k, const LeHeader& header) const {
    return base + k * header.page_size;
  }
};

// Places the first seven objects of the table; later ones are not placed.
Step<std::vector<PlacedObject>> place_objects(const FileBytes& file, const LeHeader& header) {
  if (!file.has(header.object_table, std::uint64_t{header.object_count} * kObjectEntrySize))
    return LeLoadStatus::truncated;
  const std::size_t placed_count = std::min<std::size_t>(header.object_count, kLeMaxPlacedObjects);
  std::vector<PlacedObject> objects(placed_count);
  for (std::size_t i = 0; i < placed_count; ++i) {
    const std::uint64_t entry = header.object_table + i * kObjectEntrySize;
    const std::uint32_t virtual_size = file.u32(entry);
    const std::uint32_t relocation_base = file.u32(entry + 4);
    PlacedObject& object = objects[i];
    object.flags = file.u32(entry + 8);
    object.first_page = file.u32(entry + 12);
    object.page_count = file.u32(entry + 16);
    if (object.page_count == 0 && relocation_base >= kVideoStart && relocation_base < kVideoEnd) {
      object.base = relocation_base;  // the video memory: described, never written
      object.size = virtual_size;
    } else {
      object.base = relocation_base < kLowBaseLimit ? relocation_base + kLowBaseLimit
                                                    : relocation_base;
      object.size = std::max<std::uint64_t>(virtual_size, header.page_size * object.page_count);
    }
    if (object.end() > kGuestEnd) return LeLoadStatus::damaged;
    if (object.page_count != 0 && (header.page_size == 0 || object.first_page == 0))
      return LeLoadStatus::damaged;
  }
  return objects;
}

struct PageCopy {
  std::uint32_t guest = 0;
  std::uint64_t file_offset = 0;
  std::uint64_t length = 0;
};

// Calls visit(PageCopy) for each page of the object in order; refuses a
// page map entry or a page's data outside the file, and a page that names no
// page or is longer than a page.
template <typename Visit>
LeLoadStatus for_each_page(const FileBytes& file, const LeHeader& header, const PlacedObject& object,
                   Visit&& visit) {
  const std::uint64_t map_entry =
      header.page_map + (std::uint64_t{object.first_page} - 1) * kPageMapEntrySize;
  if (!file.has(map_entry, std::uint64_t{object.page_count} * kPageMapEntrySize))
    return LeLoadStatus::truncated;
  for (std::uint64_t k = 0; k < object.page_count; ++k) {
    const std::uint8_t* entry = file.at(map_entry + k * kPageMapEntrySize);
    const std::uint64_t page_number = (std::uint64_t{entry[0]} << 16) | (entry[1] << 8) | entry[2];
    if (page_number == 0) return LeLoadStatus::damaged;
    const bool module_last_page = object.first_page + k == header.module_pages;
    const std::uint64_t length = module_last_page ? header.last_page_bytes : header.page_size;
    if (length > header.page_size) return LeLoadStatus::damaged;
    const std::uint64_t file_offset = header.data_pages + (page_number - 1) * header.page_size;
    if (!file.has(file_offset, length)) return LeLoadStatus::truncated;
    visit(PageCopy{static_cast<std::uint32_t>(object.page_address(k, header)), file_offset, length});
  }
  return LeLoadStatus::ok;
}

// Sequential reads inside one page's fixup records; a read past their end
// marks the reader failed.
class RecordReader {
 public:
  RecordReader(const FileBytes& file, std::uint64_t start, std::uint64_t end)
      : file_(file), position_(start), end_(end) {}

  std::uint32_t take(unsigned width) {
    if (failed_ || end_ - position_ < width) {
      failed_ = true;
      return 0;
    }
    const std::uint32_t result = file_.value(position_, width);
    position_ += width;
    return result;
  }
  std::int16_t take_signed16() { return static_cast<std::int16_t>(take(2)); }
  bool at_end() const { return position_ >= end_; }
  bool failed() const { return failed_; }

 private:
  const FileBytes& file_;
  std::uint64_t position_;
  std::uint64_t end_;
  bool failed_ = false;
};

struct FixupSite {
  std::uint8_t type = 0;
  std::uint32_t address = 0;
  std::uint32_t target = 0;
  std::uint16_t selector = 0;
};

// Bytes a fixup of this type writes, or 0 for a type that is not applied.
unsigned fixup_width(std::uint8_t type) {
  switch (type) {
    case 2: case 5: return 2;
    case 3: case 7: case 8: return 4;
    case 6: return 6;
    default: return 0;
  }
}

// Calls visit(FixupSite) for every source of every fixup record of the
// object's pages, in file order. Refuses a record that lies outside the file
// (cut short), or passes the end of its page's records, names an object that
// was not placed or would write outside its object (damaged).
template <typename Visit>
LeLoadStatus for_each_fixup(const FileBytes& file, const LeHeader& header,
                    const std::vector<PlacedObject>& objects, const PlacedObject& object,
                    Visit&& visit) {
  for (std::uint64_t k = 0; k < object.page_count; ++k) {
    const std::uint64_t table_entry =
        header.fixup_pages + (object.first_page + k - 1) * std::uint64_t{4};
    if (!file.has(table_entry, 8)) return LeLoadStatus::truncated;
    const std::uint64_t start = header.fixup_records + file.u32(table_entry);
    const std::uint64_t end = header.fixup_records + file.u32(table_entry + 4);
    if (start > end) return LeLoadStatus::damaged;
    if (!file.has(start, end - start)) return LeLoadStatus::truncated;

    const std::uint64_t page = object.page_address(k, header);
    RecordReader records(file, start, end);
    while (!records.at_end()) {
      const auto source_type = static_cast<std::uint8_t>(records.take(1));
      const auto target_flags = static_cast<std::uint8_t>(records.take(1));
      const bool list = (source_type & kFixupSourceList) != 0;
      const std::uint8_t type = source_type & kFixupTypeMask;
      const std::uint32_t source_count = list ? records.take(1) : 1;
      const std::int16_t single_source = list ? 0 : records.take_signed16();
      const std::uint32_t target_object = records.take((target_flags & kFixupObject16) ? 2 : 1);
      const std::uint32_t target_offset =
          type == 2 ? 0 : records.take((target_flags & kFixupTarget32) ? 4 : 2);
      const unsigned width = fixup_width(type);
      if (width != 0 && (target_object == 0 || target_object > objects.size()))
        return LeLoadStatus::damaged;

      FixupSite site{type, 0, 0, 0};
      if (width != 0) {
        const PlacedObject& target = objects[target_object - 1];
        site.target = target.base + target_offset;  // a value: wraps like the guest's arithmetic
        site.selector = (target.flags & kLeExecutableObject) ? kFlatCodeSelector : kFlatDataSelector;
      }
      for (std::uint32_t s = 0; s < source_count; ++s) {
        const std::int16_t source = list ? records.take_signed16() : single_source;
        if (records.failed()) return LeLoadStatus::damaged;
        const std::int64_t address = static_cast<std::int64_t>(page) + source;
        if (width != 0 && (address < static_cast<std::int64_t>(object.base) ||
                           static_cast<std::uint64_t>(address) + width > object.end()))
          return LeLoadStatus::damaged;
        site.address = static_cast<std::uint32_t>(address);
        visit(site);
      }
      if (records.failed()) return LeLoadStatus::damaged;
    }
  }
  return LeLoadStatus::ok;
}

void apply_fixup(const FixupSite& site) {
  switch (site.type) {
    case 2:
      wr16(site.address, site.selector);
      break;
    case 3:
      wr16(site.address, static_cast<std::uint16_t>(site.target));
      wr16(site.address + 2, site.selector);
      break;
    case 5:
      wr16(site.address, static_cast<std::uint16_t>(site.target));
      break;
    case 6:
      wr32(site.address, site.target);
      wr16(site.address + 4, site.selector);
      break;
    case 7:
      wr32(site.address, site.target);
      break;
    case 8:
      wr32(site.address, site.target - (site.address + 4));
      break;
    default:
      rt_log_printf("le: fixup type %u ignored\n", static_cast<unsigned>(site.type));
      break;
  }
}

// The initial EIP must lie inside its object; the initial ESP may also sit
// at the object's end (the top of an empty stack).
bool inside_object(const std::vector<PlacedObject>& objects, std::uint32_t number,
                   std::uint32_t offset, bool end_allowed) {
  if (number == 0 || number > objects.size()) return false;
  const std::uint64_t size = objects[number - 1].size;
  return end_allowed ? offset <= size : offset < size;
}

}  // namespace

std::string le_load_fault(LeLoadStatus status, int read_error) {
  switch (status) {
    case LeLoadStatus::ok: return "";
    case LeLoadStatus::missing: return "does not exist";
    case LeLoadStatus::unreadable:
      return std::string("cannot be read: ") +
             (read_error != 0 ? std::strerror(read_error) : "it is not a plain file") +
             " (check that it is a file you may read, or install the game again)";
    case LeLoadStatus::empty: return "is empty (install the game again)";
    case LeLoadStatus::foreign:
      return "is not the game's executable: it is some other file, not a program of this game "
             "(install the game again)";
    case LeLoadStatus::truncated:
      return "is cut short: its headers place parts of it past its end (install the game again)";
    case LeLoadStatus::damaged:
      return "is damaged: its headers do not fit together (install the game again)";
    case LeLoadStatus::no_memory: return "cannot be loaded: guest memory cannot be committed";
  }
  return "";
}

LeLoadStatus rt_load_le_image(const std::string& host_path, LeLoadResult& result) {
  const Step<FileBytes> read = read_file(host_path, result.read_error);
  if (!read.value) return read.refusal;
  const FileBytes& file = *read.value;
  const Step<HeaderPair> headers = find_le_header(file);
  if (!headers.value) return headers.refusal;
  const Step<LeHeader> read_header = read_le_header(file, *headers.value);
  if (!read_header.value) return read_header.refusal;
  const LeHeader& header = *read_header.value;
  const Step<std::vector<PlacedObject>> placed = place_objects(file, header);
  if (!placed.value) return placed.refusal;
  const std::vector<PlacedObject>& objects = *placed.value;
  if (!inside_object(objects, header.eip_object, header.eip, false) ||
      !inside_object(objects, header.esp_object, header.esp, true))
    return LeLoadStatus::damaged;

  const auto check_page = [](const PageCopy&) {};
  const auto check_fixup = [](const FixupSite&) {};
  for (const PlacedObject& object : objects) {
    if (object.page_count == 0) continue;
    const LeLoadStatus pages = for_each_page(file, header, object, check_page);
    if (pages != LeLoadStatus::ok) return pages;
    const LeLoadStatus fixups = for_each_fixup(file, header, objects, object, check_fixup);
    if (fixups != LeLoadStatus::ok) return fixups;
    if (!guest_commit_range(object.base, object.size)) return LeLoadStatus::no_memory;
  }

  // Everything is known to fit: place, copy and fix up.
  const auto copy_page = [&](const PageCopy& page) {
    guest_copy_in(page.guest, file.at(page.file_offset), page.length);
  };
  for (const PlacedObject& object : objects) {
    if (object.page_count == 0) continue;
    if (!guest_zero_range(object.base, object.size)) return LeLoadStatus::no_memory;
    for_each_page(file, header, object, copy_page);
  }
  for (const PlacedObject& object : objects)
    for_each_fixup(file, header, objects, object, apply_fixup);

  const PlacedObject& entry_object = objects[header.eip_object - 1];
  const PlacedObject& stack_object = objects[header.esp_object - 1];
  result.entry = entry_object.base + header.eip;
  result.stack = static_cast<std::uint32_t>(stack_object.base + std::uint64_t{header.esp});
  for (std::size_t i = 0; i < objects.size(); ++i) {
    result.bases[i] = objects[i].base;
    result.sizes[i] = static_cast<std::uint32_t>(objects[i].size);
    result.flags[i] = objects[i].flags;
  }
  result.object_count = header.object_count;
  return LeLoadStatus::ok;
}
