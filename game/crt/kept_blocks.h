// Freed small heap blocks kept aside by size, so that the next request of
// the same size takes one back at once instead of searching the free list.
// Block sizes go in 8-byte steps up to a header and 1 KB; each size keeps at
// most kPerSize blocks and gives back the one it kept last. A kept block
// stays out of the free list, so it merges with its neighbours only once the
// heap empties every size into the list.
#pragma once

#include <array>
#include <cstdint>

class KeptBlocks {
 public:
  static constexpr std::uint32_t kLargestBlock = 1024 + 8;
  static constexpr std::uint32_t kPerSize = 16;

  // Keeps the block of `size` bytes at `header`; false when blocks of that
  // size are not kept or as many as may be are kept already.
  bool keep(std::uint32_t header, std::uint32_t size) {
    if (size > kLargestBlock) return false;
    Stack& stack = stacks_[size / kStep];
    if (stack.count == kPerSize) return false;
    stack.headers[stack.count++] = header;
    return true;
  }

  // The header of a kept block of exactly `size` bytes, which is no longer
  // kept; 0 when none is.
  std::uint32_t take(std::uint32_t size) {
    if (size > kLargestBlock) return 0;
    Stack& stack = stacks_[size / kStep];
    return stack.count == 0 ? 0 : stack.headers[--stack.count];
  }

  // Hands every kept block to `release(header, size)`, sizes from the
  // smallest up, and keeps none after.
  template <typename Release>
  void release_all(Release&& release) {
    for (std::uint32_t size = 0; size <= kLargestBlock; size += kStep) {
      Stack& stack = stacks_[size / kStep];
      for (std::uint32_t i = 0; i < stack.count; ++i) release(stack.headers[i], size);
      stack.count = 0;
    }
  }

  void clear() {
    for (Stack& stack : stacks_) stack.count = 0;
  }

 private:
  static constexpr std::uint32_t kStep = 8;

  struct Stack {
    std::array<std::uint32_t, kPerSize> headers;
    std::uint32_t count = 0;
  };

  std::array<Stack, kLargestBlock / kStep + 1> stacks_{};
};
