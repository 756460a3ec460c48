#include "game/crt/sorting.h"

#include <algorithm>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"

namespace {

// A merge sort of record numbers: the comparison only ever sees records in
// their original places, so a comparison that is not a consistent order can
// leave them in some order but never lose or duplicate one.
class RecordSort {
 public:
  RecordSort(std::uint32_t base, std::uint32_t size, std::uint32_t compare)
      : base_(base), size_(size), compare_(compare) {}

  void sort(std::vector<std::uint32_t>& order) {
    std::vector<std::uint32_t> scratch(order.size());
    sort_range(order, scratch, 0, order.size());
  }

 private:
  bool before(std::uint32_t a, std::uint32_t b) {
    const auto result = static_cast<std::int32_t>(
        game_call_address(compare_, base_ + a * size_, base_ + b * size_));
    return result < 0;
  }

  void sort_range(std::vector<std::uint32_t>& order, std::vector<std::uint32_t>& scratch,
                  std::size_t begin, std::size_t end) {
    if (end - begin < 2) return;
    const std::size_t middle = begin + (end - begin) / 2;
    sort_range(order, scratch, begin, middle);
    sort_range(order, scratch, middle, end);
    std::size_t left = begin;
    std::size_t right = middle;
    for (std::size_t out = begin; out < end; ++out) {
      // Equal records keep their order: the right one goes first only when
      // it sorts strictly before.
      const bool take_right = left == middle || (right < end && before(order[right], order[left]));
      scratch[out] = take_right ? order[right++] : order[left++];
    }
    std::copy(scratch.begin() + static_cast<std::ptrdiff_t>(begin),
              scratch.begin() + static_cast<std::ptrdiff_t>(end),
              order.begin() + static_cast<std::ptrdiff_t>(begin));
  }

  std::uint32_t base_;
  std::uint32_t size_;
  std::uint32_t compare_;
};

}  // namespace

void crt_qsort(std::uint32_t base, std::uint32_t count, std::uint32_t size, std::uint32_t compare) {
  const std::uint64_t bytes = std::uint64_t{count} * size;
  if (count < 2 || size == 0 || guest_length_within(base, bytes) < bytes) return;
  std::vector<std::uint32_t> order(count);
  for (std::uint32_t i = 0; i < count; ++i) order[i] = i;
  RecordSort(base, size, compare).sort(order);

  std::vector<std::uint8_t> records(static_cast<std::size_t>(bytes));
  guest_copy_out(records.data(), base, bytes);
  for (std::uint32_t i = 0; i < count; ++i) {
    guest_copy_in(base + i * size, records.data() + std::size_t{order[i]} * size, size);
  }
}
