// A whole saved game loaded through load_game over a running game, with the
// game's own readers of the object world's, the dialogue tables', the six
// globals' and the area flags' chunks; the other five chunks' serializers
// are fakes that keep the bytes they apply as their state (one whose chunk
// begins with 0xFF refuses it). A refused load must change nothing of the
// running game: a save taken after it holds the same bytes as one taken
// before. A refused load may not end the game, release the screen or fade;
// a load that passed its check may end the game only for want of memory;
// a loaded game must save, and that save must load again.
// Input: the file.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/game_machine.h"
#include "fuzz/running_scene.h"
#include "game/binding/function_table.h"
#include "game/binding/game_function.h"
#include "game/resources/resource_layout.h"
#include "game/scripts/dialogue_chunk.h"
#include "game/scripts/dialogue_records.h"
#include "game/shell/saved_game_check.h"
#include "game/shell/saved_games.h"
#include "game/world/location_lists.h"
#include "game/world/location_record.h"
#include "game/world/object_records.h"
#include "game/world/pool_records.h"
#include "game/world/record_pool.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/shell/saved_game_bytes.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

constexpr std::uint32_t kLoadVoiceBuffers = 0x00A10000;
constexpr std::int32_t kRunningSlot = -1;  // its file is GAME0.SAV
constexpr std::int32_t kLoadedSlot = 0;    // its file is GAME1.SAV
constexpr std::uint32_t kFirstFakedChunk = 4;
constexpr char kRefusingChunk = '\xFF';
constexpr std::uint32_t kChunkFailedMessage = 0x4F0091;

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

// The states of the faked chunks, and whether a load got past its check.
std::string g_faked_states[kSaveChunkCount];
bool g_applying = false;

void quiet_busy_cursor(std::uint32_t) {}
void note_release(std::uint32_t) { g_applying = true; }
void quiet_fade(std::uint32_t, std::uint32_t) {}

template <std::uint32_t Chunk>
std::int32_t faked_chunk(std::uint32_t stream, std::int32_t size) {
  std::string& state = g_faked_states[Chunk];
  if (size == 0) {
    if (state.empty()) return 0;
    const GuestFrame buffer(static_cast<std::uint32_t>(state.size()));
    guest_copy_in(buffer.address(), state.data(), state.size());
    return static_cast<std::int32_t>(game_call<GameFn::fwrite>(
        buffer.address(), 1u, static_cast<std::uint32_t>(state.size()), stream));
  }
  const auto bytes = static_cast<std::uint32_t>(size);
  const GuestFrame buffer(bytes);
  if (game_call<GameFn::fread>(buffer.address(), bytes, 1u, stream) != 1) return -1;
  std::string read(bytes, '\0');
  guest_copy_out(read.data(), buffer.address(), bytes);
  if (read[0] == kRefusingChunk) return -1;
  if (!saved_game_checking()) state = read;
  return size;
}

template <std::size_t... Chunk>
void install_load_fakes(std::index_sequence<Chunk...>) {
  static std::vector<std::unique_ptr<ScopedGameFunction>> fakes;
  if (!fakes.empty()) return;
  (fakes.push_back(std::make_unique<ScopedGameFunction>(
       kSaveChunkSerializers[kFirstFakedChunk + Chunk],
       &game_function<&faked_chunk<kFirstFakedChunk + Chunk>>)),
   ...);
  fakes.push_back(std::make_unique<ScopedGameFunction>(GameFn::set_busy_cursor,
                                                       &game_function<&quiet_busy_cursor>));
  fakes.push_back(std::make_unique<ScopedGameFunction>(GameFn::mode0_screen_release,
                                                       &game_function<&note_release>));
  fakes.push_back(std::make_unique<ScopedGameFunction>(GameFn::fade_sound_and_palette,
                                                       &game_function<&quiet_fade>));
}

std::uint32_t allocate(std::uint32_t bytes) { return game_call<GameFn::mem_alloc>(bytes, 0u, 0u, 0u); }

void append_to(std::uint32_t list, std::uint32_t block) {
  wr32(list, game_call<GameFn::list_append>(rd32(list), block));
}

// The running game: objects in lists, a pool record, a recorded text, a
// pooled conversation with its history, an area flag record, the globals
// and the faked chunks' states.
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

  for (std::uint32_t chunk = kFirstFakedChunk; chunk < kSaveChunkCount; ++chunk)
    g_faked_states[chunk] = "running " + std::to_string(chunk);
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

// Loads GAME1.SAV: whether it was taken, nothing when the game ended (for
// want of memory).
std::optional<bool> load() {
  g_applying = false;
  wr8(kMenuState, 0);
  std::int32_t result = 0;
  if (!ran_to_its_end(
          [&] { result = static_cast<std::int32_t>(game_call<GameFn::load_game>(kLoadedSlot)); })) {
    // Only applying a checked file may end the game, when it runs out of
    // memory; no chunk may fail there.
    if (!g_applying) fail("a load's check ended the game");
    for (const std::vector<std::uint32_t>& print : g_service_fakes.prints)
      if (print.front() == kChunkFailedMessage) fail("a chunk failed after its check", print.back());
    return std::nullopt;
  }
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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  reset_game_machine();
  use_guarded_heap();
  install_running_scene_fakes();
  install_load_fakes(std::make_index_sequence<kSaveChunkCount - kFirstFakedChunk>{});
  set_up_image();
  start_running_game();
  write_loaded_file(data, size);

  const std::string before = save_running_game();
  const std::optional<bool> taken = load();
  if (!taken) return 0;
  if (!*taken) {
    if (save_running_game() != before) fail("a refused load changed the running game");
    return 0;
  }
  const std::string loaded = save_running_game();
  {
    std::ofstream file(host_path("GAME1.SAV"), std::ios::binary);
    file.write(loaded.data(), static_cast<std::streamsize>(loaded.size()));
  }
  if (load() == std::optional<bool>(false)) fail("a loaded game's save is refused");
  return 0;
}
