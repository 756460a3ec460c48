// The saved-game chunk of the walk areas' flag records, read from a file
// through the library's stream: the chunk may be refused, but the reader
// may neither pass the chunk's end nor write outside a block, and every
// record it keeps holds as many enabled bytes as it says.
// Input: the chunk.
#include <cstdint>
#include <fstream>

#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "game/binding/game_function.h"
#include "game/shell/node_pool.h"
#include "game/records/location_record.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

constexpr std::uint32_t kLocation = 0x00900000;

}  // namespace

FUZZ_TARGET(area_flag_chunk_fuzz)(const std::uint8_t* data, std::size_t size) {
  reset_game_machine();
  use_guarded_heap();
  wr32(kCurrentNodeChunk, 0);
  guest_zero_range(kLocation, 0x100);
  wr32(kCurrentLocation, kLocation);
  {
    std::ofstream file(game_cd_folder().parent_path() / "hd" / "FLAGS.DAT", std::ios::binary);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

  const std::uint32_t stream =
      game_call<GameFn::fopen>(guest_text_copy("C:\\FLAGS.DAT"), guest_text_copy("rb"));
  if (stream == 0) fail("the chunk's file does not open");
  const auto result =
      static_cast<std::int32_t>(game_call<GameFn::serialize_area_flags>(stream, static_cast<std::uint32_t>(size)));
  const auto position = static_cast<std::int32_t>(game_call<GameFn::ftell>(stream));
  game_call<GameFn::fclose>(stream);

  if (position > static_cast<std::int32_t>(size)) fail("the reader passed the chunk's end");
  if (result == 1 && position != static_cast<std::int32_t>(size))
    fail("the reader took a chunk that it did not read to its end");
  if (!overrun_heap_blocks().empty()) fail("a write outside a block");
  for (std::uint32_t node = rd32(kLocation + kLocationAreaFlags); node != 0;
       node = rd32(node + kListNodeNext)) {
    const std::uint32_t record = rd32(node + kListNodeData);
    for (const HeapBlock& block : g_shell_fakes.blocks)
      if (block.address == record && block.size != rd32(record + 8) + 15)
        fail("a record of the wrong size was kept");
  }
  return 0;
}
