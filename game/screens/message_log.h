// The message log: the messages the player has been shown, newest first, as
// a list of `MessageRecord` blocks that the mode-0 screen lists and that a
// saved game keeps in a chunk of its own.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// The log's first `ListNode` (0 when empty), each node's data word a
// `MessageRecord`; and the first entry that the mode-0 list shows, 0 after
// every new entry.
inline constexpr GuestField<std::uint32_t> kMessageLog{0x6109B8};
inline constexpr GuestField<std::int32_t> kMessageLogTop{0x6109BC};

// `MessageRecord`: one block of a header, an optional 48-byte event body and
// the record's two texts, to which the text pointers point.
class MessageRecord : public GuestRecord {
 public:
  static constexpr std::uint32_t kHeaderBytes = 40;
  static constexpr std::uint32_t kEventBodyBytes = 48;
  static constexpr std::uint32_t kHeaderWithBodyBytes = kHeaderBytes + kEventBodyBytes;
  // The body kind of a record with an event body.
  static constexpr std::uint16_t kEventBody = 16;

  using GuestRecord::GuestRecord;

  constexpr GuestField<std::uint32_t> first_text() const { return field<std::uint32_t>(0); }
  constexpr GuestField<std::uint32_t> second_text() const { return field<std::uint32_t>(4); }
  constexpr GuestField<std::uint16_t> zero_word() const { return field<std::uint16_t>(8); }
  constexpr GuestField<std::uint16_t> body_kind() const { return field<std::uint16_t>(10); }
  // Copies of the two text pointers; only the pointers above are made afresh
  // when a saved game is loaded, so these read 0 in a loaded record.
  constexpr GuestField<std::uint32_t> second_text_copy() const { return field<std::uint32_t>(12); }
  constexpr GuestField<std::uint32_t> first_text_copy() const { return field<std::uint32_t>(16); }
  constexpr GuestField<std::uint32_t> zero_dword() const { return field<std::uint32_t>(20); }
  // The event body of a record with one; a script message's first text.
  constexpr GuestField<std::uint32_t> attachment() const { return field<std::uint32_t>(24); }
  // The place the entry leads to: words 0, 1 and 2 of the caller's place
  // record, the place kind and word 4 or 5; all 0 without a place.
  constexpr GuestField<std::int16_t> place_word(std::uint32_t n) const {
    return field<std::int16_t>(28 + 2 * n);
  }
  constexpr GuestField<std::int16_t> place_kind() const { return field<std::int16_t>(34); }
  constexpr GuestField<std::int16_t> place_last_word() const { return field<std::int16_t>(36); }
  constexpr std::uint32_t event_body() const { return address() + kHeaderBytes; }

  bool has_event_body() const { return body_kind().get() == kEventBody; }
  std::uint32_t header_bytes() const {
    return has_event_body() ? kHeaderWithBodyBytes : kHeaderBytes;
  }
};

// The modes in which an entry is built.
inline constexpr std::uint32_t kPlainMessage = 0;
inline constexpr std::uint32_t kScriptMessage = 1;

// Game functions (arguments and results as the guest sees them).

// Builds one record from the two texts (the second may be 0), with the event
// body of a plain entry when given, the suffix of a script message appended
// to its second text, and the place words of a place record when given;
// pushes it at the head of the log and returns the new first node. A record
// that cannot be allocated ends the game.
std::uint32_t message_text_list_build(std::uint32_t first_text, std::uint32_t second_text,
                                      std::uint32_t mode, std::uint32_t event_body,
                                      std::uint32_t place, std::int8_t place_kind);
// The log's chunk of a saved game: size 0 writes the log, a size above 0
// reads exactly that many bytes of log (only checking them while a load's
// checking pass runs) and replaces the log with it. 1 on success; -1 on a
// failed write or a damaged chunk, which leaves the running log as it was.
std::int32_t message_log_serialize(std::uint32_t stream, std::int32_t size);
