/*
 * Builds driver files in memory: a header, then each image's entry and bytes appended at the
 * growing end, with one little-endian writer shared by the builder and by the routine that later
 * falsifies a size.
 */
#include "tests/game/sosdriver/driver_file_builder.h"

#include "game/sosdriver/driver_files.h"

namespace {

void put_driver_file_u32(std::vector<std::uint8_t>& file, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

std::vector<std::uint8_t> image_bytes(std::size_t size, std::uint8_t first) {
  std::vector<std::uint8_t> bytes(size);
  // The count wraps to 0 after 0xFF, so long images repeat with a period of 256.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
  return bytes;
}

std::vector<std::uint8_t> driver_file(std::uint32_t last_entry,
                                      const std::vector<DriverImage>& images) {
  std::vector<std::uint8_t> file(kSosDriverHeaderBytes, 0xA5);
  put_driver_file_u32(file, 32, last_entry);
  for (const DriverImage& image : images) {
    // Taken before the resize, so the offsets below count from the new entry.
    const std::size_t entry = file.size();
    file.resize(entry + kSosDriverEntryBytes, 0xA5);
    put_driver_file_u32(file, entry + 36, static_cast<std::uint32_t>(image.bytes.size()));
    put_driver_file_u32(file, entry + 40, image.device_id);
    file[entry + 45] = image.kind;
    file.insert(file.end(), image.bytes.begin(), image.bytes.end());
  }
  return file;
}

void announce_image_size(std::vector<std::uint8_t>& file, std::size_t entry, std::uint32_t size) {
  put_driver_file_u32(file, entry + 36, size);
}
