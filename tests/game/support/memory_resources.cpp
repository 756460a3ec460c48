/*
 * Answers the game's stream calls from `g_memory_resources`, where a test puts the members and
 * later reads the record of calls. An open picks a slot and binds it to a member name; reads and
 * seeks find the slot through `open_slot` and look the member up again by name, so a member must
 * stay in the map while a slot is open on it. Getting the bindings resets nothing: slots and
 * records last until a test replaces them.
 */
#include "tests/game/support/memory_resources.h"

#include <algorithm>
#include <array>
#include <limits>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "runtime/machine/guest_memory.h"

MemoryResources g_memory_resources;

namespace {

constexpr std::size_t kSlots = 30;

// Gives null for a negative, unknown or closed slot, which lets the callers treat these alike. The
// pointer holds only until an open adds a slot and the vector moves.
MemoryResources::Slot* open_slot(std::int32_t slot) {
  auto& slots = g_memory_resources.slots;
  if (slot < 0 || static_cast<std::size_t>(slot) >= slots.size()) return nullptr;
  return slots[static_cast<std::size_t>(slot)].open ? &slots[static_cast<std::size_t>(slot)]
                                                    : nullptr;
}

std::int32_t fake_resource_open(std::uint32_t name, std::uint32_t size_address) {
  g_memory_resources.opens.push_back(read_guest_text(name));
  const auto member = g_memory_resources.members.find(g_memory_resources.opens.back());
  if (member == g_memory_resources.members.end()) return -1;
  auto& slots = g_memory_resources.slots;
  // The lowest closed slot is used again before the vector grows, so slot numbers repeat after a
  // close. With 30 open, the open fails and the size is not written.
  auto slot = std::find_if(slots.begin(), slots.end(), [](const auto& s) { return !s.open; });
  if (slot == slots.end()) {
    if (slots.size() == kSlots) return -1;
    slot = slots.emplace(slots.end());
  }
  *slot = {member->first, 0, true};
  if (size_address != 0) wr32(size_address, static_cast<std::uint32_t>(member->second.size()));
  return static_cast<std::int32_t>(slot - slots.begin());
}

std::int32_t fake_resource_read(std::int32_t slot, std::uint32_t buffer, std::int32_t n) {
  g_memory_resources.reads.push_back(n);
  MemoryResources::Slot* stream = open_slot(slot);
  // A negative `n` has to leave here, as the clamp below needs its upper bound to be at least 0.
  if (stream == nullptr || n < 0) return -1;
  const Bytes& data = g_memory_resources.members.at(stream->name);
  const std::int64_t size = static_cast<std::int64_t>(data.size());
  // With 10 bytes, position 8 and `n` 5, this gives 2; a position beyond the end gives 0.
  const std::int64_t count = std::clamp<std::int64_t>(size - stream->position, 0, n);
  const auto& fail_at = g_memory_resources.fail_reads_at;
  // Fails only if the failing byte is among those to be delivered, and leaves the position alone.
  // With 9 set, 1 byte read at position 8 succeeds, while 2 bytes fail.
  if (count > 0 && fail_at && stream->position <= *fail_at && *fail_at < stream->position + count)
    return -1;
  // A position at or past the end delivers nothing (and forms no pointer past the data).
  if (count == 0) return 0;
  guest_copy_in(buffer, data.data() + stream->position, static_cast<std::uint64_t>(count));
  stream->position += count;
  return static_cast<std::int32_t>(count);
}

void fake_resource_seek(std::int32_t slot, std::int32_t offset, std::int32_t origin) {
  MemoryResources::Slot* stream = open_slot(slot);
  if (stream == nullptr) return;
  const auto size = static_cast<std::int64_t>(g_memory_resources.members.at(stream->name).size());
  // Any origin other than 0 and 1 counts from the end.
  const std::int64_t from = origin == 0 ? 0 : origin == 1 ? stream->position : size;
  stream->position =
      std::clamp<std::int64_t>(from + offset, 0, std::numeric_limits<std::int32_t>::max());
}

void fake_resource_close(std::int32_t slot) {
  g_memory_resources.closes.push_back(slot);
  if (MemoryResources::Slot* stream = open_slot(slot)) stream->open = false;
}

constexpr std::array kMemoryResourceFakes = {
    GameBinding{GameFn::resource_open, &game_function<&fake_resource_open>},
    GameBinding{GameFn::resource_read, &game_function<&fake_resource_read>},
    GameBinding{GameFn::resource_seek, &game_function<&fake_resource_seek>},
    GameBinding{GameFn::resource_close, &game_function<&fake_resource_close>},
};

}  // namespace

std::span<const GameBinding> memory_resource_bindings() { return kMemoryResourceFakes; }
