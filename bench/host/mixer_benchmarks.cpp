// The mixer's share of one core: one second of 44.1 kHz stereo output mixed
// from 32 playing voices, played at their own rate or resampled, beside a
// plain copy of the same source samples.

#include <benchmark/benchmark.h>

#include "bench/support/ratio_main.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "runtime/host/mixer.h"
#include "runtime/host/mixer_state.h"

namespace {

constexpr std::size_t kOutputFrames = 44100;  // one second
constexpr std::size_t kCallbackFrames = 1024;  // the device's buffer
constexpr std::size_t kVoices = 32;

constexpr std::uint64_t kSameRate = std::uint64_t{1} << 32;  // 32.32 source frames per frame

// Source frames per output frame of the resampled voices: 22050, 11025 and
// 32000 Hz samples, and a 44100 Hz sample raised by half.
constexpr std::uint64_t kResamplingSteps[] = {kSameRate / 2, kSameRate / 4,
                                              kSameRate * 32000 / 44100, kSameRate * 3 / 2};

// 16-bit stereo voices that loop over 44100 frames of samples, each played
// at the step `step_of` gives it; at the same rate every output frame reads a
// fresh source frame of every voice.
template <typename StepOf>
void start_voices(StepOf step_of) {
  for (std::size_t v = 0; v < kVoices; ++v) {
    MixerVoice& voice = g_mixer.voices[v];
    voice.clear();
    voice.active = true;
    voice.sixteen_bit = true;
    voice.stereo = true;
    voice.loop = true;
    voice.step = step_of(v);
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

void start_voices_at_their_own_rate() {
  start_voices([](std::size_t) { return kSameRate; });
}

// Seconds of processor per second of sound.
void report_share_of_real_time(benchmark::State& state) {
  state.counters["share_of_real_time"] = benchmark::Counter(
      static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void mix_one_second_per_iteration(benchmark::State& state) {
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

void MixThirtyTwoVoicesForOneSecond(benchmark::State& state) {
  start_voices_at_their_own_rate();
  mix_one_second_per_iteration(state);
}
BENCHMARK(MixThirtyTwoVoicesForOneSecond)->Unit(benchmark::kMillisecond);

void MixThirtyTwoResamplingVoicesForOneSecond(benchmark::State& state) {
  start_voices([](std::size_t v) { return kResamplingSteps[v % std::size(kResamplingSteps)]; });
  mix_one_second_per_iteration(state);
}
BENCHMARK(MixThirtyTwoResamplingVoicesForOneSecond)->Unit(benchmark::kMillisecond);

void CopyTheSameSamples(benchmark::State& state) {
  start_voices_at_their_own_rate();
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
