// Driver files in the sound-driver library's format, for the tests and the
// fuzz target's seeds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct DriverImage {
  std::uint32_t device_id;
  std::uint8_t kind;
  std::vector<std::uint8_t> bytes;
};

// `size` bytes counting up from `first`.
std::vector<std::uint8_t> image_bytes(std::size_t size, std::uint8_t first);

// A 44-byte header with `last_entry` at +32, then per image its 48-byte
// entry (size +36, device id +40, kind +45) and its bytes; the other bytes
// of the header and the entries hold 0xA5.
std::vector<std::uint8_t> driver_file(std::uint32_t last_entry,
                                      const std::vector<DriverImage>& images);

// Rewrites the image size announced by the entry at byte `entry` of `file`,
// as in a damaged file.
void announce_image_size(std::vector<std::uint8_t>& file, std::size_t entry, std::uint32_t size);
