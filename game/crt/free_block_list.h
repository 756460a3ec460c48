// The heap's free blocks in address order, kept on the host in segments of
// up to 32 blocks. Beside the segments two short arrays hold each segment's
// first address and a size that none of its blocks exceeds (its largest
// block's, or more until a search finds the segment holds less): first fit
// scans these sizes and then one segment; a freed block's place is found by
// binary search in the first addresses and then in one segment. Within a
// segment every slot is compared at once, four to an SSE2 instruction. A
// full segment splits in two; a small one takes in the next when both fit.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

class FreeBlockList {
 public:
  struct Block {
    std::uint32_t header;
    std::uint32_t size;  // 0: no block
  };

  struct Taken {
    Block block;  // size 0: no free block holds the request
    Block rest;   // the bytes left free right after it; size 0: none
  };

  void clear();
  // Takes `size` bytes from the start of the lowest block that holds them, or
  // the whole block when fewer than `smallest_rest` bytes would be left.
  Taken take_first_fit(std::uint32_t size, std::uint32_t smallest_rest);
  // Adds the free bytes at `header`, merged with the blocks right before and
  // after them; the block they are now part of.
  Block release(std::uint32_t header, std::uint32_t size);

  static constexpr std::uint32_t kMost = 32;  // blocks in a segment at most

 private:
  // The blocks in address order. The places after the last block, a whole
  // segment's worth and more, hold a header above every block and size 0, so
  // that a block is put in or taken out by moving kMost places at once.
  struct Segment {
    Segment();
    std::array<std::uint32_t, 2 * kMost> headers;
    std::array<std::uint32_t, 2 * kMost> sizes;
    std::uint32_t count = 0;
  };

  void insert(std::size_t segment, std::uint32_t index, Block block);
  void erase(std::size_t segment, std::uint32_t index);
  void split(std::size_t segment);
  void join_small(std::size_t segment);
  void remove_segment(std::size_t segment);
  // Brings the first address and largest block of `segment` up to date.
  void summarise(std::size_t segment);

  std::vector<Segment> segments_;        // in address order, none empty
  std::vector<std::uint32_t> firsts_;    // each segment's first block
  std::vector<std::uint32_t> largests_;  // no block of the segment is larger
};
