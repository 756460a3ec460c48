#include "game/crt/free_block_list.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr std::uint32_t kAboveEveryBlock = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint32_t kHalf = FreeBlockList::kMost / 2;
// A segment with fewer blocks takes in the next one when both fit in a half
// and a quarter.
constexpr std::uint32_t kFewBlocks = FreeBlockList::kMost / 4;

// How many of the first `count` of `values`, which ascend, lie below `limit`:
// a binary search whose steps pick a half without a branch, cheaper than one
// that guesses at every step.
std::uint32_t count_below(const std::uint32_t* values, std::size_t count, std::uint32_t limit) {
  const std::uint32_t* base = values;
  while (count > 1) {
    const std::size_t half = count / 2;
    base = base[half] < limit ? base + half : base;
    count -= half;
  }
  return static_cast<std::uint32_t>(base - values) + (*base < limit ? 1 : 0);
}

std::uint32_t largest_of(const std::array<std::uint32_t, 2 * FreeBlockList::kMost>& sizes) {
  std::uint32_t largest = 0;
  for (std::uint32_t i = 0; i < FreeBlockList::kMost; ++i) largest = std::max(largest, sizes[i]);
  return largest;
}

// Moves the kMost values from `from` on to `to`; a copy of fixed length,
// which costs less than one that depends on how many values follow.
void move_values(std::uint32_t* values, std::uint32_t from, std::uint32_t to) {
  std::array<std::uint32_t, FreeBlockList::kMost> moved;
  std::memcpy(moved.data(), values + from, sizeof moved);
  std::memcpy(values + to, moved.data(), sizeof moved);
}

}  // namespace

FreeBlockList::Segment::Segment() {
  headers.fill(kAboveEveryBlock);
  sizes.fill(0);
}

void FreeBlockList::clear() {
  segments_.clear();
  firsts_.clear();
  largests_.clear();
}

FreeBlockList::Taken FreeBlockList::take_first_fit(std::uint32_t size,
                                                   std::uint32_t smallest_rest) {
  std::size_t s = 0;
  while (s < largests_.size() && largests_[s] < size) ++s;
  if (s == largests_.size()) return {{0, 0}, 0};
  Segment& segment = segments_[s];
  std::uint32_t index = 0;
  while (segment.sizes[index] < size) ++index;
  const Block found{segment.headers[index], segment.sizes[index]};
  const std::uint32_t rest = found.size - size;
  if (rest < smallest_rest) {
    erase(s, index);
    return {found, 0};
  }
  segment.headers[index] += size;
  segment.sizes[index] = rest;
  if (index == 0) firsts_[s] = segment.headers[0];
  if (found.size == largests_[s]) largests_[s] = largest_of(segment.sizes);
  return {{found.header, size}, rest};
}

FreeBlockList::Block FreeBlockList::release(std::uint32_t header, std::uint32_t size) {
  if (segments_.empty()) {
    segments_.emplace_back();
    firsts_.push_back(header);
    largests_.push_back(0);
  }
  // The last segment whose first block lies below `header`, else the first;
  // the blocks below `header` in it, none only when it lies below them all.
  const std::uint32_t segments_below = count_below(firsts_.data(), firsts_.size(), header);
  const std::size_t s = segments_below == 0 ? 0 : segments_below - 1;
  Segment& segment = segments_[s];
  const std::uint32_t index = count_below(segment.headers.data(), kMost, header);
  const bool joins_before =
      index > 0 && segment.headers[index - 1] + segment.sizes[index - 1] == header;
  // The next block up: in this segment, else the first of the next one.
  const std::size_t next_s = index < segment.count ? s : s + 1;
  const std::uint32_t next_index = index < segment.count ? index : 0;
  const bool joins_after =
      next_s < segments_.size() && segments_[next_s].headers[next_index] == header + size;

  if (joins_before) {
    std::uint32_t& merged = segment.sizes[index - 1];
    merged += size;
    if (joins_after) merged += segments_[next_s].sizes[next_index];
    largests_[s] = std::max(largests_[s], merged);
    const Block result{segment.headers[index - 1], merged};
    if (joins_after) erase(next_s, next_index);
    return result;
  }
  if (joins_after) {
    Segment& next = segments_[next_s];
    next.headers[next_index] = header;
    next.sizes[next_index] += size;
    if (next_index == 0) firsts_[next_s] = header;
    largests_[next_s] = std::max(largests_[next_s], next.sizes[next_index]);
    return {header, next.sizes[next_index]};
  }
  insert(s, index, {header, size});
  return {header, size};
}

void FreeBlockList::insert(std::size_t s, std::uint32_t index, Block block) {
  if (segments_[s].count == kMost) {
    split(s);
    if (index > kHalf) {
      ++s;
      index -= kHalf;
    }
  }
  Segment& segment = segments_[s];
  move_values(segment.headers.data(), index, index + 1);
  move_values(segment.sizes.data(), index, index + 1);
  segment.headers[index] = block.header;
  segment.sizes[index] = block.size;
  ++segment.count;
  if (index == 0) firsts_[s] = block.header;
  largests_[s] = std::max(largests_[s], block.size);
}

void FreeBlockList::erase(std::size_t s, std::uint32_t index) {
  Segment& segment = segments_[s];
  const std::uint32_t size = segment.sizes[index];
  move_values(segment.headers.data(), index + 1, index);
  move_values(segment.sizes.data(), index + 1, index);
  --segment.count;
  if (segment.count == 0) {
    remove_segment(s);
    return;
  }
  if (index == 0) firsts_[s] = segment.headers[0];
  if (size == largests_[s]) largests_[s] = largest_of(segment.sizes);
  if (segment.count < kFewBlocks) join_small(s);
}

// The upper half of a full segment goes to a new segment after it.
void FreeBlockList::split(std::size_t s) {
  const auto after = static_cast<std::ptrdiff_t>(s) + 1;
  segments_.insert(segments_.begin() + after, Segment{});
  firsts_.insert(firsts_.begin() + after, 0);
  largests_.insert(largests_.begin() + after, 0);
  Segment& lower = segments_[s];
  Segment& upper = segments_[s + 1];
  const auto move_upper_half = [](std::array<std::uint32_t, 2 * kMost>& from,
                                  std::array<std::uint32_t, 2 * kMost>& to, std::uint32_t unused) {
    std::copy(from.begin() + kHalf, from.begin() + kMost, to.begin());
    std::fill(from.begin() + kHalf, from.begin() + kMost, unused);
  };
  move_upper_half(lower.headers, upper.headers, kAboveEveryBlock);
  move_upper_half(lower.sizes, upper.sizes, 0);
  lower.count = upper.count = kHalf;
  summarise(s);
  summarise(s + 1);
}

// A segment that has become small takes in the next one when both fit
// together, so that the segments stay few.
void FreeBlockList::join_small(std::size_t s) {
  if (s + 1 >= segments_.size()) return;
  Segment& segment = segments_[s];
  const Segment& next = segments_[s + 1];
  if (segment.count + next.count > kHalf + kFewBlocks) return;
  std::copy(next.headers.begin(), next.headers.begin() + next.count,
            segment.headers.begin() + segment.count);
  std::copy(next.sizes.begin(), next.sizes.begin() + next.count,
            segment.sizes.begin() + segment.count);
  segment.count += next.count;
  largests_[s] = std::max(largests_[s], largests_[s + 1]);
  remove_segment(s + 1);
}

void FreeBlockList::remove_segment(std::size_t s) {
  const auto at = static_cast<std::ptrdiff_t>(s);
  segments_.erase(segments_.begin() + at);
  firsts_.erase(firsts_.begin() + at);
  largests_.erase(largests_.begin() + at);
}

void FreeBlockList::summarise(std::size_t s) {
  firsts_[s] = segments_[s].headers[0];
  largests_[s] = largest_of(segments_[s].sizes);
}
