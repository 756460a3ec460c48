// The number table: its text read into a table of the numbers on its lines.
// Nothing may be read behind the text, and the table holds at most one
// entry for each line.
// Input: the text.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "fuzz/world_resources.h"
#include "game/binding/game_function.h"
#include "game/location_objects/number_table.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The text's name and the scan format of an entry in the game's data.
constexpr std::uint32_t kTextName = 0x4FED68;
constexpr std::uint32_t kEntryFormat = 0x4FEDF5;

}  // namespace

FUZZ_TARGET(number_table_fuzz)(const std::uint8_t* data, std::size_t size) {
  reset_game_machine();
  reset_world_resources();
  poke_text(kTextName, "OBJECTS.TXT");
  poke_text(kEntryFormat, "%d");
  serve_resource("OBJECTS.TXT", {data, size});

  const std::uint32_t table = game_call<GameFn::object_table_load>();

  check_nothing_read_behind_resources();
  const auto lines = static_cast<std::uint32_t>(std::count(data, data + size, '\n')) + 1;
  if (table != 0 && rd32(table + kNumberTableCount) > lines) {
    std::fprintf(stderr, "merix fuzz: %u entries from %u lines\n", rd32(table + kNumberTableCount),
                 lines);
    std::abort();
  }
  return 0;
}
