/*
 * Reads a CUE sheet line by line into a list of tracks. A FILE line sets the file for the tracks
 * after it, a TRACK line adds a track with its sector size, and an INDEX 01 line places the track
 * added last. The sectors of earlier files are summed up on the way, to turn positions within a
 * file into positions on the disc. Lengths come last, because a track's end depends on the track
 * after it.
 */
#include "setup/core/cue_sheet.h"

#include <optional>
#include <string>
#include <system_error>

#include "runtime/platform/case_blind_path.h"

namespace {

std::optional<std::uint64_t> size_of(const std::filesystem::path& file) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (error) return std::nullopt;
  return static_cast<std::uint64_t>(size);
}

// A decimal number at the position (at most nine digits, so it cannot
// overflow); the position moves past it. 0 when there are no digits.
std::uint64_t parse_decimal(std::string_view text, std::size_t& at) {
  std::uint64_t value = 0;
  int digits = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    // Digits after the ninth are passed over but not counted, so "1234567890" reads as 123456789
    // and the position still ends behind the number.
    if (digits++ < 9) value = value * 10 + static_cast<std::uint64_t>(text[at] - '0');
    ++at;
  }
  return value;
}

std::size_t skip_blanks(std::string_view text, std::size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  return at;
}

// The name between the first two double quotation marks of the line, placed
// beside the sheet unless it is absolute; empty when the line holds none.
std::filesystem::path quoted_file(std::string_view line,
                                  const std::filesystem::path& sheet_folder) {
  const std::size_t open = line.find('"');
  if (open == std::string_view::npos) return {};
  const std::size_t close = line.find('"', open + 1);
  if (close == std::string_view::npos) return {};
  std::string name(line.substr(open + 1, close - open - 1));
  if (name.empty()) return {};
  // An absolute name is returned as written, before backslashes are turned into slashes.
  if (name[0] == '/') return name;
  for (char& c : name) {
    if (c == '\\') c = '/';  // Sheets written on other systems.
  }
  return resolve_case_blind(sheet_folder, name);
}

// A track ends where the next one in the same file begins, or else at the end of its file. All
// positions must be set before this runs.
void measure_lengths(std::vector<CdTrack>& tracks) {
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    CdTrack& track = tracks[i];
    if (track.sector_size == 0) continue;
    const bool next_in_same_file =
        i + 1 < tracks.size() && equal_case_blind(tracks[i + 1].file.string(), track.file.string());
    std::uint64_t end = 0;
    if (next_in_same_file) {
      end = tracks[i + 1].byte_position;
    } else if (const std::optional<std::uint64_t> size = size_of(track.file)) {
      end = *size;
    }
    // With 2048-byte sectors, a track at byte 0 followed by one at 614400 is 300 sectors long. An
    // end at or before the start, or a file whose size cannot be read, gives 0 where the unsigned
    // subtraction would wrap.
    track.length = end > track.byte_position ? (end - track.byte_position) / track.sector_size : 0;
  }
}

}  // namespace

CueSheet parse_cue_sheet(std::string_view text, const std::filesystem::path& sheet_path) {
  const std::filesystem::path sheet_folder = sheet_path.parent_path();
  CueSheet sheet;
  std::uint64_t file_base = 0;  // Sectors of the sheet's earlier files.
  std::uint32_t sector_size = kRawSectorBytes;
  std::filesystem::path current_file;
  // True only while the last TRACK line was stored, so tracks.back() exists and an INDEX 01 of a
  // track beyond kMaxTracks cannot move the last one kept.
  bool track_open = false;

  std::size_t start = 0;
  while (start < text.size()) {
    // A CR LF pair ends two lines, the second of them empty, which matches no keyword.
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::size_t first = skip_blanks(text, start);  // Stops at the line break at the latest.
    const std::string_view line = text.substr(first, end - first);
    start = end + 1;

    if (line.starts_with("FILE")) {
      if (!current_file.empty()) {
        // The file just finished is counted in the sector size of its last track; when its size
        // cannot be read it adds nothing.
        if (const std::optional<std::uint64_t> size = size_of(current_file))
          file_base += *size / sector_size;
      }
      std::filesystem::path named = quoted_file(line, sheet_folder);
      if (!named.empty()) {
        current_file = std::move(named);
        if (sheet.data_file.empty()) sheet.data_file = current_file;
      }
    } else if (line.starts_with("TRACK")) {
      track_open = sheet.tracks.size() < kMaxTracks;
      if (!track_open) continue;
      CdTrack track;
      std::size_t at = skip_blanks(line, 5);
      track.number = static_cast<int>(parse_decimal(line, at));
      track.audio = line.find("AUDIO") != std::string_view::npos;
      if (line.find("/2048") != std::string_view::npos) {
        sector_size = 2048;
      } else if (line.find("/2336") != std::string_view::npos) {
        sector_size = 2336;
      } else {
        sector_size = kRawSectorBytes;
      }
      track.sector_size = sector_size;
      track.file = current_file;
      sheet.tracks.push_back(std::move(track));
    } else if (line.starts_with("INDEX 01") && track_open) {
      std::size_t at = skip_blanks(line, 8);
      const std::uint64_t minutes = parse_decimal(line, at);
      const std::uint64_t seconds =
          at < line.size() && line[at] == ':' ? parse_decimal(line, ++at) : 0;
      const std::uint64_t frames =
          at < line.size() && line[at] == ':' ? parse_decimal(line, ++at) : 0;
      // A second has 75 frames and a minute 4500. 00:02:10 is sector 160, at byte 327680 with
      // 2048-byte sectors.
      const std::uint64_t sector = minutes * 4500 + seconds * 75 + frames;
      CdTrack& track = sheet.tracks.back();
      // The start counts from the beginning of the disc, the byte position from the beginning of
      // the track's own file. After earlier files of 1000 sectors, sector 160 starts at 1160 but
      // keeps its byte position.
      track.start_sector = static_cast<std::int64_t>(sector + file_base);
      track.byte_position = sector * sector_size;
    }
  }
  measure_lengths(sheet.tracks);
  return sheet;
}
