#include "game/locations/location_text_block.h"

#include <algorithm>
#include <optional>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/shell/own_debug_line.h"
#include "game/shell/menu_controls.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/machine_arithmetic.h"

namespace {

constexpr std::uint8_t kBlockLineFeed = '\n';
constexpr std::uint8_t kBlockCarriageReturn = '\r';
constexpr std::uint8_t kTextEntryEndMark = '#';
constexpr std::uint8_t kTextSectionMark = '~';
constexpr std::uint32_t kTextBlockEndTextLength = 3;
// The characters of a number line that its number is read from.
constexpr std::uint32_t kTextNumberCharacters = 31;
constexpr std::int32_t kTextEntryNone = -1;
constexpr std::int32_t kTextEntryClear = -2;
constexpr std::int32_t kTextIntervalFromBlock = -1;
constexpr std::int32_t kTextIntervalStop = -2;

// The current location's text block.
struct TextBlock {
  std::uint32_t start, end;
};

TextBlock current_text_block() {
  const std::uint32_t location = current_location();
  const std::uint32_t start = rd32(location + kLocationTexts);
  return {start, start + rd32(location + kLocationTextBytes)};
}

// Where a scan of the line at `line` must stop: the end of the current
// block for a line inside it, else the end of guest memory.
std::uint32_t line_scan_limit(std::uint32_t line) {
  const TextBlock block = current_text_block();
  return line >= block.start && line < block.end ? block.end : UINT32_MAX;
}

std::uint32_t scan_line_for(std::uint32_t line, std::uint8_t character, std::uint32_t end) {
  for (std::uint32_t at = line; at < end; ++at) {
    const std::uint8_t here = rd8(at);
    if (here == character) return at;
    if (here == kBlockLineFeed || here == 0) return 0;
  }
  return 0;
}

std::uint32_t scan_to_next_line(std::uint32_t line, std::uint32_t end) {
  for (std::uint32_t at = line; at < end;)
    if (rd8(at++) == kBlockLineFeed) return at;
  return 0;
}

std::uint32_t find_in_line(std::uint32_t line, std::uint8_t character) {
  return game_call<GameFn::find_char_in_line>(line, static_cast<std::int32_t>(character));
}

// The line after `line`, or 0 when the block ends first.
std::uint32_t advance_line(std::uint32_t line, std::uint32_t end) {
  GuestFrame cursor(4);
  wr32(cursor.address(), line);
  return game_call<GameFn::next_text_line>(cursor.address(), end);
}

// The number that `atoi` reads at the start of the line, the line kept to
// the block.
std::int32_t line_number(std::uint32_t line, std::uint32_t end) {
  GuestFrame copy(kTextNumberCharacters + 1);
  std::uint32_t length = 0;
  while (length < kTextNumberCharacters && line + length < end &&
         rd8(line + length) != kBlockLineFeed) {
    wr8(copy.address() + length, rd8(line + length));
    ++length;
  }
  wr8(copy.address() + length, 0);
  return static_cast<std::int32_t>(game_call<GameFn::atoi>(copy.address()));
}

// The line begins with the `length` characters of `text` (an end text or a
// speaker's name); characters behind the block never match.
bool line_begins_with_end_text(std::uint32_t line, std::uint32_t end, std::uint32_t end_text) {
  return kTextBlockEndTextLength <= end - line &&
         game_call<GameFn::strncmp>(line, end_text, kTextBlockEndTextLength) == 0;
}

bool line_begins_with_name(std::uint32_t line, std::uint32_t end, std::uint32_t name) {
  const std::uint32_t length = game_call<GameFn::strlen>(name);
  return length <= end - line && game_call<GameFn::strnicmp>(line, name, length) == 0;
}

// The speaker id of the first name of the speaker table that begins the
// line, if any.
std::optional<std::int32_t> line_speaker(std::uint32_t line, std::uint32_t end) {
  for (std::uint32_t i = 0; i < kLocationSpeakerCount; ++i) {
    const std::uint32_t entry = kLocationSpeakerTable + i * kLocationSpeakerEntryBytes;
    const std::uint32_t name = rd32(entry);
    if (name == 0) continue;
    if (line_begins_with_name(line, end, name)) return rds32(entry + 4);
  }
  return std::nullopt;
}

// Skips the first section of the entry whose first speaker line is at
// `line`: the line after the next one holding '~', or 0.
std::uint32_t skip_section(std::uint32_t line, std::uint32_t end) {
  while (find_in_line(line, kTextSectionMark) == 0) {
    if (line_begins_with_end_text(line, end, kTextBlockEndInSection)) return 0;
    if ((line = advance_line(line, end)) == 0) return 0;
  }
  return advance_line(line, end);
}

// The remark of `speaker` among the speaker lines from `line` on, with its
// length stored at `length`.
std::uint32_t speaker_remark(std::uint32_t line, std::uint32_t end, std::int32_t speaker,
                             std::uint32_t length) {
  for (; line != 0; line = advance_line(line, end)) {
    const std::uint32_t comma = find_in_line(line, ',');
    if (comma == 0) return 0;
    const std::uint8_t first = rd8(line);
    if (first == kTextEntryEndMark || first == kTextSectionMark) return 0;
    const std::optional<std::int32_t> named = line_speaker(line, end);
    if (!named || *named != speaker) continue;
    std::uint32_t text = comma + 1;
    while (text < end && rd8(text) == ' ') ++text;
    // The character before the line feed (the carriage return) is left out;
    // a last line without one ends at the block's end.
    const std::uint32_t next = advance_line(text, end);
    std::uint32_t text_end = next != 0 ? next - 2 : end;
    if (next == 0 && text_end > text && rd8(text_end - 1) == kBlockCarriageReturn) --text_end;
    wr32(length, std::max(text_end, text) - text);
    return text;
  }
  return 0;
}

}  // namespace

void set_location_text_entry(std::int32_t entry, std::int32_t interval) {
  if (entry == kTextEntryNone && interval == kTextIntervalFromBlock) return;
  if (entry == kTextEntryClear)
    kLocationTextEntry.set(kTextEntryNone);
  else if (entry != kTextEntryNone)
    kLocationTextEntry.set(entry);
  if (interval == kTextIntervalStop) {
    kLocationRemarkInterval.set(0);
    return;
  }
  const std::uint32_t location = current_location();
  const std::int32_t variant = rds32(location + kLocationTextValue);
  if (interval == kTextIntervalFromBlock) {
    GuestFrame words(8);
    const std::uint32_t length = words.address();
    const std::uint32_t number = words.address() + 4;
    wr32(number, static_cast<std::uint32_t>(kTextEntryNone));
    game_call<GameFn::parse_location_text_entry>(-1, variant, length, number);
    if (rds32(number) == kTextEntryNone) {
      debug_line_of_own_format("No interval for location text entry %d\n", entry);
      return;
    }
    interval = rds32(number);
  }
  if (variant == 0 && rds32(kMenuLevelSetting) == 1) interval = wrapping_mul(interval, 2);
  kLocationRemarkInterval.set(interval);
  arm_location_remark(interval);
}

void arm_location_remark(std::int32_t interval) {
  kLocationRemarkDue.set(game_clock() +
                         static_cast<std::uint32_t>(wrapping_mul(interval, kObjectPeriodUnits)));
}

std::int32_t get_location_text_entry() { return kLocationTextEntry.get(); }

std::uint32_t parse_location_text_entry(std::int32_t speaker, std::int32_t variant,
                                        std::uint32_t length, std::uint32_t number) {
  const std::int32_t entry = kLocationTextEntry.get();
  if (entry == kTextEntryNone) return 0;
  const TextBlock block = current_text_block();
  std::uint32_t line = game_call<GameFn::find_text_entry>(block.start, entry, block.end);
  if (line == 0) return 0;
  wr32(number, static_cast<std::uint32_t>(line_number(line, block.end)));
  if ((line = advance_line(line, block.end)) == 0) return 0;
  if (variant == 2 && (line = skip_section(line, block.end)) == 0) return 0;
  return speaker_remark(line, block.end, speaker, length);
}

std::uint32_t find_text_entry(std::uint32_t start, std::int32_t number, std::uint32_t end) {
  std::uint32_t line = start;
  while (true) {
    if (line_number(line, end) == number) return advance_line(line, end);
    if ((line = advance_line(line, end)) == 0) return 0;
    while (find_in_line(line, kTextEntryEndMark) == 0) {
      if (line_begins_with_end_text(line, end, kTextBlockEndInEntry)) return 0;
      if ((line = advance_line(line, end)) == 0) return 0;
    }
    if ((line = advance_line(line, end)) == 0) return 0;
    if (line_begins_with_end_text(line, end, kTextBlockEndAtNumber)) return 0;
  }
}

std::uint32_t next_text_line(std::uint32_t cursor, std::uint32_t end) {
  const std::uint32_t next = scan_to_next_line(rd32(cursor), end);
  wr32(cursor, next != 0 ? next : std::max(rd32(cursor), end));
  return next;
}

std::uint32_t find_char_in_line(std::uint32_t line, std::int32_t character) {
  return scan_line_for(line, static_cast<std::uint8_t>(character), line_scan_limit(line));
}
