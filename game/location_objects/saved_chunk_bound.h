// The end of the saved-game chunk being read, for the section readers inside
// it. A chunk's reader knows how many bytes its chunk holds; the readers of
// its sections are game functions that get only the stream. While a
// `SavedChunkBound` is alive, `saved_chunk_bytes_left` tells those readers
// how far they may read; outside every bound they may read up to the
// stream's end.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

class SavedChunkBound {
 public:
  // The chunk holds the next `chunk_bytes` bytes of `stream`, counted from
  // its position now. Bounds nest; the innermost one for a stream counts.
  SavedChunkBound(std::uint32_t stream, std::uint32_t chunk_bytes);
  ~SavedChunkBound();
  SavedChunkBound(const SavedChunkBound&) = delete;
  SavedChunkBound& operator=(const SavedChunkBound&) = delete;

  // The stream position of the chunk's end; -1 when the stream could not
  // tell its position.
  std::int64_t end() const { return end_; }

 private:
  friend std::int64_t saved_chunk_bytes_left(std::uint32_t stream);

  std::uint32_t stream_;
  std::int64_t end_;
  const SavedChunkBound* outer_;
};

// The bytes a reader of `stream` may still read from its position: up to the
// innermost bound of that stream, else up to the stream's end. Negative when
// nothing may be read (the position lies past the end, or the stream cannot
// tell it).
std::int64_t saved_chunk_bytes_left(std::uint32_t stream);

// The stream's position, -1 when it cannot tell it; and a move back to a
// position it told, false when the stream refuses it.
std::int64_t saved_stream_position(std::uint32_t stream);
bool saved_stream_seek(std::uint32_t stream, std::int64_t position);

// Writes a little-endian word to the stream, as `SavedChunkReader::word`
// reads it back.
void write_chunk_word(std::uint32_t stream, std::uint32_t value);

// Bytes of a chunk read into the program's own memory, so that a reader can
// check them before anything of the game changes.
using SavedBytes = std::vector<std::uint8_t>;
// The little-endian word at `offset` of `bytes`, which must hold it.
std::uint32_t saved_word(const SavedBytes& bytes, std::size_t offset);

// Reads a section from the stream within the bytes its chunk has left: a
// read that would pass them, or that the stream cannot fill, fails.
class SavedChunkReader {
 public:
  explicit SavedChunkReader(std::uint32_t stream)
      : SavedChunkReader(stream, saved_chunk_bytes_left(stream)) {}
  SavedChunkReader(std::uint32_t stream, std::int64_t bytes_left)
      : stream_(stream), left_(bytes_left) {}

  // Whether `bytes` more bytes lie inside the chunk.
  bool fits(std::uint64_t bytes) const { return left_ >= 0 && bytes <= std::uint64_t(left_); }
  // Reads `count` bytes to guest `address`.
  bool bytes(std::uint32_t address, std::uint32_t count);
  // Reads `count` bytes into the program's memory.
  std::optional<SavedBytes> saved_bytes(std::uint32_t count);
  // Reads a little-endian word.
  std::optional<std::uint32_t> word();
  // Reads a word and tells whether it is `mark`.
  bool mark(std::uint32_t mark) { return word() == mark; }

 private:
  std::uint32_t stream_;
  std::int64_t left_;
};
