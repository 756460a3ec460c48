// The timed events of a saved game: the initial-events resource that a load
// starts from, then the two saved sections read through the library's
// stream, first in the checking pass of a load, then alone. A read may
// neither read past the resource or the file, nor write outside a block,
// nor lose a block; the check must change nothing and answer as the load
// does, and a refused load changes nothing either. A list a load took must
// save and load again.
// Input: the resource's length (u16), the resource, the sections.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "fuzz/world_resources.h"
#include "game/binding/game_function.h"
#include "game/records/event_records.h"
#include "game/shell/saved_game_check.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

constexpr std::uint32_t kNodePoolChunkBytes = 8224;

void write_host_file(const char* name, std::span<const std::uint8_t> bytes) {
  std::ofstream file(game_cd_folder().parent_path() / "hd" / name, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::uint32_t open_stream(const char* name, const char* mode) {
  const std::uint32_t stream =
      game_call<GameFn::fopen>(guest_text_copy(std::string("C:\\") + name), guest_text_copy(mode));
  if (stream == 0) fail("a sections' file does not open");
  return stream;
}

// What a load may change: every live block with its bytes and the list's
// head.
struct Events {
  std::map<std::uint32_t, std::string> heap;
  std::uint32_t list;
  friend bool operator==(const Events&, const Events&) = default;
};

Events events_now() {
  return {live_heap_contents(), kEventList.get()};
}

// Reads the sections of the file; the result, or -1 when the game ended.
std::int32_t read_sections(const char* name, std::size_t file_bytes) {
  const std::uint32_t stream = open_stream(name, "rb");
  std::int32_t result = -1;
  ran_to_its_end([&] {
    result = static_cast<std::int32_t>(
        game_call_address(guest_address_of(GameFn::events_load), stream));
  });
  const auto position = static_cast<std::int32_t>(game_call<GameFn::ftell>(stream));
  game_call<GameFn::fclose>(stream);
  if (position < 0 || static_cast<std::size_t>(position) > file_bytes) fail("a read past the file");
  if (!overrun_heap_blocks().empty()) fail("a write outside a block");
  check_nothing_read_behind_resources();
  return result;
}

// The check, then the load: the load's result.
std::int32_t load_sections(const char* name, std::size_t file_bytes) {
  const Events before = events_now();
  std::int32_t checked = -1;
  {
    const SavedGameCheckingPass checking;
    checked = read_sections(name, file_bytes);
  }
  if (!(events_now() == before)) fail("the check changed the list");
  const std::int32_t result = read_sections(name, file_bytes);
  if ((result == 0) != (checked == 0)) fail("the check and the load answer differently");
  if (result != 0 && !(events_now() == before)) fail("a refused load changed the list");
  return result;
}

}  // namespace

FUZZ_TARGET(event_sections_fuzz)(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::uint16_t resource_bytes = input.take_u16();
  const std::span<const std::uint8_t> rest = input.rest();
  const std::size_t cut = std::min<std::size_t>(resource_bytes, rest.size());

  reset_game_machine();
  use_guarded_heap();
  reset_world_resources();
  kEventList.set(0);
  kInitialEvents.set(0);
  poke_text(kInitialEventsName, "EVENTS.DAT");
  serve_resource("EVENTS.DAT", rest.first(cut));
  write_host_file("EVENTS.SAV", rest.subspan(cut));

  bool ended = false;
  if (load_sections("EVENTS.SAV", rest.size() - cut) == 0) {
    // What was taken saves, and the save loads again.
    const std::uint32_t stream = open_stream("AGAIN.SAV", "wb");
    const bool saved = ran_to_its_end(
        [&] { game_call_address(guest_address_of(GameFn::events_save), stream); });
    game_call<GameFn::fclose>(stream);
    // A save that would fill its tables ends the game, its blocks still held.
    ended = !saved;
    if (saved) {
      std::ifstream again(game_cd_folder().parent_path() / "hd" / "AGAIN.SAV", std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
      if (load_sections("AGAIN.SAV", bytes.size()) != 0) fail("a list taken does not load again");
    }
  }
  game_call<GameFn::events_free>();
  if (!ended)
    for (const HeapBlock& block : live_heap_blocks())
      if (block.size != kNodePoolChunkBytes) fail("a block was lost");
  return 0;
}
