// The world database: the input loaded as the database resource, where it
// may end the game but may not be read behind; a loaded image then takes
// the new game's start, which marks places inside it. Then the input read
// as the world's chunk of a saved game over an image of the same size: the
// checking pass changes nothing, and the applying pass either refuses the
// chunk and changes nothing or makes it the image with the restored flag
// set; the scratch block is freed and nothing is written past a block.
// Input: the resource, and the chunk.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "fuzz/world_resources.h"
#include "game/binding/game_function.h"
#include "game/shell/saved_game_check.h"
#include "game/starmap/database/world_database.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

constexpr std::uint32_t kDatabaseName = 0x4F4AE4;
constexpr std::uint32_t kRestoredOffset = 572;

std::uint32_t full_sensors(std::uint32_t) { return 90; }

std::string image_bytes() {
  std::string bytes(kWorldImageSize.get(), '\0');
  guest_copy_out(bytes.data(), kWorldImage.get(), bytes.size());
  return bytes;
}

void load_database(const std::uint8_t* data, std::size_t size) {
  serve_resource("WORLD.DB", {data, size});
  const bool loaded = ran_to_its_end([] { game_call<GameFn::world_startup>(); });
  check_nothing_read_behind_resources();
  if (!loaded) return;
  if (kWorldImageSize.get() != size) fail("an image of another size", kWorldImageSize.get());
  ran_to_its_end([] { game_call<GameFn::reset_world_position>(); });
  check_nothing_read_behind_resources();
}

std::int32_t read_chunk(std::size_t size) {
  const std::uint32_t stream =
      game_call<GameFn::fopen>(guest_text_copy("C:\\WORLD.CHK"), guest_text_copy("rb"));
  if (stream == 0) fail("the chunk's file does not open");
  const auto result = static_cast<std::int32_t>(
      game_call<GameFn::world_serialize_chunk>(stream, static_cast<std::uint32_t>(size)));
  game_call<GameFn::fclose>(stream);
  return result;
}

void read_saved_chunk(const std::uint8_t* data, std::size_t size) {
  if (size < WorldDatabase::kPlaceFlagsOffset) return;
  const std::vector<std::uint8_t> zeros(size, 0);
  serve_resource("WORLD.DB", zeros);
  if (!ran_to_its_end([] { game_call<GameFn::world_startup>(); }))
    fail("an image without places refused");
  const std::string before = image_bytes();
  const std::string chunk(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream file(game_cd_folder().parent_path() / "hd" / "WORLD.CHK", std::ios::binary);
    file.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
  }
  const std::size_t blocks = live_heap_blocks().size();
  std::int32_t checked = 0;
  {
    const SavedGameCheckingPass checking;
    checked = read_chunk(size);
  }
  if (image_bytes() != before) fail("the checking pass changed the image");
  const std::int32_t result = read_chunk(size);
  if (result != checked) fail("the checking pass and the load disagree", static_cast<std::uint32_t>(result));
  if (result != -1 && result != static_cast<std::int32_t>(size))
    fail("an answer that is neither the size nor -1", static_cast<std::uint32_t>(result));
  std::string expected = result == -1 ? before : chunk;
  if (result != -1) expected[kRestoredOffset] = 1;
  if (image_bytes() != expected) fail("the image is neither as it was nor the chunk");
  if (live_heap_blocks().size() != blocks) fail("the scratch block was not freed");
  if (!overrun_heap_blocks().empty()) fail("a write past a block");
  if (result != -1) ran_to_its_end([] { game_call<GameFn::reset_world_position>(); });
  check_nothing_read_behind_resources();
}

}  // namespace

FUZZ_TARGET(world_database_fuzz)(const std::uint8_t* data, std::size_t size) {
  reset_game_machine();
  reset_world_resources();
  use_guarded_heap();
  poke_text(kDatabaseName, "WORLD.DB");
  const ScopedGameFunction sensors{GameFn::ship_weighted_pct_systems_8_12,
                                   &game_function<&full_sensors>};
  load_database(data, size);
  read_saved_chunk(data, size);
  return 0;
}
