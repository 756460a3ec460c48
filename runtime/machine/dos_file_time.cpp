/*
 * Converts a host time stamp to local time and packs it into the two 16-bit DOS fields.
 */
#include "runtime/machine/dos_file_time.h"

#include <algorithm>

namespace {

constexpr int kFirstYear = 1980;
constexpr int kLastYear = kFirstYear + 127;

}  // namespace

DosFileTime dos_file_time(std::time_t stamp) {
  std::tm local{};
  localtime_r(&stamp, &local);
  const int year = local.tm_year + 1900;
  if (year < kFirstYear) return {0, (1 << 5) | 1};  // 1 January 1980, midnight
  if (year > kLastYear) return {(23 << 11) | (59 << 5) | 29, (127 << 9) | (12 << 5) | 31};
  // The cap keeps a leap second, 60, from packing as 30. For 13:45:30 the parts are 26624, 1440
  // and 15, together 0x6DAF.
  const unsigned time = static_cast<unsigned>(local.tm_hour << 11 | local.tm_min << 5 |
                                              std::min(local.tm_sec, 59) / 2);
  const unsigned date = static_cast<unsigned>((year - kFirstYear) << 9 |
                                              (local.tm_mon + 1) << 5 | local.tm_mday);
  return {static_cast<std::uint16_t>(time), static_cast<std::uint16_t>(date)};
}
