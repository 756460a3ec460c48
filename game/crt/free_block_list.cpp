#include "game/crt/free_block_list.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace {

constexpr std::uint32_t kAboveEveryBlock = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint32_t kHalf = FreeBlockList::kMost / 2;
// A segment with fewer blocks takes in the next one when both fit in a half
// and a quarter.
constexpr std::uint32_t kFewBlocks = FreeBlockList::kMost / 4;
// What below_in_segment gives when no slot holds the value looked for.
constexpr std::uint32_t kAllBelow = (std::uint64_t{1} << FreeBlockList::kMost) - 1;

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

// SSE2 compares signed lanes only; values compared as unsigned carry their
// top bit flipped.
__m128i flip_top_bits(__m128i lanes) {
  return _mm_xor_si128(lanes, _mm_set1_epi32(std::numeric_limits<std::int32_t>::min()));
}

__m128i flipped_lanes_of(std::uint32_t value) {
  return flip_top_bits(_mm_set1_epi32(static_cast<std::int32_t>(value)));
}

// All ones in each lane whose value, of the four from `values` on, lies
// below the value in that lane of `flipped_limit`.
__m128i below_lanes(const std::uint32_t* values, __m128i flipped_limit) {
  const __m128i flipped =
      flip_top_bits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(values)));
  return _mm_cmpgt_epi32(flipped_limit, flipped);
}

// Bits 0 to 3 set where the four values from `values` on lie below the value
// in each of the lanes of `flipped_limit`.
std::uint32_t below_in_four(const std::uint32_t* values, __m128i flipped_limit) {
  return static_cast<std::uint32_t>(
      _mm_movemask_ps(_mm_castsi128_ps(below_lanes(values, flipped_limit))));
}

// The same for sixteen values: the comparisons packed to a byte each.
std::uint32_t below_in_sixteen(const std::uint32_t* values, __m128i flipped_limit) {
  const __m128i low = _mm_packs_epi32(below_lanes(values, flipped_limit),
                                      below_lanes(values + 4, flipped_limit));
  const __m128i high = _mm_packs_epi32(below_lanes(values + 8, flipped_limit),
                                       below_lanes(values + 12, flipped_limit));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
}

// Bit i set where the i-th of a segment's kMost values lies below `limit`.
// The comparisons do not wait on each other, as the steps of a search do, and
// take no branch that could be guessed wrong.
std::uint32_t below_in_segment(const std::uint32_t* values, std::uint32_t limit) {
  static_assert(FreeBlockList::kMost == 32);
  const __m128i flipped_limit = flipped_lanes_of(limit);
  return below_in_sixteen(values, flipped_limit) |
         below_in_sixteen(values + 16, flipped_limit) << 16;
}

// The first of `values` from `i` up to `count` that is at least `least`;
// `count` when none is.
std::size_t first_at_least(const std::uint32_t* values, std::size_t i, std::size_t count,
                           std::uint32_t least) {
  const __m128i flipped_least = flipped_lanes_of(least);
  for (; i + 4 <= count; i += 4) {
    const std::uint32_t below = below_in_four(values + i, flipped_least);
    if (below != 0xF) return i + static_cast<std::size_t>(std::countr_one(below));
  }
  while (i < count && values[i] < least) ++i;
  return i;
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
  // A segment's largest may lie above its largest block: it is brought down
  // only where a search finds no block that holds the request.
  std::size_t s = first_at_least(largests_.data(), 0, largests_.size(), size);
  std::uint32_t below = 0;
  while (s < largests_.size() &&
         (below = below_in_segment(segments_[s].sizes.data(), size)) == kAllBelow) {
    largests_[s] = largest_of(segments_[s].sizes);
    s = first_at_least(largests_.data(), s + 1, largests_.size(), size);
  }
  if (s == largests_.size()) return {{0, 0}, {0, 0}};
  Segment& segment = segments_[s];
  const auto index = static_cast<std::uint32_t>(std::countr_one(below));
  const std::uint32_t header = segment.headers[index];
  const std::uint32_t have = segment.sizes[index];
  if (have - size < smallest_rest) {
    erase(s, index);
    return {{header, have}, {0, 0}};
  }
  segment.headers[index] = header + size;
  segment.sizes[index] = have - size;
  if (index == 0) firsts_[s] = header + size;
  return {{header, size}, {header + size, have - size}};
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
  // The headers below `header` are the segment's first ones.
  const auto index =
      static_cast<std::uint32_t>(std::countr_one(below_in_segment(segment.headers.data(), header)));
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
  move_values(segment.headers.data(), index + 1, index);
  move_values(segment.sizes.data(), index + 1, index);
  --segment.count;
  if (segment.count == 0) {
    remove_segment(s);
    return;
  }
  if (index == 0) firsts_[s] = segment.headers[0];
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
