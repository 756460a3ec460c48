// The entry library: the state's hidden bits and saved block, the index that
// the library screen loads and prepares, the links through which other
// modules read records, the text lines of a record, and the page view.
// Game functions (arguments and results as the guest sees them).
#pragma once

#include <cstdint>

// The state and its hidden bit set.
std::uint32_t library_bits_load(std::uint32_t state);
void library_record_set_hidden(std::uint32_t state, std::int16_t index, std::uint8_t flag);
void library_entry_set_by_id(std::uint32_t state, std::int32_t id);
void library_entry_clear_by_id(std::uint32_t state, std::int32_t id);
std::int32_t library_save_chunk(std::uint32_t stream, std::int32_t length);

// The index of a run of the screen.
void library_index_load(std::uint32_t state);
void library_index_free(std::uint32_t state);
void library_index_prepare(std::uint32_t state);
void library_slots_reset(std::uint32_t state, std::uint32_t open_flag, std::uint32_t entry);
std::uint32_t library_record_at(std::uint32_t state, std::int32_t n);

// The links and the reading of single records.
std::uint32_t library_link_exists(std::uint32_t state, std::int32_t id);
std::int32_t library_link_record_index(std::int32_t id);
std::int32_t library_link_folder_index(std::int32_t id);
std::int32_t library_link_id_of_record(std::int32_t index);
std::uint32_t library_entry_file_read(std::uint32_t state, std::int32_t id);
void library_entry_load_by_id(std::uint32_t state, std::int32_t id);
std::uint32_t library_text_lines_build(std::uint32_t state, std::uint32_t record,
                                       std::int32_t width);

// The page.
void draw_text_centred(std::int16_t x, std::int16_t y, std::uint32_t text);
void library_page_wrap_text(std::uint32_t state, std::uint32_t record);
void library_page_draw(std::uint32_t state, std::uint32_t record);
