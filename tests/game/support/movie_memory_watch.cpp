#include "tests/game/support/movie_memory_watch.h"

#include <algorithm>

#include "game/movies/frame_decoder.h"
#include "game/movies/movie_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

// The image's data from the decoder's tables to the movie output's globals.
constexpr std::uint32_t kDataStart = 0x560000;
constexpr std::uint32_t kDataEnd = 0x620000;

std::vector<std::uint8_t> bytes_at(std::uint32_t first, std::uint32_t end) {
  std::vector<std::uint8_t> bytes(end - first);
  guest_copy_out(bytes.data(), first, bytes.size());
  return bytes;
}

}  // namespace

MovieMemoryWatch::MovieMemoryWatch(std::uint32_t frame_data, std::uint32_t frame_bytes)
    : regions_{{kDataStart, kDataEnd},
               {frame_data, frame_data + frame_bytes},
               {kFakeHeapBase, g_shell_fakes.heap_top}} {
  for (const auto& [first, end] : regions_) bytes_.push_back(bytes_at(first, end));
}

std::uint32_t MovieMemoryWatch::first_stray() const {
  const MovieOutput output = current_movie_output();
  std::vector<std::pair<std::uint32_t, std::uint32_t>> owned{
      {kBlockStateMap, kBlockStateMap + movie_picture::kBlocks},
      {kMotionVectorTable, kMotionVectorTable + 2 * kMotionVectorCapacity},
      {frame_decoder_globals::kCopyValue, frame_decoder_globals::kChromaOutputEntry + 4},
      {output.address(), output.address() + MovieOutput::kBytes}};
  for (const std::uint32_t entry : {output.luma_output().get(), output.luma_reference().get(),
                                    output.chroma_output().get(), output.chroma_reference().get()}) {
    if (entry == 0) continue;
    const DescriptorEntry buffer(entry);
    owned.push_back({buffer.base().get(), buffer.base().get() + buffer.size().get()});
  }
  for (std::size_t n = 0; n < regions_.size(); ++n) {
    const auto& [first, end] = regions_[n];
    const std::vector<std::uint8_t> now = bytes_at(first, end);
    for (std::uint32_t i = 0; i < now.size(); ++i) {
      if (now[i] == bytes_[n][i]) continue;
      const std::uint32_t at = first + i;
      if (std::none_of(owned.begin(), owned.end(),
                       [at](const auto& range) { return at >= range.first && at < range.second; }))
        return at;
    }
  }
  return 0;
}
