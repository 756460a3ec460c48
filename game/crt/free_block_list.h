// The heap's free blocks in address order, kept on the host in segments of
// up to 32 blocks, each knowing its largest block. First fit looks at the
// segments' largest sizes and then at the sizes of one segment; a freed
// block finds its neighbours in address order next to its own place. A full
// segment splits in two; a small one takes in the next when both fit.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class FreeBlockList {
 public:
  struct Place {
    std::size_t segment;
    std::uint32_t index;
  };
  struct Block {
    std::uint32_t header;
    std::uint32_t size;
  };

  void clear() { segments_.clear(); }
  // The lowest block of at least `size` bytes.
  std::optional<Place> first_fit(std::uint32_t size) const;
  Block block(Place place) const;
  // The block at `place` gives up `bytes` at its start.
  void take_front(Place place, std::uint32_t bytes);
  void erase(Place place);
  // Adds the free bytes at `header`, merged with the blocks right before and
  // after them; the block they are now part of.
  Block release(std::uint32_t header, std::uint32_t size);

 private:
  static constexpr std::uint32_t kMost = 32;
  struct Segment {
    std::array<std::uint32_t, kMost> headers;
    std::array<std::uint32_t, kMost> sizes;
    std::uint32_t count = 0;
    std::uint32_t largest = 0;
    void find_largest();
  };

  std::size_t segment_for(std::uint32_t header) const;
  void insert(std::size_t segment, std::uint32_t index, Block block);
  void join_small(std::size_t segment);

  std::vector<Segment> segments_;  // in address order, none empty
};
