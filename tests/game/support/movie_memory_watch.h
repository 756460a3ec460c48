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

  // The first changed byte that the decoder does not own, or 0.
  std::uint32_t first_stray() const;

 private:
  std::vector<std::pair<std::uint32_t, std::uint32_t>> regions_;
  std::vector<std::vector<std::uint8_t>> bytes_;
};
