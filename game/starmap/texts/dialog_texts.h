// The texts that describe the world's records in its dialogs: each builder
// assembles a record's description in the world text buffer from texts of
// the game's data, numbers of the record and choices drawn from its seed,
// wraps it to a width and hangs the lines on the record (+24), where they
// stay until `free_dialog_text`. A record that has its lines already is left
// alone. Texts stop at the buffer's 2999 characters.
#pragma once

#include <cstdint>

#include "game/crt/bounded_text.h"

// The world text buffer: the 3000-byte block of the world module that the
// builders, and the place panel, assemble their texts in.
BoundedText world_text_buffer();

// Game functions (arguments and results as the guest sees them). The font
// value is handed on to the word wrap, the width is the lines' width in
// pixels, and the tag is kept in a word of the world module.

// A `CellObject`: its name, the texts of its kind and its quantity.
void build_dialog_text_numbers(std::uint32_t object, std::uint32_t font, std::uint32_t width,
                               std::uint32_t tag);
// A planet of `parent` whose place is surveyed: the parent's override text
// when its digit names this planet and the place is named, else the text of
// the planet's kind.
void build_dialog_text_checked(std::uint32_t unused_first, std::uint32_t parent,
                               std::uint32_t planet, std::uint32_t unused_fourth,
                               std::uint32_t font, std::uint32_t width, std::uint32_t tag);
// A `MoonRecord`: its label between two texts.
void build_dialog_text_pair(std::uint32_t moon, std::uint32_t font, std::uint32_t width,
                            std::uint32_t tag);
// A `SystemFeature`: the parent system's 'm' override text while its place is
// named, else the feature's kind and an ending by kind and place.
void build_dialog_text_table(std::uint32_t feature, std::uint32_t font, std::uint32_t width,
                             std::uint32_t tag, std::uint32_t parent);
// A `SystemEntry`: class, values, and by its place's flags its planets and
// marks (generating its bodies for the count and freeing them again).
void build_dialog_text_listed(std::uint32_t system, std::uint32_t list_argument, std::uint32_t font,
                              std::uint32_t width, std::uint32_t tag);
