// The space screens' per-frame sound service while three channels sound, each
// with ten effects queued behind it: the sound layer's own service (nothing
// active) and one look at each channel, whose sound the layer reports as still
// sounding. Beside it the call of a game function that only returns -1
// through the same function table, the least any call costs.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "bench/support/frame_share_main.h"
#include "bench/support/guest_machine.h"
#include "game/binding/game_function.h"
#include "game/locations/location_bindings.h"
#include "game/shell/node_pool.h"
#include "game/shell/shell_bindings.h"
#include "game/sound/sound_bindings.h"
#include "game/records/sound_entry.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/sound/space_sound_bindings.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kRequestsPerChannel = 10;
constexpr std::uint32_t kSounds = 0x00C00000;
constexpr std::uint32_t kRequests = 0x00C10000;
constexpr std::uint32_t kNodes = 0x00C20000;

std::uint32_t still_sounding(std::uint32_t /*entry*/) { return 1; }

constexpr std::array kSoundingLayer = {
    GameBinding{GameFn::sound_is_playing, &game_function<&still_sounding>},
};

void prepare_machine() {
  prepare_guest_machine();
  install_game_bindings(shell_bindings());
  install_game_bindings(cursor_bindings());
  install_game_bindings(sound_bindings());
  install_game_bindings(space_sound_bindings());
  install_game_bindings(kSoundingLayer);
  wr8(kSoundEffectsOn, 1);
}

// Each channel plays a stream and holds its requests as the list library
// lays out nodes.
void fill_channels() {
  for (std::int32_t n = 0; n < kSoundChannels; ++n) {
    const SoundChannel channel = sound_channel(n);
    channel.sound().set(kSounds + SoundEntry::kHeaderBytes * static_cast<std::uint32_t>(n));
    channel.state().set(kChannelOwnStream);
    channel.group().set(n);
    std::uint32_t head = 0;
    for (std::uint32_t i = 0; i < kRequestsPerChannel; ++i) {
      const std::uint32_t index = static_cast<std::uint32_t>(n) * kRequestsPerChannel + i;
      const SoundRequest request(kRequests + SoundRequest::kBytes * index);
      request.effect().set(static_cast<std::int32_t>(index));
      const std::uint32_t node = kNodes + 16 * index;
      wr32(node + kListNodeData, request.address());
      wr32(node + kListNodeNext, head);
      head = node;
    }
    channel.requests().set(head);
  }
  kPendingChannelRequests.set(kSoundChannels * static_cast<std::int32_t>(kRequestsPerChannel));
}

void EmptyGameCall(benchmark::State& state) {
  prepare_machine();
  for (auto _ : state) benchmark::DoNotOptimize(game_call<GameFn::return_minus_one>());
}
BENCHMARK(EmptyGameCall);

void ServiceOfThreeSoundingChannelsWithTenRequestsEach(benchmark::State& state) {
  prepare_machine();
  fill_channels();
  for (auto _ : state) game_call<GameFn::sound_service_queues>();
  if (kPendingChannelRequests.get() !=
      kSoundChannels * static_cast<std::int32_t>(kRequestsPerChannel))
    state.SkipWithError("a request was taken from a sounding channel");
}
BENCHMARK(ServiceOfThreeSoundingChannelsWithTenRequestsEach);

}  // namespace

MERIX_FRAME_BENCHMARK_MAIN("EmptyGameCall", bench_support::kSpaceFrame)
