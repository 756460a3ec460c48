#include <array>

#include "game/binding/game_function.h"
#include "game/resources/loose_files.h"
#include "game/resources/resource_bindings.h"
#include "game/resources/resource_set.h"
#include "game/resources/zip_extraction.h"

namespace {

constexpr std::array kArchiveBindings = {
    GameBinding{GameFn::zip_extract_member, &game_function<&zip_extract_member>},
    GameBinding{GameFn::zip_fill_input, &game_function<&zip_fill_input>},
    GameBinding{GameFn::zip_flush_output, &game_function<&zip_flush_output>},
    GameBinding{GameFn::resource_name_hash, &game_function<&resource_name_hash>},
    GameBinding{GameFn::resource_find_entry, &game_function<&resource_find_entry>},
    GameBinding{GameFn::copy_resource_directory, &game_function<&copy_resource_directory>},
    GameBinding{GameFn::resource_add_entry, &game_function<&resource_add_entry>},
    GameBinding{GameFn::resource_register_loose_file,
                &game_function<&resource_register_loose_file>},
    GameBinding{GameFn::loose_file_path, &game_function<&loose_file_path>},
    GameBinding{GameFn::set_resource_directory, &game_function<&set_resource_directory>},
    GameBinding{GameFn::resource_exists, &game_function<&resource_exists>},
};

}  // namespace

std::span<const GameBinding> archive_bindings() { return kArchiveBindings; }
