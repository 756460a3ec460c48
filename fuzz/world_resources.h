// The object world's resources for its fuzz targets: named blobs that the
// game's `load_resource` is served from (the tests' resource blob fakes),
// each followed by an uncommitted guard block, and the check that nothing
// was read there.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// Before each input (after reset_game_machine): no blobs and no loads, no
// list node pool and no loaded object; the fakes are installed at the first
// call.
void reset_world_resources();

// Serves `bytes` as the resource `name`.
void serve_resource(const std::string& name, std::span<const std::uint8_t> bytes);

// Stops the process with a message when something read behind a resource
// that was loaded.
void check_nothing_read_behind_resources();
