/*
 * Pairs routine identifiers for resource streams, bundles, preloading and file checks with
 * adapters around the native functions that carry them out. The pairs sit in one constant array,
 * and a single accessor hands them out as a span, so its users need none of the headers included
 * here. The same identifiers are what resource_open and its neighbours pass to game_call.
 */
#include <array>

#include "game/binding/game_function.h"
#include "game/resources/file_checks.h"
#include "game/resources/preload_stream.h"
#include "game/resources/resource_bindings.h"
#include "game/resources/resource_bundles.h"
#include "game/resources/resource_loading.h"
#include "game/resources/resource_streams.h"

namespace {

// The array length is deduced from the rows, so a new routine needs a row here and no count to
// update.
constexpr std::array kResourceStreamBindings = {
    GameBinding{GameFn::resource_load_member, &game_function<&resource_load_member>},
    GameBinding{GameFn::stream_open_slot, &game_function<&stream_open_slot>},
    GameBinding{GameFn::stream_close_slot, &game_function<&stream_close_slot>},
    GameBinding{GameFn::stream_seek_slot, &game_function<&stream_seek_slot>},
    GameBinding{GameFn::stream_read_slot, &game_function<&stream_read_slot>},
    GameBinding{GameFn::load_resource, &game_function<&load_resource>},
    GameBinding{GameFn::release_resource, &game_function<&release_resource>},
    GameBinding{GameFn::resource_open, &game_function<&resource_open>},
    GameBinding{GameFn::resource_read, &game_function<&resource_read>},
    GameBinding{GameFn::resource_seek, &game_function<&resource_seek>},
    GameBinding{GameFn::resource_close, &game_function<&resource_close>},
    GameBinding{GameFn::open_preload_resource, &game_function<&open_preload_resource>},
    GameBinding{GameFn::read_preload_chunk, &game_function<&read_preload_chunk>},
    GameBinding{GameFn::close_preload_resource, &game_function<&close_preload_resource>},
    GameBinding{GameFn::load_bundle, &game_function<&load_bundle>},
    GameBinding{GameFn::free_bundle, &game_function<&free_bundle>},
    GameBinding{GameFn::get_bundle_item, &game_function<&get_bundle_item>},
    GameBinding{GameFn::file_exists, &game_function<&file_exists>},
};

}  // namespace

// The span points into an array that lives as long as the program, so a caller may keep it.
std::span<const GameBinding> resource_stream_bindings() { return kResourceStreamBindings; }
