/*
 * Reads resources chunk by chunk through a fixed table of slots held in guest memory inside the
 * resource set. Opening finds the entry, settles where its bytes come from and records that in a
 * free slot; reading, seeking and closing then work from the slot alone. A nonzero size marks a
 * slot as taken, which ties the order of the writes in opening and closing together.
 */
#include "game/resources/resource_streams.h"

#include <algorithm>
#include <limits>

#include "game/binding/game_function.h"
#include "game/crt/files.h"
#include "game/resources/archive_state.h"
#include "game/records/resource_layout.h"
#include "game/resources/resource_loading.h"
#include "game/resources/zip_extraction.h"
#include "game/resources/zip_local_header.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Stands in the handle field when there is no file to read. It cannot be mistaken for a loose
// file's handle, since open_source turns negative ones away before storing them.
constexpr std::int32_t kHeldInMemory = -1;

std::uint32_t slot_address(std::uint32_t set, std::int32_t slot) {
  return set + kSetStreams + kStreamSlotSize * static_cast<std::uint32_t>(slot);
}

// The slot's record, or 0 when the number names no slot or a free one.
std::uint32_t open_slot(std::uint32_t set, std::int32_t slot) {
  // The range check must come before the address is formed: -1, the result of a failed open, would
  // point in front of the table.
  if (slot < 0 || slot >= static_cast<std::int32_t>(kStreamSlots)) return 0;
  const std::uint32_t stream = slot_address(set, slot);
  return rd32(stream + kStreamSize) != 0 ? stream : 0;
}

// The slot found is not reserved; it stays free until stream_open_slot writes a nonzero size into
// it.
std::int32_t first_free_slot(std::uint32_t set) {
  for (std::int32_t slot = 0; slot < static_cast<std::int32_t>(kStreamSlots); ++slot)
    if (rd32(slot_address(set, slot) + kStreamSize) == 0) return slot;
  return -1;
}

// Fills the slot's source: a handle and the data's offset in its file, or a
// loaded copy. False when the resource cannot be opened or loaded.
bool open_source(std::uint32_t set, std::uint32_t name, std::uint32_t size_address,
                 std::uint32_t entry, std::uint32_t stream) {
  // The sign tells the two kinds of entry apart: a negative value is a loose file's location code,
  // anything else a member's place in the archive.
  const std::int32_t data_offset = rds32(entry + kEntryDataOffset);
  if (data_offset < 0) {
    const std::int32_t handle = open_loose_file(set, name, data_offset);
    if (handle < 0) return false;
    wr32(stream + kStreamHandle, static_cast<std::uint32_t>(handle));
    // Offset 0 also tells stream_close_slot that the slot owns its handle; a member's data lies
    // behind a local header and so starts later.
    wr32(stream + kStreamDataOffset, 0);
    return true;
  }
  if (rd16(entry + kEntryMethod) == 0) {
    // The entry's own offset was computed as if the local header had no extra field, so it is not
    // used for reading.
    const std::int32_t member_data = zip_member_data_offset(entry);
    if (member_data < 0) return false;
    wr32(stream + kStreamHandle, rd32(kArchiveHandle));
    wr32(stream + kStreamDataOffset, static_cast<std::uint32_t>(member_data));
    return true;
  }
  // A deflate stream cannot be read from the middle: the member is loaded whole.
  wr32(stream + kStreamHandle, static_cast<std::uint32_t>(kHeldInMemory));
  return static_cast<std::int32_t>(game_call<GameFn::resource_load_member>(
             set, name, stream + kStreamMemoryCopy, size_address)) == 0;
}

}  // namespace

std::int32_t stream_open_slot(std::uint32_t set, std::uint32_t name, std::uint32_t size_address) {
  const std::int32_t slot = first_free_slot(set);
  if (slot < 0) return -1;
  const std::uint32_t entry = game_call<GameFn::resource_find_entry>(set, name);
  if (entry == 0) return -1;
  // A size of 0 marks a free slot: an empty resource's slot would be taken
  // again by the next open and its close would free neither its handle or
  // copy nor its name, so an empty resource is not opened.
  const std::uint32_t size = rd32(entry + kEntrySizeField);
  if (size == 0) return -1;
  const std::uint32_t stream = slot_address(set, slot);
  if (!open_source(set, name, size_address, entry, stream)) return -1;
  // Written after open_source has succeeded, so that a failed open leaves the slot free.
  wr32(stream + kStreamSize, size);
  wr32(stream + kStreamName, game_call<GameFn::string_duplicate>(name));
  wr32(stream + kStreamPosition, 0);
  if (size_address != 0) wr32(size_address, size);
  return slot;
}

void stream_close_slot(std::uint32_t set, std::int32_t slot) {
  const std::uint32_t stream = open_slot(set, slot);
  if (stream == 0) return;
  const auto handle = rds32(stream + kStreamHandle);
  // The handle is tested first because a loaded copy leaves kStreamDataOffset unwritten, and a
  // value from the slot's earlier use may still be there.
  if (handle == kHeldInMemory)
    game_call<GameFn::mem_free>(rd32(stream + kStreamMemoryCopy));
  else if (rd32(stream + kStreamDataOffset) == 0)
    game_call<GameFn::close>(handle);  // a loose file's own handle; the archive's stays open
  // From here on open_slot refuses the slot, so a second close frees nothing twice.
  wr32(stream + kStreamSize, 0);
  const std::uint32_t name_copy = rd32(stream + kStreamName);
  if (name_copy != 0) game_call<GameFn::mem_free>(name_copy);
}

void stream_seek_slot(std::uint32_t set, std::int32_t slot, std::int32_t offset,
                      std::uint32_t origin) {
  const std::uint32_t stream = open_slot(set, slot);
  if (stream == 0) return;
  std::int64_t position = 0;
  switch (origin) {
    case kSeekSet: position = offset; break;
    case kSeekCurrent: position = std::int64_t{rds32(stream + kStreamPosition)} + offset; break;
    case kSeekEnd: position = std::int64_t{rd32(stream + kStreamSize)} + offset; break;
    default: return;
  }
  // The sums are made in 64 bits and then clamped: position 100 with offset -300 gives -200 and
  // becomes 0. A position past the end is kept, and a read there delivers 0 bytes.
  position = std::clamp<std::int64_t>(position, 0, std::numeric_limits<std::int32_t>::max());
  wr32(stream + kStreamPosition, static_cast<std::uint32_t>(position));
}

std::int32_t stream_read_slot(std::uint32_t set, std::int32_t slot, std::uint32_t buffer,
                              std::uint32_t n) {
  const std::uint32_t stream = open_slot(set, slot);
  if (stream == 0) return -1;
  game_call<GameFn::sound_service>();
  const std::int32_t position = rds32(stream + kStreamPosition);
  // Without the lower bound of 0, a position past the end would become a huge unsigned count. With
  // size 1000 and n 300, position 900 gives a count of 100 and position 1200 gives 0.
  const std::int64_t remaining =
      std::max<std::int64_t>(std::int64_t{rd32(stream + kStreamSize)} - position, 0);
  const auto count = static_cast<std::uint32_t>(std::min<std::int64_t>(n, remaining));
  std::int32_t result = 0;
  const std::int32_t handle = rds32(stream + kStreamHandle);
  if (handle == kHeldInMemory) {
    game_call<GameFn::memcpy>(buffer, rd32(stream + kStreamMemoryCopy) + position, count);
    result = static_cast<std::int32_t>(count);
  } else {
    // Slots of stored members share the archive handle, so the place is passed with each read,
    // built from the slot's own position.
    result = read_file_at(handle, std::int64_t{rds32(stream + kStreamDataOffset)} + position,
                            buffer, count);
  }
  // A short read advances by what arrived; a failed one leaves the position where it was.
  if (result > 0) wr32(stream + kStreamPosition, static_cast<std::uint32_t>(position + result));
  game_call<GameFn::sound_service>();
  return result;
}

// The result is turned back into a signed number so that callers can test for -1; otherwise it is
// the slot number the three functions below take.
std::int32_t resource_open(std::uint32_t name, std::uint32_t size_address) {
  return static_cast<std::int32_t>(
      game_call<GameFn::stream_open_slot>(kResourceSet, name, size_address));
}

std::int32_t resource_read(std::int32_t slot, std::uint32_t buffer, std::uint32_t n) {
  return static_cast<std::int32_t>(
      game_call<GameFn::stream_read_slot>(kResourceSet, slot, buffer, n));
}

void resource_seek(std::int32_t slot, std::int32_t offset, std::uint32_t origin) {
  game_call<GameFn::stream_seek_slot>(kResourceSet, slot, offset, origin);
}

void resource_close(std::int32_t slot) { game_call<GameFn::stream_close_slot>(kResourceSet, slot); }
