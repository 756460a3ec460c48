/*
 * Answers the DOS date and time calls by reading the host's clock, converting it to local time and
 * writing the fields into the emulated registers.
 */
#include "runtime/machine/dos_clock_services.h"

#include <ctime>

#include "runtime/machine/cpu_state.h"

namespace {

constexpr std::uint8_t kDateRefused = 0xFF;
constexpr long kNanosecondsPerHundredth = 10'000'000;

std::tm local_time(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  return local;
}

}  // namespace

void dos_get_date() {
  const std::tm today = local_time(std::time(nullptr));
  // tm_year counts from 1900 and tm_mon from 0, so 99 and 11 go out as 1999 and 12.
  set_low_word(g_cpu.ecx, static_cast<std::uint16_t>(today.tm_year + 1900));
  set_high_byte(g_cpu.edx, static_cast<std::uint8_t>(today.tm_mon + 1));
  set_low_byte(g_cpu.edx, static_cast<std::uint8_t>(today.tm_mday));
  set_low_byte(g_cpu.eax, static_cast<std::uint8_t>(today.tm_wday));
}

// The host clock is never changed.
void dos_set_date() { set_low_byte(g_cpu.eax, kDateRefused); }

void dos_get_time() {
  std::timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const std::tm local = local_time(now.tv_sec);
  set_high_byte(g_cpu.ecx, static_cast<std::uint8_t>(local.tm_hour));
  set_low_byte(g_cpu.ecx, static_cast<std::uint8_t>(local.tm_min));
  set_high_byte(g_cpu.edx, static_cast<std::uint8_t>(local.tm_sec));
  // Taken from the same clock reading as the seconds, so the two agree; 250,000,000 nanoseconds
  // give 25, and the result stays within 0 to 99.
  set_low_byte(g_cpu.edx, static_cast<std::uint8_t>(now.tv_nsec / kNanosecondsPerHundredth));
}
