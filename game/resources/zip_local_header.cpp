/*
 * Finds a member's data by going back from the directory record to the local header, checking that
 * header, and then stepping over its real extra field. The read goes through read_file_at, so it
 * can happen during an extraction. Every disagreement ends in one logged refusal.
 */
#include "game/resources/zip_local_header.h"

#include <cstring>
#include <string>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/resources/archive_state.h"
#include "game/records/resource_layout.h"
#include "game/resources/zip_extraction.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"

namespace {

constexpr std::uint32_t kLocalSignature = 0x04034B50;
constexpr std::uint32_t kLocalNameLength = 26;
constexpr std::uint32_t kLocalExtraLength = 28;

std::int32_t refuse(std::uint32_t entry, const char* why) {
  rt_log_printf("zip: member %s refused: %s\n", read_guest_text(entry + kEntryName).c_str(), why);
  return -1;
}

}  // namespace

std::int32_t zip_member_data_offset(std::uint32_t entry) {
  const std::int32_t handle = rds32(kArchiveHandle);
  const std::uint32_t name = entry + kEntryName;
  const std::uint32_t name_length = guest_text_length(name, kLongestEntryName);
  // With a data offset of 1000 and a name of 8 bytes, the header is sought at 1000 - 30 - 8 = 962;
  // an extra field of 12 then moves the data to 1012. A negative result is refused by
  // read_file_at.
  const std::int64_t header =
      std::int64_t{rds32(entry + kEntryDataOffset)} - kLocalHeaderSize - name_length;
  GuestFrame frame(kLocalHeaderSize + kLongestEntryName);
  const std::uint32_t bytes = frame.address();
  const std::uint32_t header_bytes = kLocalHeaderSize + name_length;
  const std::int32_t got = read_file_at(handle, header, bytes, header_bytes);
  if (got != static_cast<std::int32_t>(header_bytes) || rd32(bytes) != kLocalSignature)
    return refuse(entry, "no local header where its directory record puts it");
  if (rd16(bytes + kLocalNameLength) != name_length ||
      std::memcmp(guest_ptr(bytes + kLocalHeaderSize), guest_ptr(name), name_length) != 0)
    return refuse(entry, "its local header names another member");
  const std::int64_t data = header + header_bytes + rd16(bytes + kLocalExtraLength);
  const auto archive_size = static_cast<std::int32_t>(game_call<GameFn::filelength>(handle));
  // Summed in 64 bits so that a huge packed size cannot wrap. Passing also proves that the data
  // offset fits the 32-bit result.
  if (data + rd32(entry + kEntryPackedSize) > std::int64_t{archive_size})
    return refuse(entry, "its data runs past the end of the archive");
  return static_cast<std::int32_t>(data);
}
