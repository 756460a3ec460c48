/*
 * Lays out an LE executable front to back in one byte vector: leading headers, MZ stub, LE header,
 * object table, page map, fixup page table, fixup records, page data. The table offsets follow
 * from the object and page counts and are kept in LeImage as absolute file offsets. The LE header
 * is filled last, because it needs the place of the page data, which is known only once the fixup
 * records are encoded.
 */
#include "tests/support/le_image_builder.h"

#include <fstream>
#include <stdexcept>

#include "tests/support/bytes.h"

namespace {

constexpr std::uint32_t kMzHeaderSize = 0x40;
constexpr std::uint32_t kLeHeaderSize = 0xC4;
constexpr std::uint32_t kObjectEntrySize = 24;
constexpr std::uint32_t kMzPageSize = 512;

// Stores the low byte first and grows the vector with zeros when the field ends past it, so fields
// may be written in any order and gaps read as 0. The value 0x1234 with width 2 becomes 34 12.
void put(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value,
         unsigned width) {
  if (bytes.size() < offset + width) bytes.resize(offset + width);
  for (unsigned i = 0; i < width; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void put_signature(std::vector<std::uint8_t>& bytes, std::size_t offset, const char* signature) {
  put(bytes, offset, static_cast<std::uint8_t>(signature[0]), 1);
  put(bytes, offset + 1, static_cast<std::uint8_t>(signature[1]), 1);
}

// The order of the writes is the record's format. A list puts its count where a single source has
// its offset, and the offsets themselves come after the target. With the defaults, source 0x10 and
// target 0x20 the record is 07 00 10 00 01 20 00.
void append_record(std::vector<std::uint8_t>& records, const LeFixup& fixup) {
  if (!fixup.source_list && fixup.sources.size() != 1)
    throw std::invalid_argument("a single-source fixup needs exactly one source");
  // The list form stores its count in one byte.
  if (fixup.sources.size() > 255) throw std::invalid_argument("at most 255 fixup sources");
  put_le(records, (fixup.type & 0x0Fu) | (fixup.source_list ? 0x20u : 0u), 1);
  put_le(records, (fixup.offset32 ? 0x10u : 0u) | (fixup.object16 ? 0x40u : 0u), 1);
  if (fixup.source_list)
    put_le(records, static_cast<std::uint32_t>(fixup.sources.size()), 1);
  else
    put_le(records, static_cast<std::uint16_t>(fixup.sources[0]), 2);
  put_le(records, fixup.object, fixup.object16 ? 2 : 1);
  if (fixup.type != 2) put_le(records, fixup.target_offset, fixup.offset32 ? 4 : 2);
  if (fixup.source_list)
    for (std::int16_t source : fixup.sources) put_le(records, static_cast<std::uint16_t>(source), 2);
}

// Writes the headers in front of the MZ stub; returns where the stub starts.
std::uint32_t put_leading_headers(std::vector<std::uint8_t>& bytes,
                                  const std::vector<LeLeadingHeader>& headers) {
  std::uint32_t offset = 0;
  for (const LeLeadingHeader& header : headers) {
    // The last field written below, at 0x3C, is four bytes long and so ends at byte 64.
    if (header.size < 64) throw std::invalid_argument("a leading header needs 64 bytes");
    const std::uint32_t next = offset + header.size;
    if (header.kind == LeLeadingHeader::Kind::mz_image) {
      put_signature(bytes, offset, "MZ");
      // Bytes used in the last 512-byte page, then the number of pages rounded up. A size of 0x200
      // gives 0 and 1, where 0 stands for a full last page; 0x210 gives 16 and 2.
      put(bytes, offset + 2, header.size % kMzPageSize, 2);
      put(bytes, offset + 4, (header.size + kMzPageSize - 1) / kMzPageSize, 2);
      put(bytes, offset + 0x3C, header.size, 4);  // relative: the next header
    } else {
      put_signature(bytes, offset, "BW");
      put(bytes, offset + 0x1C, next, 4);  // absolute
    }
    // Pads the header to its full size, so that the next one starts at the offset just stored.
    bytes.resize(next);
    offset = next;
  }
  return offset;
}

}  // namespace

// An offset past the end grows the image instead of failing, as put resizes first.
void LeImage::put8(std::uint32_t offset, std::uint8_t value) { put(bytes, offset, value, 1); }
void LeImage::put16(std::uint32_t offset, std::uint16_t value) { put(bytes, offset, value, 2); }
void LeImage::put32(std::uint32_t offset, std::uint32_t value) { put(bytes, offset, value, 4); }

void LeImage::write(const std::string& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

LeImage build_le_image(const LeExecutable& executable) {
  LeImage image;
  std::vector<std::uint8_t>& bytes = image.bytes;

  image.mz_header = put_leading_headers(bytes, executable.leading_headers);
  image.le_header = image.mz_header + kMzHeaderSize;
  put_signature(bytes, image.mz_header, "MZ");
  // One page with 0x40 bytes used: the stub's image size ends exactly where the LE header begins.
  put(bytes, image.mz_header + 2, kMzHeaderSize, 2);
  put(bytes, image.mz_header + 4, 1, 2);
  put(bytes, image.mz_header + 0x3C, kMzHeaderSize, 4);

  // All objects' pages in file order, so that pages[p] is page number p + 1. The pointers refer
  // into `executable`.
  std::vector<const LePage*> pages;
  for (const LeObject& object : executable.objects)
    for (const LePage& page : object.pages) {
      if (page.bytes.size() > executable.page_size)
        throw std::invalid_argument("page data larger than the page size");
      pages.push_back(&page);
    }
  const auto page_count = static_cast<std::uint32_t>(pages.size());
  const auto object_count = static_cast<std::uint32_t>(executable.objects.size());

  // With no leading headers, one object and one page, the LE header is at 0x40, the object table
  // at 0x104, the page map at 0x11C, the fixup page table at 0x120 and the records at 0x128. The
  // fixup page table has one entry more than there are pages.
  image.object_table = image.le_header + kLeHeaderSize;
  image.page_map = image.object_table + kObjectEntrySize * object_count;
  image.fixup_page_table = image.page_map + 4 * page_count;
  image.fixup_records = image.fixup_page_table + 4 * (page_count + 1);

  std::uint32_t first_page = 1;
  for (std::uint32_t i = 0; i < object_count; ++i) {
    const LeObject& object = executable.objects[i];
    const std::uint32_t entry = image.object_table + kObjectEntrySize * i;
    const auto object_pages = static_cast<std::uint32_t>(object.pages.size());
    put(bytes, entry, object.virtual_size, 4);
    put(bytes, entry + 4, object.relocation_base, 4);
    put(bytes, entry + 8, object.flags, 4);
    // An object without pages gets the number at which the next object's pages start, with a count
    // of 0.
    put(bytes, entry + 12, first_page, 4);
    put(bytes, entry + 16, object_pages, 4);
    put(bytes, entry + 20, 0, 4);
    first_page += object_pages;
  }

  std::vector<std::uint8_t> records;
  for (std::uint32_t p = 0; p < page_count; ++p) {
    const std::uint32_t number = p + 1;  // page numbers are stored high byte first
    put(bytes, image.page_map + 4 * p, number >> 16, 1);
    put(bytes, image.page_map + 4 * p + 1, (number >> 8) & 0xFF, 1);
    put(bytes, image.page_map + 4 * p + 2, number & 0xFF, 1);
    put(bytes, image.page_map + 4 * p + 3, 0, 1);
    // Taken before the page's records are appended: entry p is where they start and entry p + 1
    // where they end. A page without fixups has two equal entries.
    put(bytes, image.fixup_page_table + 4 * p, static_cast<std::uint32_t>(records.size()), 4);
    for (const LeFixup& fixup : pages[p]->fixups) append_record(records, fixup);
  }
  // The extra entry closes the last page's range of records.
  put(bytes, image.fixup_page_table + 4 * page_count, static_cast<std::uint32_t>(records.size()), 4);
  bytes.resize(image.fixup_records);
  bytes.insert(bytes.end(), records.begin(), records.end());

  image.data_pages = static_cast<std::uint32_t>(bytes.size());
  for (std::uint32_t p = 0; p < page_count; ++p) {
    const std::vector<std::uint8_t>& data = pages[p]->bytes;
    const std::size_t start = bytes.size();
    bytes.insert(bytes.end(), data.begin(), data.end());
    // Padding keeps page n at data_pages + (n - 1) * page_size; the last page keeps its own
    // length.
    if (p + 1 < page_count) bytes.resize(start + executable.page_size);
  }

  const std::uint32_t le = image.le_header;
  put_signature(bytes, le, "LE");
  put(bytes, le + 0x14, page_count, 4);
  put(bytes, le + 0x18, executable.eip_object, 4);
  put(bytes, le + 0x1C, executable.eip, 4);
  put(bytes, le + 0x20, executable.esp_object, 4);
  put(bytes, le + 0x24, executable.esp, 4);
  put(bytes, le + 0x28, executable.page_size, 4);
  put(bytes, le + 0x2C, page_count != 0 ? static_cast<std::uint32_t>(pages.back()->bytes.size()) : 0, 4);
  // The table offsets are stored relative to the LE header.
  put(bytes, le + 0x40, image.object_table - le, 4);
  put(bytes, le + 0x44, object_count, 4);
  put(bytes, le + 0x48, image.page_map - le, 4);
  put(bytes, le + 0x68, image.fixup_page_table - le, 4);
  put(bytes, le + 0x6C, image.fixup_records - le, 4);
  // Unlike the tables, the page data is located from the MZ stub, so leading headers do not change
  // this value.
  put(bytes, le + 0x80, image.data_pages - image.mz_header, 4);
  return image;
}

// The relocation bases are the guest addresses less 0x400000: 0x10000 for the code and 0xF0000 for
// the data. Only one byte of code is stored; the rest of both objects exists as virtual size
// alone.
LeExecutable minimal_game_executable(std::uint32_t entry_offset) {
  LeExecutable exe;
  exe.objects.push_back({.virtual_size = kMinimalGameDataBase - kMinimalGameCodeBase,
                         .relocation_base = kMinimalGameCodeBase - 0x400000,
                         .flags = kLeObjectReadable | kLeObjectExecutable,
                         .pages = {{.bytes = {0x90}}}});
  exe.objects.push_back({.virtual_size = kMinimalGameStackTop - kMinimalGameDataBase,
                         .relocation_base = kMinimalGameDataBase - 0x400000,
                         .flags = kLeObjectReadable | kLeObjectWritable});
  exe.eip = entry_offset;
  exe.esp_object = 2;
  // An offset into object 2, not an address: 0x700000 - 0x4F0000 = 0x210000, the object's very
  // end.
  exe.esp = kMinimalGameStackTop - kMinimalGameDataBase;
  return exe;
}
