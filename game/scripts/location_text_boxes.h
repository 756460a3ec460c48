// The numbered text boxes of a location (captions, signs): a text resource
// of entries "box x y width height font @line\r\nline@", comment lines
// beginning with '#', and an optional 0x1A that ends it. A box is a filled
// rectangle with its lines drawn 16 pixels apart.
#pragma once

#include <cstdint>

// The format of the resource's name (two numbers), and of an entry's six
// numbers, in the game's data.
inline constexpr std::uint32_t kTextBoxFileNameFormat = 0x501454;
inline constexpr std::uint32_t kTextBoxNumbersFormat = 0x50147D;
inline constexpr std::uint32_t kTextBoxNameBytes = 80;
inline constexpr std::uint32_t kTextBoxLineBytes = 132;
inline constexpr std::uint32_t kTextBoxFill = 0x80;
inline constexpr std::int32_t kTextBoxLineStep = 16;

// Game function: draws every box numbered `box` of the file named by the
// location number and the second name number.
void draw_location_text_box(std::int32_t location, std::int32_t second_number, std::int32_t box);
