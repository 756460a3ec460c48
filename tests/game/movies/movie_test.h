// A guest machine laid out for the movie output and decoder: the heap served
// by the guarded heap fake, descriptors made and freed through the runtime's
// DPMI service by fakes of the video library's two selector routines, and
// the game data the decoder reads (sub-block tables in Z order, kind tables,
// bytes per pixel).
#pragma once

#include <cstdint>
#include <vector>

#include "game/movies/movie_records.h"
#include "tests/game/support/game_function_fakes.h"
#include "tests/game/support/movie_code_streams.h"
#include "tests/support/guest_machine_test.h"

// The base of the buffer that a `DescriptorEntry` names.
inline std::uint32_t descriptor_base(std::uint32_t entry) { return DescriptorEntry(entry).base().get(); }

// What the selector fakes saw and how they behave.
struct SelectorFakes {
  // The call (counting from 1) of alloc_selectors that fails; 0 = none.
  int failing_call = 0;
  int calls = 0;
  // Selectors freed by free_selectors, in order.
  std::vector<std::uint16_t> freed;
};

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

  // The 6000 entries of the block address table.
  static std::vector<std::uint32_t> block_addresses();

  static SelectorFakes& selectors();

 private:
  GameFunctionFakes fakes_;
};
