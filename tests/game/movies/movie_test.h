// A guest machine laid out for the movie output and decoder: the heap served
// by the guarded heap fake, descriptors made and freed by the movie output
// fakes, and the game data the decoder reads (sub-block tables in Z order,
// kind tables, bytes per pixel).
#pragma once

#include <cstdint>
#include <vector>

#include "game/movies/movie_records.h"
#include "tests/game/support/game_function_fakes.h"
#include "tests/game/support/movie_code_streams.h"
#include "tests/game/support/movie_output_fakes.h"
#include "tests/support/guest_machine_test.h"

// The base of the buffer that a `DescriptorEntry` names.
inline std::uint32_t descriptor_base(std::uint32_t entry) {
  return DescriptorEntry(entry).base().get();
}

class MovieTest : public GuestMachineTest {
 public:
  static constexpr std::uint32_t kHeader = 0x00700000;
  static constexpr std::uint32_t kPalette = 0x00700100;
  static constexpr std::uint32_t kFrameData = 0x00710000;

 protected:
  void SetUp() override;
  void TearDown() override;

  // A header for a 320 x 200 movie on a 320 x 200 screen: `colour` or grey,
  // `format` the pixel format.
  static MovieDecodeHeader poke_header(bool colour, std::uint16_t format);
  // movie_output_open of the header at kHeader.
  static std::int32_t open_output();
  // A movie opened for decoding: colour into 16-bit pixels, or grey.
  void open_decoding(bool colour);

  // Puts the frame at kFrameData as the current frame, its chunk ending
  // right after it, and decodes it.
  static void decode(const MovieBytes& frame);
  // The same with the chunk ending `chunk_bytes` after the frame's start.
  static void decode(const MovieBytes& frame, std::uint32_t chunk_bytes);
  // Puts the frame in place as decode() does, without decoding it.
  static void place_frame(const MovieBytes& frame, std::uint32_t chunk_bytes);

 private:
  GameFunctionFakes fakes_;
};
