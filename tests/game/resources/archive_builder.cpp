/*
 * Lays out both outputs in one pass over the members. Local headers and data go straight into the
 * archive, so its size at each step gives the offsets to report, while the matching directory
 * records collect in a buffer of their own. That buffer is appended behind the 20-byte directory
 * header once the loop has ended.
 */
#include "tests/game/resources/archive_builder.h"

#include <zlib.h>

#include "tests/support/bytes.h"

namespace {

// Version, flags, method, time, date, CRC and both sizes: the fields that a
// local header and a directory record share.
void put_common_fields(Bytes& out, std::uint16_t method, std::uint32_t packed,
                       std::uint32_t size) {
  // These fields take 22 bytes, so a local header comes to 4 + 22 + 2 + 2 = 30 bytes before its
  // name.
  put_le(out, 20, 2);
  put_le(out, 0, 2);
  put_le(out, method, 2);
  put_le(out, 0, 4);  // time and date
  put_le(out, 0, 4);  // CRC, which the reader never checks
  put_le(out, packed, 4);
  put_le(out, size, 4);
}

}  // namespace

BuiltArchive build_archive(const std::vector<ArchiveMember>& members) {
  BuiltArchive built;
  Bytes records;
  for (const ArchiveMember& member : members) {
    const Bytes packed =
        member.method == 8 ? zlib_deflate(member.data, member.level, Z_DEFAULT_STRATEGY)
                           : member.data;
    const auto packed_size = static_cast<std::uint32_t>(packed.size());
    const auto size = static_cast<std::uint32_t>(member.data.size());
    const auto name_length = static_cast<std::uint32_t>(member.name.size());
    const auto header_offset = static_cast<std::uint32_t>(built.archive.size());

    // value_or returns a new string, which this reference keeps alive to the end of the loop body.
    const std::string& local_name = member.local_name.value_or(member.name);
    built.header_offsets.push_back(header_offset);
    put_le(built.archive, 0x04034B50, 4);
    put_common_fields(built.archive, member.method, packed_size, size);
    put_le(built.archive, static_cast<std::uint32_t>(local_name.size()), 2);
    put_le(built.archive, static_cast<std::uint32_t>(member.local_extra.size()), 2);
    built.archive.insert(built.archive.end(), local_name.begin(), local_name.end());
    append(built.archive, member.local_extra);
    // Taken after the local name and extra field, whose lengths may differ from the directory's: a
    // 7-byte local name without an extra field gives header_offset + 37.
    built.data_offsets.push_back(static_cast<std::uint32_t>(built.archive.size()));
    built.packed_sizes.push_back(packed_size);
    append(built.archive, packed);

    put_le(records, 0x02014B50, 4);
    put_le(records, 20, 2);  // version made by
    put_common_fields(records, member.method, packed_size, size);
    put_le(records, name_length, 2);
    put_le(records, static_cast<std::uint32_t>(member.extra.size()), 2);
    put_le(records, static_cast<std::uint32_t>(member.comment.size()), 2);
    put_le(records, 0, 2);  // disk number
    put_le(records, 0, 2);  // internal attributes
    put_le(records, 0, 4);  // external attributes
    put_le(records, header_offset, 4);
    records.insert(records.end(), member.name.begin(), member.name.end());
    append(records, member.extra);
    append(records, member.comment);
  }
  // Zeros up to offset 6, the two-byte count, then zeros up to offset 20, where the first record
  // starts.
  built.directory.assign(6, 0);
  put_le(built.directory, static_cast<std::uint32_t>(members.size()), 2);
  built.directory.resize(20, 0);
  append(built.directory, records);
  return built;
}
