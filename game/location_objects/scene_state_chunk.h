// The object world's chunk of a saved game: the current location record, its
// seventeen object lists, the whole state of the objects of three of them,
// the record pool, the pending actions, the timed events and the texts the
// conversations recorded in the location. Every section starts with a tag of
// four equal bytes; every run inside ends with a marker; there is no version
// and no count of the whole.
//
//   record pool section              (0x01010101 ...)
//   location header, 45 bytes        0x10101010, byte +0, i32 +24 +8 +4 +32
//                                    +36 +40 +44 +48 +52 +56
//   pending-action sections          (0x40404040 ..., 0x04040404 ...)
//   object states                    0x02020202, the objects of lists 2, 1
//                                    and 12 as 228-byte full saves, each run
//                                    ended by a record whose +0 is -1
//   scene lists                      0x20202020, {index, id} for every object
//                                    of the fourteen other lists, {17, -1}
//   location trailer, 42 bytes       byte +96, i32 +100, 12 bytes +104,
//                                    byte +184, id of the +188 object or -1,
//                                    i32 +196, i32 +192, 8 bytes +200, i32 +228
//   event sections                   (0x30303030 ..., 0x03030303 ...)
//   recorded texts                   {length + 1, text and NUL} each, then -1
//
// Reading it back tears the running scene down and rebuilds the saved one.
// A chunk read from a saved game is outside input: it is read whole and
// checked before anything changes. Every read must lie inside the chunk; a
// wrong tag, a short read, a scene-list index above 17, a recorded text of
// no bytes or longer than what is left, or a section reader's refusal
// refuses the chunk, and the running scene stays as it was.
#pragma once

#include <cstdint>

#include "game/records/script_context.h"
#include "game/records/location_record.h"

inline constexpr std::uint32_t kLocationHeaderTag = 0x10101010;
inline constexpr std::uint32_t kObjectStatesTag = 0x02020202;
inline constexpr std::uint32_t kSceneListsTag = 0x20202020;

// The location header after its tag: the byte +0 and ten words.
inline constexpr std::uint32_t kLocationHeaderFields[] = {
    kLocationLevel,          kLocationActor,          kLocationSecondActor,
    kLocationScene,          kLocationNumber,         kLocationArrivalVariant,
    kLocationValue44,        kLocationDestinationScene, kLocationDestination,
    kLocationDestinationVariant};
inline constexpr std::uint32_t kLocationHeaderBytes = 1 + 4 * 10;

// The lists whose objects are saved whole, in the chunk's order, and the end
// record of each run.
inline constexpr LocationList kFullStateLists[] = {LocationList::placed, LocationList::waiting,
                                                   LocationList::every_scene};
inline constexpr std::uint32_t kObjectStateBytes = 228;
inline constexpr std::int32_t kObjectStatesEnd = -1;

// `SceneListEntry`: the list index and the object's id; the end entry is
// {17, -1}.
inline constexpr std::uint32_t kSceneListEntryBytes = 8;
inline constexpr std::uint32_t kSceneListEntryIndex = 0;
inline constexpr std::uint32_t kSceneListEntryId = 4;
inline constexpr std::uint32_t kSceneListsEnd = 17;

// The trailer's layout, after the location header's own fields.
struct TrailerField {
  std::uint32_t location;  // the field's offset in the location record
  std::uint32_t bytes;
};
inline constexpr std::uint32_t kTrailerObjectId = 0xFFFFFFFF;  // the +188 object, by its id
inline constexpr TrailerField kLocationTrailer[] = {
    {kLocationByte96, 1},   {kLocationValue100, 4},  {kLocationValues104, 12},
    {kLocationByte184, 1},  {kTrailerObjectId, 4},   {kLocationValue196, 4},
    {kLocationValue192, 4}, {kLocationValues200, 8}, {kLocationTextValue, 4}};
inline constexpr std::uint32_t kLocationTrailerBytes = 42;

// The recorded texts end with this length.
inline constexpr std::int32_t kRecordedTextsEnd = -1;

// Game functions (arguments and results as the guest sees them).

// The serializer of the chunk table: `size` 0 writes the chunk; any other
// size reads a chunk of that many bytes. 1 when done, -1 when the chunk was
// damaged (or holds bytes behind its sections), the game then unchanged. In
// the checking pass of a load (`saved_game_checking`) it only checks the
// chunk, leaving the stream at its end.
std::int32_t scene_state_serialize(std::uint32_t stream, std::int32_t size);
// Writes the whole chunk; answers 1.
std::int32_t scene_state_save(std::uint32_t stream);
// Writes a {index, id} entry for every object of `list`; index 17 first
// writes the end entry.
void scene_list_save(std::uint32_t stream, std::uint32_t list, std::uint32_t index);
// Fills the 228 bytes at `record` as the object's full save.
void object_state_fill(std::uint32_t object, std::uint32_t record);

// Reads the chunk at the stream's position whole; when it is sound, tears
// the current scene down and rebuilds the saved one (in the checking pass of
// a load, nothing changes): 0, or -1 when it was damaged, the scene then as
// it was.
std::int32_t scene_state_load(std::uint32_t stream);
// Empties the seventeen lists of the current location; the carried and
// accompanying objects leave the panel and the game.
void scene_lists_clear();
// Copies a full save read from a chunk back into the object.
void object_state_apply(std::uint32_t object, std::uint32_t record);
