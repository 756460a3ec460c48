/*
 * Runs the debugging actions that environment variables turn on, each checked against the
 * millisecond the poll passes in. A run first arms the write watch if its time has come, then
 * writes the register dump and the statistics line when their switches are due. The switches and
 * the watch keep what they read at their first check, while the memory dump and peek variables are
 * looked up at each register dump.
 */
#include "runtime/machine/poll_diagnostics.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/machine/cpu_state.h"
#include "runtime/machine/dos_file_state.h"
#include "runtime/machine/guest_faults.h"
#include "runtime/machine/guest_heap.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"
#include "runtime/machine/sound_card.h"
#include "runtime/platform/environment.h"
#include "runtime/platform/module_path.h"

namespace {

constexpr const char* kMemoryDumpPath = "build/mem.bin";
constexpr std::uint64_t kMemoryDumpDefaultLength = 0x10000;
constexpr std::uint64_t kMemoryDumpChunk = 0x10000;
constexpr std::size_t kHeapTextSize = 160;

// MX_DUMPMEM: "address[?length]", both hexadecimal, any one character between.
void write_memory_dump(const std::string& text) {
  char* rest = nullptr;
  const auto address = static_cast<std::uint32_t>(std::strtoul(text.c_str(), &rest, 16));
  std::uint64_t length = kMemoryDumpDefaultLength;
  // strtoul stops at the separator and the length starts one character later: "A0000,100" gives
  // address 0xA0000 and length 0x100. Without a separator the default of 64 KiB stands.
  if (*rest != '\0') length = std::strtoull(rest + 1, nullptr, 16);
  length = guest_length_within(address, length);

  // Opening with "wb" empties the file, so each dump replaces the one before. If it cannot be
  // opened, the dump is skipped without a message.
  std::FILE* file = std::fopen(kMemoryDumpPath, "wb");
  if (file == nullptr) return;
  std::vector<std::uint8_t> chunk(kMemoryDumpChunk);
  for (std::uint64_t done = 0; done < length;) {
    // Copies through one 64 KiB buffer, whatever the length: 0x18000 bytes go out as 0x10000 and
    // then 0x8000.
    const std::uint64_t size = std::min(length - done, kMemoryDumpChunk);
    guest_copy_out(chunk.data(), static_cast<std::uint32_t>(address + done), size);
    std::fwrite(chunk.data(), 1, size, file);
    done += size;
  }
  std::fclose(file);
}

// MX_PEEK: hexadecimal addresses, any one character between two.
void log_peeked_words(const std::string& text) {
  const char* p = text.c_str();
  while (*p != '\0') {
    char* rest = nullptr;
    const auto address = static_cast<std::uint32_t>(std::strtoul(p, &rest, 16));
    rt_log_printf("  [%08x]=%08x", address, rd32(address));
    if (*rest == '\0') break;
    // Moves on by at least one character even where strtoul read no digits, so the loop ends on
    // any text. A separator at the end leaves p on the NUL.
    p = rest + 1;
  }
}

void log_dump(const void* caller) {
  const GuestCpuState& c = g_cpu;
  rt_log_printf(
      "dump: eax=%08x ebx=%08x ecx=%08x edx=%08x esi=%08x edi=%08x ebp=%08x esp=%08x "
      "host %p base %p\n",
      c.eax, c.ebx, c.ecx, c.edx, c.esi, c.edi, c.ebp, c.esp, caller, executable_base());
  rt_log_backtrace("dump");
  if (const auto memory = env_value("MX_DUMPMEM")) write_memory_dump(*memory);
  if (const auto peek = env_value("MX_PEEK")) log_peeked_words(*peek);
  rt_log_printf("\n");
}

}  // namespace

bool PeriodicSwitch::due(std::uint64_t now_ms) {
  if (!ready(now_ms)) return false;
  // Counts from now, not from the missed time, so a late poll does not cause a burst: with a
  // period of 1000 due at 3000, a poll at 3400 sets 4400.
  restart(now_ms);
  return true;
}

bool PeriodicSwitch::ready(std::uint64_t now_ms) {
  if (period_ < 0) {
    const auto text = env_value(variable_);
    // Text that is not a number parses as 0, which is off like a negative value.
    period_ = text ? std::max<std::int64_t>(std::strtoll(text->c_str(), nullptr, 10), 0) : 0;
  }
  // next_ starts at 0, so a switch that is on fires at its first check.
  return period_ != 0 && now_ms >= next_;
}

void PeriodicSwitch::restart(std::uint64_t now_ms) {
  next_ = now_ms + static_cast<std::uint64_t>(period_);
}

void log_statistics_line(std::uint64_t now_ms) {
  char heap[kHeapTextSize];
  rt_heap_stats_text(heap, sizeof heap);
  rt_log_printf("stats t=%llu %s files %d voices %d\n", static_cast<unsigned long long>(now_ms),
                heap, rt_dos_open_file_count(), g_sound_card.active_voices());
}

void PollDiagnostics::run(std::uint64_t now_ms, const void* caller) {
  arm_watch_when_due(now_ms);
  if (dump_.due(now_ms)) log_dump(caller);
  if (statistics_.due(now_ms)) log_statistics_(now_ms);
}

void PollDiagnostics::arm_watch_when_due(std::uint64_t now_ms) {
  if (watch_ == WatchTime::unread) {
    const auto at = env_value("MX_WATCH_AT");
    watch_ = at ? WatchTime::waiting : WatchTime::off;
    if (at) watch_at_ms_ = static_cast<std::uint64_t>(std::max(std::atoll(at->c_str()), 0LL));
  }
  if (watch_ != WatchTime::waiting || now_ms < watch_at_ms_) return;
  // Leaving the waiting state makes this happen once per object.
  watch_ = WatchTime::armed;
  rt_arm_watch();
}
