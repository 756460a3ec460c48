// Where an archive member's data starts: behind its local header, after the
// header's own name and extra field, which need not match the lengths of the
// member's directory record.
#pragma once

#include <cstdint>

// The fixed part of a local header: the signature and 26 bytes, the last two
// words of which are the lengths of the name and the extra field after it.
inline constexpr std::uint32_t kLocalHeaderSize = 30;

// The archive offset of the data of the archive member of `entry`, whose
// data offset says where the data would start behind a local header without
// an extra field. The header must lie there, carry the local signature and
// the entry's name, and the member's packed bytes must end inside the
// archive behind the header's name and extra field. -1, with a log line
// naming the member, when the header does not agree. A header read while an
// extraction runs puts the archive's file position back afterwards.
std::int32_t zip_member_data_offset(std::uint32_t entry);
