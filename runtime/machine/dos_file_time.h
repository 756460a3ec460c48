// The packed DOS forms of a file's time of last write, as directory entries,
// find results and the file date service hand them out.
#pragma once

#include <cstdint>
#include <ctime>

struct DosFileTime {
  std::uint16_t time;  // hours << 11 | minutes << 5 | seconds / 2
  std::uint16_t date;  // (year - 1980) << 9 | month << 5 | day
};

// A host time stamp in local time. Years outside the DOS range 1980..2107
// are held at its ends.
DosFileTime dos_file_time(std::time_t stamp);
