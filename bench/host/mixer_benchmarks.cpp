// The mixer's share of one core: one second of 44.1 kHz stereo output mixed
// from 32 playing voices, beside a plain copy of the same source samples.

#include <benchmark/benchmark.h>

#include "bench/support/ratio_main.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/host/mixer.h"
#include "runtime/host/mixer_state.h"

namespace {

constexpr std::size_t kOutputFrames = 44100;  // one second
constexpr std::size_t kCallbackFrames = 1024;  // the device's buffer
constexpr std::size_t kVoices = 32;

// 16-bit stereo voices at 44100 Hz that loop over one second of samples, so
// that every output frame reads a fresh source frame of every voice.
void start_voices() {
  for (std::size_t v = 0; v < kVoices; ++v) {
    MixerVoice& voice = g_mixer.voices[v];
    voice.clear();
    voice.active = true;
    voice.sixteen_bit = true;
    voice.stereo = true;
    voice.loop = true;
    voice.step = std::uint64_t{1} << 32;
    voice.volume = 0x6000;
    voice.pan = static_cast<std::int32_t>(v * 0x800);
    VoiceBuffer buffer;
    buffer.frame_count = kOutputFrames;
    buffer.data.resize(kOutputFrames * 4);
    for (std::size_t i = 0; i < buffer.data.size(); ++i)
      buffer.data[i] = static_cast<std::uint8_t>(std::rand());
    voice.queue.push_back(std::move(buffer));
  }
}

// Seconds of processor per second of sound.
void report_share_of_real_time(benchmark::State& state) {
  state.counters["share_of_real_time"] = benchmark::Counter(
      static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void MixThirtyTwoVoicesForOneSecond(benchmark::State& state) {
  start_voices();
  std::vector<std::uint8_t> stream(kCallbackFrames * 4);
  for (auto _ : state) {
    for (std::size_t done = 0; done < kOutputFrames; done += kCallbackFrames) {
      const std::size_t frames = std::min(kCallbackFrames, kOutputFrames - done);
      rt_mix_audio(nullptr, stream.data(), static_cast<int>(frames * 4));
      benchmark::DoNotOptimize(stream.data());
    }
  }
  report_share_of_real_time(state);
  rt_stop_all_voices();
}
BENCHMARK(MixThirtyTwoVoicesForOneSecond)->Unit(benchmark::kMillisecond);

void CopyTheSameSamples(benchmark::State& state) {
  start_voices();
  std::vector<std::uint8_t> stream(kCallbackFrames * 4);
  for (auto _ : state) {
    for (std::size_t done = 0; done < kOutputFrames; done += kCallbackFrames) {
      const std::size_t frames = std::min(kCallbackFrames, kOutputFrames - done);
      for (const MixerVoice& voice : g_mixer.voices) {
        std::memcpy(stream.data(), voice.queue.front().data.data() + done * 4, frames * 4);
        benchmark::DoNotOptimize(stream.data());
      }
    }
  }
  report_share_of_real_time(state);
  rt_stop_all_voices();
}
BENCHMARK(CopyTheSameSamples)->Unit(benchmark::kMillisecond);

}  // namespace

MERIX_BENCHMARK_MAIN_WITH_REFERENCE("CopyTheSameSamples")
