// The location's text block: numbered entries of remark lines, each line
// naming its speaker, in a plain-text resource that belongs to the current
// location record. One entry is current at a time, with a remark interval in
// seconds and the game clock at which the next remark is due.
//
// An entry is a number line, an interval line, speaker lines ("Name, text"),
// optionally a line holding '~' and a second section of speaker lines, and a
// line holding '#'. Lines end with a line feed that follows a carriage
// return; a last line without a line feed ends at the block's end.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// The current entry (-1: none), the remark interval in seconds (0: no
// remarks) and the game clock at which the next remark is due.
inline constexpr GuestField<std::int32_t> kLocationTextEntry{0x60FDCC};
inline constexpr GuestField<std::int32_t> kLocationRemarkInterval{0x60FDD0};
inline constexpr GuestField<std::uint32_t> kLocationRemarkDue{0x60FDD4};
// The speaker table of the game's data: ten entries of a name's address and
// the speaker id it stands for.
inline constexpr std::uint32_t kLocationSpeakerTable = 0x559838;
inline constexpr std::uint32_t kLocationSpeakerCount = 10;
inline constexpr std::uint32_t kLocationSpeakerEntryBytes = 8;
// The three-character texts that end the block: met in place of a line of a
// skipped entry, of a number line, and of a line of a skipped first section.
inline constexpr std::uint32_t kTextBlockEndInEntry = 0x4F45CE;
inline constexpr std::uint32_t kTextBlockEndAtNumber = 0x4F45D2;
inline constexpr std::uint32_t kTextBlockEndInSection = 0x4F45D6;

// Arms the remark timer `interval` periods from now, the sum wrapping as
// the machine's does.
void arm_location_remark(std::int32_t interval);

// Game functions (arguments and results as the guest sees them).

// Selects the entry and the interval (-2: none / no remarks, -1: keep the
// entry, take the interval from the block) and arms the remark timer.
void set_location_text_entry(std::int32_t entry, std::int32_t interval);
std::int32_t get_location_text_entry();
// The remark of `speaker` in the current entry (the second section for
// variant 2), or 0; stores the entry's interval number at `number` and the
// remark's length at `length`.
std::uint32_t parse_location_text_entry(std::int32_t speaker, std::int32_t variant,
                                        std::uint32_t length, std::uint32_t number);
// The interval line of entry `number` in the block from `start` to `end`, or
// 0.
std::uint32_t find_text_entry(std::uint32_t start, std::int32_t number, std::uint32_t end);
// Moves the cursor whose address is given to the start of the next line and
// returns it; 0 when no line feed comes before `end`.
std::uint32_t next_text_line(std::uint32_t cursor, std::uint32_t end);
// The address of `character` in the line at `line` (its line feed or NUL
// included), or 0.
std::uint32_t find_char_in_line(std::uint32_t line, std::int32_t character);
