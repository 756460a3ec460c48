#include "game/crt/free_block_list.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kFewBlocks = 8;  // a segment this small joins the next one

}  // namespace

void FreeBlockList::Segment::find_largest() {
  largest = count == 0 ? 0 : *std::max_element(sizes.begin(), sizes.begin() + count);
}

std::optional<FreeBlockList::Place> FreeBlockList::first_fit(std::uint32_t size) const {
  for (std::size_t s = 0; s < segments_.size(); ++s) {
    const Segment& segment = segments_[s];
    if (segment.largest < size) continue;
    for (std::uint32_t i = 0;; ++i)
      if (segment.sizes[i] >= size) return Place{s, i};
  }
  return std::nullopt;
}

FreeBlockList::Block FreeBlockList::block(Place place) const {
  const Segment& segment = segments_[place.segment];
  return {segment.headers[place.index], segment.sizes[place.index]};
}

void FreeBlockList::take_front(Place place, std::uint32_t bytes) {
  Segment& segment = segments_[place.segment];
  const bool was_largest = segment.sizes[place.index] == segment.largest;
  segment.headers[place.index] += bytes;
  segment.sizes[place.index] -= bytes;
  if (was_largest) segment.find_largest();
}

void FreeBlockList::erase(Place place) {
  Segment& segment = segments_[place.segment];
  const std::uint32_t size = segment.sizes[place.index];
  const auto shift = [&](std::array<std::uint32_t, kMost>& values) {
    std::copy(values.begin() + place.index + 1, values.begin() + segment.count,
              values.begin() + place.index);
  };
  shift(segment.headers);
  shift(segment.sizes);
  --segment.count;
  if (segment.count == 0) {
    segments_.erase(segments_.begin() + static_cast<std::ptrdiff_t>(place.segment));
    return;
  }
  if (size == segment.largest) segment.find_largest();
  join_small(place.segment);
}

FreeBlockList::Block FreeBlockList::release(std::uint32_t header, std::uint32_t size) {
  if (segments_.empty()) {
    insert(0, 0, {header, size});
    return {header, size};
  }
  const std::size_t s = segment_for(header);
  Segment& segment = segments_[s];
  // Counted without branches: a search that guesses at every step costs more
  // than the count of a few dozen blocks.
  std::uint32_t index = 0;
  for (std::uint32_t i = 0; i < segment.count; ++i) index += segment.headers[i] < header ? 1 : 0;
  std::optional<Place> before;
  if (index > 0) before = Place{s, index - 1};
  else if (s > 0) before = Place{s - 1, segments_[s - 1].count - 1};
  std::optional<Place> after;
  if (index < segment.count) after = Place{s, index};
  else if (s + 1 < segments_.size()) after = Place{s + 1, 0};

  const bool joins_before = before && block(*before).header + block(*before).size == header;
  const bool joins_after = after && block(*after).header == header + size;
  if (joins_after) size += block(*after).size;
  if (joins_before) {
    Segment& with = segments_[before->segment];
    with.sizes[before->index] += size;
    with.largest = std::max(with.largest, with.sizes[before->index]);
    const Block merged = block(*before);
    if (joins_after) erase(*after);
    return merged;
  }
  if (joins_after) {
    Segment& with = segments_[after->segment];
    with.headers[after->index] = header;
    with.sizes[after->index] = size;
    with.largest = std::max(with.largest, size);
    return {header, size};
  }
  insert(s, index, {header, size});
  return {header, size};
}

// The last segment whose first block lies at or below `header`, else the
// first segment.
std::size_t FreeBlockList::segment_for(std::uint32_t header) const {
  std::size_t at_or_below = 0;
  for (const Segment& segment : segments_) at_or_below += segment.headers[0] <= header ? 1 : 0;
  return at_or_below == 0 ? 0 : at_or_below - 1;
}

void FreeBlockList::insert(std::size_t s, std::uint32_t index, Block block) {
  if (segments_.empty()) segments_.emplace_back();
  if (segments_[s].count == kMost) {  // split: the upper half goes to a new segment
    segments_.insert(segments_.begin() + static_cast<std::ptrdiff_t>(s) + 1, Segment{});
    Segment& lower = segments_[s];
    Segment& upper = segments_[s + 1];
    constexpr std::uint32_t kHalf = kMost / 2;
    std::copy(lower.headers.begin() + kHalf, lower.headers.end(), upper.headers.begin());
    std::copy(lower.sizes.begin() + kHalf, lower.sizes.end(), upper.sizes.begin());
    lower.count = upper.count = kHalf;
    lower.find_largest();
    upper.find_largest();
    if (index > kHalf) {
      ++s;
      index -= kHalf;
    }
  }
  Segment& segment = segments_[s];
  const auto shift = [&](std::array<std::uint32_t, kMost>& values) {
    std::copy_backward(values.begin() + index, values.begin() + segment.count,
                       values.begin() + segment.count + 1);
  };
  shift(segment.headers);
  shift(segment.sizes);
  segment.headers[index] = block.header;
  segment.sizes[index] = block.size;
  ++segment.count;
  segment.largest = std::max(segment.largest, block.size);
}

// A segment that has become small takes in the next one when both fit
// together, so that the segments stay few.
void FreeBlockList::join_small(std::size_t s) {
  if (s + 1 >= segments_.size()) return;
  Segment& segment = segments_[s];
  const Segment& next = segments_[s + 1];
  if (segment.count >= kFewBlocks || segment.count + next.count > kMost / 2 + kFewBlocks) return;
  std::copy(next.headers.begin(), next.headers.begin() + next.count,
            segment.headers.begin() + segment.count);
  std::copy(next.sizes.begin(), next.sizes.begin() + next.count,
            segment.sizes.begin() + segment.count);
  segment.count += next.count;
  segment.largest = std::max(segment.largest, next.largest);
  segments_.erase(segments_.begin() + static_cast<std::ptrdiff_t>(s) + 1);
}
