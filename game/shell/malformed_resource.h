// The end of the game when a resource read from the game's archives breaks
// its own format: a length or an item that runs past the resource's end.
#pragma once

#include <cstdint>

#include "game/registry/registry.h"

// Prints two debug lines (the message with the guest address of the read that
// would pass the end, and which game function read it) and calls
// `fatal_error` with exit code 1 and the message "Malformed resource <name>";
// does not come back. `resource_name` is the guest address of the resource's
// name text (0: none known).
[[noreturn]] void fail_malformed_resource(GameFn reader, std::uint32_t resource_name,
                                          std::uint32_t address);
