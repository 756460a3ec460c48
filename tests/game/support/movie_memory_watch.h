// Guest memory that decoding a movie frame may not change: the game data
// and globals around the decoder's tables, the frame data and the heap. The
// plane buffers, the block state map, the motion vector table, the
// decoder's working globals and the `MovieOutput` record may change.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class MovieMemoryWatch {
 public:
  // Takes the bytes of guest memory from `frame_data` on for `frame_bytes`
  // beside the fixed regions.
  MovieMemoryWatch(std::uint32_t frame_data, std::uint32_t frame_bytes);
  // Leaves its copy's storage to the next watch.
  ~MovieMemoryWatch();
  MovieMemoryWatch(const MovieMemoryWatch&) = delete;
  MovieMemoryWatch& operator=(const MovieMemoryWatch&) = delete;

  // Also takes the bytes of [first, end), and lets [first, end) change: for
  // code that owns more than the decoder (the screen output's window,
  // staging buffer and split table).
  void watch(std::uint32_t first, std::uint32_t end);
  void own(std::uint32_t first, std::uint32_t end);

  // The first changed byte that the decoder does not own, or 0.
  std::uint32_t first_stray() const;

 private:
  void take(std::uint32_t first, std::uint32_t end);

  std::vector<std::pair<std::uint32_t, std::uint32_t>> regions_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> owned_;
  // The regions' bytes as taken, one after another.
  std::vector<std::uint8_t> bytes_;
};
