// The message log's chunk of a saved game as bytes, for tests and the fuzz
// target's seeds: a 0 byte, then each entry as its size word, its record
// header (with the event body of a record that has one) and its texts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/bytes.h"

struct LogEntryPlan {
  std::string first_text;
  std::string second_text;
  // The record's second text pointer is set (the game's records always
  // have it); without it the entry holds the first text alone.
  bool has_second_text = true;
  // Empty, or the 48 bytes of an event body.
  Bytes event_body;
  // Place words 0, 1, 2, the place kind and the last place word.
  std::array<std::int16_t, 5> place{};
};

// The stale guest addresses that a saved header holds in its pointer fields.
inline constexpr std::uint32_t kSavedTextPointer = 0x01234560;

// One entry: its size word and its S bytes.
Bytes message_log_entry(const LogEntryPlan& entry);
// The whole chunk.
Bytes message_log_chunk(const std::vector<LogEntryPlan>& entries);
