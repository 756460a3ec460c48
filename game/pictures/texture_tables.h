// Model texture tables: files of `TextureEntry` records, loaded for a model,
// shared by name in the texture-table list and attached to the model; each
// entry that names a picture gets it from the picture cache.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Attaches the texture table `name` to `model` (its `TextureEntry` array at
// Model +12): a table already listed gains a user; otherwise the file (the
// model prefix followed by the name, else the bare name) is read into a new
// array that is listed, and each entry that names a picture loads it, the
// model taking the palette of the first picture decoded with one. A file
// that does not open, has another version or is damaged, or a table with
// fewer entries than the model's faces use, ends the game with the
// library's load report.
void model_load_textured(std::uint32_t model, std::uint32_t name);
// Lists the `count` entries at `entries` under `name` with one user; a
// record that cannot be allocated ends the game with the load report.
void texture_table_add(std::uint32_t entries, std::int32_t count, std::uint32_t name);
// The `TextureTable` listed under `name`, or 0.
std::uint32_t model_find_textured(std::uint32_t name);
// Takes one user off the table whose array is `entries`; the last one
// releases its pictures and frees it. An array not listed is left alone.
void texture_table_release(std::uint32_t entries);
// Releases the pictures of the `count` entries and frees the array, which
// no list holds; nothing for 0.
void texture_entries_free(std::uint32_t entries, std::int32_t count);
// Puts the picture of `source` (+0 the `Picture`, +4 its name) into entry
// `index` of the model's texture table, and into the picture cache under
// the name (a picture already cached there gains a user): 0; an entry
// without a picture is left alone: 1.
std::uint32_t model_set_texture_picture(std::uint32_t model, std::uint32_t source,
                                        std::int32_t index);
