#include "runtime/host/sos_driver.h"

#include <optional>

#include "runtime/machine/function_table.h"
#include "runtime/host/mixer_state.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/dispatch.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"

// The driver's timer routine reports to each voice's sample callback that its
// buffer runs out, that it looped or that it finished.

namespace {

// Output frames in 0.16 s at 44100 Hz: less than this left in the last
// buffer is the time for the game to queue the next one.
constexpr std::uint64_t kRefillFrames = 7056;
constexpr std::uint32_t kCallbackStackRoom = 76;

struct Report {
  SosAction action;
  std::uint32_t callback;
};

std::uint64_t output_frames_left(const MixerVoice& voice) {
  const std::uint64_t source_left =
      voice.queue.front().frame_count - static_cast<std::uint32_t>(voice.position >> 32);
  return voice.step == 0 ? source_left : (source_left << 32) / voice.step;
}

// What the voice has to tell its callback, if anything; a finished voice is
// freed on the way.
std::optional<SosAction> take_report(MixerVoice& voice) {
  if (voice.finished) {
    voice.queue.clear();
    voice.active = false;
    return SosAction::finished;
  }
  if (voice.looped) {
    voice.looped = false;
    return SosAction::looped;
  }
  if (voice.queue.size() != 1 || voice.end_warned) return std::nullopt;
  const bool at_end = (voice.position >> 32) >= voice.queue.front().frame_count;
  if (!at_end && output_frames_left(voice) >= kRefillFrames) return std::nullopt;
  voice.end_warned = true;
  return SosAction::buffer_running_out;
}

std::optional<Report> report_of(std::uint32_t handle) {
  const MixerLock lock;
  MixerVoice& voice = g_mixer.voices[handle];
  if (!voice.active) return std::nullopt;
  const std::optional<SosAction> action = take_report(voice);
  if (!action) return std::nullopt;
  return Report{*action, voice.callback};
}

// Calls the game's callback as the driver did: callback(driver handle 0,
// action, sample handle) with a far return to the runtime's magic address.
// The game's registers are as they were afterwards; its x87 state stays as
// the callback left it.
void call_sample_callback(const GuestMapEntry& entry, SosAction action, std::uint32_t handle) {
  const GuestCpuState saved = g_cpu;
  g_cpu.esp = (g_cpu.esp & ~3u) - kCallbackStackRoom;
  wr32(g_cpu.esp, 0);
  wr32(g_cpu.esp + 4, static_cast<std::uint32_t>(action));
  wr32(g_cpu.esp + 8, handle);
  g_cpu.esp -= 8;
  wr32(g_cpu.esp + 4, kFlatCodeSelector);
  wr32(g_cpu.esp, kMagicCallbackReturn);
  enter_game_function(entry.function);

  restore_cpu_state_keeping_x87(saved);
}

// Holds the service's busy flag: a timer tick inside a callback that reaches
// the service again returns at once.
class ServiceRun {
 public:
  ServiceRun() { g_mixer.service_busy = true; }
  ~ServiceRun() { g_mixer.service_busy = false; }
  ServiceRun(const ServiceRun&) = delete;
  ServiceRun& operator=(const ServiceRun&) = delete;
};

}  // namespace

void rt_sos_run_sample_callbacks() {
  if (!g_mixer.driver_open || g_mixer.service_busy) return;
  const ServiceRun run;
  for (std::uint32_t handle = 0; handle < kVoiceCount; ++handle) {
    const std::optional<Report> report = report_of(handle);
    if (!report) continue;
    if (sound_log_enabled())
      rt_log_printf("sos cb: h=%d action=%u cb=%08x\n", static_cast<int>(handle),
                    static_cast<unsigned>(report->action), report->callback);
    if (report->callback == 0) continue;
    const GuestMapEntry* entry = rt_find_host_function(report->callback);
    if (entry == nullptr) {
      rt_log_printf("sound: callback to unknown code %08x\n", report->callback);
      continue;
    }
    call_sample_callback(*entry, report->action, handle);
  }
}
