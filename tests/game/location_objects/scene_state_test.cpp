/*
 * Builds a small object world in guest memory and runs the scene-state serializer against it
 * through a guest file stream. SetUp clears a location record, makes it the current one and
 * installs the fakes; after that object() hands out records from a fixed area, and loaded_
 * remembers which id owns which record. The faked resolve, load and deactivate calls work on that
 * same map, so a test can tell what a load did from loaded(), loaded_ids() and list_ids(). Saving
 * and loading share one host file, so each call replaces what the previous one left there.
 */
#include "tests/game/location_objects/scene_state_test.h"

#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include "game/pictures/sprite_globals.h"
#include "game/binding/game_function.h"
#include "game/shell/fatal_end.h"
#include "game/shell/node_pool.h"
#include "game/location_objects/location_lists.h"
#include "game/records/object_records.h"
#include "game/location_objects/pool_records.h"
#include "game/location_objects/record_pool.h"
#include "game/location_objects/scene_state_chunk.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/support/object_test.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/support/guest_machine_test.h"

namespace {

constexpr const char* kChunkFileName = "C:\\SCENE.DAT";
constexpr const char* kChunkHostFile = "hd/SCENE.DAT";
// Where the fixture's object records lie, outside the heap.
constexpr std::uint32_t kObjectArea = 0xA30000;
// Limits how far make_object may advance before it starts again at the front of the area.
constexpr std::uint32_t kObjectAreaBytes = 0x10000;
constexpr unsigned kRecordedWords = 7;

// Which ids have a description.
std::function<bool(std::int32_t)> g_described;

// An empty function counts as "every id is described", which is the state SetUp leaves.
bool described(std::int32_t id) { return !g_described || g_described(id); }

// The resource set holds the descriptions of the described ids, named
// "<id in hex>.OBJ", and nothing else.
std::uint8_t fixture_resource_exists(std::uint32_t name) {
  // The name must be upper-case hex digits followed by ".OBJ", with at least one digit. For
  // "30020.OBJ" the size is 9, so dot is 5; the first character that is no hex digit is also at 5,
  // and the id parsed is 0x30020. A bare ".OBJ" gives dot 0 and does not exist.
  const std::string text = peek_text(name);
  const std::size_t dot = text.size() < 4 ? std::string::npos : text.size() - 4;
  if (dot == std::string::npos || dot == 0 || text.substr(dot) != ".OBJ" ||
      text.find_first_not_of("0123456789ABCDEF") != dot)
    return 0;
  return described(static_cast<std::int32_t>(std::stoul(text.substr(0, dot), nullptr, 16))) ? 1 : 0;
}

}  // namespace

void SceneStateTest::describe_only(std::function<bool(std::int32_t)> described_ids) {
  g_described = std::move(described_ids);
}

// The lowest byte goes first whatever the host's byte order: 0x12345678 becomes 78 56 34 12.
std::string chunk_word(std::uint32_t value) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
  return bytes;
}

void describe_object(std::uint32_t record, std::int32_t id) {
  // The area is reused when make_object wraps around, so whatever an earlier record left here has
  // to go before the fields are set. Only fields whose starting value is not zero are written
  // below.
  guest_zero_range(record, kObjectRecordBytes);
  wr32(record + kObjectId, static_cast<std::uint32_t>(id));
  wr16(record + kObjectSequence, 0xFFFF);
  wr16(record + kObjectSpriteNumber, 0xFFFF);
  wr32(record + kObjectX, static_cast<std::uint32_t>(kObjectNotPlaced));
  wr32(record + kObjectY, static_cast<std::uint32_t>(kObjectNotPlaced));
  char name[kObjectNameBytes];
  std::snprintf(name, sizeof name, "obj%x", static_cast<unsigned>(id));
  poke_text(record + kObjectName, name);
  char text[kObjectConversationBytes];
  std::snprintf(text, sizeof text, "what obj%x says", static_cast<unsigned>(id));
  poke_text(record + kObjectConversation, text);
  wr32(record + kObjectSpriteState, static_cast<std::uint32_t>(kNoSpriteState));
  wr32(record + kObjectTag, kObjectTagValue);
}

Bytes full_state(std::uint32_t object) {
  // Scratch space between the location record and the object area. It is cleared on each call so
  // that bytes the fill leaves alone read as 0 and two results can be compared whole.
  const std::uint32_t record = 0xA2F000;
  guest_zero_range(record, 228);
  game_call<GameFn::object_state_fill>(object, record);
  return peek_bytes(record, 228);
}

std::vector<Bytes> pool_records() {
  std::vector<Bytes> records;
  for (std::uint32_t record = rd32(kPoolRecords); record != 0;
       record = rd32(record + kPoolRecordNext)) {
    const auto kind = static_cast<std::int32_t>(rd32(record + kPoolRecordKind));
    // The size depends on the record's kind; a kind without an entry is copied as 16 bytes.
    const std::uint32_t bytes = pool_kind_info(kind) ? pool_kind_info(kind)->bytes : 16;
    Bytes copy = peek_bytes(record, bytes);
    // The link is a guest address that depends on where the records were allocated, so it is
    // blanked to let pools with equal contents compare equal.
    for (std::uint32_t i = 0; i < 4; ++i) copy[kPoolRecordNext + i] = 0;
    records.push_back(copy);
  }
  return records;
}

void SceneStateTest::SetUp() {
  CrtTest::SetUp();
  install_shell_fakes(fakes_);
  reset_shell_heap_fakes(true);
  guest_zero_range(kSceneStateLocation, kLocationRecordBytes);
  wr32(kCurrentLocation, kSceneStateLocation);
  wr32(kSceneStateLocation + kLocationNumber, kSavedLocation);
  wr32(kSceneStateLocation + kLocationScene, kSavedScene);
  // After the clearing above both fields hold 0, which is not the value for "no object", so it is
  // written explicitly.
  for (const std::uint32_t field : {kLocationActor, kLocationSecondActor})
    wr32(kSceneStateLocation + field, static_cast<std::uint32_t>(kNoObject));

  // Loading an object without a description ends the game, as the real
  // loader does; a reference that names no object resolves to none.
  poke_text(kDescriptionNameFormat, "%X.OBJ");
  // The predicate is a global and outlives the fixture object; without this reset a test would
  // inherit the previous test's choice of ids.
  g_described = nullptr;
  fakes_.install(GameFn::resource_exists, &game_function<&fixture_resource_exists>);
  const auto load = [this](std::int32_t id) {
    if (!described(id)) call_fatal_error(GameFn::object_desc_load, 0, 0);
    return object(id);
  };
  // Negative references, those above kLastObjectId and the acting object's reference answer 0
  // before load is reached, so they cannot end the game for want of a description.
  fake(GameFn::object_resolve, [load](const RecordedCall& call) {
    const auto ref = static_cast<std::int32_t>(call.arguments[0]);
    return ref < 0 || ref > kLastObjectId || ref == kActingObjectRef ? 0u : load(ref);
  });
  fake(GameFn::object_load, [load](const RecordedCall& call) {
    return load(static_cast<std::int32_t>(call.arguments[0]));
  });
  // Only the map entry goes; the record's memory stays as it is. A later object() call for the
  // same id makes a fresh record at another address, so changes to the old one are not carried
  // over.
  fake(GameFn::object_deactivate, [this](const RecordedCall& call) {
    loaded_.erase(static_cast<std::int32_t>(rd32(call.arguments[0] + kObjectId)));
    return 0u;
  });
  fake(GameFn::objects_deactivate_all, [this](const RecordedCall&) {
    unload_all();
    return 0u;
  });
  fake(GameFn::object_ext8_value, [](const RecordedCall&) { return 0xFFFFFFFFu; });
  fake(GameFn::sprite_create, [](const RecordedCall& call) { return call.arguments[0]; });
  fake(GameFn::sprite_file_name, [](const RecordedCall&) { return kSpriteNameBuffer; });
  for (const GameFn quiet :
       {GameFn::objects_commit_all, GameFn::objects_remove_sprites, GameFn::object_table_load,
        GameFn::location_setup_scene, GameFn::location_place_object,
        GameFn::redraw_location_screen, GameFn::refresh_location_objects,
        GameFn::panel_add_item, GameFn::panel_remove_item, GameFn::dialogue_run,
        GameFn::object_has_state_save, GameFn::object_restore_state,
        GameFn::object_restore_companion, GameFn::object_run_pending, GameFn::sprite_is_walking,
        GameFn::sprite_set_script_value, GameFn::sprite_set_position,
        GameFn::sprite_set_sequence, GameFn::sprite_get_flags, GameFn::sprite_animate,
        GameFn::sprite_hide, GameFn::sprite_show, GameFn::sprite_set_scale,
        GameFn::locate_walk_area, GameFn::control_set_layer, GameFn::scene_update,
        GameFn::events_free, GameFn::events_load_initial})
    fake(quiet, [](const RecordedCall&) { return 0u; });
}

void SceneStateTest::TearDown() {
  // The heap is checked while the fakes are still in place, before they are cleared.
  expect_no_heap_overruns();
  fakes_.clear();
  CrtTest::TearDown();
}

void SceneStateTest::fake(GameFn function, GameCallRecorder::Action action) {
  neighbours_.fake(function, kRecordedWords, std::move(action));
}

std::uint32_t SceneStateTest::make_object(std::int32_t id) {
  // A test that loads games over and over reuses the area from its start:
  // the records made first were unloaded long before.
  if (next_record_ + kObjectRecordBytes > kObjectAreaBytes) next_record_ = 0;
  const std::uint32_t record = kObjectArea + next_record_;
  next_record_ += kObjectRecordBytes;
  describe_object(record, id);
  return record;
}

// Repeated calls for an id give the same address until it is unloaded, so a test can keep the
// address while it sets up fields.
std::uint32_t SceneStateTest::object(std::int32_t id) {
  const auto found = loaded_.find(id);
  if (found != loaded_.end()) return found->second;
  return loaded_[id] = make_object(id);
}

// Looks the id up without loading it, so asking does not disturb what the test is checking.
std::uint32_t SceneStateTest::loaded(std::int32_t id) const {
  const auto found = loaded_.find(id);
  return found == loaded_.end() ? 0 : found->second;
}

// The ids come out in ascending order, as the map keeps them, not in the order of loading.
std::vector<std::int32_t> SceneStateTest::loaded_ids() const {
  std::vector<std::int32_t> ids;
  for (const auto& [id, record] : loaded_) ids.push_back(id);
  return ids;
}

// Ids that are not yet loaded get loaded here. The head starts at 0 and is replaced by what each
// append returns, so an empty vector leaves an empty list.
void SceneStateTest::set_list(LocationList list, const std::vector<std::int32_t>& ids) {
  std::uint32_t head = 0;
  for (const std::int32_t id : ids) head = game_call<GameFn::list_append>(head, object(id));
  set_location_list_head(list, head);
}

std::vector<std::int32_t> SceneStateTest::list_ids(LocationList list) {
  std::vector<std::int32_t> ids;
  for (std::uint32_t node = location_list_head(list); node != 0; node = rd32(node + kListNodeNext))
    ids.push_back(rds32(rd32(node + kListNodeData) + kObjectId));
  return ids;
}

void SceneStateTest::record_text(const std::string& text) {
  // One byte more than the text, for its terminator. The block has no slack, so it is exactly as
  // long as the text needs.
  const auto bytes = static_cast<std::uint32_t>(text.size() + 1);
  const std::uint32_t block = game_call<GameFn::mem_alloc>(bytes, 0u, 0u, 0u);
  poke_text(block, text);
  const std::uint32_t texts = kSceneStateLocation + kLocationConversationTexts;
  // The append may yield a new head, as it does for the first text, so its result is stored back
  // into the location.
  wr32(texts, game_call<GameFn::list_append>(rd32(texts), block));
}

std::vector<std::string> SceneStateTest::recorded_texts() {
  std::vector<std::string> texts;
  for (std::uint32_t node = rd32(kSceneStateLocation + kLocationConversationTexts); node != 0;
       node = rd32(node + kListNodeNext))
    texts.push_back(peek_text(rd32(node + kListNodeData)));
  return texts;
}

std::string SceneStateTest::save_chunk() {
  const std::uint32_t stream =
      game_call<GameFn::fopen>(guest_text(kChunkFileName), guest_text("wb"));
  const auto result = static_cast<std::int32_t>(
      game_call_address(guest_address_of(GameFn::scene_state_serialize), stream, 0u));
  EXPECT_EQ(result, 1);
  // The stream has to be closed before the host file is read, or bytes still in its buffer would
  // be absent from the returned text.
  game_call<GameFn::fclose>(stream);
  return host_file(kChunkHostFile);
}

// Returns the result unchecked, unlike save_chunk, so that the caller can judge it. The file is
// created first because opening with "rb" needs one that exists.
std::int32_t SceneStateTest::save_into_read_only_file() {
  make_file(kChunkHostFile, "");
  const std::uint32_t stream =
      game_call<GameFn::fopen>(guest_text(kChunkFileName), guest_text("rb"));
  const auto result = static_cast<std::int32_t>(
      game_call_address(guest_address_of(GameFn::scene_state_serialize), stream, 0u));
  game_call<GameFn::fclose>(stream);
  return result;
}

// The size is passed separately from the file's contents, so a test can announce more or fewer
// bytes than the file holds.
SceneStateTest::ChunkRead SceneStateTest::load_chunk(const std::string& file, std::int32_t size) {
  make_file(kChunkHostFile, file);
  const std::uint32_t stream =
      game_call<GameFn::fopen>(guest_text(kChunkFileName), guest_text("rb"));
  const auto result = static_cast<std::int32_t>(
      game_call_address(guest_address_of(GameFn::scene_state_serialize), stream, size));
  // The position must be taken before the stream is closed.
  const auto position = static_cast<std::int32_t>(game_call<GameFn::ftell>(stream));
  game_call<GameFn::fclose>(stream);
  return {result, position};
}
