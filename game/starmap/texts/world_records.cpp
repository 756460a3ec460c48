/*
 * Small lookups on world records: a place's flag word, a body distance in seconds and the part of
 * a text behind its first two bytes.
 */
#include "game/starmap/texts/world_records.h"

#include "runtime/machine/machine_arithmetic.h"

std::uint16_t place_flags(std::int16_t place) { return rd16(place_flags_address(place)); }

std::uint32_t place_flags_address(std::int32_t place) {
  return rd32(kPlaceFlagsPointer) + 2 * static_cast<std::uint32_t>(place);
}

std::int32_t BodyDistance::total_seconds() const {
  return wrapping_add(
      wrapping_add(wrapping_mul(hours().get(), 3600), wrapping_mul(minutes().get(), 60)),
      seconds().get());
}

// Never steps past the terminator, so a one-byte text gives its empty end.
std::uint32_t text_after_selector(std::uint32_t text) {
  if (rd8(text) == 0) return text;
  return rd8(text + 1) == 0 ? text + 1 : text + 2;
}
