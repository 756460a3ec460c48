// A whole saved game loaded through load_game over a running game, every one
// of its nine chunks read by the game's own reader: the object world's, the
// dialogue tables', the six globals', the area flags', the space module's,
// the world's, the movie catalogue's, the entry library's and the message
// log's. A refused load must change nothing of the running game: a save
// taken after it holds the same bytes as one taken before. A load may never
// end the game, in its check or after it, nor release the screen or fade for
// a file it refuses; a loaded game must save, and that save must load again.
// Objects have descriptions only for the ids of the running scene.
// Input: the file.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "fuzz/running_scene.h"
#include "runtime/machine/function_table.h"
#include "game/binding/game_function.h"
#include "game/records/resource_layout.h"
#include "game/movies/movie_catalogue.h"
#include "game/records/library_records.h"
#include "game/screens/message_log.h"
#include "game/scripts/dialogue_chunk.h"
#include "game/scripts/dialogue_records.h"
#include "game/scripts/event_list.h"
#include "game/records/event_records.h"
#include "game/shell/saved_games.h"
#include "game/space/scene/space_scene_records.h"
#include "game/starmap/database/world_database.h"
#include "game/location_objects/location_lists.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "game/location_objects/pool_records.h"
#include "game/location_objects/record_pool.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/shell/saved_game_bytes.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/world_database_builder.h"

namespace {

constexpr std::uint32_t kLoadVoiceBuffers = 0x00A10000;
constexpr std::uint32_t kLoadLibraryState = 0x00A11000;
constexpr std::uint32_t kLoadCatalogue = 0x00A12000;
constexpr std::int32_t kLoadMovies = 4;
constexpr std::uint32_t kLoadPlayerSet = 0x00A20000;
constexpr std::uint32_t kLoadGauges = 0x00A28000;
constexpr std::uint32_t kLoadWorldImage = 0x00A30000;
constexpr std::int32_t kRunningSlot = -1;  // its file is GAME0.SAV
constexpr std::int32_t kLoadedSlot = 0;    // its file is GAME1.SAV

// The texts of the game's data that saving and loading use, at their
// addresses.
constexpr std::pair<std::uint32_t, const char*> kLoadTexts[] = {
    {0x4F001F, "%sGAME%d.SAV"},    {0x4F0036, "rb"},
    {0x4F0039, kSignatureText},    {0x4F0044, "no tag\n"},
    {0x4F005C, "wrong tag\n"},     {0x4F0073, "bad length\n"},
    {0x4F0091, "chunk %d failed\n"}, {0x4F00B2, "load failed\n"},
    {0x4F00D3, "%sGAME%d.SAV"},    {0x4F00EA, "wb"},
    {0x4F00ED, kSignatureText},    {0x4F00F8, "tag not written\n"},
    {0x4F0111, "no placeholder\n"}, {0x4F0129, "serializer failed\n"},
    {0x4F0144, "length not written\n"}, {0x4F015A, "save failed\n"},
};

// Whether a load got past its check.
bool g_applying = false;

void quiet_busy_cursor(std::uint32_t) {}
void note_release(std::uint32_t) { g_applying = true; }
void quiet_fade(std::uint32_t, std::uint32_t) {}

void hang_gauges(std::uint32_t set_address, bool hung) {
  const ShipSystemSet set(set_address);
  for (std::uint32_t i = 0; i < ShipSystemSet::kPlayerSystems; ++i) {
    const std::uint32_t gauges = kLoadGauges + 2 * GaugeItem::kBytes * i;
    set.system(i).gauge_a().set(hung ? gauges : 0);
    set.system(i).gauge_b().set(hung ? gauges + GaugeItem::kBytes : 0);
  }
}

// The player's set as the template makes it, always in the same place: the
// old set is shut down before a new one is made.
std::uint32_t fresh_player_set(std::uint32_t) {
  guest_zero_range(kLoadPlayerSet,
                   ShipSystemSet::kBytes + ShipSystem::kBytes * ShipSystemSet::kPlayerSystems);
  const ShipSystemSet set(kLoadPlayerSet);
  set.systems().set(kLoadPlayerSet + ShipSystemSet::kBytes);
  set.count().set(ShipSystemSet::kPlayerSystems);
  return kLoadPlayerSet;
}
void quiet_shutdown(std::uint32_t) {}
void set_up_systems(std::uint32_t set) { hang_gauges(set, true); }
void clear_systems(std::uint32_t set) { hang_gauges(set, false); }
void select_profile(std::int32_t profile) { kCurrentSystemProfile.set(profile); }

void install_load_fakes() {
  static std::vector<std::unique_ptr<ScopedGameFunction>> fakes;
  if (!fakes.empty()) return;
  const auto fake = [](GameFn function, HostFunction host) {
    fakes.push_back(std::make_unique<ScopedGameFunction>(function, host));
  };
  fake(GameFn::set_busy_cursor, &game_function<&quiet_busy_cursor>);
  fake(GameFn::mode0_screen_release, &game_function<&note_release>);
  fake(GameFn::fade_sound_and_palette, &game_function<&quiet_fade>);
  fake(GameFn::ship_systems_startup, &game_function<&fresh_player_set>);
  fake(GameFn::ship_systems_shutdown, &game_function<&quiet_shutdown>);
  fake(GameFn::ship_setup_systems, &game_function<&set_up_systems>);
  fake(GameFn::ship_clear_systems, &game_function<&clear_systems>);
  fake(GameFn::ship_select_system_profile_click, &game_function<&select_profile>);
  // A load frees the created events before it appends the saved ones.
  fake(GameFn::events_free, &game_function<&events_free>);
}

std::uint32_t allocate(std::uint32_t bytes) { return game_call<GameFn::mem_alloc>(bytes, 0u, 0u, 0u); }

void append_to(std::uint32_t list, std::uint32_t block) {
  wr32(list, game_call<GameFn::list_append>(rd32(list), block));
}

// The running game: objects in lists, a pool record, a recorded text, a
// pooled conversation with its history, an area flag record, the globals, a
// created event, the player's ship systems, the world, seen movies and the
// entry library.
void start_running_game() {
  reset_running_scene();
  wr32(kFuzzLocation + kLocationNumber, 7);
  wr32(kFuzzLocation + kLocationScene, 2);
  wr32(kFuzzLocation + kLocationActor, 1);
  wr32(kFuzzLocation + kLocationSecondActor, 0xFFFFFFFF);
  set_location_list_head(LocationList::placed,
                         game_call<GameFn::list_append>(0u, fuzz_object(1)));
  set_location_list_head(LocationList::carried,
                         game_call<GameFn::list_append>(0u, fuzz_object(2)));
  wr32(new_pool_record(3, PoolKind::short_save, 0) + 16, 0x5AFE);
  const std::uint32_t text = allocate(6);
  poke_text(text, "hello");
  append_to(kFuzzLocation + kLocationConversationTexts, text);

  kDialogueScriptTable.block.set(allocate(DialogueScriptEntry::kBytes));
  kDialogueScriptTable.capacity.set(1);
  kDialogueScriptTable.count.set(1);
  kDialogueNodePool.block.set(allocate(DialogueNode::kBytes));
  kDialogueNodePool.capacity.set(1);
  kDialogueNodePool.count.set(1);
  kDialogueStatePool.block.set(allocate(2));
  kDialogueStatePool.capacity.set(2);
  kDialogueStatePool.count.set(2);
  DialogueScriptEntry(kDialogueScriptTable.block.get()).node_count().set(1);
  DialogueNode(kDialogueNodePool.block.get()).state_count().set(2);
  const std::uint32_t history = allocate(8);
  wr32(history, 8);
  wr32(kDialogueHistory, game_call<GameFn::list_append>(0u, history));
  for (std::uint32_t i = 0; i < kVoiceNameCount; ++i) {
    wr32(kVoiceNameTable + 4 * i, kLoadVoiceBuffers + 16 * i);
    poke_text(kLoadVoiceBuffers + 16 * i, "VOICE");
  }

  const std::uint32_t flags = allocate(18);
  guest_zero_range(flags, 18);
  wr32(flags, 7);
  wr32(flags + 4, 2);
  wr32(flags + 8, 3);
  wr8(flags + 12, 1);
  append_to(kFuzzLocation + kLocationAreaFlags, flags);

  const std::uint32_t event =
      game_call<GameFn::event_create>(kProximityEventKind, kEventBodyBytes + 1);
  EventRecord(event).kind().set(kProximityEventKind);
  EventRecord(event).mover().set(1);
  EventRecord(event).target().set(kNoEventTarget);

  kPlayerShipSystemsPointer.set(fresh_player_set(0));
  for (std::uint32_t i = 0; i < ShipSystemSet::kPlayerSystems; ++i)
    ShipSystemSet(kLoadPlayerSet).system(i).value().set(static_cast<std::int32_t>(i));
  kCurrentSystemProfile.set(1);
  const Bytes image = WorldDatabasePlan().image();
  guest_copy_in(kLoadWorldImage, image.data(), image.size());
  kWorldImage.set(kLoadWorldImage);
  kWorldImageSize.set(static_cast<std::uint32_t>(image.size()));
  guest_zero_range(kLoadCatalogue, MovieCatalogueEntry::kBytes * kLoadMovies);
  kMovieCatalogueEntries.set(kLoadCatalogue);
  kMovieCatalogueCount.set(kLoadMovies);
  movie_catalogue_entry(2).seen().set(1);
  guest_zero_range(kLoadLibraryState, LibraryState::kBytes);
  kLibraryState.set(kLoadLibraryState);
  kMessageLog.set(0);
}

void set_up_image() {
  for (const auto& [address, text] : kLoadTexts) poke_text(address, text);
  poke_text(kInstallDirectoryText, "C:\\");
  poke_save_chunk_table();
}

std::filesystem::path host_path(const char* name) {
  return game_cd_folder().parent_path() / "hd" / name;
}

std::string save_running_game() {
  game_call<GameFn::save_game>(kRunningSlot);
  std::ifstream file(host_path("GAME0.SAV"), std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void write_loaded_file(const std::uint8_t* data, std::size_t size) {
  std::ofstream file(host_path("GAME1.SAV"), std::ios::binary);
  file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Loads GAME1.SAV: whether it was taken.
bool load() {
  g_applying = false;
  wr8(kMenuState, 0);
  std::int32_t result = 0;
  if (!ran_to_its_end(
          [&] { result = static_cast<std::int32_t>(game_call<GameFn::load_game>(kLoadedSlot)); }))
    fail(g_applying ? "a load ended the game after its check" : "a load's check ended the game");
  if (!overrun_heap_blocks().empty()) fail("a write outside a block");
  if (result == -1) {
    if (g_applying) fail("a refused load released the screen");
    if (rd8(kMenuState) != 1) fail("a refused load left the menu's state", rd8(kMenuState));
    return false;
  }
  if (!g_applying) fail("a load taken without its screen released");
  return true;
}

}  // namespace

FUZZ_TARGET(saved_game_load_fuzz)(const std::uint8_t* data, std::size_t size) {
  reset_game_machine();
  use_guarded_heap();
  install_running_scene_fakes();
  install_load_fakes();
  set_up_image();
  start_running_game();
  write_loaded_file(data, size);

  const std::string before = save_running_game();
  if (!load()) {
    if (save_running_game() != before) fail("a refused load changed the running game");
    return 0;
  }
  const std::string loaded = save_running_game();
  {
    std::ofstream file(host_path("GAME1.SAV"), std::ios::binary);
    file.write(loaded.data(), static_cast<std::streamsize>(loaded.size()));
  }
  if (!load()) fail("a loaded game's save is refused");
  return 0;
}
