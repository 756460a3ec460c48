#include "game/resources/zip_archive.h"

#include <algorithm>
#include <string>

#include "game/binding/game_function.h"
#include "game/crt/file_status.h"
#include "game/crt/files.h"
#include "game/crt/guest_text.h"
#include "game/resources/archive_paths.h"
#include "game/resources/archive_state.h"
#include "game/records/resource_layout.h"
#include "game/resources/zip_directory_reader.h"
#include "game/resources/zip_local_header.h"
#include "game/records/game_clock.h"
#include "game/shell/out_of_memory.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/log.h"

namespace {

constexpr std::uint32_t kReopenInterval = 192;
constexpr std::uint32_t kNoArchiveHandle = 0xFFFFFFFF;

// The central-directory signature text; its first byte is written here.
constexpr std::uint32_t kSignatureTexts[] = {0x502CA4, 0x502CAC, 0x502CB4};
constexpr std::uint32_t kCentralSignature = 0x502CA4;
constexpr std::uint32_t kSignatureLength = 4;
// Texts that make the directory file's name of the archive's: one replaces
// the extension, the other follows a name without one.
constexpr std::uint32_t kDirectoryExtension = 0x4F0C91;
constexpr std::uint32_t kDirectorySuffix = 0x4F0C96;
// Room of the archive path buffer at kArchivePath, up to kOutputBlock.
constexpr std::uint32_t kArchivePathSize = kOutputBlock - kArchivePath;

constexpr std::uint32_t kFreshCapacity = 30;
constexpr std::uint32_t kDirectoryRefillSize = 2048;
constexpr std::uint32_t kDirectoryHeaderSize = 20;
constexpr std::uint32_t kDirectoryCountOffset = 6;
constexpr std::uint32_t kRecordBytesAtLeast = kSignatureLength + kCentralFixedPartSize;
// A member's block holds its bytes and its name; both fit a signed size.
constexpr std::uint32_t kLargestMemberSize = INT32_MAX - (kLongestFieldText + 1);

void (*g_wait_poll)() = &rt_poll_timer_and_input;

// The walk's locals on the guest stack.
struct WalkFrame {
  static constexpr std::uint32_t kSignature = 0;
  static constexpr std::uint32_t kRecord = 4;
  static constexpr std::uint32_t kName = kRecord + kCentralRecordSize;
  static constexpr std::uint32_t kHeader = kName + kLongestFieldText + 1;
  static constexpr std::uint32_t kStatus = kHeader + kDirectoryHeaderSize;
  static constexpr std::uint32_t kDirectoryName = kStatus + kStatRecordBytes;
  static constexpr std::uint32_t kBytes = kDirectoryName + kPathBufferSize;
};

void new_entry_array(std::uint32_t set, std::uint32_t capacity) {
  const std::uint32_t bytes = capacity * kEntrySize;
  const std::uint32_t array = game_call<GameFn::mem_alloc_3>(bytes, 0u, 0u);
  if (array == 0) fail_out_of_memory(GameFn::zip_open_archive, bytes);
  wr32(set + kSetCount, 0);
  wr32(set + kSetCapacity, capacity);
  wr32(set + kSetEntries, array);
}

// The directory file's name: the archive path with its extension (from the
// last '.') replaced, or with the suffix appended when it has none. A name
// too long for its buffer is left empty, so that opening it fails.
void directory_file_name(std::uint32_t path, std::uint32_t buffer) {
  std::string name = read_guest_text(path);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) {
    name.resize(dot);
    name += read_guest_text(kDirectoryExtension);
  } else {
    name += read_guest_text(kDirectorySuffix);
  }
  store_path(buffer, name);
}

// A failed open gives back what it took and leaves the reader closed: no
// buffer and no archive handle that the close at shutdown would give back
// or close a second time (the handle could by then be another file's).
std::uint32_t give_up(std::uint32_t result, bool input_buffer) {
  game_call<GameFn::free>(rd32(kInflateWindow));
  wr32(kInflateWindow, 0);
  if (input_buffer) {
    game_call<GameFn::free>(rd32(kInputBuffer));
    wr32(kInputBuffer, 0);
  }
  wr32(kArchiveHandle, kNoArchiveHandle);
  return result;
}

// A member must lie inside the archive, at an offset that reads as one (not
// as a loose file's negative code), and its block must be allocatable.
bool member_fits(std::uint32_t record, std::uint32_t archive_size) {
  const std::uint64_t data_start = std::uint64_t{rd32(record + kCentralHeaderOffset)} +
                                   kLocalHeaderSize + rd16(record + kCentralNameLength);
  const std::uint64_t data_end = data_start + rd32(record + kCentralPackedSize);
  return data_end <= archive_size && data_end <= INT32_MAX &&
         rd32(record + kCentralSize) <= kLargestMemberSize;
}

// Registers the members of the directory file; ends quietly at the first
// record that cannot be read.
void walk_directory(std::uint32_t set, std::uint32_t callback, std::uint32_t frame,
                    std::uint32_t records, std::uint32_t archive_size) {
  const std::uint32_t record = frame + WalkFrame::kRecord;
  const std::uint32_t name = frame + WalkFrame::kName;
  for (std::uint32_t k = records; k-- > 0;) {
    game_call_address(callback, k);
    const auto got = static_cast<std::int32_t>(
        game_call<GameFn::zip_read_bytes>(frame + WalkFrame::kSignature, kSignatureLength));
    if (got != static_cast<std::int32_t>(kSignatureLength)) return;
    if (game_call<GameFn::strncmp>(frame + WalkFrame::kSignature, kCentralSignature,
                                   kSignatureLength) != 0)
      return;
    if (game_call<GameFn::zip_get_central_record>(record) != 0) return;
    const std::uint32_t name_length = rd16(record + kCentralNameLength);
    // An empty name reads nothing into the buffer: it must not keep the text
    // left there before.
    wr8(name, 0);
    if (game_call<GameFn::zip_read_field>(name_length, 2u, name) > kFieldCut) return;
    const std::uint32_t trailer =
        std::uint32_t{rd16(record + kCentralExtraLength)} + rd16(record + kCentralCommentLength);
    if (game_call<GameFn::zip_read_field>(trailer, kFieldSkip, 0u) > kFieldCut) return;
    if (!member_fits(record, archive_size)) {
      rt_log_printf("zip: member %s lies outside the archive; its directory ends here\n",
                    read_guest_text(name).c_str());
      return;
    }
    // Where the data lies behind a local header without an extra field, as
    // in the game's archive; a load goes by the local header's own lengths.
    const std::uint32_t data_offset =
        rd32(record + kCentralHeaderOffset) + kLocalHeaderSize + name_length;
    game_call<GameFn::resource_add_entry>(
        set, name, std::uint32_t{rd16(record + kCentralMethod)}, rd32(record + kCentralSize),
        rd32(record + kCentralPackedSize), data_offset, name_length);
    rt_poll_if_requested();
  }
}

}  // namespace

std::uint32_t zip_open_archive(std::uint32_t set, std::uint32_t path, std::uint32_t callback) {
  game_call<GameFn::memset>(set, 0u, kResourceBuckets * 4);
  if (path == 0) {
    new_entry_array(set, kFreshCapacity);
    return kArchiveOpened;
  }
  for (const std::uint32_t text : kSignatureTexts) wr8(text, 'P');

  const std::uint32_t window = game_call<GameFn::mem_alloc>(kInflateWindowSize, 0u, 0u, 0u);
  wr32(kInflateWindow, window);
  if (window == 0) return kArchiveUnavailable;

  GuestFrame frame(WalkFrame::kBytes);
  const std::uint32_t status = frame.address() + WalkFrame::kStatus;
  // A path that the reopen buffer cannot keep counts as a missing file.
  if (guest_text_length(path, kArchivePathSize) >= kArchivePathSize ||
      static_cast<std::int32_t>(game_call<GameFn::stat>(path, status)) != 0)
    return give_up(kArchiveMissing, false);
  if ((rd16(status + kStatMode) & kStatKindMask) == kStatFolder)
    return give_up(kArchiveIsFolder, false);
  const std::uint32_t archive_size = rd32(status + kStatSize);
  game_call<GameFn::strcpy>(kArchivePath, path);

  const auto archive = static_cast<std::int32_t>(game_call<GameFn::open>(path, kOpenBinary));
  if (archive < 0) return give_up(kArchiveUnavailable, false);
  wr32(kArchiveHandle, static_cast<std::uint32_t>(archive));

  wr32(kInputRefillSize, kDirectoryRefillSize);
  const std::uint32_t input = game_call<GameFn::mem_alloc>(kInputBufferSize, 0u, 0u, 0u);
  wr32(kInputBuffer, input);
  wr32(kInputReadPointer, input);
  wr32(kInputUnread, 0);
  if (input == 0) {
    game_call<GameFn::close>(archive);
    return give_up(kArchiveUnavailable, false);
  }

  const std::uint32_t directory_name = frame.address() + WalkFrame::kDirectoryName;
  directory_file_name(path, directory_name);
  const auto directory =
      static_cast<std::int32_t>(game_call<GameFn::open>(directory_name, kOpenBinary));
  wr32(kArchiveHandle, static_cast<std::uint32_t>(directory));
  if (directory < 0) {
    game_call<GameFn::close>(archive);
    return give_up(kArchiveUnavailable, true);
  }
  const std::uint32_t header = frame.address() + WalkFrame::kHeader;
  const auto header_read =
      static_cast<std::int32_t>(game_call<GameFn::read>(directory, header, kDirectoryHeaderSize));
  if (header_read != static_cast<std::int32_t>(kDirectoryHeaderSize)) {
    game_call<GameFn::close>(directory);
    game_call<GameFn::close>(archive);
    return give_up(kArchiveUnavailable, true);
  }
  wr32(kInputFileOffset, kDirectoryHeaderSize);

  // No more records than the directory file can hold.
  const auto directory_size = static_cast<std::int32_t>(game_call<GameFn::filelength>(directory));
  const std::uint32_t room = static_cast<std::uint32_t>(
      std::max<std::int64_t>(std::int64_t{directory_size} - kDirectoryHeaderSize, 0) /
      kRecordBytesAtLeast);
  const std::uint32_t records = std::min<std::uint32_t>(
      game_call<GameFn::read_le16>(header + kDirectoryCountOffset) & 0xFFFF, room);
  new_entry_array(set, records + kFreshCapacity);
  walk_directory(set, callback, frame.address(), records, archive_size);

  game_call<GameFn::close>(directory);
  wr32(kArchiveHandle, static_cast<std::uint32_t>(archive));
  return kArchiveOpened;
}

std::uint32_t zip_close_archive(std::uint32_t set) {
  game_call<GameFn::free>(rd32(kInflateWindow));
  game_call<GameFn::free>(rd32(kInputBuffer));
  game_call<GameFn::mem_release>(rd32(set + kSetEntries));
  game_call<GameFn::close>(rd32(kArchiveHandle));
  return 0;
}

void archive_close_handle() {
  game_call<GameFn::close>(rd32(kArchiveHandle));
  wr32(kArchiveHandle, kNoArchiveHandle);
}

void archive_reopen_wait() {
  for (;;) {
    const std::uint32_t handle = game_call<GameFn::open>(kArchivePath, kOpenBinary);
    wr32(kArchiveHandle, handle);
    if (static_cast<std::int32_t>(handle) >= 0) return;
    const auto until = static_cast<std::int32_t>(rd32(kGameClock) + kReopenInterval);
    while (rds32(kGameClock) < until) {
      if (g_poll_flag.load(std::memory_order_relaxed) != 0) g_wait_poll();
    }
  }
}

void set_archive_wait_poll(void (*poll)()) {
  g_wait_poll = poll != nullptr ? poll : &rt_poll_timer_and_input;
}
