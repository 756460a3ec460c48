/*
 * Checks reads of a resource against one optional bound shared by the whole program, then advances
 * the cursor; nested scopes each save the outer bound, so they must end in reverse order of
 * creation.
 */
#include "game/location_objects/token_reader.h"

#include "game/shell/malformed_resource.h"
#include "runtime/machine/guest_memory.h"

namespace {

std::optional<ResourceBound> g_bound;

}  // namespace

ScopedResourceBound::ScopedResourceBound(ResourceBound bound) : outer_(g_bound) { g_bound = bound; }

ScopedResourceBound::~ScopedResourceBound() { g_bound = outer_; }

std::optional<ResourceBound> current_resource_bound() { return g_bound; }

void require_resource_bytes(std::uint32_t address, std::uint64_t bytes, GameFn reader) {
  if (!g_bound) return;
  // Testing the address first keeps the subtraction from wrapping: with end 0x1000 and address
  // 0xFFE, 2 bytes pass and 3 fail.
  if (address > g_bound->end || bytes > g_bound->end - address)
    fail_malformed_resource(reader, g_bound->name, address);
}

std::int8_t TokenReader::signed_byte() {
  require(1);
  return rds8(position_++);
}

std::uint16_t TokenReader::word() {
  const std::uint16_t value = peek_word();
  position_ += 2;
  return value;
}

std::uint16_t TokenReader::peek_word() const {
  require(2);
  return rd16(position_);
}

std::uint32_t TokenReader::take(std::int32_t bytes) {
  if (bytes < 0 && g_bound) fail_malformed_resource(reader_, g_bound->name, position_);
  require(bytes < 0 ? 0 : static_cast<std::uint64_t>(bytes));
  const std::uint32_t first = position_;
  // The unsigned sum wraps, so -4 moves back four bytes.
  position_ += static_cast<std::uint32_t>(bytes);
  return first;
}
