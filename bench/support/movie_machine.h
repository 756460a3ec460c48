// A colour movie opened for 16-bit output on a 320 x 200 screen, over the
// test support's heap and descriptor fakes and its decoder data, for the
// movie benchmarks; frames are put in place as the stream control does.
// The guest machine is prepared and the game functions bound beforehand.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "game/binding/game_function.h"
#include "game/movies/movie_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/game_function_fakes.h"
#include "tests/game/support/movie_code_streams.h"
#include "tests/game/support/movie_output_fakes.h"
#include "tests/game/support/shell_heap_fakes.h"

class BenchmarkColourMovie {
 public:
  static constexpr std::uint32_t kHeader = 0x00700000;
  static constexpr std::uint32_t kFrameData = 0x00710000;

  // `bank_routine`: the guest address of the bank-switch routine, or 0.
  explicit BenchmarkColourMovie(std::uint32_t bank_routine = 0) {
    reset_shell_heap_fakes();
    fakes_.install(shell_heap_fake_bindings());
    fakes_.install(GameFn::lock_data_region, &game_function<&accept_region>);
    fakes_.install(GameFn::unlock_data_region, &game_function<&accept_region>);
    fakes_.install(movie_descriptor_fake_bindings());
    poke_movie_decoder_data();
    const MovieDecodeHeader header(kHeader);
    header.colour().set(1);
    header.width().set(320);
    header.height().set(200);
    header.screen_width().set(320);
    header.screen_height().set(200);
    header.pixel_format().set(3);
    header.bank_routine().set(bank_routine);
    if (game_call<GameFn::movie_output_open>(kHeader) != 0) std::abort();
  }
  ~BenchmarkColourMovie() { game_call<GameFn::movie_output_close>(); }
  BenchmarkColourMovie(const BenchmarkColourMovie&) = delete;
  BenchmarkColourMovie& operator=(const BenchmarkColourMovie&) = delete;

  // The frame as the current one, its chunk ending right after it.
  static void place(const MovieBytes& frame) {
    guest_copy_in(kFrameData, frame.data(), frame.size());
    kMovieFrameRecord.data().set(kFrameData);
    current_movie_output().frame().set(kMovieFrameRecord.address());
    g_movie_frame_chunk_end = kFrameData + static_cast<std::uint32_t>(frame.size());
  }

 private:
  static std::uint32_t accept_region(std::uint32_t, std::uint32_t) { return 0; }
  GameFunctionFakes fakes_;
};
