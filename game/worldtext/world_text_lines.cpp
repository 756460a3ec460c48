#include "game/worldtext/world_text_lines.h"

#include "game/binding/game_function.h"
#include "game/shell/required_resource.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kWorldLinesName = 0x4F4FBF;
constexpr std::uint8_t kWorldLineFeed = 10;
constexpr std::uint8_t kWorldCarriageReturn = 13;
// The CR LF behind each line.
constexpr std::uint32_t kLineEndBytes = 2;

// The loaded text and its size as the resource gave it. The loaded block
// holds the resource's bytes, then its name and a terminator, so the byte at
// the size is the block's own and ends the last line.
struct LoadedWorldLines {
  std::uint32_t text = 0;
  std::uint32_t size = 0;
};
LoadedWorldLines g_loaded_world_lines;

LoadedWorldLines loaded_world_lines() {
  const std::uint32_t text = kWorldLinesPointer.get();
  if (text != 0 && text == g_loaded_world_lines.text) return g_loaded_world_lines;
  GuestFrame size(4);
  const std::uint32_t loaded =
      load_required_resource(GameFn::world_text_line, kWorldLinesName, size.address());
  const LoadedWorldLines lines{loaded, rd32(size.address())};
  for (std::uint32_t i = 0; i < lines.size; ++i) {
    const std::uint8_t byte = rd8(loaded + i);
    if (byte == kWorldLineFeed || byte == kWorldCarriageReturn) wr8(loaded + i, 0);
  }
  wr8(loaded + lines.size, 0);
  kWorldLinesPointer.set(loaded);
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
  if (offset > lines.size) offset = lines.size;
  return lines.text + offset;
}
