/*
 * Lets a random placed object speak once the due time on the game clock is reached. A due tick
 * gathers speaker ids, draws among them until one has a line, may start the conversation, and then
 * sets the next due time. That last step follows even when nobody spoke, so a fruitless draw waits
 * a full interval.
 */
#include "game/locations/location_remarks.h"

#include <array>
#include <cstdint>
#include <optional>

#include "game/binding/game_function.h"
#include "game/locations/location_text_block.h"
#include "game/records/game_clock.h"
#include "game/shell/node_pool.h"
#include "game/location_objects/location_lists.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

struct RemarkCandidates {
  std::array<std::int32_t, kLocationRemarkCandidates> speakers{};
  int count = 0;
};

// The speaker ids of the placed objects: the low byte of each id, signed.
RemarkCandidates placed_speakers() {
  RemarkCandidates candidates;
  for (std::uint32_t node = location_list_head(LocationList::placed);
       node != 0 && candidates.count < kLocationRemarkCandidates;
       node = rd32(node + kListNodeNext)) {
    const std::uint32_t object = rd32(node + kListNodeData);
    candidates.speakers[candidates.count++] = static_cast<std::int8_t>(rd8(object + kObjectId));
  }
  return candidates;
}

// Draws candidates without putting them back until one has a line.
std::optional<std::int32_t> pick_speaker(RemarkCandidates candidates) {
  const std::int32_t variant = rds32(current_location() + kLocationTextValue);
  GuestFrame words(8);
  // The last live entry fills the gap of a failed draw: with four candidates and k = 1, entry 3
  // moves to place 1 and the next draw is among three.
  for (int i = candidates.count - 1; i >= 0; --i) {
    const auto k = static_cast<int>(game_call<GameFn::rand>() % static_cast<std::uint32_t>(i + 1));
    const std::int32_t speaker = candidates.speakers[k];
    if (game_call<GameFn::parse_location_text_entry>(speaker, variant, words.address(),
                                                      words.address() + 4) != 0)
      return speaker;
    candidates.speakers[k] = candidates.speakers[i];
  }
  return std::nullopt;
}

}  // namespace

void location_remark_tick() {
  const std::int32_t interval = kLocationRemarkInterval.get();
  if (interval == 0 || kLocationTextEntry.get() == -1) return;
  if (game_clock() < kLocationRemarkDue.get()) return;
  const RemarkCandidates candidates = placed_speakers();
  const std::optional<std::int32_t> speaker = pick_speaker(candidates);
  // pick_speaker used up its own copy, so count is still the number gathered.
  if (speaker && candidates.count == kLocationRemarkPlacedObjects) {
    if (const std::uint32_t object = game_call<GameFn::object_resolve>(*speaker); object != 0)
      game_call<GameFn::dialogue_run>(current_location_number(), object, *speaker,
                                      kLocationRemarkCommand, -1, -1, -1);
  }
  // Reads the interval again, since the conversation has run after the first read.
  arm_location_remark(kLocationRemarkInterval.get());
}
