/*
 * Ties the game's function identifiers for archives and resources to their C++ implementations, in
 * one constant table that is handed out as a span. The rows cover little-endian reads, opening,
 * reading and extracting zip members, the resource directory and loose files. `game_function`
 * wraps each implementation, taken as a template argument, into the entry that its row stores.
 */
#include <array>

#include "game/binding/game_function.h"
#include "game/resources/loose_files.h"
#include "game/resources/resource_bindings.h"
#include "game/resources/resource_directory.h"
#include "game/resources/resource_set.h"
#include "game/resources/zip_archive.h"
#include "game/resources/zip_directory_reader.h"
#include "game/resources/zip_extraction.h"

namespace {

// The array's length is deduced from the rows, so adding one needs no count elsewhere. Every row
// has the same type, so the compiler accepts an identifier paired with the wrong function; the two
// names in a row must be kept matching by hand.
constexpr std::array kArchiveBindings = {
    GameBinding{GameFn::read_le16, &game_function<&read_le16>},
    GameBinding{GameFn::read_le32, &game_function<&read_le32>},
    GameBinding{GameFn::archive_reopen_wait, &game_function<&archive_reopen_wait>},
    GameBinding{GameFn::archive_close_handle, &game_function<&archive_close_handle>},
    GameBinding{GameFn::zip_open_archive, &game_function<&zip_open_archive>},
    GameBinding{GameFn::zip_close_archive, &game_function<&zip_close_archive>},
    GameBinding{GameFn::zip_get_central_record, &game_function<&zip_get_central_record>},
    GameBinding{GameFn::zip_extract_member, &game_function<&zip_extract_member>},
    GameBinding{GameFn::zip_fill_input, &game_function<&zip_fill_input>},
    GameBinding{GameFn::zip_flush_output, &game_function<&zip_flush_output>},
    GameBinding{GameFn::zip_read_bytes, &game_function<&zip_read_bytes>},
    GameBinding{GameFn::zip_read_central_record, &game_function<&zip_read_central_record>},
    GameBinding{GameFn::zip_read_field, &game_function<&zip_read_field>},
    GameBinding{GameFn::resource_name_hash, &game_function<&resource_name_hash>},
    GameBinding{GameFn::resource_find_entry, &game_function<&resource_find_entry>},
    GameBinding{GameFn::copy_resource_directory, &game_function<&copy_resource_directory>},
    GameBinding{GameFn::resource_add_entry, &game_function<&resource_add_entry>},
    GameBinding{GameFn::resource_register_loose_file,
                &game_function<&resource_register_loose_file>},
    GameBinding{GameFn::loose_file_path, &game_function<&loose_file_path>},
    GameBinding{GameFn::set_resource_directory, &game_function<&set_resource_directory>},
    GameBinding{GameFn::add_directory_files, &game_function<&add_directory_files>},
    GameBinding{GameFn::add_resource_file, &game_function<&add_resource_file>},
    GameBinding{GameFn::open_resource_archive, &game_function<&open_resource_archive>},
    GameBinding{GameFn::close_resource_set, &game_function<&close_resource_set>},
    GameBinding{GameFn::resource_exists, &game_function<&resource_exists>},
};

}  // namespace

// The span refers to the table without copying it, and stays valid because the table has static
// storage.
std::span<const GameBinding> archive_bindings() { return kArchiveBindings; }
