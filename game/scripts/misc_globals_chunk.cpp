#include "game/scripts/misc_globals_chunk.h"

#include <array>
#include <cstdint>
#include <optional>

#include "game/binding/game_function.h"
#include "game/interface/choice_list.h"
#include "game/interface/conversation_window.h"
#include "game/shell/saved_game_check.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::int32_t kMiscChunkDone = 0;
constexpr std::int32_t kMiscChunkFailed = -1;
constexpr std::uint32_t kMiscEndTag = 0xFFFFFFFF;
constexpr std::uint32_t kMiscTagBytes = 4;

// The globals by their tags.
struct CarriedGlobal {
  std::uint32_t address, bytes;
};
constexpr std::array<CarriedGlobal, 6> kCarriedGlobals = {{
    {ChoiceListSettings::remembered_x.address(), 4},    // and y
    {ConversationSettings::remembered_x.address(), 4},  // and y
    {0x611568, 32},  // the pending script request
    {0x610350, 4},   // the game-state flag
    {0x559EBC, 1},   // the world module's counter
    {0x60FDC8, 4},   // the location screen's slider value
}};
constexpr std::uint32_t kLargestCarriedGlobal = 32;

bool write_misc_item(std::uint32_t stream, std::uint32_t address, std::uint32_t bytes) {
  return game_call<GameFn::fwrite>(address, bytes, 1u, stream) == 1;
}

std::int32_t write_misc_globals(std::uint32_t stream) {
  GuestFrame tag(kMiscTagBytes);
  for (std::uint32_t i = 0; i < kCarriedGlobals.size(); ++i) {
    wr32(tag.address(), i);
    if (!write_misc_item(stream, tag.address(), kMiscTagBytes) ||
        !write_misc_item(stream, kCarriedGlobals[i].address, kCarriedGlobals[i].bytes))
      return kMiscChunkFailed;
  }
  wr32(tag.address(), kMiscEndTag);
  return write_misc_item(stream, tag.address(), kMiscTagBytes) ? kMiscChunkDone : kMiscChunkFailed;
}

// The values read, by tag; none for a tag the chunk did not hold.
using ReadGlobals = std::array<std::optional<std::array<std::uint8_t, kLargestCarriedGlobal>>,
                               kCarriedGlobals.size()>;

// Reads `bytes` at `buffer` unless that passes the `left` bytes of the chunk.
bool read_within(std::uint32_t stream, std::uint32_t buffer, std::uint32_t bytes,
                 std::int64_t& left) {
  if (bytes > left) return false;
  left -= bytes;
  return game_call<GameFn::fread>(buffer, bytes, 1u, stream) == 1;
}

// The tagged values up to the end tag, which must close the chunk.
bool read_tagged_values(std::uint32_t stream, std::int64_t size, ReadGlobals& values) {
  GuestFrame buffer(kLargestCarriedGlobal);
  std::int64_t left = size;
  for (;;) {
    if (!read_within(stream, buffer.address(), kMiscTagBytes, left)) return false;
    const std::uint32_t tag = rd32(buffer.address());
    if (tag == kMiscEndTag) return left == 0;
    if (tag >= kCarriedGlobals.size()) return false;
    const std::uint32_t bytes = kCarriedGlobals[tag].bytes;
    if (!read_within(stream, buffer.address(), bytes, left)) return false;
    auto& value = values[tag].emplace();
    guest_copy_out(value.data(), buffer.address(), bytes);
  }
}

std::int32_t read_misc_globals(std::uint32_t stream, std::int64_t size) {
  ReadGlobals values;
  if (!read_tagged_values(stream, size, values)) return kMiscChunkFailed;
  if (saved_game_checking()) return kMiscChunkDone;
  for (std::size_t i = 0; i < values.size(); ++i)
    if (values[i]) guest_copy_in(kCarriedGlobals[i].address, values[i]->data(), kCarriedGlobals[i].bytes);
  return kMiscChunkDone;
}

}  // namespace

std::int32_t misc_globals_serialize(std::uint32_t stream, std::int32_t size) {
  if (size == 0) return write_misc_globals(stream);
  return read_misc_globals(stream, size);
}
