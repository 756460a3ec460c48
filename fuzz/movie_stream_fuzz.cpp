// A movie file opened and played to its end by the stream control, over the
// real file reader and movie sound, with the movie output and the sound
// driver faked and the file served by the resource stream fakes: whatever
// the bytes, the open answers, the movie ends, no heap block is overrun, low
// guest memory stays as it was, and the close gives every block and stream
// back.
// Input: a byte of choices (bit 0 a sound device and sound wanted, bit 1 a
// 16-bit driver), then the movie file.

#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "game/binding/game_function.h"
#include "game/movies/movie_records.h"
#include "game/movies/movie_sound.h"
#include "game/movies/stream_control.h"
#include "game/records/game_clock.h"
#include "game/sound/sound_setup.h"
#include "game/sound/voice_slots.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/support/memory_resources.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

constexpr std::uint32_t kModeAddress = 0x40000;
constexpr std::uint32_t kLowMemoryBytes = 0x10000;
// A movie may be long (a chunk may hold 65535 records of no length): the run
// stops after this many steps without a finding. Steps in a row that
// neither show a frame nor read the file are a hang.
constexpr int kMostSteps = 20000;
constexpr int kMostIdleSteps = 100;

std::uint32_t g_played = 0;

void install_fakes() {
  static const auto recorder = [] {
    auto fakes = std::make_unique<GameCallRecorder>();
    const auto answer = [](std::uint32_t value) {
      return [value](const RecordedCall&) { return value; };
    };
    fakes->fake(GameFn::movie_output_open, 1, answer(0));
    fakes->fake(GameFn::movie_output_close, 0);
    fakes->fake(GameFn::movie_output_frame, 2, answer(0));
    fakes->fake(GameFn::call_frame_output_routine, 0);
    fakes->fake(GameFn::unlock_movie_code, 0);
    fakes->fake(GameFn::rt_sos_start_sample, 3, answer(0x20));
    fakes->fake(GameFn::rt_sos_stop_sample, 2);
    fakes->fake(GameFn::rt_sos_continue_sample, 4);
    fakes->fake(GameFn::rt_sos_get_sample_position, 2,
                [](const RecordedCall&) { return g_played; });
    static GameFunctionFakes streams;
    streams.install(memory_resource_bindings());
    return fakes;
  }();
  recorder->clear();
}

void poke_mode(bool sound) {
  const MovieVideoMode mode(kModeAddress);
  mode.mode_kind().set(2);
  mode.screen_width().set(320);
  mode.screen_height().set(200);
  mode.line_bytes().set(320);
  mode.bits_per_pixel().set(8);
  mode.sound_wanted().set(sound ? 1 : 0);
}

}  // namespace

FUZZ_TARGET(movie_stream_fuzz)(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::span<const std::uint8_t> choice = input.take_bytes(1);
  const std::uint8_t choices = choice.empty() ? 0 : choice[0];
  const std::span<const std::uint8_t> file = input.rest();

  reset_game_machine();
  use_guarded_heap();
  install_fakes();
  g_memory_resources = {};
  g_memory_resources.members["MOVIE.FVF"] = Bytes(file.begin(), file.end());
  g_played = 0;
  const bool sound = (choices & 1) != 0;
  wr32(kSoundDevice, sound ? 0xE016 : 0);
  kDriverCapabilities.bits_per_sample().set((choices & 2) != 0 ? 16 : 8);
  poke_mode(sound);
  const std::uint32_t name = guest_text_copy("MOVIE.FVF");
  const std::vector<std::uint8_t> low(guest_ptr(0), guest_ptr(kLowMemoryBytes));

  if (game_call<GameFn::movie_mode_prepare>(kModeAddress) != 0) fail("no window routine");
  game_call<GameFn::movie_open>(name, kModeAddress);
  int idle = 0;
  auto progress = std::tuple{kMovieFrameIndex.get(), kChunkReadDone.get(), kChunkReading.get(), 0u};
  for (int steps = 0; steps < kMostSteps && game_call<GameFn::movie_step>() == 0; ++steps) {
    const auto now = std::tuple{kMovieFrameIndex.get(), kChunkReadDone.get(), kChunkReading.get(),
                                open_movie_player().write_slot().get()};
    idle = now == progress ? idle + 1 : 0;
    if (idle > kMostIdleSteps) fail("the movie stalled");
    progress = now;
    wr32(kGameClock, game_clock() + 20);
    g_played += 1500;
    if (kMovieSoundPieces.get() != 0) game_call<GameFn::movie_sound_callback>();
  }
  game_call<GameFn::movie_close>();

  if (!overrun_heap_blocks().empty()) fail("a write outside a heap block");
  if (!live_heap_blocks().empty()) fail("a block left allocated");
  for (const MemoryResources::Slot& slot : g_memory_resources.slots)
    if (slot.open) fail("a stream left open");
  if (!std::equal(low.begin(), low.end(), guest_ptr(0))) fail("a write to low guest memory");
  return 0;
}
