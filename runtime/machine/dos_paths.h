// DOS paths: the canonical form of a path the game passes (drive, current
// directory, upper case, "." and ".." folded) and where it lands on the host.
// Drive C: is the folder `hd` of the game root (read and write), drive D: its
// folder `cd` (the CD, read only); no path reaches outside them. Host names
// are found ignoring case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The fixed buffers of the DOS side: a path that does not fit them is
// refused, never cut into the name of another file or folder.
inline constexpr std::size_t kDosPathMax = 299;
inline constexpr std::size_t kDosComponentMax = 63;
inline constexpr std::size_t kDosComponentCountMax = 32;
inline constexpr std::size_t kHostPathMax = 699;

enum class DosPathStatus { ok, bad_drive, too_long };

struct DosPath {
  unsigned drive = 0;  // 0 is A:
  std::string text;    // C:\DATA\FILE.DAT, or C:\ for the root

  // The path below its drive: \DATA\FILE.DAT, or \ for the root.
  std::string_view without_drive() const { return std::string_view(text).substr(2); }
};

// DOS upper case: ASCII letters only, whatever the host's locale.
char dos_upper(char c);
std::string dos_upper(std::string_view text);

// Builds the canonical form of `text` (see above). A relative path starts at
// the current directory of the drive it names.
DosPathStatus rt_dos_normalize_path(std::string_view text, DosPath& path);

enum class DosPathPlace {
  bad_drive,   // not a drive letter
  too_long,    // does not fit the DOS or host buffers
  not_mapped,  // a drive other than C: and D:, or a D: path that must exist and does not
  hard_disk,   // on C:
  cd,          // on D:
};

struct DosHostPath {
  DosPathPlace place = DosPathPlace::not_mapped;
  DosPath dos;
  std::string host;  // set for hard_disk and cd
};

// Maps a DOS path to its host path. With `must_exist` a D: path must name a
// file or folder of the CD; a C: path maps whether or not it exists.
DosHostPath rt_dos_host_path(std::string_view dos_path, bool must_exist);

// Whether a DOS path names an existing file or folder on C: or D:; its host
// path goes to `host`.
bool rt_dos_path_exists(std::string_view dos_path, std::string& host);

// The NUL-terminated path at a guest address, taken up to kDosPathMax + 1
// characters so that a longer one is seen as too long.
std::string rt_read_guest_path(std::uint32_t address);

// The path argument of a service, at DS:EDX.
std::string rt_read_guest_path_at_ds_edx();
