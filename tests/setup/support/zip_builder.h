// Builds ZIP archives in memory; deflated entries are made by zlib.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tests/setup/support/temp_folder.h"

struct ZipEntry {
  std::string name;
  std::uint16_t method = 0;
  Bytes stored;  // The entry's data as the archive holds it.
  std::uint32_t compressed_size = 0;
  std::uint32_t uncompressed_size = 0;
};

ZipEntry stored_entry(std::string name, const Bytes& data);
ZipEntry deflated_entry(std::string name, const Bytes& data, int level = 6);

// Local headers with the data, the central directory, the end record and the comment.
Bytes build_zip(const std::vector<ZipEntry>& entries, const Bytes& comment = {});
