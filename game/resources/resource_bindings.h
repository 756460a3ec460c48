// The game functions of the resource layer, bound in the function table.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

// The archive reader and the resource set.
std::span<const GameBinding> archive_bindings();
// The inflate.
std::span<const GameBinding> inflate_bindings();
// Loading, streams, the preload stream, bundles and file checks.
std::span<const GameBinding> resource_stream_bindings();
