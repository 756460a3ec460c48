/*
 * Writes the two pending-action lists to a saved game and rebuilds them from it. Saving walks each
 * list from its head and stores objects as ids. Loading works in two stages:
 * `read_pending_section` copies and checks both sections in the program's own memory, and only
 * when both pass does `apply_pending_section` allocate guest records and resolve the ids. A
 * damaged section therefore leaves the lists as they were.
 */
#include "game/location_objects/saved_pending_actions.h"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "game/shell/node_pool.h"
#include "game/shell/out_of_memory.h"
#include "game/shell/own_debug_line.h"
#include "game/shell/saved_game_check.h"
#include "game/location_objects/action_request.h"
#include "game/location_objects/action_steps.h"
#include "game/location_objects/pending_actions.h"
#include "game/location_objects/saved_chunk_bound.h"
#include "game/location_objects/saved_object_refs.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::int32_t kPendingSectionsRead = 0;
constexpr std::int32_t kPendingSectionsDamaged = -1;
constexpr std::int32_t kNoObjectId = -1;
// The count word is unsigned, so a stored -1 is compared in this form.
constexpr std::uint32_t kNoRecordsCount = 0xFFFFFFFF;

// `PendingActionRecord`, as a section holds it.
constexpr std::uint32_t kSavedPendingKind = 0;
constexpr std::uint32_t kSavedPendingObject = 4;
constexpr std::uint32_t kSavedPendingTool = 8;
constexpr std::uint32_t kSavedPendingActor = 12;
constexpr std::uint32_t kSavedPendingX = 16;
constexpr std::uint32_t kSavedPendingY = 20;

// One section: its tag and list, the texts of its records' allocation, and
// whether a stored -1 is taken as no object before `object_resolve` is
// asked.
struct PendingSection {
  std::uint32_t tag;
  std::uint32_t list;
  std::uint32_t kind_text, source_file, line;
  bool none_without_resolve;
};
// Sections are read and applied in this order, which must be the order `pending_actions_save`
// writes, since each tag is checked in turn.
constexpr PendingSection kPendingSections[] = {
    {kArrivalSectionTag, kArrivalActions, 0x5012DE, 0x5012CB, 2079, true},
    {kDeferredSectionTag, kDeferredActions, 0x501376, 0x501363, 2105, false},
};

void write_pending_section(std::uint32_t stream, std::uint32_t tag, std::uint32_t list) {
  write_chunk_word(stream, tag);
  std::uint32_t count = 0;
  // The count stands before the records in the stream, so the list is walked once to count and
  // again to write.
  for (std::uint32_t node = rd32(list); node != 0; node = rd32(node + kListNodeNext)) ++count;
  write_chunk_word(stream, count);
  const GuestFrame buffer(kSavedPendingRecordBytes);
  for (std::uint32_t node = rd32(list); node != 0; node = rd32(node + kListNodeNext)) {
    const ActionRequest request(rd32(node + kListNodeData));
    const std::uint32_t saved = buffer.address();
    wr32(saved + kSavedPendingKind, request.kind().get());  // with its three pad bytes 0
    wr32(saved + kSavedPendingObject,
         static_cast<std::uint32_t>(object_id_or_none(request.object().get())));
    wr32(saved + kSavedPendingTool, static_cast<std::uint32_t>(request.tool().get()));
    wr32(saved + kSavedPendingActor, static_cast<std::uint32_t>(request.actor().get()));
    wr32(saved + kSavedPendingX, static_cast<std::uint32_t>(request.x().get()));
    wr32(saved + kSavedPendingY, static_cast<std::uint32_t>(request.y().get()));
    game_call<GameFn::fwrite>(saved, kSavedPendingRecordBytes, 1u, stream);
  }
}

// The records of one section as read, in their saved order, 24 bytes each.
using SavedPendingRecords = std::vector<SavedBytes>;

// Gives back `nullopt` so that the reader can log the line and fail in one return statement.
std::nullopt_t pending_section_damaged(const PendingSection& section, std::string_view line) {
  debug_line_of_own_format(line, section.tag);
  return std::nullopt;
}

std::optional<SavedPendingRecords> read_pending_section(SavedChunkReader& in,
                                                        const PendingSection& section) {
  const std::optional<std::uint32_t> tag = in.word();
  if (!tag) return pending_section_damaged(section, "pending actions %x: no tag\n");
  if (*tag != section.tag) return pending_section_damaged(section, "pending actions %x: wrong tag\n");
  const std::optional<std::uint32_t> count_word = in.word();
  if (!count_word) return pending_section_damaged(section, "pending actions %x: no count\n");
  // 0 and -1 list nothing; any other count, read unsigned, must fit the chunk.
  const std::uint32_t count = *count_word;
  SavedPendingRecords records;
  if (count == 0 || count == kNoRecordsCount) return records;
  // The product needs 64 bits: a count of 0x0AAAAAAB times 24 is 0x100000008, which 32 bits would
  // cut to 8 and let through.
  if (!in.fits(std::uint64_t{count} * kSavedPendingRecordBytes))
    return pending_section_damaged(section, "pending actions %x: count larger than the chunk\n");
  for (std::uint32_t i = 0; i < count; ++i) {
    // The check above only compares the size with the chunk's allowance; the stream itself may
    // still end early.
    std::optional<SavedBytes> record = in.saved_bytes(kSavedPendingRecordBytes);
    if (!record) return pending_section_damaged(section, "pending actions %x: record cut\n");
    // A stored -1 names no object in either section: the deferred one
    // resolves it to none.
    if (!saved_reference_resolvable(
            static_cast<std::int32_t>(saved_word(*record, kSavedPendingObject))))
      return pending_section_damaged(section, "pending actions %x: an object not there\n");
    records.push_back(std::move(*record));
  }
  return records;
}

void empty_pending_list(std::uint32_t list) {
  game_call<GameFn::list_destroy>(rd32(list), guest_address_of(GameFn::mem_free));
  // `list_destroy` gets only the head's value, so the list variable would still hold the old head
  // if it were not cleared here.
  wr32(list, 0);
}

// Each record is pushed at the list's head, its stored id resolved.
void apply_pending_section(const PendingSection& section, const SavedPendingRecords& records) {
  // Pushing at the head turns the order round: records read as A, B, C end up listed C, B, A.
  for (const SavedBytes& saved : records) {
    const auto word = [&saved](std::uint32_t offset) {
      return static_cast<std::int32_t>(saved_word(saved, offset));
    };
    const std::int32_t id = word(kSavedPendingObject);
    // An arrival record's -1 becomes 0 without a call; a deferred record's -1 goes through
    // `object_resolve` like any other id.
    const std::uint32_t object = section.none_without_resolve && id == kNoObjectId
                                     ? 0
                                     : game_call<GameFn::object_resolve>(id);
    const std::uint32_t record = game_call<GameFn::mem_alloc>(
        kSavedPendingRecordBytes, section.kind_text, section.source_file, section.line);
    // By now both old lists are gone and cannot be put back, so running out of memory ends the
    // game instead of returning -1.
    if (record == 0) fail_out_of_memory(GameFn::pending_actions_load, kSavedPendingRecordBytes);
    ActionRequest(record).set(saved[kSavedPendingKind], object, word(kSavedPendingTool),
                              word(kSavedPendingActor), word(kSavedPendingX),
                              word(kSavedPendingY));
    wr32(section.list, game_call<GameFn::list_push>(rd32(section.list), record));
  }
}

}  // namespace

void pending_actions_save(std::uint32_t stream) {
  write_pending_section(stream, kArrivalSectionTag, kArrivalActions);
  write_pending_section(stream, kDeferredSectionTag, kDeferredActions);
}

std::int32_t pending_actions_load(std::uint32_t stream) {
  // One reader serves both sections, so what the arrival section uses up is no longer available to
  // the deferred one. With 2 arrival records and no deferred ones they take 56 and 8 bytes.
  SavedChunkReader in(stream);
  std::vector<SavedPendingRecords> sections;
  for (const PendingSection& section : kPendingSections) {
    std::optional<SavedPendingRecords> records = read_pending_section(in, section);
    if (!records) return kPendingSectionsDamaged;
    sections.push_back(std::move(*records));
  }
  // The checking pass stops here, after every test that can return -1.
  if (saved_game_checking()) return kPendingSectionsRead;
  for (const PendingSection& section : kPendingSections) empty_pending_list(section.list);
  // `sections` was filled in table order, so index i pairs the records with their own list.
  for (std::size_t i = 0; i < sections.size(); ++i)
    apply_pending_section(kPendingSections[i], sections[i]);
  return kPendingSectionsRead;
}
