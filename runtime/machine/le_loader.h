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
  int read_error = 0;  // after a refusal as `unreadable`: the system's error number, or 0
};

// What became of a load: `ok`, or why the file was refused.
enum class LeLoadStatus {
  ok,
  missing,     // nothing at the path
  unreadable,  // something there that cannot be read as a file
  empty,       // a file without a byte
  foreign,     // no LE executable behind its MZ and bound-extender headers
  truncated,   // its headers place parts of it past the end of the file
  damaged,     // its headers contradict one another or the guest address space
  no_memory,   // the guest memory for its objects cannot be committed
};

// What is wrong with a file of a refusing status and what to do, in words
// that follow its name ("/x/MERIX.OVL is cut short: ..."); for `unreadable`
// with the system's reason for `read_error` (0: it is no plain file). Empty
// for `ok`.
std::string le_load_fault(LeLoadStatus status, int read_error);

// Places the executable's objects in guest memory, copies their pages and
// applies the internal fixups, and fills `result`; or refuses a file that
// cannot be read or is not a well-formed executable, saying why. The file is
// untrusted: every offset, count and size is checked, and the whole image is
// checked before anything is written, so a refused file leaves guest memory
// and `result` as they were, but for the read error of a file that cannot be
// read. Logs nothing but the fixup types it ignores.
LeLoadStatus rt_load_le_image(const std::string& host_path, LeLoadResult& result);
