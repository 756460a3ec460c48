#include "tools/synthetic_install/movie_writer.h"

#include <cmath>
#include <numbers>

#include "game/movies/movie_player.h"
#include "game/movies/movie_records.h"
#include "game/movies/movie_sound.h"
#include "tests/game/support/movie_code_streams.h"
#include "tests/game/support/movie_file_builder.h"

namespace {

constexpr int kCellPixels = 8;
// A chroma byte covers 2 x 2 pixels; the V picture stands right of the U one.
constexpr std::uint32_t kChromaCellBytes = kCellPixels / 2;
constexpr std::uint32_t kVPictureColumn = movie_picture::kPitch / 2;

// The byte the set-up fills plane buffers with, and what every brightness
// table starts from for it: table t gives that plus 4 x (t - 64).
constexpr int kFilledPlaneByte = 0xAB;
constexpr int kFilledPlaneBrightness = (3 * kFilledPlaneByte + 2) / 4;
constexpr std::uint32_t kIdentity = 3;
constexpr std::uint32_t kFirstDomain = 0;

// A frame's sound: unsigned 8-bit samples at the rate the pictures run by.
constexpr std::uint32_t kSamplesPerFrame = movie_sound::kBytesPerFrame;
constexpr double kSampleRate = 22050;
constexpr double kToneAmplitude = 48;
constexpr std::uint8_t kSilence = 0x80;
constexpr std::uint32_t kSoundBlockHeaderBytes = 4;

// The brightness table that turns the filled plane into a byte whose top five
// bits are `field`.
std::uint32_t table_for(std::uint8_t field) {
  return static_cast<std::uint32_t>(64 + (8 * field - kFilledPlaneBrightness) / 4);
}

std::uint8_t five_bits(std::uint8_t six_bit_value) { return six_bit_value >> 1; }

// The five-bit field that block `block` of the decode order takes from its
// cell: green for luma, red for U, blue for V.
std::uint8_t block_field(const CellPicture& cells, std::uint32_t block, std::uint32_t offset) {
  const std::uint32_t x = offset % movie_picture::kPitch;
  const std::uint32_t y = offset / movie_picture::kPitch;
  if (block < movie_picture::kLumaBlocks)
    return five_bits(
        cells.at(static_cast<int>(x / kCellPixels), static_cast<int>(y / kCellPixels))[1]);
  const bool v = x >= kVPictureColumn;
  const MovieColour colour =
      cells.at(static_cast<int>((v ? x - kVPictureColumn : x) / kChromaCellBytes),
               static_cast<int>(y / kChromaCellBytes));
  return five_bits(v ? colour[2] : colour[0]);
}

// A grey movie's frames code the luma plane's blocks only.
Bytes picture_frame(const CellPicture& cells, bool grey) {
  static const std::vector<std::uint32_t> addresses = movie_block_addresses();
  MovieCodeStream codes;
  const std::uint32_t blocks = grey ? movie_picture::kLumaBlocks : movie_picture::kBlocks;
  for (std::uint32_t block = 0; block < blocks; ++block)
    codes.range4(kIdentity, table_for(block_field(cells, block, addresses[block])), kFirstDomain);
  return movie_frame(0, {}, codes.bytes());
}

// A movie's last frame, when no picture of its own: decoded even when the
// player is behind, it changes buffers and copies every block of each plane
// from the one that shows the last picture, so the picture stays. Its codes
// begin with a 2 x 2 patch of the first block, which that block's copy
// covers again, and the copies run as long skips: both leave the decoder's
// loop through its jump table and come back.
Bytes hold_frame(bool grey) {
  MovieCodeStream codes;
  codes.patch(0, {0, 0, 0, 0}).skip(movie_picture::kLumaBlocks);
  if (!grey) codes.skip(movie_picture::kChromaBlocks);
  return movie_frame(movie_frame_flags::kDecodeWhenSkipping, {}, codes.bytes());
}

Bytes tone_samples(const SyntheticMovie& movie, std::uint32_t frame) {
  Bytes samples(kSamplesPerFrame, kSilence);
  if (frame >= movie.tone_frames) return samples;
  for (std::uint32_t i = 0; i < kSamplesPerFrame; ++i) {
    const double t = (frame * kSamplesPerFrame + i) / kSampleRate;
    samples[i] = static_cast<std::uint8_t>(std::lround(
        kSilence + kToneAmplitude * std::sin(2 * std::numbers::pi * movie.tone_hertz * t)));
  }
  return samples;
}

std::uint32_t record_bytes(const MovieFrameBuild& frame) {
  return static_cast<std::uint32_t>(kMovieFrameHeaderBytes + frame.picture.size() +
                                    frame.palette.size() + kSoundBlockHeaderBytes +
                                    frame.samples->size());
}

}  // namespace

CellPicture::CellPicture(MovieColour background) {
  for (auto& row : cells_) row.fill(background);
}

CellPicture& CellPicture::box(int x0, int y0, int x1, int y1, MovieColour colour) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) cells_.at(y).at(x) = colour;
  return *this;
}

CellPicture& CellPicture::disc(int x, int y, int radius, MovieColour colour) {
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column)
      if ((column - x) * (column - x) + (row - y) * (row - y) <= radius * radius)
        cells_[row][column] = colour;
  return *this;
}

Bytes synthetic_movie_file(const SyntheticMovie& movie) {
  MovieFileBuild build;
  build.colour = !movie.grey;
  build.has_sound = true;
  build.range_size = static_cast<std::uint8_t>(movie.range.size());
  std::uint32_t frames = 0;
  for (const MovieScene& scene : movie.scenes) frames += scene.frames;
  std::uint32_t frame = 0;
  std::uint32_t chunk_bytes = movie_file::kMaxChunkBytes;
  for (const MovieScene& scene : movie.scenes) {
    for (std::uint32_t n = 0; n < scene.frames; ++n, ++frame) {
      MovieFrameBuild record;
      if (n == 0)
        record.picture = picture_frame(scene.picture, movie.grey);
      else if (frame + 1 == frames)
        record.picture = hold_frame(movie.grey);
      else
        record.picture = movie_frame(movie_frame_flags::kEmpty, {}, {});
      if (frame == 0)
        for (const MovieColour& colour : movie.range)
          append(record.palette, Bytes(colour.begin(), colour.end()));
      record.samples = tone_samples(movie, frame);
      if (chunk_bytes + record_bytes(record) > movie_file::kMaxChunkBytes) {
        build.chunks.emplace_back();
        chunk_bytes = movie_file::kChunkHeaderBytes;
      }
      chunk_bytes += record_bytes(record);
      build.chunks.back().push_back(std::move(record));
    }
  }
  return build_movie_file(build).bytes;
}
