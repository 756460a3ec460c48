#include "game/screens/message_log.h"

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/shell/assertion_end.h"
#include "game/shell/memory.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The suffix of a script message's second text, and the bytes that a record
// keeps for it.
constexpr std::uint32_t kScriptMessageSuffix = 0x4F709F;
constexpr std::uint32_t kMessageSuffixBytes = 14;
// The allocation's kind text, and the game's end when it fails.
constexpr std::uint32_t kMessageRecordKind = 0x4F704D;
constexpr AssertionFailure kNoRecordMemory{0x4F705B, 0x4F7054, 0x4F7074, 0x4F705F, 47, 0x4F7098};
constexpr std::uint32_t kNoRecordExitCode = 0;

// Place kinds whose high nibble is this take word 5 of the place record for
// the entry's last place word, the others word 4.
constexpr std::uint8_t kPlaceKindNibble = 0xF0;
constexpr std::uint8_t kPlaceKindWithWord5 = 0x40;

std::int16_t place_record_word(std::uint32_t place, std::uint32_t n) {
  return rds16(place + 2 * n);
}

void set_place(const MessageRecord& record, std::uint32_t place, std::int8_t kind) {
  for (std::uint32_t n = 0; n < 3; ++n) record.place_word(n).set(place_record_word(place, n));
  record.place_kind().set(kind);
  const bool word5 = (static_cast<std::uint8_t>(kind) & kPlaceKindNibble) == kPlaceKindWithWord5;
  record.place_last_word().set(place_record_word(place, word5 ? 5 : 4));
}

}  // namespace

std::uint32_t message_text_list_build(std::uint32_t first_text, std::uint32_t second_text,
                                      std::uint32_t mode, std::uint32_t event_body,
                                      std::uint32_t place, std::int8_t place_kind) {
  const bool keeps_body = mode == kPlainMessage && event_body != 0;
  const std::uint32_t first_length = game_call<GameFn::strlen>(first_text);
  std::uint32_t bytes = first_length + 2;
  if (second_text != 0) bytes += game_call<GameFn::strlen>(second_text) + 1;
  if (keeps_body) bytes += MessageRecord::kEventBodyBytes;
  if (mode == kScriptMessage) bytes += kMessageSuffixBytes;
  const MessageRecord record(game_call<GameFn::mem_alloc>(
      bytes + MessageRecord::kHeaderBytes, kMessageRecordKind, kNoSourceFile, kNoSourceLine));
  if (record.address() == 0)
    fail_assertion(GameFn::message_text_list_build, kNoRecordExitCode, kNoRecordMemory);

  if (keeps_body) {
    game_call<GameFn::copy_event_body>(record.event_body(), event_body);
    record.attachment().set(record.event_body());
    record.body_kind().set(MessageRecord::kEventBody);
  }
  const std::uint32_t first = record.address() + record.header_bytes();
  const std::uint32_t second = first + first_length + 1;
  record.first_text().set(first);
  record.second_text().set(second);
  game_call<GameFn::strcpy>(first, first_text);
  if (second_text != 0)
    game_call<GameFn::strcpy>(second, second_text);
  else
    wr8(second, 0);
  if (mode == kScriptMessage) {
    // The suffix takes the place of the second text's terminator and the
    // bytes kept for it.
    copy_guest_text_bounded(second + guest_text_length(second), kScriptMessageSuffix,
                            kMessageSuffixBytes + 1);
    record.attachment().set(first);
    record.body_kind().set(0);
  }
  record.zero_word().set(0);
  record.second_text_copy().set(second);
  record.first_text_copy().set(first);
  record.zero_dword().set(0);
  if (place != 0) set_place(record, place, place_kind);

  const std::uint32_t head = game_call<GameFn::list_push>(kMessageLog.get(), record.address());
  kMessageLog.set(head);
  kMessageLogTop.set(0);
  return head;
}
