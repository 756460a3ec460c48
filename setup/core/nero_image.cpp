/*
 * Works from the end of the image: the last 12 bytes give the position of the chunk list, which is
 * loaded whole and scanned chunk by chunk. Each DAOX or DAOI chunk goes to
 * TrackReader::read_dao(), which adds a track for each usable entry. One reader serves the whole
 * list, so sector positions continue from one chunk into the next.
 */
#include "setup/core/nero_image.h"

#include <cstring>

#include "setup/core/byte_order.h"
#include "setup/platform/posix_file.h"

namespace {

constexpr std::size_t kFooterBytes = 12;
constexpr std::size_t kDaoHeaderBytes = 22;
// A chunk list is a few hundred bytes per track; more than this is no Nero image.
constexpr std::uint64_t kMaxChunkListBytes = 16u << 20;

struct DaoLayout {
  std::size_t entry_bytes;
  bool wide_positions;  // 64-bit positions (DAOX) instead of 32-bit ones (DAOI).
};

// Holds the image path by reference, so the path must outlive the reader.
struct TrackReader {
  const std::filesystem::path& image;
  std::vector<CdTrack> tracks;
  std::uint64_t sectors_so_far = 0;  // Carries over from chunk to chunk.

  void read_dao(const std::uint8_t* data, std::size_t length, DaoLayout layout);
};

void TrackReader::read_dao(const std::uint8_t* data, std::size_t length, DaoLayout layout) {
  if (length < kDaoHeaderBytes + layout.entry_bytes) return;
  const int first_track = data[20];
  // Takes whole entries only: with entries of 42 bytes, a chunk of 106 bytes holds two (22 + 2 *
  // 42), and one of 105 holds one.
  for (std::size_t k = 0; kDaoHeaderBytes + (k + 1) * layout.entry_bytes <= length; ++k) {
    if (tracks.size() >= kMaxTracks) return;
    const std::uint8_t* entry = data + kDaoHeaderBytes + k * layout.entry_bytes;
    const std::uint32_t sector_size = load_be16(entry + 12);
    if (sector_size == 0) continue;
    // The three positions fill the rest of the entry: they start at 18, 26 and 34 in one of 42
    // bytes, at 18, 22 and 26 in one of 30.
    const auto position = [&](int index) {
      return layout.wide_positions ? load_be64(entry + 18 + 8 * index)
                                   : load_be32(entry + 18 + 4 * index);
    };
    const std::uint64_t index0 = position(0);
    const std::uint64_t index1 = position(1);
    const std::uint64_t end = position(2);
    if (index1 < index0 || end < index1) continue;  // Positions that run backwards.

    CdTrack track;
    track.number = first_track + static_cast<int>(tracks.size());
    track.audio = entry[14] == 7;
    track.byte_position = index1;
    track.sector_size = sector_size;
    sectors_so_far += (index1 - index0) / sector_size;  // The pregap.
    // A first track with a pregap of 150 sectors starts at 0. With no pregap the unsigned
    // subtraction wraps, and the cast turns it into -150.
    track.start_sector = static_cast<std::int64_t>(sectors_so_far - 150);
    track.length = (end - index1) / sector_size;
    sectors_so_far += track.length;
    track.file = image;
    tracks.push_back(std::move(track));
  }
}

// Where the chunk list starts, after the footer; nothing for an unknown footer.
std::optional<std::uint64_t> chunk_list_position(const std::uint8_t* footer) {
  // The "NER5" footer fills all 12 bytes, while the older one takes only the last 8, so its tag is
  // looked for at byte 4.
  if (std::memcmp(footer, "NER5", 4) == 0) return load_be64(footer + 4);
  if (std::memcmp(footer + 4, "NERO", 4) == 0) return load_be32(footer + 8);
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<CdTrack>> read_nero_tracks(const std::filesystem::path& image) {
  const std::optional<UniqueFd> fd = open_for_reading(image);
  if (!fd) return std::nullopt;
  const std::optional<std::uint64_t> size = file_size(*fd);
  if (!size || *size < kFooterBytes) return std::nullopt;
  std::uint8_t footer[kFooterBytes];
  if (!read_exact_at(*fd, footer, *size - kFooterBytes)) return std::nullopt;
  const std::optional<std::uint64_t> start = chunk_list_position(footer);
  // The start must lie inside the file before the subtraction, which would wrap otherwise; the
  // limit bounds the allocation below.
  if (!start || *start >= *size || *size - *start > kMaxChunkListBytes) return std::nullopt;
  std::vector<std::uint8_t> block(static_cast<std::size_t>(*size - *start));
  if (!read_exact_at(*fd, block, *start)) return std::nullopt;

  TrackReader reader{image, {}, 0};
  std::size_t at = 0;
  // `at` never passes the end of the block, because the length check below comes before each
  // advance, so this subtraction cannot wrap.
  while (block.size() - at >= 8) {
    const std::uint8_t* id = &block[at];
    const std::uint64_t length = load_be32(&block[at + 4]);
    if (std::memcmp(id, "END!", 4) == 0) break;
    // A chunk that claims more than was read ends the list.
    if (length > block.size() - at - 8) break;
    const std::uint8_t* data = &block[at + 8];
    if (std::memcmp(id, "DAOX", 4) == 0)
      reader.read_dao(data, static_cast<std::size_t>(length), {42, true});
    if (std::memcmp(id, "DAOI", 4) == 0)
      reader.read_dao(data, static_cast<std::size_t>(length), {30, false});
    at += 8 + static_cast<std::size_t>(length);
  }
  if (reader.tracks.empty()) return std::nullopt;
  return std::move(reader.tracks);
}
