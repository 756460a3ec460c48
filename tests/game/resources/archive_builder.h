// Builds the game's data archive as the installation holds it: the archive
// itself (for each member a 30-byte local header, the name, the local extra
// field, empty in the game's own archive, and the member's data) and its
// directory file (20 header bytes with the record count at offset 6, then
// one ZIP central-directory record per member). Deflated members are made by
// zlib.
#pragma once

#include <cstdint>
#include <optional>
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
  // Extra field of the local header, as common zip tools write one, and the
  // name the local header carries when it is not the member's.
  Bytes local_extra{};
  std::optional<std::string> local_name{};
};

struct BuiltArchive {
  Bytes archive;
  Bytes directory;
  // Per member: where its local header and its data start in the archive
  // and how many bytes it takes there.
  std::vector<std::uint32_t> header_offsets;
  std::vector<std::uint32_t> data_offsets;
  std::vector<std::uint32_t> packed_sizes;
};

BuiltArchive build_archive(const std::vector<ArchiveMember>& members);
