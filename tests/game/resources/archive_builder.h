// Builds the game's data archive as the installation holds it: the archive
// itself (for each member a 30-byte local header without an extra field, the
// name and the member's data) and its directory file (20 header bytes with
// the record count at offset 6, then one ZIP central-directory record per
// member). Deflated members are made by zlib.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/deflate_data.h"

struct ArchiveMember {
  std::string name;
  Bytes data;  // the member's bytes before compression
  // 0 stored, 8 deflated with zlib at `level`; any other method stores the
  // bytes as they are under that method number.
  std::uint16_t method = 0;
  int level = 6;
  Bytes extra{};    // extra field of the directory record
  Bytes comment{};  // file comment of the directory record
};

struct BuiltArchive {
  Bytes archive;
  Bytes directory;
  // Per member: where its data starts in the archive and how many bytes it
  // takes there.
  std::vector<std::uint32_t> data_offsets;
  std::vector<std::uint32_t> packed_sizes;
};

BuiltArchive build_archive(const std::vector<ArchiveMember>& members);
