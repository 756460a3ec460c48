/*
 * Turns the text of a track list into a table indexed by track number, and answers which track
 * holds a sector and where the next one starts. Each line is tried as a lead-out and then as a
 * track. The helpers take what they read off the front of a string view, so each goes on where the
 * one before stopped. When a track or the lead-out is given twice, the later line wins.
 */
#include "runtime/machine/cd_track_table.h"

#include <charconv>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t kTocLineMax = 199;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void skip_blanks(std::string_view& text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
}

// An unsigned decimal number after optional blanks; nothing when there are no
// digits or the number does not fit 32 bits.
std::optional<std::uint32_t> take_number(std::string_view& text) {
  skip_blanks(text);
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A sign is not accepted for an unsigned value, so "-5" fails here just as a word does.
  if (error != std::errc{}) return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return value;
}

// "leadout" followed by a blank and a number.
std::optional<std::uint32_t> lead_out_of(std::string_view line) {
  constexpr std::string_view kWord = "leadout";
  // The size is tested before the character after the word is looked at, so a bare "leadout" is
  // not read past its end.
  if (!line.starts_with(kWord) || line.size() == kWord.size() || !is_blank(line[kWord.size()]))
    return std::nullopt;
  line.remove_prefix(kWord.size());
  return take_number(line);
}

struct TrackLine {
  std::uint32_t number;
  CdTrackEntry entry;
};

std::optional<TrackLine> track_of(std::string_view line) {
  const std::optional<std::uint32_t> number = take_number(line);
  // A blank must follow the first two numbers: "2 1000 500" is track 2 from sector 1000, but "2x
  // 1000 500" is refused. Text after the length is ignored.
  if (!number || line.empty() || !is_blank(line.front())) return std::nullopt;
  const std::optional<std::uint32_t> first = take_number(line);
  if (!first || line.empty() || !is_blank(line.front())) return std::nullopt;
  const std::optional<std::uint32_t> length = take_number(line);
  if (!length) return std::nullopt;
  return TrackLine{*number, {*first, *length}};
}

}  // namespace

unsigned CdTrackTable::track_holding(std::uint32_t sector) const {
  // The counter is signed so that the loop can end below track 0. With tracks 1 to 3 starting at
  // 0, 1000 and 5000, sector 1200 passes over track 3 and gives 2.
  for (int track = static_cast<int>(highest); track >= static_cast<int>(lowest); --track)
    if (tracks[static_cast<unsigned>(track)].first_sector <= sector)
      return static_cast<unsigned>(track);
  return lowest;
}

std::uint32_t CdTrackTable::next_track_start(std::uint32_t sector) const {
  std::uint32_t next = std::numeric_limits<std::uint32_t>::max();
  // The whole range is searched, as the starts need not rise with the track numbers.
  for (unsigned track = lowest; track <= highest; ++track) {
    const std::uint32_t first = tracks[track].first_sector;
    if (first > sector && first < next) next = first;
  }
  return next;
}

bool CdTrackTable::in_data_track(unsigned track, std::uint32_t sector) const {
  const CdTrackEntry& track1 = tracks[1];
  // The end is exclusive: with a length of 1000, sector 999 is data and 1000 is not.
  return track == 1 && lowest == 1 && track1.first_sector == 0 && sector < track1.length;
}

CdTrackTable parse_cd_toc(std::istream& text) {
  CdTrackTable table;
  // The range starts out inverted, so the first track listed sets both ends. With no track line it
  // stays 99 to 0 and the search loops do not run.
  table.lowest = kCdTrackCount - 1;
  table.highest = 0;
  std::optional<std::uint32_t> lead_out;
  std::string line;
  while (std::getline(text, line)) {
    const std::string_view considered = std::string_view(line).substr(0, kTocLineMax);
    if (considered.starts_with('#')) continue;
    if (const std::optional<std::uint32_t> sector = lead_out_of(considered)) {
      lead_out = sector;
    } else if (const std::optional<TrackLine> track = track_of(considered)) {
      if (track->number >= kCdTrackCount) continue;
      table.tracks[track->number] = track->entry;
      if (track->number < table.lowest) table.lowest = track->number;
      if (track->number > table.highest) table.highest = track->number;
    }
  }
  const CdTrackEntry& last = table.tracks[table.highest];
  // Without a leadout line, a last track at 5000 with length 3000 gives 8000.
  table.lead_out = lead_out.value_or(last.first_sector + last.length);
  return table;
}

CdTrackTable cd_toc_without_file() {
  CdTrackTable table;
  table.tracks[1] = {0, 1000};
  table.lead_out = 1150;
  return table;
}
