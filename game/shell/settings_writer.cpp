#include <cstdint>
#include <string>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/crt/stream_records.h"
#include "game/shell/assertion_end.h"
#include "game/shell/guest_format.h"
#include "game/shell/replaced_file.h"
#include "game/shell/settings_file.h"
#include "game/shell/settings_table.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Texts and formats of the game's data.
constexpr std::uint32_t kSettingsWriteMode = 0x4F0569;
constexpr std::uint32_t kHeader = 0x4F05D4;
constexpr std::uint32_t kKeyFormat = 0x4F065B;
constexpr std::uint32_t kOnText = 0x4F06CA;
constexpr std::uint32_t kOffText = 0x4F06CD;
constexpr std::uint32_t kSwitchNumberFormat = 0x4F06D1;
constexpr std::uint32_t kNumberFormat = 0x4F06D6;
constexpr std::uint32_t kChoiceNumberFormat = 0x4F06DB;
constexpr std::uint32_t kEmptyDirectoryText = 0x4F06E0;
constexpr std::uint32_t kValueFormat = 0x4F06E2;

constexpr std::uint32_t kWriteFailureExitCode = 0;
constexpr AssertionFailure kUncreatable{0x4F0582, 0x4F056B, 0x4F0599, 0x4F0586, 297, 0x4F05BD};
constexpr AssertionFailure kHeaderFailed{0x4F0612, 0x4F0604, 0x4F0629, 0x4F0616, 301, 0x4F064D};
constexpr AssertionFailure kKeyFailed{0x4F0677, 0x4F065F, 0x4F068E, 0x4F067B, 309, 0x4F06B2};
constexpr AssertionFailure kValueFailed{0x4F06FE, 0x4F06E6, 0x4F0715, 0x4F0702, 355, 0x4F0739};

[[noreturn]] void fail_writing(const AssertionFailure& failure) {
  fail_assertion(GameFn::write_config_file, kWriteFailureExitCode, failure);
}

// Writes the value text and its line end; false when that fails.
bool write_value_text(std::uint32_t stream, std::uint32_t text) {
  return static_cast<std::int32_t>(game_call<GameFn::fprintf>(stream, kValueFormat, text)) >= 0;
}

bool write_number(std::uint32_t stream, std::uint32_t format, std::uint32_t number) {
  const std::string text = format_guest_words(format, number);
  GuestFrame local(static_cast<std::uint32_t>(text.size()) + 1);
  write_guest_text(local.address(), text);
  return write_value_text(stream, local.address());
}

bool write_switch(std::uint32_t stream, std::uint8_t byte) {
  if (byte == 1) return write_value_text(stream, kOnText);
  if (byte == 0) return write_value_text(stream, kOffText);
  const auto sign_extended = static_cast<std::int32_t>(static_cast<std::int8_t>(byte));
  return write_number(stream, kSwitchNumberFormat, static_cast<std::uint32_t>(sign_extended));
}

// The name of the first choice that has the variable's value, else the value
// as a number.
bool write_choice(std::uint32_t stream, std::uint32_t list) {
  const std::uint32_t value = rd32(rd32(list + kChoiceListVariable));
  const std::uint32_t count = rd32(list + kChoiceListCount);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t choice = choice_entry(list, i);
    if (rd32(choice + kChoiceValue) == value)
      return write_value_text(stream, rd32(choice + kChoiceName));
  }
  return write_number(stream, kChoiceNumberFormat, value);
}

bool write_value(std::uint32_t stream, const SettingsKey& key) {
  switch (key.kind) {
    case kSwitchSetting: return write_switch(stream, rd8(key.value));
    case kNumberSetting: return write_number(stream, kNumberFormat, rd32(key.value));
    case kChoiceSetting: return write_choice(stream, key.value);
    default:  // a directory, the last kind there is
      return write_value_text(stream, rd8(key.value) == 0 ? kEmptyDirectoryText : key.value);
  }
}

// The key's line; the failed check when a write fails, else none. A kind the
// game does not know gets no line, since the reader would set nothing from it.
const AssertionFailure* write_key(std::uint32_t stream, const SettingsKey& key) {
  if (key.kind > kDirectorySetting) return nullptr;
  if (static_cast<std::int32_t>(game_call<GameFn::fprintf>(stream, kKeyFormat, key.name)) < 0)
    return &kKeyFailed;
  return write_value(stream, key) ? nullptr : &kValueFailed;
}

// The header and every key's line, up to the first write that fails; that
// write's failed check, or none.
const AssertionFailure* write_lines(std::uint32_t stream) {
  if (static_cast<std::int32_t>(game_call<GameFn::fputs>(kHeader, stream)) == kEndOfFile)
    return &kHeaderFailed;
  for (std::uint32_t i = 0; i < kSettingsKeyCount; ++i)
    if (const AssertionFailure* failure = write_key(stream, settings_key(i))) return failure;
  return nullptr;
}

// Whether the file named `temporary` is what a write of the settings file
// cut short left: as far as it got, the first line of the header, which every
// write puts first (its line end as the text mode writes it). With no such
// line none can be told apart.
bool holds_cut_short_write(std::uint32_t temporary) {
  std::uint32_t line = 0;
  for (std::uint8_t c = rd8(kHeader); c != 0 && c != '\r' && c != '\n'; c = rd8(kHeader + line))
    ++line;
  return line != 0 && begins_as(temporary, kHeader, line);
}

}  // namespace

// The file is written whole under a temporary name and then takes the earlier
// file's place, so that a failure ends the game with the earlier settings
// still on disk; a left-over of an earlier write cut short may be written
// over when every temporary name is taken. A file that cannot be made or put
// in place is the uncreatable file; a close that cannot write the rest fails
// as a value's write would.
void write_config_file() {
  const AssertionFailure* failure = nullptr;
  const FileReplacement outcome = replace_file(
      rd32(kSettingsFileName), kSettingsWriteMode,
      [&failure](std::uint32_t stream) {
        failure = write_lines(stream);
        return failure == nullptr;
      },
      &holds_cut_short_write);
  switch (outcome) {
    case FileReplacement::done: return;
    case FileReplacement::not_created:
    case FileReplacement::not_replaced: fail_writing(kUncreatable);
    case FileReplacement::not_written: fail_writing(*failure);
    case FileReplacement::not_closed: fail_writing(kValueFailed);
  }
}
