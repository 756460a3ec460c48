/*
 * Builds guest arrays element by element through a table that pairs a type's address with an
 * element size and a native constructor. Both construction entries share one loop, which looks the
 * type up before it starts, so an unknown address stops the program even for a count of 0.
 * Destruction makes the same lookup and then only steps back to the start of the block.
 */
#include "game/crt/array_routines.h"

#include <algorithm>
#include <array>

#include "game/binding/game_function.h"
#include "runtime/machine/log.h"

namespace {

constexpr std::uint32_t kPointBytes = 4;
constexpr std::uint32_t kPointsPerOctet = 8;

// `element_bytes` is the loop's stride, so it must equal the size that `construct` fills, or
// elements would overlap or leave gaps.
struct ArrayType {
  std::uint32_t address;
  std::uint32_t element_bytes;
  void (*construct)(std::uint32_t element);
};

void construct_point(std::uint32_t point) { game_call<GameFn::point_clear>(point); }

void construct_octet(std::uint32_t octet) {
  for (std::uint32_t i = 0; i < kPointsPerOctet; ++i) construct_point(octet + i * kPointBytes);
}

constexpr std::uint32_t kMapItemBytes = 32;

// An empty place reference with the rest of the item cleared.
void construct_map_item(std::uint32_t item) {
  // The clearing comes first because it writes the whole item and would wipe what the constructor
  // sets.
  for (std::uint32_t offset = 0; offset < kMapItemBytes; offset += 4) wr32(item + offset, 0);
  game_call<GameFn::place_ref_construct>(item);
}

constexpr std::array kTypes = {
    ArrayType{kPointArrayType, kPointBytes, &construct_point},
    ArrayType{kPointOctetArrayType, kPointBytes * kPointsPerOctet, &construct_octet},
    ArrayType{kMapItemArrayType, kMapItemBytes, &construct_map_item},
};

const ArrayType& type_at(std::uint32_t address, const char* routine) {
  const auto* found = std::find_if(kTypes.begin(), kTypes.end(),
                                   [address](const ArrayType& t) { return t.address == address; });
  if (found == kTypes.end()) rt_fatal("%s: no array type is known at %08x", routine, address);
  return *found;
}

std::uint32_t construct_each(std::uint32_t array, std::uint32_t count, std::uint32_t type,
                             const char* routine) {
  const ArrayType& known = type_at(type, routine);
  for (std::uint32_t i = 0; i < count; ++i) known.construct(array + i * known.element_bytes);
  return array;
}

}  // namespace

std::uint32_t crt_array_construct(std::uint32_t array, std::uint32_t count, std::uint32_t type) {
  return construct_each(array, count, type, "cxx_array_construct");
}

std::uint32_t crt_array_apply(std::uint32_t array, std::uint32_t count, std::uint32_t type) {
  return construct_each(array, count, type, "cxx_array_apply");
}

// A point has nothing to destroy, so neither has any array of the known types.
std::uint32_t crt_array_destroy(std::uint32_t array, std::uint32_t type) {
  // Called only for its stop on an unknown type; the row it finds is not used.
  type_at(type, "cxx_array_destroy");
  // An array at 0x2004 gives the block 0x2000; 0 is kept apart because 0 - 4 would wrap to
  // 0xFFFFFFFC.
  return array == 0 ? 0 : array - 4;
}
