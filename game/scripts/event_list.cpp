/*
 * Keeps the linked list of event records and decides who frees what. A record with a non-zero
 * created mark is a block of its own, freed singly; one with mark 0 lies inside the initial-events
 * resource and goes with it. Changes to the list raise a generation count, and freeing a created
 * record tells the firing marks, so code that called out can see what it lost. Loading appends to
 * whatever is listed, so a reload frees the old list first.
 */
#include "game/scripts/event_list.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/event_records.h"
#include "game/shell/memory.h"
#include "game/shell/node_pool.h"
#include "runtime/machine/guest_memory.h"

namespace {

std::uint32_t g_event_generation = 0;
// The records whose body routines run, innermost last.
std::vector<FiringEvent*> g_firing_events;

void event_list_changed() { ++g_event_generation; }

void unlink_event(std::uint32_t record) {
  kEventList.set(game_call<GameFn::list_remove>(kEventList.get(), record));
  event_list_changed();
}

void free_event(std::uint32_t record) {
  // All marks are told, not just the innermost, because callbacks can nest.
  for (FiringEvent* firing : g_firing_events) firing->forget(record);
  game_call<GameFn::mem_free>(record, kNoSourceFile, kNoSourceLine);
}

// The size of the resource record at `offset`, when the whole header lies
// inside the resource's `size` bytes and its kind is one of the four.
std::optional<std::uint32_t> resource_event_bytes(std::uint32_t resource, std::uint32_t offset,
                                                  std::uint32_t size) {
  // The caller keeps the offset below the size, so the difference cannot wrap. The kind must lie
  // inside before it is read, and only then is the header's length known.
  if (size - offset < kEventKindEnd) return std::nullopt;
  const std::optional<std::uint32_t> header =
      event_header_bytes(EventRecord(resource + offset).kind().get());
  if (!header || size - offset < *header) return std::nullopt;
  return header;
}

}  // namespace

std::uint32_t event_list_generation() { return g_event_generation; }

void append_event(std::uint32_t record) {
  kEventList.set(game_call<GameFn::list_append>(kEventList.get(), record));
  event_list_changed();
}

FiringEvent::FiringEvent(std::uint32_t record) : record_(record) {
  g_firing_events.push_back(this);
}

FiringEvent::~FiringEvent() {
  // The constructor added this pointer and copies are deleted, so the search finds exactly this
  // entry.
  g_firing_events.erase(std::find(g_firing_events.begin(), g_firing_events.end(), this));
}

std::uint32_t event_create(std::uint32_t kind, std::uint32_t length) {
  const std::optional<std::uint32_t> header = event_header_bytes(kind);
  if (!header || length == 0 || length > kLongestEventData) return 0;
  const std::uint32_t record = game_call<GameFn::mem_alloc>(*header + length, kNoAllocationKind,
                                                            kNoSourceFile, kNoSourceLine);
  if (record == 0) return 0;
  // The mark holds the data length and also tells created records from resource ones, which is why
  // a length of 0 is refused. The kind has only sized the block; it is not stored here.
  EventRecord(record).created().set(static_cast<std::uint8_t>(length));
  append_event(record);
  return record;
}

void event_remove() {
  for (std::uint32_t node = kEventList.get(); node != 0;) {
    // Read first, since unlinking changes the list around this node.
    const std::uint32_t next = rd32(node + kListNodeNext);
    const std::uint32_t record = rd32(node + kListNodeData);
    if (EventRecord(record).is_created()) {
      unlink_event(record);
      free_event(record);
    }
    node = next;
  }
}

std::uint32_t event_find(std::uint32_t id) {
  for (std::uint32_t node = kEventList.get(); node != 0; node = rd32(node + kListNodeNext)) {
    const std::uint32_t record = rd32(node + kListNodeData);
    if (EventRecord(record).id().get() == id) return record;
  }
  return 0;
}

void events_restart_periodic() {
  for (std::uint32_t node = kEventList.get(); node != 0; node = rd32(node + kListNodeNext)) {
    const EventRecord record(rd32(node + kListNodeData));
    if (record.active().get() != 0) record.restart_period();
  }
}

void event_discard(std::uint32_t record) {
  // A resource record is a piece of a larger block and cannot be freed by itself.
  if (!EventRecord(record).is_created()) return;
  unlink_event(record);
  free_event(record);
}

void events_free() {
  // Frees the records but leaves the nodes standing, so the walk can go on. It has to finish
  // before the resource is released, because the marks of resource records are read there.
  for (std::uint32_t node = kEventList.get(); node != 0; node = rd32(node + kListNodeNext)) {
    const std::uint32_t record = rd32(node + kListNodeData);
    if (EventRecord(record).is_created()) free_event(record);
  }
  // A resource that gave no records is released all the same.
  if (const std::uint32_t resource = kInitialEvents.get(); resource != 0) {
    game_call<GameFn::release_resource>(resource);
    kInitialEvents.set(0);
  }
  const std::uint32_t list = kEventList.get();
  if (list == 0) return;
  game_call<GameFn::list_destroy>(list, 0u);
  kEventList.set(0);
  event_list_changed();
}

void events_load_initial() {
  const GuestFrame size_word(4);
  // Preset to 0, so a size that was not written gives no records.
  wr32(size_word.address(), 0);
  const std::uint32_t resource =
      game_call<GameFn::load_resource>(kInitialEventsName, size_word.address());
  kInitialEvents.set(resource);
  if (resource == 0) return;
  const std::uint32_t size = rd32(size_word.address());
  for (std::uint32_t offset = 0; offset < size;) {
    const std::optional<std::uint32_t> bytes = resource_event_bytes(resource, offset, size);
    // The records appended so far stay listed and the resource stays loaded for them.
    if (!bytes) return;
    const EventRecord record(resource + offset);
    // Clears whatever the resource holds in the marks: a non-zero created mark would get this
    // address freed as a block of its own.
    record.created().set(0);
    record.changed().set(0);
    append_event(record.address());
    offset += *bytes;
  }
}
