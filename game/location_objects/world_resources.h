// The resources of the object world: their names, made with the library's
// sprintf from format texts of the game's data, and their loading whole.
#pragma once

#include <cstdint>
#include <optional>

#include "game/shell/guest_format.h"

// Resource names are made in buffers of this size.
inline constexpr std::uint32_t kResourceNameBytes = 80;

// sprintf(buffer, format, words...) kept to the name buffer at `buffer`: a
// name that does not fit is cut, and the buffer always holds a terminator.
template <typename... Words>
void format_resource_name(std::uint32_t buffer, std::uint32_t format, Words... words) {
  format_guest_words_into(buffer, kResourceNameBytes, format, words...);
}

// A resource loaded whole: its block and the address behind its last byte.
struct LoadedResource {
  std::uint32_t block;
  std::uint32_t end;
};

// `load_resource` of the resource named by the text at `name`; nothing when
// it is missing or unreadable.
std::optional<LoadedResource> load_world_resource(std::uint32_t name);
