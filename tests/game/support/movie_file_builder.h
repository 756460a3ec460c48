// Movie files built for tests: the file header, the video and sound headers,
// the fixed colours and chunks of frame records, each record with its
// picture data and, when given, its palette data and sound block. The
// layout's offsets come back with the bytes, so that a test can damage a
// field where it lies.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tests/support/bytes.h"

struct MovieFrameBuild {
  Bytes picture;
  Bytes palette;  // empty: none
  // The sound block's samples; none when unset.
  std::optional<Bytes> samples;
};

struct MovieFileBuild {
  bool colour = false;
  std::uint16_t width = 320, height = 200;
  // The video header's frame count; unset: the frames built.
  std::optional<std::uint32_t> frame_count;
  std::uint8_t range_size = 0;
  // RGB triples, three bytes a colour.
  Bytes fixed_colours;
  bool has_sound = false;
  std::vector<std::vector<MovieFrameBuild>> chunks;
};

struct MovieFileLayout {
  Bytes bytes;
  std::uint32_t video_header = 0, sound_header = 0;
  // File offsets of each chunk and of each frame record, in order.
  std::vector<std::uint32_t> chunks, frames;
};

inline constexpr std::uint32_t kMovieFileHeaderBytes = 96;
// Where the file header keeps the first chunk's and the check chunk's
// offsets (the check chunk is the first chunk).
inline constexpr std::uint32_t kMovieFirstChunkField = 16;
inline constexpr std::uint32_t kMovieCheckChunkField = 20;
// Fields of a chunk and a frame record, from their starts.
inline constexpr std::uint32_t kMovieChunkFramesField = 2;
inline constexpr std::uint32_t kMovieChunkLengthField = 8;
inline constexpr std::uint32_t kMovieChunkNextLengthField = 12;
inline constexpr std::uint32_t kMovieFrameLengthField = 2;
inline constexpr std::uint32_t kMovieFramePictureField = 6;
inline constexpr std::uint32_t kMovieFramePaletteField = 10;
inline constexpr std::uint32_t kMovieFrameSoundField = 14;
inline constexpr std::uint32_t kMovieFrameHeaderBytes = 18;
// The video header's fixed-colour count, from its start.
inline constexpr std::uint32_t kMovieFixedCountField = 29;

MovieFileLayout build_movie_file(const MovieFileBuild& build);

// `count` frames of `picture_bytes` bytes each, every byte the frame's
// number, in chunks of `per_chunk` frames.
MovieFileBuild numbered_movie(std::uint32_t count, std::uint32_t per_chunk,
                              std::uint32_t picture_bytes = 4);

