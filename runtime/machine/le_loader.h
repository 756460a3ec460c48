// Loader of the game's DOS executable: a Linear Executable behind one or more
// MZ stubs (a bound-extender "BW" header may stand between).
#pragma once

#include <array>
#include <cstdint>
#include <string>

inline constexpr std::size_t kLeMaxPlacedObjects = 7;
// The object-table flag of an object that holds code.
inline constexpr std::uint32_t kLeExecutableObject = 0x4;

struct LeLoadResult {
  std::uint32_t entry = 0;  // base of the initial-EIP object + initial EIP
  std::uint32_t stack = 0;  // base of the initial-ESP object + initial ESP
  std::array<std::uint32_t, 8> bases{};  // objects 1 to 8; only placed ones are written
  std::array<std::uint32_t, 8> sizes{};
  std::array<std::uint32_t, 8> flags{};  // the object table's flags (4: executable)
  std::uint32_t object_count = 0;  // as the header declares
};

// Places the executable's objects in guest memory, copies their pages and
// applies the internal fixups. Returns 1 with `result` filled, or 0 for a
// file that cannot be read or is not a well-formed executable (the file is
// untrusted: every offset, count and size is checked, and the whole image is
// checked before anything is written, so a refused file leaves guest memory
// and `result` as they were). Logs nothing but the fixup types it ignores.
int rt_load_le_image(const std::string& host_path, LeLoadResult& result);
