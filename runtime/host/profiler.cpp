/*
 * Samples where one thread is executing from a second, detached thread and counts the places in a
 * ProfileTable. rt_start_profiler must be called on the thread to be sampled, because it captures
 * the current one; it then hands a heap-allocated sampler to the new thread. That thread loops
 * between taking a sample and rewriting the whole output file.
 */
#include "runtime/host/profiler.h"

#include <chrono>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <utility>

#include "runtime/machine/log.h"
#include "runtime/platform/environment.h"
#include "runtime/platform/file_replacement.h"
#include "runtime/platform/module_path.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kSamplePeriod = 1ms;
constexpr auto kAnswerBound = 2ms;
constexpr auto kRewritePeriod = 2000ms;
constexpr const char* kOutputName = "prof.txt";

// The profiler thread: it runs until the process ends.
void rt_profiler_thread(ProfileSampler* sampler) {
  // Text that is not a number gives 0 from atoi, which means no delay.
  if (const auto after = env_value("MX_PROF_AFTER"))
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(after->c_str())));
  static const std::atomic<bool> kNever{false};
  sampler->run(kNever);
}

}  // namespace

ProfileSampler::ProfileSampler(SampledThread target, std::uintptr_t load_address,
                               std::string output_path)
    : sampler_(target), load_address_(load_address), output_path_(std::move(output_path)) {}

void ProfileSampler::run(const std::atomic<bool>& stop) {
  // Counting from the loop's start means that the first file appears only after more than 2000 ms;
  // samples taken since the last rewrite are not in the file when the process ends.
  auto written = std::chrono::steady_clock::now();
  while (!stop.load(std::memory_order_relaxed)) {
    const auto now = std::chrono::steady_clock::now();
    if (now - written > kRewritePeriod) {
      written = now;
      replace_file(output_path_, table_.text());
    }
    std::this_thread::sleep_for(kSamplePeriod);
    // With a load address of 0x400000, a sample at 0x401234 is counted under 0x1234.
    if (const auto where = sampler_.sample(kAnswerBound))
      table_.record(static_cast<std::uint32_t>(*where - load_address_));
  }
}

void rt_start_profiler() {
  if (!env_is_set("MX_PROF")) return;
  if (!install_sampling_signal()) {
    rt_log_printf("prof: the sampling signal is taken\n");
    return;
  }
  // Lives as long as the process, like its thread.
  auto* sampler = new ProfileSampler(SampledThread::current(),
                                     reinterpret_cast<std::uintptr_t>(executable_base()),
                                     kOutputName);
  try {
    std::thread(&rt_profiler_thread, sampler).detach();
  } catch (const std::system_error&) {
    // The thread never started, so the sampler still belongs to this function.
    delete sampler;
    rt_log_printf("prof: cannot start the profiler thread\n");
    return;
  }
  rt_log_printf("prof: sampling the game thread\n");
}
