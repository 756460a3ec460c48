/*
 * Saves and restores the event list as two sections: the id and active state of changed resource
 * records, and the created records as raw bytes. Saving collects both in temporary blocks through
 * the steps begin, add and write, with the blocks' addresses and fill levels held in game globals
 * between calls. Loading first reads and checks both sections in host memory. Only then does it
 * rebuild the list from the initial resource, apply the changed states by id and append copies of
 * the created records.
 */
#include "game/scripts/event_sections.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "game/scripts/event_list.h"
#include "game/records/event_records.h"
#include "game/shell/memory.h"
#include "game/shell/message_end.h"
#include "game/shell/node_pool.h"
#include "game/shell/out_of_memory.h"
#include "game/shell/own_debug_line.h"
#include "game/shell/saved_game_check.h"
#include "game/location_objects/saved_chunk_bound.h"
#include "game/location_objects/saved_object_refs.h"
#include "runtime/machine/dispatch.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::int32_t kSectionsRead = 0;
constexpr std::int32_t kSectionsDamaged = -1;
// The exit code of the sections' ends: memory out, or a save's table full.
constexpr std::uint32_t kSectionsEndExitCode = 0;

std::uint32_t allocate_section_block(std::uint32_t bytes) {
  return game_call<GameFn::mem_alloc>(bytes, kNoAllocationKind, kNoSourceFile, kNoSourceLine);
}

void free_section_block(std::uint32_t block) {
  game_call<GameFn::mem_free>(block, kNoSourceFile, kNoSourceLine);
}

std::uint32_t allocate_save_block(GameFn collector) {
  const std::uint32_t block = allocate_section_block(kEventSaveBlockBytes);
  // The begin steps store the block without testing it, so running out of memory has to be handled
  // here, in the name of the collector that asked.
  if (block == 0) fail_out_of_memory(collector, kEventSaveBlockBytes, kSectionsEndExitCode);
  return block;
}

void write_bytes(std::uint32_t stream, std::uint32_t address, std::uint32_t bytes) {
  if (bytes != 0) game_call<GameFn::fwrite>(address, bytes, 1u, stream);
}

// ---- Reading

// The sections as read: the changed resource records as {id, active} and
// the created records back to back.
struct SavedEvents {
  std::vector<std::pair<std::uint32_t, std::uint8_t>> changed;
  SavedBytes created;
};

// Where a saved record keeps its created mark, its kind, and the mover and
// the target of a proximity record.
constexpr std::size_t kSavedEventCreated = 4;
// Offsets from the start of a record, needed because the bytes are checked while still in host
// memory, where an EventRecord cannot address them.
constexpr std::size_t kSavedEventKind = 8;
constexpr std::size_t kSavedEventMover = 28;
constexpr std::size_t kSavedEventTarget = 32;

// The size of the created record at `offset` of `created`, which must lie
// wholly inside with a kind of 0 to 3 and a data area; none otherwise.
std::optional<std::uint32_t> saved_created_bytes(const SavedBytes& created, std::size_t offset) {
  const std::size_t left = created.size() - offset;
  // The kind lies behind the created mark, so this one test covers both reads below.
  if (left < kEventKindEnd) return std::nullopt;
  const std::optional<std::uint32_t> header =
      event_header_bytes(saved_word(created, offset + kSavedEventKind));
  const std::uint8_t data = created[offset + kSavedEventCreated];
  // The header is tested first because the sum uses it. A data length of 0 is refused: the copy
  // would pass for a resource record and never be freed singly.
  if (!header || data == 0 || left < *header + data) return std::nullopt;
  return *header + data;
}

// Whether a body may name `routine`: none, or the value of an object type
// that is a routine of the game.
bool known_body_routine(std::uint32_t routine) {
  // A body without a routine is fine, since firing it calls nothing.
  if (routine == 0) return true;
  // Both tests have to pass: the value must be a known routine, and it must also stand in the
  // object type table. Firing calls this address with the body as its argument.
  if (rt_find_host_function(routine) == nullptr) return false;
  for (std::uint32_t type = 0; type < kObjectTypeCount; ++type)
    if (rd32(kObjectTypeTable + 4 * type) == routine) return true;
  return false;
}

// Whether the created record at `offset` can fire and be checked without
// ending the game: its data area holds the whole body, the body names a
// routine it may name, and the objects a proximity record looks at can be
// loaded.
bool created_record_sound(const SavedBytes& created, std::size_t offset) {
  const std::uint32_t kind = saved_word(created, offset + kSavedEventKind);
  // Firing reads the routine from inside the body, so a shorter data area would have it read past
  // the end of the record.
  if (created[offset + kSavedEventCreated] < kEventBodyBytes) return false;
  // The kind is in range as an index because the caller has already had saved_created_bytes accept
  // this record.
  const std::size_t body = offset + kEventHeaderBytes[kind];
  if (!known_body_routine(saved_word(created, body + kEventBodyRoutine))) return false;
  // The other kinds' tests look up no objects, so their mover and target bytes are not examined.
  if (kind != kProximityEventKind) return true;
  const auto resolvable = [&](std::size_t field) {
    return saved_reference_resolvable(static_cast<std::int32_t>(saved_word(created, offset + field)));
  };
  return resolvable(kSavedEventMover) && resolvable(kSavedEventTarget);
}

// Whether the created records tile their bytes, each of them sound.
bool created_records_sound(const SavedBytes& created) {
  // An accepted size is above 0 and no more than what is left, so the walk advances and ends
  // exactly at the end of the bytes. An empty section passes.
  for (std::size_t offset = 0; offset < created.size();) {
    const std::optional<std::uint32_t> bytes = saved_created_bytes(created, offset);
    if (!bytes || !created_record_sound(created, offset)) return false;
    offset += *bytes;
  }
  return true;
}

// The result converts to an empty optional, so a reader can report the damage and give up in one
// statement.
std::nullopt_t event_sections_damaged(std::string_view line) {
  debug_line_of_own_format(line);
  return std::nullopt;
}

std::optional<SavedEvents> read_event_sections(SavedChunkReader& in) {
  if (!in.mark(kChangedSectionMark)) return event_sections_damaged("no changed events section\n");
  const std::optional<std::uint32_t> count = in.word();
  // The product is taken in 64 bits because a large count could wrap and look small: at 8 bytes an
  // entry, 0x20000001 entries would come out as 8 bytes in 32 bits.
  if (!count || !in.fits(std::uint64_t{*count} * kEventStateEntryBytes))
    return event_sections_damaged("changed events: count cut or too large\n");
  SavedEvents events;
  for (std::uint32_t i = 0; i < *count; ++i) {
    const std::optional<SavedBytes> entry = in.saved_bytes(kEventStateEntryBytes);
    if (!entry) return event_sections_damaged("changed events: entry cut\n");
    // The active state was saved as a whole word; its low byte comes first, at offset 4, and is
    // all that is kept.
    events.changed.emplace_back(saved_word(*entry, 0), (*entry)[4]);
  }
  if (!in.mark(kEventSectionEnd)) return event_sections_damaged("changed events: no end\n");
  if (!in.mark(kCreatedSectionMark)) return event_sections_damaged("no created events section\n");
  const std::optional<std::uint32_t> length = in.word();
  if (!length || !in.fits(*length))
    return event_sections_damaged("created events: length cut or too large\n");
  std::optional<SavedBytes> created = in.saved_bytes(*length);
  // The whole section is checked before anything is built from it, so a bad last record also
  // refuses the good ones before it.
  if (!created || !created_records_sound(*created))
    return event_sections_damaged("created events damaged\n");
  if (!in.mark(kEventSectionEnd)) return event_sections_damaged("created events: no end\n");
  events.created = std::move(*created);
  return events;
}

// A world body's name pointer held an address of the run that saved it: it
// points to the copy's own name now, which ends inside the copy.
void point_body_name(EventRecord copy, std::uint32_t bytes) {
  // The length is compared before the name pointer is read, so a copy too short to reach that far
  // is left alone.
  if (copy.kind().get() != kProximityEventKind || bytes <= kEventBodyOffset + 4 || copy.body_name().get() == 0)
    return;
  // The copy ends before the place of the name, so there is no text to point to and the old
  // address is dropped.
  if (bytes <= kEventNameOffset) {
    copy.body_name().set(0);
    return;
  }
  copy.body_name().set(copy.address() + kEventNameOffset);
  // The copy is longer than the name's offset, so its last byte is at or behind the name's start,
  // and a 0 there ends the text whatever was saved.
  wr8(copy.address() + bytes - 1, 0);
}

void apply_changed_entries(const SavedEvents& events) {
  if (events.changed.empty()) return;
  debug_line_of_own_format("changed events: %u\n",
                           static_cast<std::uint32_t>(events.changed.size()));
  for (const auto& [id, active] : events.changed) {
    // Runs before the created records are appended, so an id can match only a record of the
    // initial resource. An id that is gone is logged and passed over.
    const std::uint32_t found = game_call<GameFn::event_find>(id);
    if (found == 0) {
      debug_line_of_own_format("changed event %u not found\n", id);
      continue;
    }
    const EventRecord record(found);
    record.active().set(active);
    // Marks the record again, so that the next save carries its state on.
    record.changed().set(1);
  }
}

// Appends a copy of each created record, its changed mark cleared.
void append_created_records(const SavedBytes& created) {
  for (std::size_t offset = 0; offset < created.size();) {
    // Can be taken without a test: read_event_sections has already walked the same bytes with the
    // same sizes.
    const std::uint32_t bytes = *saved_created_bytes(created, offset);
    const std::uint32_t copy = allocate_section_block(bytes);
    if (copy == 0) fail_out_of_memory(GameFn::events_load, bytes, kSectionsEndExitCode);
    guest_copy_in(copy, created.data() + offset, bytes);
    const EventRecord record(copy);
    record.changed().set(0);
    point_body_name(record, bytes);
    // From here the list owns the copy: its non-zero created mark has event_discard and
    // events_free release it. The name pointer is set right before this, so no walk sees the old
    // address.
    append_event(copy);
    debug_line_of_own_format("created event %u of kind %u\n", record.id().get(),
                             record.kind().get());
    offset += bytes;
  }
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
    // A created record is saved whole, so its changed mark does not matter. An unchanged resource
    // record is not saved, because the initial resource brings it back.
    if (record.is_created())
      game_call<GameFn::events_save_created>(record.address(), add, 0u);
    else if (record.changed().get() != 0)
      game_call<GameFn::events_save_changed>(record.address(), add, 0u);
  }
  // The reader expects the changed section first and the created one second, so these two calls
  // must keep their order.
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
      // The test stops one short of the table's size, so the last slot stays unused and the
      // highest count reached is kChangedEventSlots - 1.
      if (count + 1 >= kChangedEventSlots)
        fail_with_message(GameFn::events_save_changed, "Too many changed timed events",
                          "%s: %u\n", count + 1, kSectionsEndExitCode);
      const EventRecord record(address);
      const std::uint32_t slot = kChangedEvents.get() + count * kEventStateEntryBytes;
      wr32(slot, record.id().get());
      // Writes the active byte as a full word, so the upper three bytes of the entry are 0 and not
      // leftovers of the block.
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
      // The block is freed only after its bytes are written, and the globals are cleared so that
      // they do not keep its address. The next save has to start with begin again.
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
      // The end starts at the block itself; end minus start is the number of bytes collected, and
      // no separate count is kept.
      kCreatedEventsEnd.set(block);
      return;
    }
    case EventSaveStep::add: {
      const EventRecord record(address);
      const std::optional<std::uint32_t> bytes = record.bytes();
      // Without a known size the record cannot be copied or stepped over on loading, so it is left
      // out and the save goes on.
      if (!bytes) {
        debug_line_of_own_format("created event of kind %u not saved\n", record.kind().get());
        return;
      }
      const std::uint32_t end = kCreatedEventsEnd.get();
      // Checked before the copy, so nothing is written past the block. A record that would fill it
      // to the last byte is refused too.
      if (end + *bytes >= kCreatedEvents.get() + kEventSaveBlockBytes)
        fail_with_message(GameFn::events_save_created, "Timed events fill the save buffer",
                          "%s: %u bytes\n", end - kCreatedEvents.get() + *bytes, kSectionsEndExitCode);
      // The bytes go out as they are, addresses included; the name pointer among them is set anew
      // by point_body_name on loading.
      game_call<GameFn::memcpy>(end, address, *bytes);
      kCreatedEventsEnd.set(end + *bytes);
      return;
    }
    case EventSaveStep::write: {
      const std::uint32_t block = kCreatedEvents.get();
      // The length is written ahead of the records because they carry no count; the reader steps
      // through exactly this many bytes by the records' own sizes.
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

std::int32_t events_load(std::uint32_t stream) {
  SavedChunkReader in(stream);
  const std::optional<SavedEvents> events = read_event_sections(in);
  // The list has not been touched yet, so damaged sections leave the current events as they were.
  if (!events) return kSectionsDamaged;
  // A mere check of a saved game ends here, with both sections read to their end and the list
  // unchanged.
  if (saved_game_checking()) return kSectionsRead;
  // The old list has to go first, because loading the initial events only appends. The changed
  // states then need those records in place to be found by id.
  game_call<GameFn::events_free>();
  game_call<GameFn::events_load_initial>();
  apply_changed_entries(*events);
  append_created_records(events->created);
  return kSectionsRead;
}
