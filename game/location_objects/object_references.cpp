/*
 * Turns object ids into records and tests their flag words. Everything rests on a linear search of
 * the loaded list: object_find stops there, object_resolve goes on to load a missing object and
 * leaves it loaded, and object_peek_flags loads one for the length of a single test.
 * object_create_blank makes a record outside that list.
 */
#include "game/location_objects/object_references.h"

#include "game/binding/game_function.h"
#include "game/shell/node_pool.h"
#include "game/shell/out_of_memory.h"
#include "game/records/object_records.h"
#include "game/location_objects/record_fields.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Debug lines of the game's data: a rejected reference, a load, and a blank
// record asked for a loaded id (with two texts and a line number).
constexpr std::uint32_t kRejectedLine = 0x5007B3;
constexpr std::uint32_t kLoadedLine = 0x5007CF;
constexpr std::uint32_t kBlankExistsLine = 0x5006F5;
constexpr std::uint32_t kBlankExistsText = 0x5006B7;
constexpr std::uint32_t kBlankExistsSource = 0x5006A2;
constexpr std::uint32_t kBlankExistsNumber = 744;
// The blank record's allocation names no kind or source-file text.
constexpr std::uint32_t kBlankLine = 748;

// One shared bit is enough, and a mask of 0 never matches.
bool shares_flags(std::uint32_t record, std::uint32_t mask) {
  return (rd32(record + kObjectFlags) & mask) != 0;
}

}  // namespace

std::uint32_t object_find(std::uint32_t id) {
  for (std::uint32_t node = rd32(kLoadedObjects); node != 0; node = rd32(node + kListNodeNext)) {
    const std::uint32_t record = rd32(node + kListNodeData);
    if (rd32(record + kObjectId) == id) return record;
  }
  return 0;
}

std::uint32_t object_resolve(std::int32_t ref) {
  // Checked before the search, so a rejected reference can never reach object_load.
  if (ref < 0 || ref > kLastObjectId || ref == kActingObjectRef) {
    game_call<GameFn::debug_printf>(kRejectedLine, ref);
    return 0;
  }
  if (const std::uint32_t loaded = game_call<GameFn::object_find>(ref); loaded != 0) return loaded;
  const std::uint32_t record = game_call<GameFn::object_load>(ref);
  game_call<GameFn::debug_printf>(kLoadedLine, rd32(record + kObjectId));
  return record;
}

// Goes through object_resolve, so asking about an object that is not loaded leaves it loaded;
// object_peek_flags avoids that.
std::uint8_t object_test_flags(std::int32_t ref, std::uint32_t mask) {
  const std::uint32_t record = game_call<GameFn::object_resolve>(ref);
  return record != 0 && shares_flags(record, mask) ? 1 : 0;
}

// The id goes straight to the search and the load, without the range check of object_resolve.
std::int32_t object_peek_flags(std::uint32_t id, std::uint32_t mask) {
  std::uint32_t record = game_call<GameFn::object_find>(id);
  const bool loaded_here = record == 0;
  if (loaded_here) record = game_call<GameFn::object_load>(id);
  // The flags have to be read before the record is deactivated.
  const std::int32_t result = shares_flags(record, mask) ? 1 : 0;
  // An object that was already loaded may be in use elsewhere, so it is left alone.
  if (loaded_here) game_call<GameFn::object_deactivate>(record);
  return result;
}

std::uint8_t objects_any_flag(std::uint32_t mask) {
  for (std::uint32_t node = rd32(kLoadedObjects); node != 0; node = rd32(node + kListNodeNext))
    if (shares_flags(rd32(node + kListNodeData), mask)) return 1;
  return 0;
}

std::uint32_t object_create_blank(std::uint32_t id) {
  // This covers loaded records only: a blank record made earlier is on no list and is not found
  // here.
  if (game_call<GameFn::object_find>(id) != 0) {
    game_call<GameFn::debug_printf>(kBlankExistsLine, kBlankExistsText, kBlankExistsSource,
                                    kBlankExistsNumber);
    return 0;
  }
  const std::uint32_t record = game_call<GameFn::mem_alloc>(kObjectRecordBytes, 0u, 0u, kBlankLine);
  // Without memory the game ends with the exit code of the object world's
  // other ends.
  if (record == 0)
    fail_out_of_memory(GameFn::object_create_blank, kObjectRecordBytes, kAssertionExitCode);
  // Fields not set below start as 0. This write relies on the out-of-memory call above not
  // returning.
  game_call<GameFn::memset>(record, 0u, kObjectRecordBytes);
  wr32(record + kObjectTag, kObjectTagValue);
  wr32(record + kObjectId, id);
  return record;
}
