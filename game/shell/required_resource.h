// Loading a resource that the game cannot do without: one that does not load
// ends the game with a message that names it.
#pragma once

#include <cstdint>

#include "game/registry/registry.h"

// `load_resource`(name, size address); when that gives no block, two debug
// lines and `fatal_error` with exit code 1 and the message "Cannot load
// resource <name>". `caller` is the game function that needs the resource.
std::uint32_t load_required_resource(GameFn caller, std::uint32_t name,
                                     std::uint32_t size_address);

// The same end for a resource that cannot be opened or read by any means.
[[noreturn]] void fail_required_resource(GameFn caller, std::uint32_t name);
