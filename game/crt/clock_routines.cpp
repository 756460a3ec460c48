/*
 * Turns DOS dates and times into seconds since 1970 and waits on the host clock. The live clock
 * and packed stamps both end in `calendar_seconds`, which does the day arithmetic. The two waits
 * turn their length into an end time and share one loop.
 */
#include "game/crt/clock_routines.h"

#include <chrono>
#include <thread>

#include "game/crt/services.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "runtime/platform/host_clock.h"

namespace {

constexpr std::uint32_t kGetDate = 0x2A00;
constexpr std::uint32_t kGetTime = 0x2C00;
constexpr std::int64_t kSecondsPerDay = 86400;

// An end already reached, as with a delay of 0, returns without a poll or a sleep.
void wait_until(std::uint64_t end) {
  while (host_clock().milliseconds() < end) {
    if (g_poll_flag.load(std::memory_order_relaxed) != 0) rt_poll_timer_and_input();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace

std::int32_t calendar_seconds(unsigned year, unsigned month, unsigned day, unsigned hours,
                              unsigned minutes, unsigned seconds) {
  const std::chrono::year_month_day date{std::chrono::year{static_cast<int>(year)},
                                         std::chrono::month{month}, std::chrono::day{day}};
  // `sys_days` counts whole days from the start of 1970, so the second day of that year gives 1
  // and adds 86400 seconds.
  const std::int64_t days = std::chrono::sys_days{date}.time_since_epoch().count();
  const std::int64_t total = days * kSecondsPerDay +
                             std::int64_t{hours} * 3600 + minutes * 60 + seconds;
  return static_cast<std::int32_t>(total);
}

// The date word 0x2821 splits into 20, 1 and 1: the first of January 2000. Seconds are stored
// halved, hence the doubling.
std::int32_t dos_stamp_seconds(std::uint16_t time, std::uint16_t date) {
  return calendar_seconds(1980 + (date >> 9), (date >> 5) & 0xF, date & 0x1F, time >> 11,
                          (time >> 5) & 0x3F, (time & 0x1F) * 2);
}

// The date is read again after the time, so a day that ends between the two
// calls does not join the old date to the new day's time.
std::int32_t crt_time(std::uint32_t t) {
  ServiceRegisters date{.eax = kGetDate};
  ServiceRegisters time{.eax = kGetTime};
  ServiceRegisters date_after{.eax = kGetDate};
  crt_dos_service(date);
  crt_dos_service(time);
  crt_dos_service(date_after);
  if (low_word(date_after.ecx) != low_word(date.ecx) ||
      low_word(date_after.edx) != low_word(date.edx)) {
    date = date_after;
    // The first time may belong to either side of midnight, so it is read anew to match the later
    // date.
    time = {.eax = kGetTime};
    crt_dos_service(time);
  }
  const std::int32_t now =
      calendar_seconds(low_word(date.ecx), high_byte(date.edx), low_byte(date.edx),
                       high_byte(time.ecx), low_byte(time.ecx), high_byte(time.edx));
  if (t != 0) wr32(t, static_cast<std::uint32_t>(now));
  return now;
}

void crt_delay(std::uint32_t milliseconds) {
  wait_until(host_clock().milliseconds() + milliseconds);
}

std::uint32_t crt_sleep(std::uint32_t seconds) {
  // Widened before the multiplication, since 4294968 seconds times 1000 no longer fits 32 bits.
  wait_until(host_clock().milliseconds() + std::uint64_t{seconds} * 1000);
  return 0;
}
