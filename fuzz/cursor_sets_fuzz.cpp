// The two cursor sets loaded at start-up from their resources: whatever the
// resources hold, nothing may be read behind them and no cursor pixel may be
// written outside the pixel buffer; a resource too short for its bitmaps or
// with a bitmap too large for its image ends the game.
// Input: the pointer set's size (u16) and bytes, then the busy set's bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "fuzz/world_resources.h"
#include "game/binding/game_function.h"
#include "runtime/machine/program.h"
#include "tests/game/locations/cursor_resources.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

constexpr std::uint32_t kPointerSetName = 0x4F4643;
constexpr std::uint32_t kBusySetName = 0x4F464E;

void convert(std::uint32_t bitmap, std::uint32_t pixels) {
  convert_bitmap_to_cursor_pixels(bitmap, pixels);
}

void install_fakes() {
  static std::vector<std::unique_ptr<ScopedGameFunction>> fakes;
  if (!fakes.empty()) return;
  fakes.push_back(std::make_unique<ScopedGameFunction>(GameFn::bitmap_to_cursor_pixels,
                                                       &game_function<&convert>));
}

}  // namespace

FUZZ_TARGET(cursor_sets_fuzz)(const std::uint8_t* data, std::size_t size) {
  reset_game_machine();
  reset_world_resources();
  install_fakes();
  use_guarded_heap();
  poke_text(kPointerSetName, "ARROWS.CUR");
  poke_text(kBusySetName, "WAIT.CUR");
  FuzzInput input(data, size);
  const std::uint16_t pointer_bytes = input.take_u16();
  serve_resource("ARROWS.CUR", input.take_bytes(pointer_bytes));
  serve_resource("WAIT.CUR", input.rest());

  const std::uint32_t esp = g_cpu.esp;
  try {
    game_call<GameFn::cursor_startup>();
  } catch (const GuestProgramExit&) {
    g_cpu.esp = esp;
  }

  check_nothing_read_behind_resources();
  if (!overrun_heap_blocks().empty()) {
    std::fprintf(stderr, "merix fuzz: a cursor pixel written outside the buffer\n");
    std::abort();
  }
  return 0;
}
