#include "game/interface/control_sort.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <climits>

#include "game/binding/game_function.h"
#include "game/interface/control_tree.h"
#include "game/records/ui_control.h"
#include "runtime/machine/guest_memory.h"

const std::uint32_t kCompareControlLayers = guest_address_of(GameFn::compare_control_layers);

namespace {

// The steps of the sort over a sequence that answers, for slot i, the first
// later slot from `from` on whose element compares above slot i's, and that
// rotates slot i's element to a later slot.
template <typename Sequence>
void rotation_sort(Sequence& slots, std::uint32_t count) {
  std::uint32_t i = 0;
  while (i < count) {
    bool moved = false;
    for (std::uint32_t j = slots.next_above(i, i + 1); j < count; j = slots.next_above(i, j + 1)) {
      slots.rotate(i, j);
      moved = true;
    }
    if (!moved) ++i;
  }
}

// Slots in guest memory compared by a guest routine.
class GuestSlots {
 public:
  GuestSlots(std::uint32_t base, std::uint32_t count, std::uint32_t compare)
      : base_(base), count_(count), compare_(compare) {}

  std::uint32_t next_above(std::uint32_t i, std::uint32_t from) const {
    for (std::uint32_t j = from; j < count_; ++j) {
      const auto order = static_cast<std::int32_t>(game_call_address(compare_, slot(i), slot(j)));
      if (order > 0) return j;
    }
    return count_;
  }

  void rotate(std::uint32_t i, std::uint32_t j) const {
    const std::uint32_t kept = rd32(slot(i));
    for (std::uint32_t k = i; k < j; ++k) wr32(slot(k), rd32(slot(k + 1)));
    wr32(slot(j), kept);
  }

 private:
  std::uint32_t slot(std::uint32_t i) const { return base_ + 4 * i; }

  std::uint32_t base_, count_, compare_;
};

// The controls and their layers, read once: the comparison of two slots is
// layer(later) - layer(slot i) in 32-bit arithmetic, above 0. While the
// layers span less than 2^31 that difference never wraps, so "some later
// slot compares above" is "the greatest later layer is greater", which the
// greatest layer of every suffix answers at once.
class LayerSlots {
 public:
  LayerSlots(std::uint32_t base, std::uint32_t count) : count_(count) {
    for (std::uint32_t i = 0; i < count; ++i) {
      controls_[i] = rd32(base + 4 * i);
      layers_[i] = UiControl(controls_[i]).layer().get();
    }
    const auto [low, high] = std::minmax_element(layers_.begin(), layers_.begin() + count);
    ordinary_ = count == 0 || std::int64_t{*high} - std::int64_t{*low} <= INT32_MAX;
    suffix_greatest_[count] = INT32_MIN;
    refresh_suffixes(0, count);
  }

  std::uint32_t next_above(std::uint32_t i, std::uint32_t from) {
    const std::int32_t layer = layers_[i];
    if (from < stale_end_) {
      refresh_suffixes(from, stale_end_);
      stale_end_ = 0;
    }
    if (ordinary_ && (from >= count_ || suffix_greatest_[from] <= layer)) return count_;
    std::uint32_t j = from;
    const __m128i key = _mm_set1_epi32(layer);
    const __m128i zero = _mm_setzero_si128();
    for (; j + 4 <= count_; j += 4) {
      const __m128i later = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&layers_[j]));
      const int above =
          _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(_mm_sub_epi32(later, key), zero)));
      if (above != 0) return j + static_cast<std::uint32_t>(__builtin_ctz(above));
    }
    for (; j < count_; ++j)
      if (static_cast<std::int32_t>(static_cast<std::uint32_t>(layers_[j]) -
                                    static_cast<std::uint32_t>(layer)) > 0)
        return j;
    return count_;
  }

  void rotate(std::uint32_t i, std::uint32_t j) {
    std::rotate(controls_.begin() + i, controls_.begin() + i + 1, controls_.begin() + j + 1);
    std::rotate(layers_.begin() + i, layers_.begin() + i + 1, layers_.begin() + j + 1);
    // Slots i to j changed; the sort asks about them again only when it
    // scans slot i anew, so their suffixes are brought up to date then.
    stale_end_ = std::max(stale_end_, j + 1);
  }

  void store(std::uint32_t base) const {
    for (std::uint32_t i = 0; i < count_; ++i) wr32(base + 4 * i, controls_[i]);
  }

 private:
  // The greatest layer from each slot in [first, end) to the last.
  void refresh_suffixes(std::uint32_t first, std::uint32_t end) {
    for (std::uint32_t k = end; k-- > first;)
      suffix_greatest_[k] = std::max(layers_[k], suffix_greatest_[k + 1]);
  }

  std::uint32_t count_;
  bool ordinary_ = true;
  std::uint32_t stale_end_ = 0;
  std::array<std::uint32_t, kControlTableCapacity> controls_{};
  std::array<std::int32_t, kControlTableCapacity> layers_{};
  std::array<std::int32_t, kControlTableCapacity + 1> suffix_greatest_{};
};

}  // namespace

bool layer_comparison_is_built() {
  return game_function_entry(GameFn::compare_control_layers) ==
             &game_function<&compare_control_layers> &&
         game_function_entry(GameFn::control_get_layer) == &game_function<&control_get_layer>;
}

void sort_slots_with(std::uint32_t base, std::uint32_t count, std::uint32_t compare) {
  GuestSlots slots(base, count, compare);
  rotation_sort(slots, count);
}

void sort_slots_by_layer(std::uint32_t base, std::uint32_t count) {
  LayerSlots slots(base, count);
  rotation_sort(slots, count);
  slots.store(base);
}
