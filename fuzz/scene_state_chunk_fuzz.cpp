// The object world's chunk of a saved game, read through the library's
// stream by the chunk table's serializer: first in the checking pass of a
// load, then alone, which tears the scene down and rebuilds it. Neither read
// may end the game, read past the chunk or write outside a block; the check
// must change nothing of the scene it runs over and answer as the load
// does, a chunk it takes is read to its end, and a refused load changes
// nothing either. The scene a load rebuilt must save, and that save must
// load and save again to the same bytes.
// Input: the chunk.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "fuzz/running_scene.h"
#include "game/binding/game_function.h"
#include "game/records/event_records.h"
#include "game/records/game_clock.h"
#include "game/shell/saved_game_check.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "game/location_objects/pending_actions.h"
#include "game/location_objects/record_pool.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

std::filesystem::path host_path(const char* name) {
  return game_cd_folder().parent_path() / "hd" / name;
}

std::uint32_t open_stream(const char* name, const char* mode) {
  const std::uint32_t stream =
      game_call<GameFn::fopen>(guest_text_copy(std::string("C:\\") + name), guest_text_copy(mode));
  if (stream == 0) fail("a chunk's file does not open");
  return stream;
}

// What a load may change: the location record and the objects, every live
// block with its bytes, and the words beside them.
struct Scene {
  std::string records;
  std::map<std::uint32_t, std::string> heap;
  std::vector<std::uint32_t> words;
  friend bool operator==(const Scene&, const Scene&) = default;
};

std::string guest_bytes(std::uint32_t address, std::uint32_t bytes) {
  std::string copy(bytes, '\0');
  guest_copy_out(copy.data(), address, bytes);
  return copy;
}

Scene scene_now() {
  Scene scene;
  scene.records = guest_bytes(kFuzzLocation, kLocationRecordBytes) +
                  guest_bytes(kFuzzObjects, kFuzzObjectIds * kObjectRecordBytes);
  scene.heap = live_heap_contents();
  scene.words = {rd32(kGameClock), rd32(kPoolRecords), rd32(kArrivalActions),
                 rd32(kDeferredActions), kEventList.get(), rd32(kCurrentLocation)};
  return scene;
}

// Reads a chunk of the file's size: true when it was taken.
bool load_chunk(const char* name, std::size_t size) {
  const std::uint32_t stream = open_stream(name, "rb");
  std::int32_t result = -1;
  const bool ended = !ran_to_its_end([&] {
    result = static_cast<std::int32_t>(game_call_address(
        guest_address_of(GameFn::scene_state_serialize), stream, static_cast<std::uint32_t>(size)));
  });
  const auto position = static_cast<std::int32_t>(game_call<GameFn::ftell>(stream));
  game_call<GameFn::fclose>(stream);
  if (ended) fail("a load ended the game");
  if (position < 0 || static_cast<std::size_t>(position) > size) fail("a read past the chunk");
  if (result == 1 && static_cast<std::size_t>(position) != size)
    fail("a chunk taken without being read to its end");
  if (!overrun_heap_blocks().empty()) fail("a write outside a block");
  return result == 1;
}

// The check, then the load: true when the chunk was taken.
bool check_and_load_chunk(const char* name, std::size_t size) {
  const Scene before = scene_now();
  bool checked = false;
  {
    const SavedGameCheckingPass checking;
    checked = load_chunk(name, size);
  }
  if (!(scene_now() == before)) fail("the check changed the scene");
  const bool loaded = load_chunk(name, size);
  if (loaded != checked) fail("the check and the load answer differently", loaded);
  if (!loaded && !(scene_now() == before)) fail("a refused load changed the scene");
  return loaded;
}

std::string save_chunk(const char* name) {
  const std::uint32_t stream = open_stream(name, "wb");
  game_call_address(guest_address_of(GameFn::scene_state_serialize), stream, 0u);
  game_call<GameFn::fclose>(stream);
  std::ifstream file(host_path(name), std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

FUZZ_TARGET(scene_state_chunk_fuzz)(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;  // a chunk of no bytes is not read
  reset_game_machine();
  use_guarded_heap();
  install_running_scene_fakes();
  reset_running_scene();
  {
    std::ofstream out(host_path("SCENE.SAV"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Bytes behind the chunk, as the next chunk of a saved game would be:
    // a reader that ignores the chunk's end goes on into them.
    const std::string next_chunk(16, '\xA5');
    out.write(next_chunk.data(), static_cast<std::streamsize>(next_chunk.size()));
  }

  if (check_and_load_chunk("SCENE.SAV", size)) {
    const std::string saved = save_chunk("AGAIN.SAV");
    if (!check_and_load_chunk("AGAIN.SAV", saved.size())) fail("a rebuilt scene's chunk does not load");
    if (save_chunk("THIRD.SAV") != saved) fail("a second round trip changes the chunk");
  }
  return 0;
}
