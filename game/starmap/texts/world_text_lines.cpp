#include "game/starmap/texts/world_text_lines.h"

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/shell/out_of_memory.h"
#include "game/shell/required_resource.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kWorldLinesName = 0x4F4FBF;
constexpr std::uint8_t kWorldLineFeed = 10;
constexpr std::uint8_t kWorldCarriageReturn = 13;
// The CR LF behind each line.
constexpr std::uint32_t kLineEndBytes = 2;

// The loaded text, its size as the resource gave it, and a terminator at
// its end: its own last byte, or the one behind a copy.
struct LoadedWorldLines {
  std::uint32_t text = 0;
  std::uint32_t size = 0;
  std::uint32_t end = 0;
};
LoadedWorldLines g_loaded_world_lines;

// A resource whose last line has no line end is moved into a block with a
// terminator behind it.
std::uint32_t terminated_copy(std::uint32_t resource, std::uint32_t size) {
  const std::uint64_t bytes = std::uint64_t{size} + 1;
  const std::uint32_t block =
      bytes > UINT32_MAX ? 0 : game_call<GameFn::mem_alloc>(static_cast<std::uint32_t>(bytes));
  if (block == 0) fail_out_of_memory(GameFn::world_text_line, bytes);
  game_call<GameFn::memcpy>(block, resource, size);
  wr8(block + size, 0);
  game_call<GameFn::release_resource>(resource);
  return block;
}

LoadedWorldLines loaded_world_lines() {
  const std::uint32_t text = kWorldLinesPointer.get();
  if (text != 0 && text == g_loaded_world_lines.text) return g_loaded_world_lines;
  GuestFrame size(4);
  const std::uint32_t loaded =
      load_required_resource(GameFn::world_text_line, kWorldLinesName, size.address());
  LoadedWorldLines lines{loaded, rd32(size.address()), 0};
  for (std::uint32_t i = 0; i < lines.size; ++i) {
    const std::uint8_t byte = rd8(loaded + i);
    if (byte == kWorldLineFeed || byte == kWorldCarriageReturn) wr8(loaded + i, 0);
  }
  if (lines.size == 0 || rd8(loaded + lines.size - 1) != 0) {
    lines.text = terminated_copy(loaded, lines.size);
    lines.end = lines.text + lines.size;
  } else {
    lines.end = lines.text + lines.size - 1;
  }
  kWorldLinesPointer.set(lines.text);
  g_loaded_world_lines = lines;
  return lines;
}

// The length of the text at `offset`, not counting past the resource's end.
std::uint32_t bounded_line_length(const LoadedWorldLines& lines, std::uint32_t offset) {
  std::uint32_t length = 0;
  while (offset + length < lines.size && rd8(lines.text + offset + length) != 0) ++length;
  return length;
}

}  // namespace

std::uint32_t world_text_line(std::int32_t line) {
  const LoadedWorldLines lines = loaded_world_lines();
  std::uint32_t offset = 0;
  for (std::int32_t skipped = 0; skipped < line && offset < lines.size; ++skipped)
    offset += bounded_line_length(lines, offset) + kLineEndBytes;
  return offset < lines.size ? lines.text + offset : lines.end;
}
