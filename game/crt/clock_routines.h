// The library's clock: calendar time from the DOS date and time services, and
// waits that keep serving the poll.
//
// Calendar time counts seconds since 1 January 1970 and takes the DOS clock,
// which runs in local time, as it stands: no time zone is applied.
#pragma once

#include <cstdint>

// Seconds since 1970 of a calendar date and time of day.
std::int32_t calendar_seconds(unsigned year, unsigned month, unsigned day, unsigned hours,
                              unsigned minutes, unsigned seconds);
// Seconds since 1970 of a packed DOS time and date word.
std::int32_t dos_stamp_seconds(std::uint16_t time, std::uint16_t date);

// time(&t): the time now, also stored at `t` unless it is 0.
std::int32_t crt_time(std::uint32_t t);
// delay(milliseconds) and sleep(seconds) return once the host clock has moved
// on that far. While they wait they serve the poll whenever its flag is set
// and let the host core rest a millisecond between looks at the clock.
void crt_delay(std::uint32_t milliseconds);
std::uint32_t crt_sleep(std::uint32_t seconds);
