// The record pool's section and the two pending-action sections of a saved
// game, read in that order through the library's stream inside a chunk
// bound: first in the checking pass of a load, then alone. Neither read may
// end the game, read past the chunk or write outside a block; the check
// must change nothing and answer as the load does, and a section refused
// changes nothing either. What a load took must save, and that save must
// load and save again to as many bytes.
// Input: the chunk's size (u16), then the file.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/shell/node_pool.h"
#include "game/shell/saved_game_check.h"
#include "game/location_objects/pending_actions.h"
#include "game/location_objects/record_pool.h"
#include "game/location_objects/saved_chunk_bound.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

// The objects that stored ids 1 to 15 resolve to, each holding its id.
constexpr std::uint32_t kResolvedObjects = 0x00A00000;
constexpr std::uint32_t kResolvedObjectStride = 0x100;
constexpr std::int32_t kResolvedIds = 16;

std::uint32_t resolve_stored_id(std::int32_t id) {
  return id > 0 && id < kResolvedIds
             ? kResolvedObjects + static_cast<std::uint32_t>(id) * kResolvedObjectStride
             : 0u;
}

std::filesystem::path host_path(const char* name) {
  return game_cd_folder().parent_path() / "hd" / name;
}

std::string host_bytes(const char* name) {
  std::ifstream file(host_path(name), std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::uint32_t open_stream(const char* name, const char* mode) {
  const std::uint32_t stream =
      game_call<GameFn::fopen>(guest_text_copy(std::string("C:\\") + name), guest_text_copy(mode));
  if (stream == 0) fail("a sections' file does not open");
  return stream;
}

// What a load may change: every live block with its bytes, the lists' heads
// and the clock.
struct Sections {
  std::map<std::uint32_t, std::string> heap;
  std::vector<std::uint32_t> words;
  friend bool operator==(const Sections&, const Sections&) = default;
};

Sections sections_now() {
  return {live_heap_contents(),
          {rd32(kGameClock), rd32(kPoolRecords), rd32(kArrivalActions), rd32(kDeferredActions)}};
}

// Reads both within a chunk of `chunk_bytes`: true when both were taken.
bool read_sections(const char* name, std::uint32_t chunk_bytes, std::size_t file_bytes) {
  const std::uint32_t stream = open_stream(name, "rb");
  bool taken = false;
  bool ended = false;
  {
    const SavedChunkBound chunk(stream, chunk_bytes);
    ended = !ran_to_its_end([&] {
      for (const GameFn reader : {GameFn::record_pool_load, GameFn::pending_actions_load}) {
        const Sections before = sections_now();
        if (game_call_address(guest_address_of(reader), stream) != 0) {
          if (!(sections_now() == before)) fail("a refused section changed the game");
          return;
        }
      }
      taken = true;
    });
  }
  const auto position = static_cast<std::int32_t>(game_call<GameFn::ftell>(stream));
  game_call<GameFn::fclose>(stream);
  if (ended) fail("a load ended the game");
  const std::size_t chunk_end = std::min<std::size_t>(chunk_bytes, file_bytes);
  if (position < 0 || static_cast<std::size_t>(position) > chunk_end) fail("a read past the chunk");
  if (!overrun_heap_blocks().empty()) fail("a write outside a block");
  return taken;
}

// The check, then the load: true when both sections were taken.
bool load_sections(const char* name, std::uint32_t chunk_bytes, std::size_t file_bytes) {
  const Sections before = sections_now();
  bool checked = false;
  {
    const SavedGameCheckingPass checking;
    checked = read_sections(name, chunk_bytes, file_bytes);
  }
  if (!(sections_now() == before)) fail("the check changed the game");
  const bool taken = read_sections(name, chunk_bytes, file_bytes);
  if (taken != checked) fail("the check and the load answer differently", taken);
  return taken;
}

std::string save_sections(const char* name) {
  const std::uint32_t stream = open_stream(name, "wb");
  game_call_address(guest_address_of(GameFn::record_pool_save), stream);
  game_call_address(guest_address_of(GameFn::pending_actions_save), stream);
  game_call<GameFn::fclose>(stream);
  return host_bytes(name);
}

}  // namespace

FUZZ_TARGET(pool_pending_sections_fuzz)(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::uint16_t chunk_bytes = input.take_u16();
  const std::span<const std::uint8_t> file = input.rest();

  reset_game_machine();
  use_guarded_heap();
  static const ScopedGameFunction resolver(GameFn::object_resolve,
                                           &game_function<&resolve_stored_id>);
  for (std::int32_t id = 1; id < kResolvedIds; ++id)
    wr32(resolve_stored_id(id), static_cast<std::uint32_t>(id));
  // The heap starts afresh: so do the blocks that lived in it.
  for (const std::uint32_t head :
       {kCurrentNodeChunk, kPoolRecords, kPoolBlocks, kArrivalActions, kDeferredActions})
    wr32(head, 0);
  {
    std::ofstream out(host_path("SECTIONS.SAV"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
  }

  if (load_sections("SECTIONS.SAV", chunk_bytes, file.size())) {
    const std::string saved = save_sections("AGAIN.SAV");
    if (!load_sections("AGAIN.SAV", static_cast<std::uint32_t>(saved.size()), saved.size()))
      fail("what was taken does not load again");
    // Link words and list orders change from load to load, sizes do not.
    if (save_sections("THIRD.SAV").size() != saved.size())
      fail("a second round trip changes the sections' size");
  }
  return 0;
}
