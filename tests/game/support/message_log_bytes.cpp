/*
 * Builds saved log entries whose pointer fields hold stale, nonzero addresses, so that a loader
 * has to compute its own from the layout.
 */
#include "tests/game/support/message_log_bytes.h"

namespace {

constexpr std::uint32_t kLogHeaderBytes = 40;
constexpr std::uint16_t kEventBodyKind = 16;

}  // namespace

Bytes message_log_entry(const LogEntryPlan& entry) {
  const bool body = !entry.event_body.empty();
  Bytes record;
  put_le(record, kSavedTextPointer, 4);                                  // +0
  put_le(record, entry.has_second_text ? kSavedTextPointer + 8 : 0, 4);  // +4
  put_le(record, 0, 2);                                                  // +8
  put_le(record, body ? kEventBodyKind : 0, 2);                          // +10
  put_le(record, kSavedTextPointer + 8, 4);                              // +12
  put_le(record, kSavedTextPointer, 4);                                  // +16
  put_le(record, 0, 4);                                                  // +20
  // The address a header would have if the text at `kSavedTextPointer` followed it directly.
  put_le(record, kSavedTextPointer - kLogHeaderBytes, 4);                // +24
  for (const std::int16_t word : entry.place) put_le(record, static_cast<std::uint16_t>(word), 2);
  put_le(record, 0, 2);  // +38
  append(record, entry.event_body);
  append(record, entry.first_text);
  record.push_back(0);
  // Without the flag, `second_text` is left out even if it is given.
  if (entry.has_second_text) {
    append(record, entry.second_text);
    record.push_back(0);
  }
  Bytes out;
  // The size leaves out its own 4 bytes. Texts "Hi" and "Yo" without an event body give 40 + 3 + 3
  // = 46, so the entry takes 50 bytes.
  put_le(out, static_cast<std::uint32_t>(record.size()), 4);
  append(out, record);
  return out;
}

Bytes message_log_chunk(const std::vector<LogEntryPlan>& entries) {
  Bytes chunk{0};
  for (const LogEntryPlan& entry : entries) append(chunk, message_log_entry(entry));
  return chunk;
}
