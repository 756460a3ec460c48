// Reading the little-endian tokens, lengths and items of a game resource in
// guest memory.
//
// Resources come from the game's archives and are not trusted. A loader that
// knows where its resource ends sets that end, with the resource's name, as
// the current bound while it parses; every read made inside that time, also
// by game functions whose guest signature carries only a cursor, stays within
// it, and a read that would pass the end ends the game naming the resource.
// With no bound set, resources are read as the game read them.
#pragma once

#include <cstdint>
#include <optional>

#include "game/registry/registry.h"

struct ResourceBound {
  std::uint32_t end;   // guest address of the first byte after the resource
  std::uint32_t name;  // guest address of the resource's name text
};

// Makes `bound` the current bound for the object's lifetime; the bound that
// was current before comes back afterwards.
class ScopedResourceBound {
 public:
  explicit ScopedResourceBound(ResourceBound bound);
  ~ScopedResourceBound();
  ScopedResourceBound(const ScopedResourceBound&) = delete;
  ScopedResourceBound& operator=(const ScopedResourceBound&) = delete;

 private:
  std::optional<ResourceBound> outer_;
};

std::optional<ResourceBound> current_resource_bound();

// Ends the game naming the resource unless the `bytes` bytes from `address`
// lie before the current bound's end. `reader` is the game function that
// reads them. Nothing is checked while no bound is set.
void require_resource_bytes(std::uint32_t address, std::uint64_t bytes, GameFn reader);

// A cursor over a resource on behalf of the game function `reader`.
class TokenReader {
 public:
  TokenReader(std::uint32_t position, GameFn reader) : position_(position), reader_(reader) {}

  std::uint32_t position() const { return position_; }
  // Goes on from where a nested parse left the stream.
  void move_to(std::uint32_t position) { position_ = position; }

  std::int8_t signed_byte();
  std::uint16_t word();
  std::uint16_t peek_word() const;
  // A signed 16-bit byte count.
  std::int16_t length() { return static_cast<std::int16_t>(word()); }

  // Steps over `bytes` bytes (a length read from the resource) and returns
  // the address of the first. Under a bound the bytes must lie inside the
  // resource, so a negative count is malformed; without one the game's
  // reading is kept and a negative count steps back.
  std::uint32_t take(std::int32_t bytes);

 private:
  void require(std::uint64_t bytes) const { require_resource_bytes(position_, bytes, reader_); }

  std::uint32_t position_;
  GameFn reader_;
};
