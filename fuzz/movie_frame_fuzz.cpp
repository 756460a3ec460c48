// The movie frame decoder on a frame of a movie file, after a valid set-up of
// the movie output: whatever the bytes, decoding ends, no guest byte changes
// outside the plane buffers, the block state map, the motion vector table,
// the decoder's working globals and the `MovieOutput` record, no heap block
// is overrun, and closing the output gives every block back.
// Input: a byte of choices (bit 0 a colour movie, bit 1 the copy value 3,
// bit 2 the first frame of the movie, else one decoded after a key frame),
// then the frame's data, which fills its chunk.

#include <memory>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "game/binding/game_function.h"
#include "game/movies/movie_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/platform/large_stack.h"
#include "tests/game/support/movie_code_streams.h"
#include "tests/game/support/movie_memory_watch.h"
#include "tests/game/support/movie_output_fakes.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

constexpr std::uint32_t kHeader = 0x40000;
constexpr std::uint32_t kPalette = 0x40100;
constexpr std::uint32_t kFrameData = 0x50000;
// The largest chunk a movie file may have.
constexpr std::size_t kChunkBytes = 63488;

void install_fakes() {
  static const auto fakes = [] {
    std::vector<std::unique_ptr<ScopedGameFunction>> installed;
    for (const GameBinding& fake : movie_descriptor_fake_bindings())
      installed.push_back(std::make_unique<ScopedGameFunction>(fake.function, fake.host));
    return installed;
  }();
  g_descriptor_fakes = {};
}

void open_output(bool colour) {
  const MovieDecodeHeader header(kHeader);
  header.colour().set(colour ? 1 : 0);
  header.width().set(320);
  header.height().set(200);
  header.flags().set(colour ? 0 : MovieDecodeHeader::kGreyMovie);
  header.screen_width().set(320);
  header.screen_height().set(200);
  header.pixel_format().set(colour ? 3 : 0);
  header.first_colour().set(16);
  header.palette().set(kPalette);
  if (game_call<GameFn::movie_output_open>(kHeader) != 0) fail("the movie output did not open");
}

// The frame in its chunk as the current frame.
void place(std::span<const std::uint8_t> frame) {
  guest_copy_in(kFrameData, frame.data(), frame.size());
  kMovieFrameRecord.data().set(kFrameData);
  current_movie_output().frame().set(kMovieFrameRecord.address());
  g_movie_frame_chunk_end = kFrameData + static_cast<std::uint32_t>(frame.size());
}

// Decodes the frame in place, watching every byte the decoder does not own.
void decode_watched(std::span<const std::uint8_t> frame) {
  place(frame);
  const MovieMemoryWatch memory(kFrameData, static_cast<std::uint32_t>(frame.size()));
  bool ended = false;
  // Continuations nest a native frame each, as the game's do on its stack.
  if (!run_on_large_stack(
          [&] { ended = ran_to_its_end([] { game_call<GameFn::movie_decode_frame>(); }); }))
    fail("no thread for the decoder");
  if (!ended) fail("the decoder ended the game");
  if (const std::uint32_t stray = memory.first_stray(); stray != 0)
    fail("a write outside the decoder's memory", stray);
  if (!overrun_heap_blocks().empty()) fail("a write outside a heap block");
}

}  // namespace

FUZZ_TARGET(movie_frame_fuzz)(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::span<const std::uint8_t> choice = input.take_bytes(1);
  const std::uint8_t choices = choice.empty() ? 0 : choice[0];
  std::span<const std::uint8_t> frame = input.rest();
  if (frame.size() > kChunkBytes) frame = frame.first(kChunkBytes);

  reset_game_machine();
  use_guarded_heap();
  install_fakes();
  poke_movie_decoder_data();
  const bool colour = (choices & 1) != 0;
  open_output(colour);
  if ((choices & 4) == 0) {
    MovieCodeStream codes;
    codes.skip(colour ? 6000 : 4000);
    place(movie_frame(movie_frame_flags::kKeyFrame, {}, codes.bytes()));
    game_call<GameFn::movie_decode_frame>();
  }
  current_movie_output().copy_value().set((choices & 2) != 0 ? 3 : 2);
  decode_watched(frame);
  game_call<GameFn::movie_output_close>();
  if (!live_heap_blocks().empty()) fail("a block left allocated");
  return 0;
}
