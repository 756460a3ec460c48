// Writing the object world's chunk of a saved game. Saving changes the
// running game only by committing every loaded object's pending changes into
// the record pool first; the pool's records themselves stay where they are.
#include <cstdint>

#include "game/binding/game_function.h"
#include "game/shell/node_pool.h"
#include "game/records/object_records.h"
#include "game/location_objects/object_state_saves.h"
#include "game/location_objects/pool_records.h"
#include "game/location_objects/saved_chunk_bound.h"
#include "game/location_objects/scene_state_chunk.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The debug line of each listed object that is written.
constexpr std::uint32_t kListedObjectLine = 0x50117B;

// The lists saved as ids, in the chunk's order.
constexpr LocationList kIdLists[] = {
    LocationList::global,       LocationList::carried,     LocationList::scene_112,
    LocationList::area_objects, LocationList::accompanying, LocationList::boxed,
    LocationList::talk_95,      LocationList::deactivated, LocationList::sprites,
    LocationList::walkers,      LocationList::timed,       LocationList::deactivated_2,
    LocationList::added,        LocationList::spare_16};

// Write results are not tested: the chunk's writer reports nothing.
void write_scene_bytes(std::uint32_t stream, std::uint32_t address, std::uint32_t count) {
  // The whole block goes out as one item of count bytes, so fwrite's result could only be 0 or 1,
  // not a byte count.
  game_call<GameFn::fwrite>(address, count, 1u, stream);
}

// The rebuild-pending flag is written as a single byte and the table's fields as four bytes each,
// with no padding between, so a reader must use the same widths and table order.
void write_location_header(std::uint32_t stream, std::uint32_t location) {
  write_chunk_word(stream, kLocationHeaderTag);
  write_scene_bytes(stream, location + kLocationRebuildPending, 1);
  for (const std::uint32_t field : kLocationHeaderFields) write_scene_bytes(stream, location + field, 4);
}

void write_object_states(std::uint32_t stream, std::uint32_t location) {
  write_chunk_word(stream, kObjectStatesTag);
  // One buffer serves all the lists and is zeroed only once. A byte that the fill leaves alone
  // therefore goes out as zero, not as leftover memory.
  GuestFrame record(kObjectStateBytes);
  guest_zero_range(record.address(), kObjectStateBytes);
  for (const LocationList list : kFullStateLists) {
    for (std::uint32_t node = rd32(location + location_list(list)); node != 0;
         node = rd32(node + kListNodeNext)) {
      game_call<GameFn::object_state_fill>(rd32(node + kListNodeData), record.address());
      write_scene_bytes(stream, record.address(), kObjectStateBytes);
    }
    // Each list ends with a full-size record, known by its owner word alone. Its other bytes still
    // hold the last object filled in, or zeros if there was none yet. An empty list is thus just
    // this one record, and list boundaries can be counted.
    wr32(record.address() + kPoolRecordOwner, static_cast<std::uint32_t>(kObjectStatesEnd));
    write_scene_bytes(stream, record.address(), kObjectStateBytes);
  }
}

void write_scene_lists(std::uint32_t stream, std::uint32_t location) {
  write_chunk_word(stream, kSceneListsTag);
  // The list's enum value is written, not its position in the table, so reordering the table
  // changes the order of the pairs but not their meaning.
  for (const LocationList list : kIdLists)
    game_call<GameFn::scene_list_save>(stream, rd32(location + location_list(list)),
                                       static_cast<std::uint32_t>(list));
  // The null list makes this call write the end pair and nothing else.
  game_call<GameFn::scene_list_save>(stream, 0u, kSceneListsEnd);
}

void write_location_trailer(std::uint32_t stream, std::uint32_t location) {
  for (const TrailerField& field : kLocationTrailer) {
    if (field.location != kTrailerObjectId) {
      write_scene_bytes(stream, location + field.location, field.bytes);
      continue;
    }
    // A pointer would mean nothing after loading, so this entry of the table stands for the
    // object's id, or kNoObject when the pointer is null.
    const std::uint32_t object = rd32(location + kLocationObject188);
    write_chunk_word(stream, object != 0 ? rd32(object + kObjectId)
                                         : static_cast<std::uint32_t>(kNoObject));
  }
}

void write_recorded_texts(std::uint32_t stream, std::uint32_t location) {
  for (std::uint32_t node = rd32(location + kLocationConversationTexts); node != 0;
       node = rd32(node + kListNodeNext)) {
    const std::uint32_t text = rd32(node + kListNodeData);
    // The length counts the closing zero: "OK" is written as 3 and then three bytes, and an empty
    // text as 1 and one zero byte.
    const std::uint32_t bytes = game_call<GameFn::strlen>(text) + 1;
    write_chunk_word(stream, bytes);
    write_scene_bytes(stream, text, bytes);
  }
  write_chunk_word(stream, static_cast<std::uint32_t>(kRecordedTextsEnd));
}

}  // namespace

std::int32_t scene_state_save(std::uint32_t stream) {
  const std::uint32_t location = current_location();
  // The commit has to come before the pool is written, or the saved records would lack the
  // objects' pending changes. The sections that follow carry no directory, so their order is part
  // of the format.
  game_call<GameFn::objects_commit_all>();
  game_call<GameFn::record_pool_save>(stream);
  write_location_header(stream, location);
  game_call<GameFn::pending_actions_save>(stream);
  write_object_states(stream, location);
  write_scene_lists(stream, location);
  write_location_trailer(stream, location);
  game_call<GameFn::events_save>(stream);
  write_recorded_texts(stream, location);
  return 1;
}

// Writes one pair of words, list index and object id, for each node. An empty list leaves no trace
// in the chunk.
void scene_list_save(std::uint32_t stream, std::uint32_t list, std::uint32_t index) {
  if (index == kSceneListsEnd) {
    write_chunk_word(stream, kSceneListsEnd);
    write_chunk_word(stream, static_cast<std::uint32_t>(kNoObject));
  }
  for (std::uint32_t node = list; node != 0; node = rd32(node + kListNodeNext)) {
    const std::uint32_t id = rd32(rd32(node + kListNodeData) + kObjectId);
    game_call<GameFn::debug_printf>(kListedObjectLine, id);
    write_chunk_word(stream, index);
    write_chunk_word(stream, id);
  }
}

// Fills the three leading words here and leaves the object's state to fill_full_save.
// write_object_states later overwrites the owner word of the same buffer to mark a list's end.
void object_state_fill(std::uint32_t object, std::uint32_t record) {
  wr32(record + kPoolRecordOwner, rd32(object + kObjectId));
  wr32(record + kPoolRecordKind, static_cast<std::uint32_t>(PoolKind::full_save));
  wr32(record + kPoolRecordReserved, 0);
  fill_full_save(record, object);
}
