/*
 * Saves and restores two lists of pending action records, arrival and deferred, as two sections in
 * a fixed order. A section is a tag, a count and that many fixed-size records. Loading first
 * empties both lists, then reads the sections through one SavedChunkReader, which checks sizes
 * before reading. A damaged section stops the load with -1, while a wrong tag goes to
 * fail_assertion.
 */
#include "game/world/saved_pending_actions.h"

#include <optional>
#include <string_view>

#include "game/binding/game_function.h"
#include "game/shell/assertion_end.h"
#include "game/shell/node_pool.h"
#include "game/shell/own_debug_line.h"
#include "game/world/action_request.h"
#include "game/world/action_steps.h"
#include "game/world/pending_actions.h"
#include "game/world/saved_chunk_bound.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::int32_t kPendingSectionsRead = 0;
constexpr std::int32_t kPendingSectionsDamaged = -1;
constexpr std::int32_t kNoObjectId = -1;
// A stored count of -1 is accepted as an empty section, just like 0.
constexpr std::uint32_t kNoRecordsCount = 0xFFFFFFFF;
constexpr std::uint32_t kWrongTagExitCode = 0;

// `PendingActionRecord`, as a section holds it.
constexpr std::uint32_t kSavedPendingKind = 0;
constexpr std::uint32_t kSavedPendingObject = 4;
constexpr std::uint32_t kSavedPendingTool = 8;
constexpr std::uint32_t kSavedPendingActor = 12;
constexpr std::uint32_t kSavedPendingX = 16;
constexpr std::uint32_t kSavedPendingY = 20;

// One section: its tag and list, the end of the game on a wrong tag, the
// texts of its records' allocation, and whether a stored -1 is taken as no
// object before `object_resolve` is asked.
struct PendingSection {
  std::uint32_t tag;
  std::uint32_t list;
  AssertionFailure wrong_tag;
  std::uint32_t kind_text, source_file, line;
  bool none_without_resolve;
};
// The last field, true here and false for the deferred section, makes a stored id of -1 become
// object 0 directly. In the deferred section -1 is passed to object_resolve like other ids.
constexpr PendingSection kArrivalSection{
    kArrivalSectionTag, kArrivalActions, {0x50126D, 0x50124A, 0x501284, 0x501271, 2071, 0x5012A8},
    0x5012DE,           0x5012CB,        2079,
    true};
constexpr PendingSection kDeferredSection{
    kDeferredSectionTag, kDeferredActions, {0x501305, 0x5012E2, 0x50131C, 0x501309, 2097, 0x501340},
    0x501376,            0x501363,         2105,
    false};

// The list is walked twice because the count stands before the records in the file. An empty list
// still writes its tag and a count of 0, which the load expects.
void write_pending_section(std::uint32_t stream, std::uint32_t tag, std::uint32_t list) {
  write_chunk_word(stream, tag);
  std::uint32_t count = 0;
  for (std::uint32_t node = rd32(list); node != 0; node = rd32(node + kListNodeNext)) ++count;
  write_chunk_word(stream, count);
  const GuestFrame buffer(kSavedPendingRecordBytes);
  for (std::uint32_t node = rd32(list); node != 0; node = rd32(node + kListNodeNext)) {
    const ActionRequest request(rd32(node + kListNodeData));
    const std::uint32_t saved = buffer.address();
    wr32(saved + kSavedPendingKind, request.kind().get());  // with its three pad bytes 0
    // A record in memory holds an object reference; the file holds its id, which the load turns
    // back with object_resolve.
    wr32(saved + kSavedPendingObject,
         static_cast<std::uint32_t>(object_id_or_none(request.object().get())));
    wr32(saved + kSavedPendingTool, static_cast<std::uint32_t>(request.tool().get()));
    wr32(saved + kSavedPendingActor, static_cast<std::uint32_t>(request.actor().get()));
    wr32(saved + kSavedPendingX, static_cast<std::uint32_t>(request.x().get()));
    wr32(saved + kSavedPendingY, static_cast<std::uint32_t>(request.y().get()));
    game_call<GameFn::fwrite>(saved, kSavedPendingRecordBytes, 1u, stream);
  }
}

void empty_pending_list(std::uint32_t list) {
  // mem_free is handed over by its guest address, as the routine for list_destroy to use.
  game_call<GameFn::list_destroy>(rd32(list), guest_address_of(GameFn::mem_free));
  // The head must be 0 before loading, since list_push is given the current head and would
  // otherwise build on destroyed nodes.
  wr32(list, 0);
}

// Always answers false, so a caller can log the damage and fail in one return statement. The
// section's tag fills the %x of the line.
bool pending_section_damaged(const PendingSection& section, std::string_view line) {
  debug_line_of_own_format(line, section.tag);
  return false;
}

bool read_pending_section(SavedChunkReader& in, const PendingSection& section) {
  const std::optional<std::uint32_t> tag = in.word();
  if (!tag) return pending_section_damaged(section, "pending actions %x: no tag\n");
  // A missing tag is damage that the caller can handle, but a tag that is present and different
  // ends the game.
  if (*tag != section.tag) fail_assertion(GameFn::pending_actions_load, kWrongTagExitCode, section.wrong_tag);
  const std::optional<std::uint32_t> count_word = in.word();
  if (!count_word) return pending_section_damaged(section, "pending actions %x: no count\n");
  // 0 and -1 list nothing; any other count, read unsigned, must fit the chunk.
  const std::uint32_t count = *count_word;
  if (count == 0 || count == kNoRecordsCount) return true;
  // The product is made in 64 bits so that a huge count cannot wrap to a small size. With records
  // of 24 bytes, a count of 0x0AAAAAAB needs 0x100000008 bytes, which 32 bits would cut to 8.
  if (!in.fits(std::uint64_t{count} * kSavedPendingRecordBytes))
    return pending_section_damaged(section, "pending actions %x: count larger than the chunk\n");
  const GuestFrame buffer(kSavedPendingRecordBytes);
  const std::uint32_t saved = buffer.address();
  for (std::uint32_t i = 0; i < count; ++i) {
    // This can fail even after the count has passed, when the file itself ends early or a read
    // fails.
    if (!in.bytes(saved, kSavedPendingRecordBytes))
      return pending_section_damaged(section, "pending actions %x: record cut\n");
    const std::int32_t id = rds32(saved + kSavedPendingObject);
    const std::uint32_t object = section.none_without_resolve && id == kNoObjectId
                                     ? 0
                                     : game_call<GameFn::object_resolve>(id);
    const std::uint32_t record = game_call<GameFn::mem_alloc>(
        kSavedPendingRecordBytes, section.kind_text, section.source_file, section.line);
    // Records pushed before this point stay in the list; a failed load does not take them out
    // again.
    if (record == 0) return pending_section_damaged(section, "pending actions %x: no memory for a record\n");
    ActionRequest(record).set(rd8(saved + kSavedPendingKind), object, rds32(saved + kSavedPendingTool),
                              rds32(saved + kSavedPendingActor), rds32(saved + kSavedPendingX),
                              rds32(saved + kSavedPendingY));
    // list_push answers the list's new head, which must be stored back or the record would be
    // lost.
    wr32(section.list, game_call<GameFn::list_push>(rd32(section.list), record));
  }
  return true;
}

}  // namespace

void pending_actions_save(std::uint32_t stream) {
  write_pending_section(stream, kArrivalSectionTag, kArrivalActions);
  write_pending_section(stream, kDeferredSectionTag, kDeferredActions);
}

// Both lists are emptied before the first read, so after a failure no record from before the load
// remains. If the arrival section is damaged, the deferred list stays empty.
std::int32_t pending_actions_load(std::uint32_t stream) {
  empty_pending_list(kArrivalActions);
  empty_pending_list(kDeferredActions);
  // One reader serves both sections, so the bytes taken by the first are no longer counted as
  // available to the second.
  SavedChunkReader in(stream);
  for (const PendingSection& section : {kArrivalSection, kDeferredSection})
    if (!read_pending_section(in, section)) return kPendingSectionsDamaged;
  return kPendingSectionsRead;
}
