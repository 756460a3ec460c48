// Whether a plain file of the installation directory opens, outside the
// resource set (the saved-game check).
#pragma once

#include <cstdint>

// 1 when the file opens (it is closed again at once), else 0.
std::uint8_t file_exists(std::uint32_t name);
