#include "tests/game/support/movie_memory_watch.h"

#include <algorithm>
#include <cstring>

#include "game/movies/frame_decoder.h"
#include "game/movies/movie_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

// The image's data from the decoder's tables to the movie output's globals.
constexpr std::uint32_t kDataStart = 0x560000;
constexpr std::uint32_t kDataEnd = 0x620000;

// The storage of the last watch's copy. A copy is about a megabyte; fresh
// storage for each would be fresh pages, which cost the fuzz target, with a
// watch per input, more than decoding the frame does.
std::vector<std::uint8_t> g_spare_bytes;

}  // namespace

MovieMemoryWatch::MovieMemoryWatch(std::uint32_t frame_data, std::uint32_t frame_bytes)
    : bytes_(std::move(g_spare_bytes)) {
  bytes_.clear();
  take(kDataStart, kDataEnd);
  take(frame_data, frame_data + frame_bytes);
  take(kFakeHeapBase, g_shell_fakes.heap_top);
}

MovieMemoryWatch::~MovieMemoryWatch() {
  if (bytes_.capacity() > g_spare_bytes.capacity()) g_spare_bytes = std::move(bytes_);
}

void MovieMemoryWatch::watch(std::uint32_t first, std::uint32_t end) { take(first, end); }

void MovieMemoryWatch::take(std::uint32_t first, std::uint32_t end) {
  regions_.push_back({first, end});
  const std::uint8_t* bytes = guest_ptr(first);
  bytes_.insert(bytes_.end(), bytes, bytes + (end - first));
}

void MovieMemoryWatch::own(std::uint32_t first, std::uint32_t end) { owned_.push_back({first, end}); }

std::uint32_t MovieMemoryWatch::first_stray() const {
  const MovieOutput output = current_movie_output();
  std::vector<std::pair<std::uint32_t, std::uint32_t>> owned = owned_;
  owned.insert(owned.end(), {
      {kBlockStateMap, kBlockStateMap + movie_picture::kBlocks},
      {kMotionVectorTable, kMotionVectorTable + 2 * kMotionVectorCapacity},
      {frame_decoder_globals::kCopyValue, frame_decoder_globals::kChromaOutputEntry + 4},
      {output.address(), output.address() + MovieOutput::kBytes}});
  for (const std::uint32_t entry :
       {output.luma_output().get(), output.luma_reference().get(), output.chroma_output().get(),
        output.chroma_reference().get()}) {
    if (entry == 0) continue;
    const DescriptorEntry buffer(entry);
    owned.push_back({buffer.base().get(), buffer.base().get() + buffer.size().get()});
  }
  std::sort(owned.begin(), owned.end());
  const std::uint8_t* taken = bytes_.data();
  for (const auto& [first, end] : regions_) {
    // The regions lie in guest memory (below 4 GB), checked as they were taken.
    const std::uint8_t* now = guest_ptr(first);
    const std::uint8_t* was = taken;
    taken += end - first;
    // Compares the stretches between the owned ranges whole.
    std::uint32_t at = first;
    while (at < end) {
      std::uint32_t stretch_end = end;
      bool inside = false;
      for (const auto& [owned_first, owned_end] : owned) {
        if (at >= owned_first && at < owned_end) {
          at = owned_end;
          inside = true;
          break;
        }
        if (owned_first > at) stretch_end = std::min(stretch_end, owned_first);
      }
      if (inside) continue;
      const std::size_t offset = at - first;
      const std::size_t length = stretch_end - at;
      if (std::memcmp(now + offset, was + offset, length) != 0) {
        const auto differs = std::mismatch(now + offset, now + offset + length, was + offset);
        return first + static_cast<std::uint32_t>(differs.first - now);
      }
      at = stretch_end;
    }
  }
  return 0;
}
