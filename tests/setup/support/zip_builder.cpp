#include "tests/setup/support/zip_builder.h"

#include <zlib.h>

#include <stdexcept>

#include "tests/support/bytes.h"

ZipEntry stored_entry(std::string name, const Bytes& data) {
  return {std::move(name), 0, data, static_cast<std::uint32_t>(data.size()),
          static_cast<std::uint32_t>(data.size())};
}

ZipEntry deflated_entry(std::string name, const Bytes& data, int level) {
  Bytes packed = zlib_deflate(data, level, Z_DEFAULT_STRATEGY);
  const auto packed_size = static_cast<std::uint32_t>(packed.size());
  return {std::move(name), 8, std::move(packed), packed_size,
          static_cast<std::uint32_t>(data.size())};
}

Bytes build_zip(const std::vector<ZipEntry>& entries, const Bytes& comment) {
  Bytes archive;
  Bytes directory;
  for (const ZipEntry& entry : entries) {
    const auto offset = static_cast<std::uint32_t>(archive.size());
    put_le(archive, 0x04034b50, 4);
    put_le(archive, 20, 2);
    put_le(archive, 0, 2);
    put_le(archive, entry.method, 2);
    put_le(archive, 0, 4);  // Time and date.
    put_le(archive, 0, 4);  // CRC, which readers here do not check.
    put_le(archive, entry.compressed_size, 4);
    put_le(archive, entry.uncompressed_size, 4);
    put_le(archive, static_cast<std::uint32_t>(entry.name.size()), 2);
    put_le(archive, 4, 2);
    archive.insert(archive.end(), entry.name.begin(), entry.name.end());
    archive.insert(archive.end(), {0xFE, 0xCA, 0, 0});  // An extra field the reader must skip.
    archive.insert(archive.end(), entry.stored.begin(), entry.stored.end());

    put_le(directory, 0x02014b50, 4);
    put_le(directory, 20, 2);
    put_le(directory, 20, 2);
    put_le(directory, 0, 2);
    put_le(directory, entry.method, 2);
    put_le(directory, 0, 4);
    put_le(directory, 0, 4);
    put_le(directory, entry.compressed_size, 4);
    put_le(directory, entry.uncompressed_size, 4);
    put_le(directory, static_cast<std::uint32_t>(entry.name.size()), 2);
    put_le(directory, 0, 2);  // Extra.
    put_le(directory, 3, 2);  // Comment.
    put_le(directory, 0, 2);
    put_le(directory, 0, 2);
    put_le(directory, 0, 4);
    put_le(directory, offset, 4);
    directory.insert(directory.end(), entry.name.begin(), entry.name.end());
    directory.insert(directory.end(), {'h', 'i', '!'});
  }
  const auto directory_offset = static_cast<std::uint32_t>(archive.size());
  archive.insert(archive.end(), directory.begin(), directory.end());
  put_le(archive, 0x06054b50, 4);
  put_le(archive, 0, 4);
  put_le(archive, static_cast<std::uint32_t>(entries.size()), 2);
  put_le(archive, static_cast<std::uint32_t>(entries.size()), 2);
  put_le(archive, static_cast<std::uint32_t>(directory.size()), 4);
  put_le(archive, directory_offset, 4);
  put_le(archive, static_cast<std::uint32_t>(comment.size()), 2);
  archive.insert(archive.end(), comment.begin(), comment.end());
  return archive;
}
