/*
 * Turns a movie description into file bytes and reports where the headers, chunks and frame
 * records lie. Chunks are built in buffers of their own first, because a chunk's header needs its
 * full length and that of its successor. The headers and colours are then written in file order
 * and the chunks appended. The offsets are worked out beforehand, so the order and sizes of the
 * appended parts must match them.
 */
#include "tests/game/support/movie_file_builder.h"

namespace {

constexpr std::uint32_t kVideoHeaderBytes = 44;
constexpr std::uint32_t kSoundHeaderBytes = 16;
constexpr std::uint32_t kChunkHeaderBytes = 16;

Bytes frame_record(const MovieFrameBuild& frame) {
  // Offsets count from the record's start. With 4 picture bytes, no palette and 10 samples, the
  // sound block lies at 22 and the length is 22 + 4 + 10 = 36.
  const auto picture_at = kMovieFrameHeaderBytes;
  const auto palette_at = picture_at + static_cast<std::uint32_t>(frame.picture.size());
  const auto sound_at = palette_at + static_cast<std::uint32_t>(frame.palette.size());
  const auto length =
      sound_at + (frame.samples ? 4 + static_cast<std::uint32_t>(frame.samples->size()) : 0);
  Bytes out;
  put_le(out, 0, 2);
  put_le(out, length, 4);
  put_le(out, picture_at, 4);
  // An offset of 0 marks an absent part; the header occupies that place, so no real part can lie
  // there.
  put_le(out, frame.palette.empty() ? 0 : palette_at, 4);
  put_le(out, frame.samples ? sound_at : 0, 4);
  append(out, frame.picture);
  append(out, frame.palette);
  // Samples that are set but empty still write a block, with a count of 0.
  if (frame.samples) {
    put_le(out, static_cast<std::uint32_t>(frame.samples->size()), 4);
    append(out, *frame.samples);
  }
  return out;
}

}  // namespace

MovieFileLayout build_movie_file(const MovieFileBuild& build) {
  MovieFileLayout layout;
  layout.video_header = kMovieFileHeaderBytes;
  layout.sound_header = layout.video_header + kVideoHeaderBytes;
  const std::uint32_t colours = layout.sound_header + kSoundHeaderBytes;
  // Without fixed colours this is 96 + 44 + 16 = 156.
  const auto first_chunk = colours + static_cast<std::uint32_t>(build.fixed_colours.size());

  std::vector<Bytes> chunks;
  std::uint32_t frame_count = 0;
  std::uint32_t position = first_chunk;
  for (const std::vector<MovieFrameBuild>& frames : build.chunks) {
    layout.chunks.push_back(position);
    Bytes chunk(kChunkHeaderBytes, 0);
    for (const MovieFrameBuild& frame : frames) {
      // The chunk's size before the append is where the record starts, so this must come first.
      // The first record of a chunk at 156 lies at 172.
      layout.frames.push_back(position + static_cast<std::uint32_t>(chunk.size()));
      append(chunk, frame_record(frame));
    }
    put_le_at(chunk, kMovieChunkFramesField, static_cast<std::uint32_t>(frames.size()), 2);
    // Written after the records, when the length is known; it includes the 16 header bytes.
    put_le_at(chunk, kMovieChunkLengthField, static_cast<std::uint32_t>(chunk.size()), 4);
    frame_count += static_cast<std::uint32_t>(frames.size());
    position += static_cast<std::uint32_t>(chunk.size());
    chunks.push_back(std::move(chunk));
  }
  // The last chunk keeps 0 as its next length. Comparing n + 1 avoids a wrap when there are no
  // chunks.
  for (std::size_t n = 0; n + 1 < chunks.size(); ++n)
    put_le_at(chunks[n], kMovieChunkNextLengthField, static_cast<std::uint32_t>(chunks[n + 1].size()),
             4);

  Bytes& out = layout.bytes;
  append(out, "FVF ");
  out.resize(kMovieFileHeaderBytes, 0);
  put_le_at(out, kMovieFirstChunkField, first_chunk, 4);
  put_le_at(out, kMovieCheckChunkField, first_chunk, 4);
  put_le_at(out, 24, layout.video_header, 4);
  put_le_at(out, 28, layout.sound_header, 4);

  // The zeroed header must exist before the indexed writes below, which do not grow the buffer.
  out.resize(layout.sound_header, 0);
  const std::uint32_t video = layout.video_header;
  out[video + 2] = build.colour ? 1 : 0;
  put_le_at(out, video + 6, build.width, 2);
  put_le_at(out, video + 8, build.height, 2);
  put_le_at(out, video + 10, 66666, 4);
  put_le_at(out, video + 18, build.frame_count.value_or(frame_count), 4);
  out[video + 28] = build.range_size;
  // The count is one byte, so it holds at most 255 colours.
  out[video + kMovieFixedCountField] = static_cast<std::uint8_t>(build.fixed_colours.size() / 3);
  put_le_at(out, video + 30, colours, 4);

  out.resize(colours, 0);
  put_le_at(out, layout.sound_header + 2, build.has_sound ? 1 : 0, 2);
  append(out, build.fixed_colours);
  for (const Bytes& chunk : chunks) append(out, chunk);
  return layout;
}

MovieFileBuild numbered_movie(std::uint32_t count, std::uint32_t per_chunk,
                              std::uint32_t picture_bytes) {
  MovieFileBuild build;
  for (std::uint32_t n = 0; n < count; ++n) {
    // `per_chunk` must not be 0. Five frames at two per chunk make chunks of 2, 2 and 1.
    if (n % per_chunk == 0) build.chunks.emplace_back();
    build.chunks.back().push_back(
        {Bytes(picture_bytes, static_cast<std::uint8_t>(n)), {}, std::nullopt});
  }
  return build;
}
