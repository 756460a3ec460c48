// The object world's chunk of a saved game, read through the library's
// stream by the chunk table's serializer, which tears the scene down and
// rebuilds it. The load may refuse the chunk or end the game on a wrong
// pending tag, but it may neither read past the chunk nor write outside a
// block, and a chunk it takes is read to its end; the scene it rebuilt must
// save, and that save must load and save again to the same bytes.
// Input: the chunk.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/game_machine.h"
#include "fuzz/running_scene.h"
#include "game/binding/game_function.h"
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

// Reads a chunk of the file's size: true when it was taken.
bool load_chunk(const char* name, std::size_t size) {
  const std::uint32_t stream = open_stream(name, "rb");
  std::int32_t result = -1;
  ran_to_its_end([&] {
    result = static_cast<std::int32_t>(game_call_address(
        guest_address_of(GameFn::scene_state_serialize), stream, static_cast<std::uint32_t>(size)));
  });
  const auto position = static_cast<std::int32_t>(game_call<GameFn::ftell>(stream));
  game_call<GameFn::fclose>(stream);
  if (position < 0 || static_cast<std::size_t>(position) > size) fail("a read past the chunk");
  if (result == 1 && static_cast<std::size_t>(position) != size)
    fail("a chunk taken without being read to its end");
  if (!overrun_heap_blocks().empty()) fail("a write outside a block");
  return result == 1;
}

std::string save_chunk(const char* name) {
  const std::uint32_t stream = open_stream(name, "wb");
  game_call_address(guest_address_of(GameFn::scene_state_serialize), stream, 0u);
  game_call<GameFn::fclose>(stream);
  std::ifstream file(host_path(name), std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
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

  if (load_chunk("SCENE.SAV", size)) {
    const std::string saved = save_chunk("AGAIN.SAV");
    if (!load_chunk("AGAIN.SAV", saved.size())) fail("a rebuilt scene's chunk does not load");
    if (save_chunk("THIRD.SAV") != saved) fail("a second round trip changes the chunk");
  }
  return 0;
}
