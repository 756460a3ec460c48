/*
 * Lays out a guest machine for movie output and decoder tests. SetUp() installs the heap and
 * descriptor fakes and writes the decoder's tables; open_decoding() writes a header and opens the
 * output; decode() then places a frame and runs the decoder on it. The output is opened before
 * that, since place_frame() stores the frame record in the current one. Header, palette and frame
 * sit at fixed guest addresses, so a second call overwrites the first.
 */
#include "tests/game/movies/movie_test.h"

#include "game/binding/game_function.h"
#include "game/movies/decoder_tables.h"
#include "game/movies/movie_output.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/support/shell_heap_fakes.h"

void MovieTest::SetUp() {
  GuestMachineTest::SetUp();
  install_shell_fakes(fakes_);
  reset_shell_heap_fakes(true);
  g_descriptor_fakes = {};
  fakes_.install(movie_descriptor_fake_bindings());
  poke_movie_decoder_data();
  g_movie_frame_chunk_end = 0;
}

void MovieTest::TearDown() {
  // The heap guards are checked while the fakes and the guest memory still exist.
  expect_no_heap_overruns();
  fakes_.clear();
  GuestMachineTest::TearDown();
}

MovieDecodeHeader MovieTest::poke_header(bool colour, std::uint16_t format) {
  const MovieDecodeHeader header(kHeader);
  header.colour().set(colour ? 1 : 0);
  header.width().set(320);
  header.height().set(200);
  header.flags().set(colour ? 0 : MovieDecodeHeader::kGreyMovie);
  header.screen_width().set(320);
  header.screen_height().set(200);
  header.pixel_format().set(format);
  header.first_colour().set(128);
  header.range_size().set(48);
  header.fixed_count().set(31);
  header.palette().set(kPalette);
  header.second_range_first().set(0);
  header.pitch().set(0);
  header.bank_routine().set(0x4E8190);
  // 31 entries of three bytes, matching fixed_count, with values from 0 to 63: entry 1 is 21, 28,
  // 35.
  for (std::uint32_t i = 0; i < 3 * 31; ++i)
    wr8(kPalette + i, static_cast<std::uint8_t>((7 * i) % 64));
  return header;
}

std::int32_t MovieTest::open_output() {
  return static_cast<std::int32_t>(game_call<GameFn::movie_output_open>(kHeader));
}

void MovieTest::open_decoding(bool colour) {
  poke_header(colour, colour ? 3 : 0);
  ASSERT_EQ(open_output(), 0);
}

void MovieTest::decode(const MovieBytes& frame) {
  decode(frame, static_cast<std::uint32_t>(frame.size()));
}

void MovieTest::decode(const MovieBytes& frame, std::uint32_t chunk_bytes) {
  place_frame(frame, chunk_bytes);
  game_call<GameFn::movie_decode_frame>();
}

void MovieTest::place_frame(const MovieBytes& frame, std::uint32_t chunk_bytes) {
  poke_bytes(kFrameData, frame);
  kMovieFrameRecord.data().set(kFrameData);
  current_movie_output().frame().set(kMovieFrameRecord.address());
  g_movie_frame_chunk_end = kFrameData + chunk_bytes;
}
