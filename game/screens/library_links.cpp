// The library links through which other modules reach records: the
// lookups in the program's link table, the reading of a link's record out of
// the index resource (which reveals it and puts the link at the head of the
// read list), and the same reading by entry id for its effect alone.
#include <cstdint>
#include <optional>

#include "game/binding/game_function.h"
#include "game/screens/entry_library.h"
#include "game/screens/library_record_check.h"
#include "game/records/library_records.h"
#include "game/shell/fatal_end.h"
#include "game/shell/malformed_resource.h"
#include "game/shell/memory.h"
#include "game/shell/message_end.h"
#include "game/shell/out_of_memory.h"
#include "game/shell/required_resource.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kNoLinkWithId = 0x4F624C;
constexpr std::uint32_t kNoFolderWithId = 0x4F625C;
constexpr std::uint32_t kNoLinkOfRecord = 0x4F626C;
constexpr std::uint32_t kLinkWithoutRecord = 0x4F641A;
// The index resource as the reading of single records names it.
constexpr std::uint32_t kRecordIndexName = 0x4F642A;
constexpr std::int32_t kNoLink = -1;
constexpr std::uint32_t kLinkExitCode = 1;

std::optional<LibraryLink> link_with_id(std::int32_t id) {
  for (std::uint32_t i = 0; i < LibraryLink::kCount; ++i)
    if (LibraryLink::at(i).id().get() == id) return LibraryLink::at(i);
  return std::nullopt;
}

LibraryLink link_or_fail(std::int32_t id, GameFn caller, std::uint32_t message) {
  const std::optional<LibraryLink> link = link_with_id(id);
  if (!link) call_fatal_error(caller, kLinkExitCode, message);
  return *link;
}

bool in_read_list(const LibraryState& state, std::int32_t id) {
  for (std::int32_t i = 0; i < state.read_count().get(); ++i)
    if (state.read_link(i).get() == id) return true;
  return false;
}

// The link goes to the head of the read list; the others move down one
// place with their words, and record 0 keeps its carried word. A full list
// (which the game's own links never fill) drops its oldest record.
void put_at_head(const LibraryState& state, std::int32_t id) {
  const std::int32_t count = state.read_count().get();
  const std::int32_t kept = count < LibraryState::kReadListCapacity ? count : count - 1;
  for (std::int32_t j = kept - 1; j >= 0; --j) {
    state.read_carried(j + 1).set(state.read_carried(j).get());
    state.read_link(j + 1).set(state.read_link(j).get());
  }
  state.read_link(0).set(id);
  state.read_count().set(kept + 1);
}

// Reads exactly `bytes` bytes of the slot into `buffer`; anything less is a
// resource that ends before its own offsets.
void read_or_fail(std::int32_t slot, std::uint32_t buffer, std::uint32_t bytes) {
  if (static_cast<std::uint32_t>(game_call<GameFn::resource_read>(slot, buffer, bytes)) != bytes)
    fail_malformed_resource(GameFn::library_entry_file_read, kRecordIndexName, buffer);
}

void seek(std::int32_t slot, std::uint64_t offset) {
  game_call<GameFn::resource_seek>(slot, static_cast<std::uint32_t>(offset), 0u);
}

// A copy of record r of the index, its texts and picture turned into
// pointers into the copy.
std::uint32_t read_record(const LibraryState& state, std::int32_t r) {
  const GuestFrame words(8);
  const std::int32_t slot = game_call<GameFn::resource_open>(kRecordIndexName, words.address());
  if (slot == -1) fail_required_resource(GameFn::library_entry_file_read, kRecordIndexName);
  const std::uint64_t size = rd32(words.address());
  read_or_fail(slot, words.address(), 4);
  const std::int32_t count = rds32(words.address());
  state.record_count().set(count);
  if (r < 0 || r >= count)
    fail_with_message(GameFn::library_entry_file_read, "Library record past the index",
                      "%s: record index %d\n", static_cast<std::uint32_t>(r));
  seek(slot, 4 + 4 * std::uint64_t{static_cast<std::uint32_t>(r)});
  read_or_fail(slot, words.address(), 8);
  const std::uint32_t start = rd32(words.address()), end = rd32(words.address() + 4);
  const std::uint64_t area = 8 + 4 * std::uint64_t{static_cast<std::uint32_t>(count)};
  if (end < start || end - start < LibraryRecord::kHeaderBytes || area + end > size)
    fail_malformed_resource(GameFn::library_entry_file_read, kRecordIndexName, words.address());
  const std::uint32_t length = end - start;
  const std::uint32_t copy =
      game_call<GameFn::mem_alloc>(length, kNoAllocationKind, kNoSourceFile, kNoSourceLine);
  if (copy == 0) fail_out_of_memory(GameFn::library_entry_file_read, length);
  seek(slot, area + start);
  read_or_fail(slot, copy, length);
  game_call<GameFn::resource_close>(slot);
  if (!library_record_is_whole(copy, start, length))
    fail_malformed_resource(GameFn::library_entry_file_read, kRecordIndexName, copy);
  for (const std::uint32_t offset : LibraryRecord::kPointerFields)
    if (const std::uint32_t value = rd32(copy + offset); value != 0)
      wr32(copy + offset, copy + (value - start));
  return copy;
}

}  // namespace

std::uint32_t library_link_exists(std::uint32_t, std::int32_t id) {
  return link_with_id(id) ? 1 : 0;
}

std::int32_t library_link_record_index(std::int32_t id) {
  return link_or_fail(id, GameFn::library_link_record_index, kNoLinkWithId).record_index().get();
}

std::int32_t library_link_folder_index(std::int32_t id) {
  return link_or_fail(id, GameFn::library_link_folder_index, kNoFolderWithId).folder_index().get();
}

std::int32_t library_link_id_of_record(std::int32_t index) {
  for (std::uint32_t i = 0; i < LibraryLink::kCount; ++i)
    if (LibraryLink::at(i).record_index().get() == index) return LibraryLink::at(i).id().get();
  call_fatal_error(GameFn::library_link_id_of_record, kLinkExitCode, kNoLinkOfRecord);
}

std::uint32_t library_entry_file_read(std::uint32_t address, std::int32_t id) {
  if (id == kNoLink) return 0;
  const LibraryState state(address);
  const bool read_before = in_read_list(state, id);
  const auto r = static_cast<std::int32_t>(game_call<GameFn::library_link_record_index>(id));
  const auto f = static_cast<std::int32_t>(game_call<GameFn::library_link_folder_index>(id));
  if (r == -1) call_fatal_error(GameFn::library_entry_file_read, kLinkExitCode, kLinkWithoutRecord);
  if (!read_before) {
    game_call<GameFn::library_record_set_hidden>(
        address, static_cast<std::int32_t>(static_cast<std::int16_t>(r)), 0u);
    game_call<GameFn::library_record_set_hidden>(
        address, static_cast<std::int32_t>(static_cast<std::int16_t>(f)), 0u);
    put_at_head(state, id);
  }
  return read_record(state, r);
}

void library_entry_load_by_id(std::uint32_t state, std::int32_t id) {
  const std::int16_t r = rds16(kLibraryIdTable + 2 * static_cast<std::uint32_t>(id));
  const auto link = static_cast<std::int32_t>(
      game_call<GameFn::library_link_id_of_record>(static_cast<std::int32_t>(r)));
  if (const std::uint32_t copy = game_call<GameFn::library_entry_file_read>(state, link); copy != 0)
    game_call<GameFn::mem_free>(copy, kNoSourceFile, kNoSourceLine);
}
