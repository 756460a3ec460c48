// Reading the object world's chunk of a saved game back. The whole chunk is
// read and checked first, the sections of other readers by those readers in
// a checking pass, this file's own into the program's memory: every read
// must lie inside the chunk, every section start with its tag, every run end
// with its marker. Only a chunk read whole tears the running scene down and
// rebuilds the saved one, section by section in the order of the chunk; a
// damaged one leaves the running game as it was.
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/stream_records.h"
#include "game/records/location_screen_state.h"
#include "game/pictures/sprite_globals.h"
#include "game/pictures/sprite_names.h"
#include "game/records/sprite_record.h"
#include "game/shell/memory.h"
#include "game/shell/node_pool.h"
#include "game/shell/out_of_memory.h"
#include "game/shell/own_debug_line.h"
#include "game/shell/saved_game_check.h"
#include "game/location_objects/location_lists.h"
#include "game/records/object_records.h"
#include "game/location_objects/object_sprites.h"
#include "game/location_objects/object_state_saves.h"
#include "game/location_objects/pending_actions.h"
#include "game/location_objects/pool_records.h"
#include "game/location_objects/saved_chunk_bound.h"
#include "game/location_objects/saved_object_refs.h"
#include "game/location_objects/scene_state_chunk.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The debug lines of a section without its tag, and of a listed object
// under an index that names no list.
constexpr std::uint32_t kNoHeaderLine = 0x501194;
constexpr std::uint32_t kNoObjectStatesLine = 0x5011C6;
constexpr std::uint32_t kNoSceneListsLine = 0x5011E5;
constexpr std::uint32_t kUnknownListLine = 0x501204;

constexpr std::int32_t kLoaded = 0;
constexpr std::int32_t kDamaged = -1;

// Locations from this number on have no acting objects to resolve.
constexpr std::int32_t kFirstLocationWithoutActors = 10;
// The carried object that never goes to the panel.
constexpr std::int32_t kUnlistedCarriedObject = 0x7002;
// The scene stamp of the objects of the global list.
constexpr std::uint8_t kGlobalObjectScene = 255;
// The animation steps that a sprite's sequence gets to settle at most.
constexpr int kMostSettlingSteps = 20;

bool has_actors(std::uint32_t location) {
  return rds32(location + kLocationNumber) < kFirstLocationWithoutActors;
}

// The object of an id read from the chunk, 0 for none.
std::uint32_t resolve_saved(std::int32_t id) {
  return id == kNoObject ? 0 : game_call<GameFn::object_resolve>(id);
}

std::vector<std::uint32_t> list_objects(std::uint32_t head) {
  std::vector<std::uint32_t> objects;
  for (std::uint32_t node = head; node != 0; node = rd32(node + kListNodeNext))
    objects.push_back(rd32(node + kListNodeData));
  return objects;
}

void destroy_list(LocationList list) {
  game_call<GameFn::list_destroy>(location_list_head(list), 0u);
  set_location_list_head(list, 0);
}

// ---- Reading and checking

// The chunk as read and checked: this file's sections in the program's
// memory, and where the sections of the other readers lie in the stream.
struct SavedScene {
  std::int64_t pool_at = -1;
  SavedBytes header;  // after its tag
  std::int64_t pending_at = -1;
  // The state records of each run, in the order of `kFullStateLists`.
  std::array<std::vector<SavedBytes>, std::size(kFullStateLists)> object_states;
  // {index, id}, the end entry last.
  std::vector<std::pair<std::uint32_t, std::int32_t>> scene_lists;
  SavedBytes trailer;
  std::int64_t events_at = -1;
  std::vector<SavedBytes> texts;  // without their NUL
  std::int64_t end = -1;
};

// The section's tag; without it the debug line.
bool read_tag(SavedChunkReader& in, std::uint32_t expected, std::uint32_t missing_line) {
  if (in.mark(expected)) return true;
  game_call<GameFn::debug_printf>(missing_line);
  return false;
}

// Another reader's section, read by it in the checking pass the caller runs.
template <GameFn Reader>
bool section_read(std::uint32_t stream) {
  return static_cast<std::int32_t>(game_call<Reader>(stream)) >= 0;
}

bool read_location_header(std::uint32_t stream, SavedScene& scene) {
  SavedChunkReader in(stream);
  if (!read_tag(in, kLocationHeaderTag, kNoHeaderLine)) return false;
  std::optional<SavedBytes> header = in.saved_bytes(kLocationHeaderBytes);
  if (!header) return false;
  scene.header = std::move(*header);
  return true;
}

bool read_object_states(SavedChunkReader& in, SavedScene& scene) {
  if (!read_tag(in, kObjectStatesTag, kNoObjectStatesLine)) return false;
  for (std::vector<SavedBytes>& run : scene.object_states) {
    for (;;) {
      std::optional<SavedBytes> record = in.saved_bytes(kObjectStateBytes);
      if (!record) return false;
      if (static_cast<std::int32_t>(saved_word(*record, kPoolRecordOwner)) == kObjectStatesEnd)
        break;
      run.push_back(std::move(*record));
    }
  }
  return true;
}

// Every entry up to the end entry; an index that names no list (above 17)
// refuses the chunk with its debug line.
bool read_scene_lists(SavedChunkReader& in, SavedScene& scene) {
  if (!read_tag(in, kSceneListsTag, kNoSceneListsLine)) return false;
  for (;;) {
    const std::optional<SavedBytes> entry = in.saved_bytes(kSceneListEntryBytes);
    if (!entry) return false;
    const std::uint32_t index = saved_word(*entry, kSceneListEntryIndex);
    if (index > kSceneListsEnd) {
      game_call<GameFn::debug_printf>(kUnknownListLine, index);
      return false;
    }
    scene.scene_lists.emplace_back(index,
                                   static_cast<std::int32_t>(saved_word(*entry, kSceneListEntryId)));
    if (index == kSceneListsEnd) return true;
  }
}

bool read_scene_and_trailer(std::uint32_t stream, SavedScene& scene) {
  SavedChunkReader in(stream);
  if (!read_object_states(in, scene) || !read_scene_lists(in, scene)) return false;
  std::optional<SavedBytes> trailer = in.saved_bytes(kLocationTrailerBytes);
  if (!trailer) return false;
  scene.trailer = std::move(*trailer);
  return true;
}

// Each text has at least its NUL and lies inside the chunk.
bool read_recorded_texts(std::uint32_t stream, SavedScene& scene) {
  SavedChunkReader in(stream);
  for (;;) {
    const std::optional<std::uint32_t> length = in.word();
    if (!length) return false;
    if (static_cast<std::int32_t>(*length) == kRecordedTextsEnd) return true;
    if (static_cast<std::int32_t>(*length) < 1) return false;
    std::optional<SavedBytes> text = in.saved_bytes(*length);
    if (!text) return false;
    scene.texts.push_back(std::move(*text));
  }
}

// The word of the location record's field `field` in the saved header.
std::int32_t header_word(const SavedBytes& header, std::uint32_t field) {
  std::uint32_t i = 0;
  while (kLocationHeaderFields[i] != field) ++i;
  return static_cast<std::int32_t>(saved_word(header, 1 + 4 * i));
}

// The id of the trailer's object.
std::int32_t trailer_object_id(const SavedBytes& trailer) {
  std::size_t at = 0;
  for (std::size_t i = 0; kLocationTrailer[i].location != kTrailerObjectId; ++i)
    at += kLocationTrailer[i].bytes;
  return static_cast<std::int32_t>(saved_word(trailer, at));
}

// Whether every object that applying the scene resolves or loads can be
// loaded: the acting objects, the objects of the full saves, the listed
// objects and the trailer's object.
bool saved_objects_loadable(const SavedScene& scene) {
  if (header_word(scene.header, kLocationNumber) < kFirstLocationWithoutActors)
    for (const std::uint32_t actor : {kLocationActor, kLocationSecondActor})
      if (!saved_reference_resolvable(header_word(scene.header, actor))) return false;
  for (const std::vector<SavedBytes>& run : scene.object_states)
    for (const SavedBytes& saved : run)
      if (!saved_reference_resolvable(
              static_cast<std::int32_t>(saved_word(saved, kPoolRecordOwner))))
        return false;
  for (const auto& [index, id] : scene.scene_lists)
    if (id != kNoObject && !saved_object_loadable(id)) return false;
  return saved_reference_resolvable(trailer_object_id(scene.trailer));
}

// Reads the whole chunk from the stream's position, each of this file's
// sections within what the chunk has left after the sections of others
// before it; nothing of the game changes.
std::optional<SavedScene> read_saved_scene(std::uint32_t stream) {
  const SavedGameCheckingPass checking;
  SavedScene scene;
  scene.pool_at = saved_stream_position(stream);
  if (!section_read<GameFn::record_pool_load>(stream) || !read_location_header(stream, scene))
    return std::nullopt;
  scene.pending_at = saved_stream_position(stream);
  if (!section_read<GameFn::pending_actions_load>(stream) || !read_scene_and_trailer(stream, scene))
    return std::nullopt;
  scene.events_at = saved_stream_position(stream);
  if (!section_read<GameFn::events_load>(stream) || !read_recorded_texts(stream, scene))
    return std::nullopt;
  if (!saved_objects_loadable(scene)) {
    debug_line_of_own_format("scene state: an object not there to load\n");
    return std::nullopt;
  }
  scene.end = saved_stream_position(stream);
  return scene;
}

// ---- Applying

// Walks end and the scene's sprites go before the lists are emptied and
// every object is unloaded, so that each object named later is made afresh
// from its description and the pool.
void tear_scene_down(std::uint32_t location) {
  for (const std::uint32_t object : list_objects(location_list_head(LocationList::placed))) {
    const std::uint32_t sprite = rd32(object + kObjectSprite);
    if (sprite != 0 && rds32(object + kObjectSpriteState) == 1 &&
        game_call<GameFn::sprite_is_walking>(sprite) != 0)
      game_call<GameFn::object_run_pending>(object,
                                            static_cast<std::uint32_t>(PendingMode::cancel));
  }
  game_call<GameFn::objects_remove_sprites>(rd32(location + location_list(LocationList::placed)));
  game_call<GameFn::objects_remove_sprites>(rd32(location + location_list(LocationList::waiting)));
  game_call<GameFn::scene_lists_clear>();
  game_call<GameFn::objects_deactivate_all>();
}

// Another reader's section, read again where the check found it and applied.
template <GameFn Reader>
bool apply_section(std::uint32_t stream, std::int64_t at) {
  return saved_stream_seek(stream, at) && section_read<Reader>(stream);
}

// The header's fields; the acting object stays unresolved until the pending
// actions are read, and its saved id is returned.
std::int32_t apply_location_header(const SavedBytes& header, std::uint32_t location) {
  wr8(location + kLocationRebuildPending, header[0]);
  for (std::uint32_t i = 0; i < std::size(kLocationHeaderFields); ++i)
    wr32(location + kLocationHeaderFields[i], saved_word(header, 1 + 4 * i));
  const std::int32_t actor = rds32(location + kLocationActor);
  wr32(location + kLocationActor, static_cast<std::uint32_t>(kNoObject));
  wr32(location + kLocationActorRecord, 0);
  return actor;
}

void set_up_saved_scene(std::uint32_t location) {
  if (const std::uint32_t table = rd32(location + kLocationNumberTable); table != 0)
    game_call<GameFn::mem_free>(table, kNoSourceFile, kNoSourceLine);
  wr32(location + kLocationNumberTable, game_call<GameFn::object_table_load>(0u));
  const std::int32_t second = rds32(location + kLocationSecondActor);
  wr32(location + kLocationSecondActorRecord,
       second == kNoObject || !has_actors(location) ? 0 : resolve_saved(second));
  game_call<GameFn::location_setup_scene>(rd32(location + kLocationScene), 1u);
}

void restore_actor(std::uint32_t location, std::int32_t actor) {
  wr32(location + kLocationActor, static_cast<std::uint32_t>(actor));
  std::uint32_t record = 0;
  if (actor != kNoObject && has_actors(location)) {
    record = resolve_saved(actor);
    if (record != 0) location_list_add(LocationList::placed, record);
  }
  wr32(location + kLocationActorRecord, record);
  kLocationPlayerCharacter.set(actor);
}

void apply_object_states(const SavedScene& scene) {
  const GuestFrame record(kObjectStateBytes);
  for (std::size_t run = 0; run < std::size(kFullStateLists); ++run) {
    for (const SavedBytes& saved : scene.object_states[run]) {
      guest_copy_in(record.address(), saved.data(), kObjectStateBytes);
      const std::uint32_t object = game_call<GameFn::object_resolve>(
          static_cast<std::int32_t>(saved_word(saved, kPoolRecordOwner)));
      if (object == 0) continue;
      location_list_add(kFullStateLists[run], object);
      game_call<GameFn::object_state_apply>(object, record.address());
      game_call<GameFn::object_restore_companion>(object);
    }
  }
}

// A listed object loaded for the global list makes no sprite: its loading
// sees no location.
std::uint32_t load_listed_object(std::uint32_t location, std::uint32_t index, std::int32_t id) {
  if (index != static_cast<std::uint32_t>(LocationList::global))
    return game_call<GameFn::object_load>(id);
  const std::uint32_t number = rd32(location + kLocationNumber);
  wr32(location + kLocationNumber, static_cast<std::uint32_t>(kNoObject));
  const std::uint32_t object = game_call<GameFn::object_load>(id);
  wr32(location + kLocationNumber, number);
  return object;
}

void list_saved_object(std::uint32_t index, std::int32_t id, std::uint32_t object) {
  const auto list = static_cast<LocationList>(index);
  switch (list) {
    case LocationList::global:
      location_list_add(list, object);
      wr8(object + kObjectScene, kGlobalObjectScene);
      return;
    case LocationList::carried:
      if (location_list_node(list, object) != 0) return;
      location_list_add(list, object);
      wr32(object + kObjectFlags, rd32(object + kObjectFlags) | kObjectCarried);
      if (id != kUnlistedCarriedObject) game_call<GameFn::panel_add_item>(id);
      wr32(object + kObjectX, static_cast<std::uint32_t>(kObjectNotPlaced));
      wr32(object + kObjectY, static_cast<std::uint32_t>(kObjectNotPlaced));
      return;
    case LocationList::waiting:
    case LocationList::placed:
    case LocationList::every_scene:
      return;
    default:
      location_list_add(list, object);
      return;
  }
}

void apply_scene_lists(const SavedScene& scene, std::uint32_t location) {
  for (const auto& [index, id] : scene.scene_lists) {
    if (id == kNoObject) continue;
    const std::uint32_t object = load_listed_object(location, index, id);
    if (object != 0 && index != kSceneListsEnd) list_saved_object(index, id, object);
  }
}

void apply_location_trailer(const SavedBytes& trailer, std::uint32_t location) {
  std::size_t from = 0;
  for (const TrailerField& field : kLocationTrailer) {
    if (field.location == kTrailerObjectId)
      wr32(location + kLocationObject188,
           resolve_saved(static_cast<std::int32_t>(saved_word(trailer, from))));
    else
      guest_copy_in(location + field.location, trailer.data() + from, field.bytes);
    from += field.bytes;
  }
}

void place_saved_objects(std::uint32_t location) {
  if (location_list_head(LocationList::placed) == 0) return;
  const std::uint8_t hide = rd8(location + kLocationPlacement + kPlacementObjectsHidden) != 0;
  for (const LocationList list :
       {LocationList::placed, LocationList::accompanying, LocationList::every_scene})
    game_call<GameFn::location_place_object>(location_list_head(list), hide, 0u, 0);
  game_call<GameFn::redraw_location_screen>();
  game_call<GameFn::refresh_location_objects>(1u);
}

// Runs the sprite's sequence until its script ends, at most a fixed number
// of steps.
void settle_sequence(std::uint32_t sprite) {
  for (int steps = 0; steps < kMostSettlingSteps &&
                      (game_call<GameFn::sprite_get_flags>(sprite) & Sprite::kScriptEnded) == 0;
       ++steps)
    game_call<GameFn::sprite_animate>(sprite);
}

// A waiting object without a sprite gets one, hidden, with its position and
// sequence unless it belongs to the scene shown; none when its sprite number
// names no file.
void make_waiting_sprite(std::uint32_t location, std::uint32_t object) {
  const std::int32_t number = rds16(object + kObjectSpriteNumber);
  if (rd32(object + kObjectSprite) != 0 || number == kNoSpriteNumber) return;
  const std::uint32_t memory =
      game_call<GameFn::mem_alloc_2>(kObjectSpriteBytes, kNoSourceFile, kNoSourceLine);
  if (memory == 0) return;
  const std::uint32_t name =
      game_call<GameFn::sprite_file_name>(kSpriteModuleContext, number, 0, 1);
  if (name == kNoSpriteName) {
    game_call<GameFn::mem_release>(memory);
    return;
  }
  const std::uint32_t sprite = game_call<GameFn::sprite_create>(memory, name, 1u);
  if (sprite == 0) return;
  wr32(object + kObjectSprite, sprite);
  wr32(object + kObjectSpriteState, 1);
  game_call<GameFn::sprite_set_script_value>(sprite, object);
  if (rds8(object + kObjectScene) == rds32(location + kLocationScene)) return;
  game_call<GameFn::sprite_set_position>(sprite, rds32(object + kObjectX), rds32(object + kObjectY));
  if (const std::int16_t sequence = rds16(object + kObjectSequence); sequence >= 0) {
    game_call<GameFn::sprite_set_sequence>(sprite, std::int32_t{sequence});
    settle_sequence(sprite);
  }
  game_call<GameFn::sprite_hide>(sprite);
}

// A waiting object that the pool moved into the scene shown stands at its
// place, scaled and layered by it, showing its sequence.
void show_moved_object(std::uint32_t object) {
  const std::uint32_t sprite = rd32(object + kObjectSprite);
  if (sprite == 0 || rds32(object + kObjectSpriteState) != 1) return;
  const std::int32_t x = rds32(object + kObjectX);
  const std::int32_t y = rds32(object + kObjectY);
  if (x != kObjectNotPlaced && y != kObjectNotPlaced) {
    game_call<GameFn::sprite_set_position>(sprite, x, y);
    game_call<GameFn::sprite_set_scale>(sprite, walk_area_scale(object));
  }
  // Negated as the machine does, without overflow for a saved y of -2^31.
  game_call<GameFn::control_set_layer>(
      sprite, static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(y)));
  const std::int16_t sequence = rds16(object + kObjectSequence);
  if (sequence < 0) {
    game_call<GameFn::sprite_hide>(sprite);
    return;
  }
  game_call<GameFn::sprite_show>(sprite);
  game_call<GameFn::sprite_set_sequence>(sprite, std::int32_t{sequence});
  settle_sequence(sprite);
  game_call<GameFn::scene_update>(kSpriteModuleContext, 1);
}

void restore_waiting_objects(std::uint32_t location) {
  for (const std::uint32_t object : list_objects(location_list_head(LocationList::waiting))) {
    const auto id = static_cast<std::int32_t>(rd32(object + kObjectId));
    if ((game_call<GameFn::object_has_state_save>(id) & 0xFF) != 0)
      game_call<GameFn::object_restore_state>(object);
    make_waiting_sprite(location, object);
    if (static_cast<std::int32_t>(game_call<GameFn::object_ext8_value>(id)) ==
        rds32(location + kLocationScene))
      show_moved_object(object);
  }
}

// Each recorded text is carried out again and kept, in the saved order.
void apply_recorded_texts(const SavedScene& scene, std::uint32_t location) {
  for (const SavedBytes& text : scene.texts) {
    const auto length = static_cast<std::uint32_t>(text.size());
    const std::uint32_t block =
        game_call<GameFn::mem_alloc>(length + 1, kNoAllocationKind, kNoSourceFile, kNoSourceLine);
    if (block == 0) fail_out_of_memory(GameFn::scene_state_load, std::uint64_t{length} + 1);
    guest_copy_in(block, text.data(), length);
    wr8(block + length, 0);
    game_call<GameFn::dialogue_run>(rds32(location + kLocationNumber), 0u, 0, block, -1, -1, -1);
    wr32(location + kLocationConversationTexts,
         game_call<GameFn::list_append>(rd32(location + kLocationConversationTexts), block));
  }
}

// Tears the running scene down and rebuilds the checked one in the order of
// the chunk; the stream ends at the chunk's end. False only when the stream
// no longer gives the sections of other readers as it gave them to the check.
bool apply_saved_scene(std::uint32_t stream, const SavedScene& scene, std::uint32_t location) {
  tear_scene_down(location);
  if (!apply_section<GameFn::record_pool_load>(stream, scene.pool_at)) return false;
  const std::int32_t actor = apply_location_header(scene.header, location);
  set_up_saved_scene(location);
  if (!apply_section<GameFn::pending_actions_load>(stream, scene.pending_at)) return false;
  restore_actor(location, actor);
  apply_object_states(scene);
  apply_scene_lists(scene, location);
  apply_location_trailer(scene.trailer, location);
  place_saved_objects(location);
  restore_waiting_objects(location);
  if (!apply_section<GameFn::events_load>(stream, scene.events_at)) return false;
  apply_recorded_texts(scene, location);
  return saved_stream_seek(stream, scene.end);
}

// The chunk read through the loader, which must take it and end at the
// chunk's end.
bool chunk_read_whole(std::uint32_t stream) {
  return static_cast<std::int32_t>(game_call<GameFn::scene_state_load>(stream)) == kLoaded &&
         saved_chunk_bytes_left(stream) == 0;
}

}  // namespace

std::int32_t scene_state_serialize(std::uint32_t stream, std::int32_t size) {
  if (size == 0) {
    // A write that failed leaves the stream's error flag; the save is not
    // reported good then.
    game_call<GameFn::scene_state_save>(stream);
    return (stream_flags(stream) & kStreamError) != 0 ? -1 : 1;
  }
  if (size < 0) return -1;
  const SavedChunkBound bound(stream, static_cast<std::uint32_t>(size));
  const std::int64_t start = saved_stream_position(stream);
  {
    // A chunk with bytes behind what its sections hold is refused before
    // the scene is touched.
    const SavedGameCheckingPass checking;
    if (!chunk_read_whole(stream)) return -1;
  }
  if (saved_game_checking()) return 1;
  return saved_stream_seek(stream, start) && chunk_read_whole(stream) ? 1 : -1;
}

std::int32_t scene_state_load(std::uint32_t stream) {
  const std::optional<SavedScene> scene = read_saved_scene(stream);
  if (!scene) return kDamaged;
  if (saved_game_checking()) return kLoaded;
  return apply_saved_scene(stream, *scene, current_location()) ? kLoaded : kDamaged;
}

void scene_lists_clear() {
  for (const LocationList list : {LocationList::global, LocationList::placed, LocationList::waiting})
    destroy_list(list);
  for (const std::uint32_t object : list_objects(location_list_head(LocationList::carried))) {
    game_call<GameFn::panel_remove_item>(rd32(object + kObjectId));
    game_call<GameFn::object_deactivate>(object);
  }
  destroy_list(LocationList::carried);
  destroy_list(LocationList::scene_112);
  while (const std::uint32_t head = location_list_head(LocationList::accompanying)) {
    const std::uint32_t object = rd32(head + kListNodeData);
    set_location_list_head(LocationList::accompanying,
                           game_call<GameFn::list_remove>(head, object));
    game_call<GameFn::object_deactivate>(object);
  }
  for (const LocationList list :
       {LocationList::boxed, LocationList::talk_95, LocationList::deactivated,
        LocationList::area_objects, LocationList::sprites, LocationList::walkers,
        LocationList::every_scene, LocationList::timed, LocationList::deactivated_2,
        LocationList::added, LocationList::spare_16})
    destroy_list(list);
}

void object_state_apply(std::uint32_t object, std::uint32_t record) {
  apply_full_save(object, record);
}
