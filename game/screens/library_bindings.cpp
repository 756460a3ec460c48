/*
 * Ties the library's game function identifiers to the C++ functions that carry them out and hands
 * the table out as a span. The library modules call one another through such identifiers with
 * game_call, not directly, so each row decides which code an identifier stands for.
 */
#include <array>

#include "game/binding/game_function.h"
#include "game/screens/entry_library.h"
#include "game/screens/screens_bindings.h"

namespace {

// Each row names its function twice, as identifier and as address, and the two must agree; two
// functions with the same signature could be swapped here without a compile error. The array takes
// its length from the rows, so a new row needs no count changed.
constexpr std::array kEntryLibraryBindings = {
    GameBinding{GameFn::library_bits_load, &game_function<&library_bits_load>},
    GameBinding{GameFn::library_record_set_hidden, &game_function<&library_record_set_hidden>},
    GameBinding{GameFn::library_entry_set_by_id, &game_function<&library_entry_set_by_id>},
    GameBinding{GameFn::library_entry_clear_by_id, &game_function<&library_entry_clear_by_id>},
    GameBinding{GameFn::library_save_chunk, &game_function<&library_save_chunk>},
    GameBinding{GameFn::library_index_load, &game_function<&library_index_load>},
    GameBinding{GameFn::library_index_free, &game_function<&library_index_free>},
    GameBinding{GameFn::library_index_prepare, &game_function<&library_index_prepare>},
    GameBinding{GameFn::library_slots_reset, &game_function<&library_slots_reset>},
    GameBinding{GameFn::library_record_at, &game_function<&library_record_at>},
    GameBinding{GameFn::library_link_exists, &game_function<&library_link_exists>},
    GameBinding{GameFn::library_link_record_index, &game_function<&library_link_record_index>},
    GameBinding{GameFn::library_link_folder_index, &game_function<&library_link_folder_index>},
    GameBinding{GameFn::library_link_id_of_record, &game_function<&library_link_id_of_record>},
    GameBinding{GameFn::library_entry_file_read, &game_function<&library_entry_file_read>},
    GameBinding{GameFn::library_entry_load_by_id, &game_function<&library_entry_load_by_id>},
    GameBinding{GameFn::library_text_lines_build, &game_function<&library_text_lines_build>},
    GameBinding{GameFn::draw_text_centred, &game_function<&draw_text_centred>},
    GameBinding{GameFn::library_page_wrap_text, &game_function<&library_page_wrap_text>},
    GameBinding{GameFn::library_page_draw, &game_function<&library_page_draw>},
};

}  // namespace

// The span views a constant with static lifetime, so it stays valid for the whole run and nothing
// is copied.
std::span<const GameBinding> entry_library_bindings() { return kEntryLibraryBindings; }
