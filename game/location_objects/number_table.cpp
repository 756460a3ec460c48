#include "game/location_objects/number_table.h"

#include <optional>

#include "game/binding/game_function.h"
#include "game/crt/format.h"
#include "game/location_objects/record_fields.h"
#include "game/location_objects/world_resources.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Texts of the game's data: the resource's name and the scan format of an
// entry.
constexpr std::uint32_t kTextName = 0x4FED68;
constexpr std::uint32_t kEntryFormat = 0x4FEDF5;

constexpr std::uint32_t kTableAllocationKind = 0x4FED8C;
constexpr std::uint32_t kTableAllocationSource = 0x4FED77;
constexpr std::uint32_t kTableAllocationLine = 1207;
constexpr AssertionFailure kTableNoMemory{0x4FEDA8, 0x4FED98, 0x4FEDC1, 0x4FEDAC, 1208, 0x4FEDE5};

constexpr std::uint8_t kCommentMark = '#';
constexpr std::uint8_t kLineEnd = '\n';
constexpr std::uint8_t kTextEnd = 0x1A;

// The bytes of the text; a read at its end answers 0, as at a terminator.
class Text {
 public:
  explicit Text(const LoadedResource& resource) : start_(resource.block), end_(resource.end) {}

  std::uint32_t start() const { return start_; }
  std::uint32_t end() const { return end_; }
  std::uint8_t at(std::uint32_t position) const { return position < end_ ? rd8(position) : 0; }

  // The byte behind the next line feed from `position`, as strchr finds it
  // (a 0 byte ends the search); nothing when there is none.
  std::optional<std::uint32_t> next_line(std::uint32_t position) const {
    for (; position < end_; ++position) {
      const std::uint8_t c = rd8(position);
      if (c == kLineEnd) return position + 1;
      if (c == 0) break;
    }
    return std::nullopt;
  }

 private:
  std::uint32_t start_;
  std::uint32_t end_;
};

// Every line that is not a comment is an entry, up to the end of the text, a
// line that begins with 0x1A, or a last line without a line feed. The first
// line is not tested for 0x1A.
std::uint32_t count_entries(const Text& text) {
  std::uint32_t count = 0;
  std::uint32_t line = text.start();
  for (;;) {
    if (text.at(line) != kCommentMark) ++count;
    const std::optional<std::uint32_t> next = text.next_line(line);
    if (!next || *next >= text.end() || rd8(*next) == kTextEnd) return count;
    line = *next;
  }
}

bool is_space(std::uint8_t c) { return game_call<GameFn::isspace>(std::uint32_t{c}) != 0; }

// The number of the entry line at `line`, read from its first byte that is
// not white space; white space runs on over line feeds, so a blank line
// reads the number of the next line. 0 when no number can be read.
std::uint32_t read_entry(const Text& text, std::uint32_t line) {
  std::uint32_t position = line;
  while (position < text.end() && is_space(rd8(position))) ++position;
  GuestFrame value(8);
  wr32(value.address(), 0);
  wr32(value.address() + 4, value.address());
  GuestTextSource source(position, text.end());
  if (crt_scan(source, kEntryFormat, value.address() + 4) < 1) return 0;
  return rd32(value.address());
}

}  // namespace

std::uint32_t object_table_load() {
  const std::optional<LoadedResource> resource = load_world_resource(kTextName);
  if (!resource) return 0;
  const Text text(*resource);
  // An empty text has no line.
  const std::uint32_t count = text.start() < text.end() ? count_entries(text) : 0;
  if (count == 0) {
    game_call<GameFn::release_resource>(resource->block);
    return 0;
  }

  const std::uint64_t bytes = 8 + 4 * std::uint64_t{count};
  const std::uint32_t table =
      bytes > UINT32_MAX
          ? 0
          : game_call<GameFn::mem_alloc>(static_cast<std::uint32_t>(bytes), kTableAllocationKind,
                                         kTableAllocationSource, kTableAllocationLine);
  if (table == 0) fail_assertion(GameFn::object_table_load, kAssertionExitCode, kTableNoMemory);
  wr32(table + kNumberTableCount, count);
  std::uint32_t line = text.start();
  for (std::uint32_t i = 0; i < count;) {
    if (text.at(line) != kCommentMark) {
      wr32(table + kNumberTableValues + 4 * i, read_entry(text, line));
      ++i;
    }
    const std::optional<std::uint32_t> next = text.next_line(line);
    if (!next) break;
    line = *next;
  }
  game_call<GameFn::release_resource>(resource->block);
  return table;
}
