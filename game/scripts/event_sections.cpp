#include "game/scripts/event_sections.h"

#include <cstdint>
#include <optional>

#include "game/binding/game_function.h"
#include "game/scripts/event_list.h"
#include "game/scripts/event_records.h"
#include "game/shell/memory.h"
#include "game/shell/message_end.h"
#include "game/shell/node_pool.h"
#include "game/shell/own_debug_line.h"
#include "game/shell/out_of_memory.h"
#include "game/world/saved_chunk_bound.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::int32_t kSectionsRead = 0;
constexpr std::int32_t kSectionsDamaged = -1;
constexpr std::uint32_t kSaveEndsExitCode = 0;

std::uint32_t allocate_section_block(std::uint32_t bytes) {
  return game_call<GameFn::mem_alloc>(bytes, kNoAllocationKind, kNoSourceFile, kNoSourceLine);
}

void free_section_block(std::uint32_t block) {
  game_call<GameFn::mem_free>(block, kNoSourceFile, kNoSourceLine);
}

std::uint32_t allocate_save_block(GameFn collector) {
  const std::uint32_t block = allocate_section_block(kEventSaveBlockBytes);
  if (block == 0) fail_out_of_memory(collector, kEventSaveBlockBytes, kSaveEndsExitCode);
  return block;
}

void write_bytes(std::uint32_t stream, std::uint32_t address, std::uint32_t bytes) {
  if (bytes != 0) game_call<GameFn::fwrite>(address, bytes, 1u, stream);
}

// ---- Reading

bool read_changed_entries(SavedChunkReader& in) {
  const std::optional<std::uint32_t> count = in.word();
  if (!count || !in.fits(std::uint64_t{*count} * kEventStateEntryBytes)) {
    debug_line_of_own_format("changed events: count cut or too large\n");
    return false;
  }
  if (*count == 0) return true;
  debug_line_of_own_format("changed events: %u\n", *count);
  const GuestFrame entry(kEventStateEntryBytes);
  for (std::uint32_t i = 0; i < *count; ++i) {
    if (!in.bytes(entry.address(), kEventStateEntryBytes)) return false;
    const std::uint32_t id = rd32(entry.address());
    const std::uint32_t found = game_call<GameFn::event_find>(id);
    if (found == 0) {
      debug_line_of_own_format("changed event %u not found\n", id);
      continue;
    }
    const EventRecord record(found);
    record.active().set(rd8(entry.address() + 4));
    record.changed().set(1);
  }
  debug_line_of_own_format("changed events: %u read\n", *count);
  return true;
}

// Whether the `length` bytes at `block` are created records back to back,
// each of kind 0 to 3 with a data area and wholly inside.
bool created_records_tile(std::uint32_t block, std::uint32_t length) {
  for (std::uint32_t offset = 0; offset < length;) {
    if (length - offset < kEventKindEnd) return false;
    const EventRecord record(block + offset);
    const std::optional<std::uint32_t> bytes = record.bytes();
    if (!bytes || !record.is_created() || length - offset < *bytes) return false;
    offset += *bytes;
  }
  return true;
}

// A world body's name pointer held an address of the run that saved it: it
// points to the copy's own name now, which ends inside the copy.
void point_body_name(EventRecord copy, std::uint32_t bytes) {
  if (copy.kind().get() != 2 || bytes <= kEventBodyOffset + 4 || copy.body_name().get() == 0)
    return;
  if (bytes <= kEventNameOffset) {
    copy.body_name().set(0);
    return;
  }
  copy.body_name().set(copy.address() + kEventNameOffset);
  wr8(copy.address() + bytes - 1, 0);
}

// Appends a copy of each created record of the block; false when memory ran
// out (the copies made so far stay).
bool append_created_records(std::uint32_t block, std::uint32_t length) {
  for (std::uint32_t offset = 0; offset < length;) {
    const EventRecord saved(block + offset);
    saved.changed().set(0);
    const std::uint32_t bytes = *saved.bytes();
    const std::uint32_t copy = allocate_section_block(bytes);
    if (copy == 0) {
      debug_line_of_own_format("created event of %u bytes: no memory\n", bytes);
      return false;
    }
    game_call<GameFn::memcpy>(copy, saved.address(), bytes);
    point_body_name(EventRecord(copy), bytes);
    append_event(copy);
    debug_line_of_own_format("created event %u of kind %u\n", saved.id().get(), saved.kind().get());
    offset += bytes;
  }
  return true;
}

std::int32_t read_created_records(SavedChunkReader& in, std::uint32_t length) {
  debug_line_of_own_format("created events: %u bytes\n", length);
  const std::uint32_t block = allocate_section_block(length);
  if (block == 0) return kSectionsDamaged;
  bool read = in.bytes(block, length);
  if (!read || !created_records_tile(block, length)) {
    debug_line_of_own_format("created events damaged\n");
    read = false;
  }
  // The records appended stay, even when the end mark is wrong.
  if (read) read = append_created_records(block, length) && in.mark(kEventSectionEnd);
  free_section_block(block);
  debug_line_of_own_format(read ? "created events read\n" : "created events: no end\n");
  return read ? kSectionsRead : kSectionsDamaged;
}

std::int32_t read_event_sections(SavedChunkReader& in) {
  if (!in.mark(kChangedSectionMark)) {
    debug_line_of_own_format("no changed events section\n");
    return kSectionsDamaged;
  }
  if (!read_changed_entries(in)) return kSectionsDamaged;
  if (!in.mark(kEventSectionEnd)) {
    debug_line_of_own_format("changed events: no end\n");
    return kSectionsDamaged;
  }
  if (!in.mark(kCreatedSectionMark)) {
    debug_line_of_own_format("no created events section\n");
    return kSectionsDamaged;
  }
  const std::optional<std::uint32_t> length = in.word();
  if (!length || !in.fits(*length)) {
    debug_line_of_own_format("created events: length cut or too large\n");
    return kSectionsDamaged;
  }
  if (*length != 0) return read_created_records(in, *length);
  const bool ended = in.mark(kEventSectionEnd);
  debug_line_of_own_format(ended ? "no created events\n" : "no created events: no end\n");
  return ended ? kSectionsRead : kSectionsDamaged;
}

}  // namespace

void events_save(std::uint32_t stream) {
  const auto begin = static_cast<std::uint32_t>(EventSaveStep::begin);
  const auto add = static_cast<std::uint32_t>(EventSaveStep::add);
  const auto write = static_cast<std::uint32_t>(EventSaveStep::write);
  game_call<GameFn::events_save_changed>(0u, begin, 0u);
  game_call<GameFn::events_save_created>(0u, begin, 0u);
  for (std::uint32_t node = kEventList.get(); node != 0; node = rd32(node + kListNodeNext)) {
    const EventRecord record(rd32(node + kListNodeData));
    if (record.is_created())
      game_call<GameFn::events_save_created>(record.address(), add, 0u);
    else if (record.changed().get() != 0)
      game_call<GameFn::events_save_changed>(record.address(), add, 0u);
  }
  game_call<GameFn::events_save_changed>(0u, write, stream);
  game_call<GameFn::events_save_created>(0u, write, stream);
}

void events_save_changed(std::uint32_t address, std::uint32_t step, std::uint32_t stream) {
  switch (static_cast<EventSaveStep>(step)) {
    case EventSaveStep::begin:
      kChangedEvents.set(allocate_save_block(GameFn::events_save_changed));
      kChangedEventCount.set(0);
      return;
    case EventSaveStep::add: {
      const std::uint32_t count = kChangedEventCount.get();
      if (count + 1 >= kChangedEventSlots)
        fail_with_message(GameFn::events_save_changed, "Too many changed timed events",
                          "%s: %u\n", count + 1, kSaveEndsExitCode);
      const EventRecord record(address);
      const std::uint32_t slot = kChangedEvents.get() + count * kEventStateEntryBytes;
      wr32(slot, record.id().get());
      wr32(slot + 4, record.active().get());
      kChangedEventCount.set(count + 1);
      return;
    }
    case EventSaveStep::write: {
      const std::uint32_t count = kChangedEventCount.get();
      write_chunk_word(stream, kChangedSectionMark);
      write_chunk_word(stream, count);
      write_bytes(stream, kChangedEvents.get(), count * kEventStateEntryBytes);
      write_chunk_word(stream, kEventSectionEnd);
      free_section_block(kChangedEvents.get());
      kChangedEvents.set(0);
      kChangedEventCount.set(0);
      return;
    }
  }
}

void events_save_created(std::uint32_t address, std::uint32_t step, std::uint32_t stream) {
  switch (static_cast<EventSaveStep>(step)) {
    case EventSaveStep::begin: {
      const std::uint32_t block = allocate_save_block(GameFn::events_save_created);
      kCreatedEvents.set(block);
      kCreatedEventsEnd.set(block);
      return;
    }
    case EventSaveStep::add: {
      const EventRecord record(address);
      const std::optional<std::uint32_t> bytes = record.bytes();
      if (!bytes) {
        debug_line_of_own_format("created event of kind %u not saved\n", record.kind().get());
        return;
      }
      const std::uint32_t end = kCreatedEventsEnd.get();
      if (end + *bytes >= kCreatedEvents.get() + kEventSaveBlockBytes)
        fail_with_message(GameFn::events_save_created, "Timed events fill the save buffer",
                          "%s: %u bytes\n", end - kCreatedEvents.get() + *bytes, kSaveEndsExitCode);
      game_call<GameFn::memcpy>(end, address, *bytes);
      kCreatedEventsEnd.set(end + *bytes);
      return;
    }
    case EventSaveStep::write: {
      const std::uint32_t block = kCreatedEvents.get();
      const std::uint32_t length = kCreatedEventsEnd.get() - block;
      write_chunk_word(stream, kCreatedSectionMark);
      write_chunk_word(stream, length);
      debug_line_of_own_format("created events: %u bytes saved\n", length);
      write_bytes(stream, block, length);
      write_chunk_word(stream, kEventSectionEnd);
      free_section_block(block);
      kCreatedEvents.set(0);
      kCreatedEventsEnd.set(0);
      return;
    }
  }
}

std::int32_t events_load_within(std::uint32_t stream, std::int64_t bytes_left) {
  game_call<GameFn::events_free>();
  game_call<GameFn::events_load_initial>();
  SavedChunkReader in(stream, bytes_left);
  return read_event_sections(in);
}

std::int32_t events_load(std::uint32_t stream) {
  return events_load_within(stream, saved_chunk_bytes_left(stream));
}
