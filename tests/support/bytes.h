// A run of bytes, as the tests' builders make files and data.
#pragma once

#include <cstdint>
#include <vector>

using Bytes = std::vector<std::uint8_t>;
