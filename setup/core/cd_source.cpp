/*
 * Opens a disc from a folder, a plain image, a CUE sheet or a Nero image and reads its sectors.
 * Opening picks the form from the path, then tries sector layouts with probe, which stores a
 * layout in the source and reads the volume descriptor through read_sectors, the same path later
 * data reads take. The image descriptor and base offset therefore have to be set before probing.
 * Raw track reads go another way: they use the track table and open the track's own file.
 */
#include "setup/core/cd_source.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>

#include "runtime/platform/case_blind_path.h"
#include "setup/core/byte_order.h"
#include "setup/core/cue_sheet.h"
#include "setup/core/file_util.h"
#include "setup/core/nero_image.h"

namespace {

constexpr std::uint32_t kVolumeDescriptorSector = 16;

// The position in the image file of the user data of sector `sector`, or
// nothing when it does not fit in 64 bits.
std::optional<std::uint64_t> data_position(const CdSource& source, std::uint64_t sector) {
  std::uint64_t position = 0;
  // For raw sectors with a 16-byte header, sector 16 lies at 16 * 2352 + 16 = 37648. The last test
  // catches a wrap in the sum of the two offsets, which the checked addition cannot see because it
  // receives the sum already made.
  if (__builtin_mul_overflow(sector, source.sector_size, &position) ||
      __builtin_add_overflow(position, source.base_offset + source.header_offset, &position) ||
      source.base_offset > std::numeric_limits<std::uint64_t>::max() - source.header_offset) {
    return std::nullopt;
  }
  return position;
}

std::unique_ptr<CdSource> open_plain_image(std::unique_ptr<CdSource> source,
                                           const std::filesystem::path& file) {
  std::optional<UniqueFd> fd = open_for_reading(file);
  if (!fd) return nullptr;
  source->image = std::move(*fd);
  // These are tried in order. They put the volume descriptor at byte 32768, 37648 or 37656, and
  // the first layout that finds it there wins.
  constexpr std::array<std::pair<std::uint32_t, std::uint32_t>, 3> layouts = {
      {{kSectorBytes, 0}, {kRawSectorBytes, 16}, {kRawSectorBytes, 24}}};
  for (const auto& [sector_size, header_offset] : layouts) {
    if (probe(*source, sector_size, header_offset)) {
      source->is_image = true;
      source->path = file;
      source->description = "image " + file.string();
      return source;
    }
  }
  return nullptr;
}

std::unique_ptr<CdSource> open_nero_image(std::unique_ptr<CdSource> source,
                                          const std::filesystem::path& file) {
  std::optional<std::vector<CdTrack>> tracks = read_nero_tracks(file);
  // front() needs at least one track, so a table that is returned is taken to be non-empty. The
  // disc's data is read from the first track, so an audio track there rules the image out.
  if (!tracks || tracks->front().audio) return nullptr;
  std::optional<UniqueFd> fd = open_for_reading(file);
  if (!fd) return nullptr;
  source->image = std::move(*fd);
  source->tracks = std::move(*tracks);
  source->base_offset = source->tracks.front().byte_position;
  const std::uint32_t sector_size = source->tracks.front().sector_size;
  // The track table already gives the sector size, so only the place of the user data within a
  // sector is left to find. Offsets 16 and 24 make sense only for whole 2352-byte sectors.
  const bool found = probe(*source, sector_size, 0) ||
                     (sector_size == kRawSectorBytes &&
                      (probe(*source, sector_size, 16) || probe(*source, sector_size, 24)));
  if (!found) return nullptr;
  source->is_image = true;
  source->path = file;
  source->description =
      "Nero image " + file.string() + " (" + std::to_string(source->tracks.size()) + " tracks)";
  return source;
}

std::string_view extension_of(std::string_view text) {
  const std::size_t dot = text.rfind('.');
  // A dot in a folder name does not count: in "discs.v1/game" a slash follows the last dot, so
  // there is no extension.
  if (dot == std::string_view::npos || text.find('/', dot) != std::string_view::npos) return {};
  return text.substr(dot);
}

}  // namespace

std::unique_ptr<CdSource> cd_open(std::string_view text) {
  auto source = std::make_unique<CdSource>();
  std::string tidy(text);
  while (tidy.size() > 1 && tidy.back() == '/') tidy.pop_back();
  if (tidy.empty()) return nullptr;

  if (is_dir(tidy)) {
    source->path = tidy;
    source->description = "folder " + tidy;
    return source;
  }
  const std::string_view extension = extension_of(tidy);
  // A .nrg file is final: if it cannot be opened as a Nero image, no plain layout is tried.
  if (equal_case_blind(extension, ".nrg")) return open_nero_image(std::move(source), tidy);
  std::filesystem::path image = tidy;
  if (equal_case_blind(extension, ".cue")) {
    if (const std::optional<std::vector<std::uint8_t>> text_bytes = read_file(tidy)) {
      const std::string_view sheet(reinterpret_cast<const char*>(text_bytes->data()),
                                   text_bytes->size());
      CueSheet cue = parse_cue_sheet(sheet, tidy);
      source->tracks = std::move(cue.tracks);
      // When the sheet cannot be read or names no data file, `image` is still the .cue path
      // itself, and that file is then probed like any plain image.
      if (!cue.data_file.empty()) image = std::move(cue.data_file);
    }
  }
  return open_plain_image(std::move(source), image);
}

const std::string& cd_describe(const CdSource& source) { return source.description; }

bool probe(CdSource& source, std::uint32_t sector_size, std::uint32_t header_offset) {
  // The layout is stored before it is tested because read_sectors takes it from the source. A
  // failed probe leaves it there, and the next probe overwrites it.
  source.sector_size = sector_size;
  source.header_offset = header_offset;
  // The user data has to fit in the sector behind its header: 24 + 2048 = 2072 fits in 2352, while
  // a sector size of 0 is refused here.
  if (sector_size < header_offset + kSectorBytes) return false;
  std::array<std::uint8_t, kSectorBytes> descriptor{};
  if (!read_sectors(source, kVolumeDescriptorSector, 1, descriptor)) return false;
  if (descriptor[0] != 1 || std::memcmp(&descriptor[1], "CD001", 5) != 0) return false;
  // The root directory's record starts at byte 156 of the descriptor. Its extent and size are each
  // stored in both byte orders, little-endian first, so the first copy is the one read.
  source.root_extent = load_le32(&descriptor[158]);
  source.root_size = load_le32(&descriptor[166]);
  return true;
}

bool read_sectors(const CdSource& source, std::uint64_t first, std::uint32_t count,
                  std::span<std::uint8_t> buffer) {
  // A folder source has no open image, so sector reads on it fail here. A count of 0 succeeds on
  // an open image without any position being computed.
  if (!source.image.valid() || buffer.size() < static_cast<std::uint64_t>(count) * kSectorBytes)
    return false;
  if (count == 0) return true;
  const std::optional<std::uint64_t> start = data_position(source, first);
  if (!start) return false;
  if (source.sector_size == kSectorBytes) {
    return read_exact_at(source.image, buffer.first(static_cast<std::size_t>(count) * kSectorBytes),
                         *start);
  }
  // Raw sectors: read a run of them and keep the user data of each.
  constexpr std::uint32_t kRun = 32;
  std::vector<std::uint8_t> raw;
  for (std::uint32_t done = 0; done < count;) {
    const std::uint32_t run = std::min(kRun, count - done);
    // The read starts at the first sector's user data and stops after the last one's, so the last
    // sector's trailing bytes need not exist. A full run takes 31 * 2352 + 2048 = 74960 bytes.
    raw.resize(static_cast<std::size_t>(run - 1) * source.sector_size + kSectorBytes);
    const std::optional<std::uint64_t> at = data_position(source, first + done);
    if (!at || !read_exact_at(source.image, raw, *at)) return false;
    for (std::uint32_t i = 0; i < run; ++i) {
      // Both buffers start at user data, so sector i is i * 2352 bytes into the raw run but only
      // 2048 bytes per sector into the result.
      std::memcpy(&buffer[static_cast<std::size_t>(done + i) * kSectorBytes],
                  &raw[static_cast<std::size_t>(i) * source.sector_size], kSectorBytes);
    }
    done += run;
  }
  return true;
}

std::span<const CdTrack> cd_tracks(const CdSource& source) { return source.tracks; }

bool cd_read_raw(const CdSource& source, std::size_t track_index, std::uint64_t sector,
                 std::uint32_t count, std::span<std::uint8_t> buffer) {
  if (track_index >= source.tracks.size()) return false;
  const CdTrack& track = source.tracks[track_index];
  const std::uint64_t bytes = static_cast<std::uint64_t>(count) * kRawSectorBytes;
  if (track.sector_size != kRawSectorBytes || buffer.size() < bytes) return false;
  // Dividing the room left above the track's start keeps the multiplication and addition below
  // from wrapping around.
  if (sector > (std::numeric_limits<std::uint64_t>::max() - track.byte_position) / kRawSectorBytes)
    return false;
  // The file is opened for each call because a track may lie in a different file from the one open
  // in `source.image`.
  const std::optional<UniqueFd> fd = open_for_reading(track.file);
  return fd && read_exact_at(*fd, buffer.first(static_cast<std::size_t>(bytes)),
                             track.byte_position + sector * kRawSectorBytes);
}
