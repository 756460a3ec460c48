// Keys files as the game writes them, for the tests and the fuzz seeds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Little-endian words as file bytes.
std::string file_words(const std::vector<std::uint32_t>& words);

// The words of a whole file: the magic, the settings detail 1, points 2,
// shading 0x3000 and marker 1, command c bound to 0x2000 + 0x100 * c, and the
// magic again.
std::vector<std::uint32_t> complete_file_words();
