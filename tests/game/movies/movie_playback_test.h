// A guest machine on which movies play for real: movie files are loose files
// of the CD folder read through the resource layer, the heap is guarded, the
// decoder's data is in place, the runtime's sound driver is open with the
// sound layer's globals as its start-up leaves them, and video memory is read
// back through the VGA window. A reference decoder follows every decoded
// frame, so that the picture each shown frame should leave on the screen is
// known.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "tests/game/movies/reference_decoder.h"
#include "tests/game/resources/resource_test.h"
#include "tests/game/support/game_function_fakes.h"
#include "tests/game/support/movie_file_builder.h"
#include "tests/support/video_fixture.h"

// One frame that reached the screen output.
struct PresentedFrame {
  std::int32_t index;
  bool skipped;
  // What the movie's voice had played by then.
  std::uint32_t bytes_played;
};

class MoviePlaybackTest : public ResourceTest {
 protected:
  static constexpr std::uint32_t kSoundBytesPerFrame16 = 2940;
  // Output frames mixed in one pass of a movie, fewer than a movie frame's
  // sound, and the passes after which a movie is taken to hang.
  static constexpr std::size_t kMixFramesPerPass = 512;
  static constexpr std::size_t kMostPasses = 2000;

  void SetUp() override;
  void TearDown() override;

  // `file` as the loose file `name` of the CD folder.
  void serve_movie(std::string_view name, const Bytes& file);
  // A 320 x 200 colour movie of `count` frames drawn at random within the
  // decoder's limits (the first a key frame), two frames a chunk, each frame
  // with a block of 1470 samples when `sound`.
  static MovieFileBuild random_colour_movie(std::uint32_t count, bool sound);
  // The same, grey.
  static MovieFileBuild random_grey_movie(std::uint32_t count);

  // One audio callback of `frames` frames, then a run of the driver's timer
  // routine, which calls the voices' callbacks.
  static void play_sound(std::size_t frames);

  // From now on each shown frame draws the reference decoder's picture, as
  // the screen output draws it, into the expected screen: `height` rows of
  // `pitch` bytes, all 0 at first, the movie at byte `offset`, in 16-bit
  // colour (or 8-bit grey).
  static void expect_pictures(std::uint32_t pitch, std::uint32_t height, std::uint32_t offset);
  static const std::vector<std::uint8_t>& expected_screen();
  // Every frame that reached the screen output, in order.
  static const std::vector<PresentedFrame>& presented();

  VideoFixture video_;

 private:
  static MovieFileBuild random_movie(std::uint32_t count, bool colour, bool sound);

  GameFunctionFakes fakes_;
};
