/*
 * Fills and tears down event records in guest memory that the caller supplies. One of the two
 * constructors must run before event_info_destroy, which looks at the name slot to decide whether
 * there is a heap copy to free.
 */
#include "game/planets/event_info.h"

#include <cstdint>

#include "game/shell/memory.h"

namespace {

constexpr std::uint32_t kEventInfoFreeSourceLine = 375;

void write_position(std::uint32_t block, const GuestByValue<3>& position) {
  for (std::uint32_t i = 0; i < 3; ++i) wr32(block + 4 * i, position.words[i]);
}

}  // namespace

std::uint32_t event_info_construct(std::uint32_t record, std::uint32_t name,
                                   GuestByValue<3> first_position,
                                   GuestByValue<3> second_position, std::uint32_t value,
                                   std::uint32_t number, std::uint32_t top_index,
                                   std::uint32_t kind, std::uint32_t first_sub_index,
                                   std::uint32_t second_sub_index, std::uint32_t flag,
                                   std::uint32_t extra_byte) {
  const EventInfo event(record);
  // The record owns this duplicate, not the caller's string; event_info_destroy gives it back
  // through mem_free.
  event.name().set(name != 0 ? game_call<GameFn::string_duplicate>(name) : 0);
  write_position(event.position(0), first_position);
  write_position(event.position(1), second_position);
  event.value().set(value);
  event.number().set(static_cast<std::int32_t>(number));
  // Only the low 16 bits are kept, so a slot of 0xFFFFFFFF is stored as -1, the value the default
  // constructor sets.
  event.top_index().set(static_cast<std::int16_t>(top_index));
  event.kind().set(static_cast<std::uint8_t>(kind));
  event.first_sub_index().set(static_cast<std::int16_t>(first_sub_index));
  event.second_sub_index().set(static_cast<std::int16_t>(second_sub_index));
  event.flag().set(static_cast<std::uint8_t>(flag));
  event.extra_byte().set(static_cast<std::uint8_t>(extra_byte));
  return record;
}

std::uint32_t event_info_construct_default(std::uint32_t record) {
  const EventInfo event(record);
  // A name of 0 lets event_info_destroy run on a default record without freeing anything.
  event.name().set(0);
  game_call<GameFn::vec3s_pair_construct>(event.position(0));
  game_call<GameFn::vec3s_pair_construct_2>(event.position(1));
  event.number().set(-1);
  event.top_index().set(-1);
  event.kind().set(255);
  event.flag().set(0);
  event.extra_byte().set(0);
  event.first_sub_index().set(-1);
  event.second_sub_index().set(-1);
  event.value().set(0);
  return record;
}

// Releases the name copy only, not the record's own memory. The name slot keeps its old value, so
// this must run once for each construction.
std::uint32_t event_info_destroy(std::uint32_t record) {
  const std::uint32_t name = EventInfo(record).name().get();
  if (name != 0) game_call<GameFn::mem_free>(name, kNoSourceFile, kEventInfoFreeSourceLine);
  return record;
}
