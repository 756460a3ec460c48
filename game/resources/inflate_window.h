// The inflate's output: the reader's 32768-byte sliding window, whose
// position the decoder keeps as a working copy. A full window is flushed to
// the member's output block through the reader, and the position starts over.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "game/resources/archive_state.h"
#include "game/resources/inflate_input.h"

// Hands the window's first `count` bytes to the reader's output block.
void flush_window(std::uint32_t window, std::uint32_t count);

class InflateWindow {
 public:
  // The reader's window and the decoder's position in it; a window that does
  // not lie inside guest memory, or a position outside it, stops the program.
  InflateWindow();

  void put(std::uint8_t byte, const InflateInput& input) {
    bytes_[position_++] = byte;
    if (position_ == kInflateWindowSize) flush_full(input);
  }

  // Repeats `length` bytes from `distance` bytes back, wrapping within the
  // window. Chunks whose source and destination do not overlap forward are
  // copied whole, the others byte by byte in increasing order, so that a
  // distance shorter than the length repeats the pattern.
  void copy_match(std::uint32_t distance, std::uint32_t length, const InflateInput& input) {
    std::uint32_t source = position_ - distance;
    while (length > 0) {
      source &= kInflateWindowSize - 1;
      const std::uint32_t chunk =
          std::min(length, kInflateWindowSize - std::max(source, position_));
      std::uint8_t* to = bytes_ + position_;
      const std::uint8_t* from = bytes_ + source;
      if (position_ - source >= chunk) {
        std::memmove(to, from, chunk);
      } else {
        for (std::uint32_t i = 0; i < chunk; ++i) to[i] = from[i];
      }
      position_ += chunk;
      source += chunk;
      length -= chunk;
      if (position_ == kInflateWindowSize) flush_full(input);
    }
  }

  std::uint32_t position() const { return position_; }
  std::uint32_t window() const { return window_; }
  void store_position() const { wr32(kWindowPosition, position_); }

 private:
  void flush_full(const InflateInput& input) {
    input.publish_reader_state();
    flush_window(window_, kInflateWindowSize);
    position_ = 0;
  }

  std::uint32_t window_;
  std::uint8_t* bytes_;
  std::uint32_t position_;
};
