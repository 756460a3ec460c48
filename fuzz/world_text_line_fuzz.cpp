// The world's line resource: the input's rest loaded as the resource and
// lines looked up by numbers from its first bytes. Every answer lies inside
// the loaded text (or on the terminator of its copy), nothing is read behind
// the resource and nothing written past a block.
// Input: two 16-bit line numbers, then the resource.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "fuzz/world_resources.h"
#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/starmap/texts/world_text_lines.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

constexpr std::uint32_t kWorldLinesName = 0x4F4FBF;

void look_up(std::int32_t line, std::uint32_t size) {
  const std::uint32_t answer = game_call<GameFn::world_text_line>(line);
  const std::uint32_t text = kWorldLinesPointer.get();
  if (answer < text || answer > text + size) fail("an answer outside the text", answer);
  if (answer + guest_text_length(answer) > text + size)
    fail("a line that runs past the text", answer);
}

}  // namespace

FUZZ_TARGET(world_text_line_fuzz)(const std::uint8_t* data, std::size_t size) {
  reset_game_machine();
  reset_world_resources();
  use_guarded_heap();
  poke_text(kWorldLinesName, "WLINES");
  kWorldLinesPointer.set(0);
  FuzzInput input(data, size);
  const auto first = static_cast<std::int16_t>(input.take_u16());
  const std::uint16_t second = input.take_u16();
  serve_resource("WLINES", input.rest());
  const auto resource_size = static_cast<std::uint32_t>(input.rest().size());
  if (!ran_to_its_end([&] {
        for (const std::int32_t line :
             {std::int32_t{first}, std::int32_t{second}, 0, -1, std::int32_t{second} << 15})
          look_up(line, resource_size);
      }))
    fail("the line resource ended the game");
  check_nothing_read_behind_resources();
  if (!overrun_heap_blocks().empty()) fail("a write past a block");
  return 0;
}
