#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "game/binding/game_function.h"
#include "game/crt/file_status.h"
#include "game/crt/guest_text.h"
#include "game/records/resource_layout.h"
#include "game/shell/assertion_end.h"
#include "game/shell/guest_format.h"
#include "game/shell/guest_texts.h"
#include "game/shell/settings_file.h"
#include "game/shell/settings_table.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"

namespace {

constexpr std::uint32_t kSettingsLineBytes = 1024;  // a longer line goes on as the next one
constexpr std::uint32_t kNameBufferBytes = 512;
// The longest directory text kept, and the longest that a backslash is
// appended to, so that the text and its NUL stay inside the buffer.
constexpr std::size_t kDirectoryLongest = kDirectoryBufferBytes - 1;
constexpr std::size_t kDirectoryLongestBeforeBackslash = kDirectoryBufferBytes - 2;

// Texts of the game's data.
constexpr std::uint32_t kFolderVariableName = 0x4F0394;
constexpr std::uint32_t kFolderPathFormat = 0x4F039A;
constexpr std::uint32_t kReadMode = 0x4F03A0;
constexpr std::uint32_t kReadWrittenMode = 0x4F03A2;

constexpr std::uint32_t kReadFailureExitCode = 0;
constexpr AssertionFailure kUnopenable{0x4F03BB, 0x4F03A4, 0x4F03D2, 0x4F03BF, 175, 0x4F03F6};
constexpr std::uint32_t kNoEqualsKeyFormat = 0x4F040D;
constexpr AssertionFailure kNoEquals{0x4F0434, 0x4F041D, 0x4F044B, 0x4F0438, 197, 0x4F046F};
constexpr std::uint32_t kBadSwitchValueFormat = 0x4F048D;
constexpr AssertionFailure kBadSwitch{0x4F04AF, 0x4F049C, 0x4F04C6, 0x4F04B3, 220, 0x4F04EA};
constexpr std::uint32_t kBadChoiceValueFormat = 0x4F04FD;
constexpr AssertionFailure kBadChoice{0x4F051D, 0x4F050C, 0x4F0534, 0x4F0521, 247, 0x4F0558};

// Texts of the reader's own, laid out in its frame: the switch words, and the
// line for an empty directory value (file name, key name, directory kept).
constexpr std::string_view kOffWord = "OFF";
constexpr std::string_view kOnWord = "ON";
constexpr std::string_view kEmptyDirectoryFormat =
    "%s: no directory after %s=, it stays \"%s\"\n";
constexpr std::uint32_t kOwnTextBytes = 64;
static_assert(kOffWord.size() + kOnWord.size() + kEmptyDirectoryFormat.size() + 3 <=
              kOwnTextBytes);

struct OwnTexts {
  std::uint32_t off_word, on_word, empty_directory_format;
};

bool is_blank_byte(std::uint8_t c) { return game_call<GameFn::isspace>(std::uint32_t{c}) != 0; }

std::uint32_t skip_guest_blanks(std::uint32_t text) {
  while (is_blank_byte(rd8(text))) ++text;
  return text;
}

std::uint32_t text_length(std::uint32_t text) { return game_call<GameFn::strlen>(text); }

// Whether `text` begins with `word`, case ignored, over the word's length.
bool begins_with_word(std::uint32_t text, std::uint32_t word) {
  return game_call<GameFn::strnicmp>(word, text, text_length(word)) == 0;
}

// The plain name; or, when nothing of that name exists, the name that the
// folder variable of the environment makes, unless it does not fit the name
// buffer (a cut name would name another file).
std::uint32_t settings_file_name(std::uint32_t status, std::uint32_t name_buffer) {
  const std::uint32_t plain = rd32(kSettingsFileName);
  if (static_cast<std::int32_t>(game_call<GameFn::stat>(plain, status)) == 0) return plain;
  const std::uint32_t folder = game_call<GameFn::getenv>(kFolderVariableName);
  if (folder == 0) return plain;
  const std::string name = format_guest_words(kFolderPathFormat, folder, plain);
  if (name.size() >= kNameBufferBytes) {
    rt_log_printf("settings: the name made from %s has %zu characters, too long; %s it is\n",
                  read_guest_text(kFolderVariableName).c_str(), name.size(),
                  read_guest_text(plain).c_str());
    return plain;
  }
  write_guest_text(name_buffer, name);
  return name_buffer;
}

std::uint32_t open_settings_file(std::uint32_t name) {
  const std::uint32_t stream = game_call<GameFn::fopen>(name, kReadMode);
  if (stream != 0) return stream;
  game_call<GameFn::write_config_file>();
  const std::uint32_t written = game_call<GameFn::fopen>(rd32(kSettingsFileName), kReadWrittenMode);
  if (written == 0) fail_assertion(GameFn::read_config_file, kReadFailureExitCode, kUnopenable);
  return written;
}

// "OFF" in any letter case is 0, "ON" in capitals only is 1, a value that
// begins with a digit is the low byte of its number.
void read_switch(std::uint32_t value, std::uint32_t variable, const OwnTexts& own) {
  if (begins_with_word(value, own.off_word)) {
    wr8(variable, 0);
  } else if (game_call<GameFn::strncmp>(value, own.on_word, text_length(own.on_word)) == 0) {
    wr8(variable, 1);
  } else if (game_call<GameFn::isdigit>(std::uint32_t{rd8(value)}) != 0) {
    wr8(variable, static_cast<std::uint8_t>(game_call<GameFn::strtol>(value, 0u, 0u)));
  } else {
    game_call<GameFn::debug_printf>(kBadSwitchValueFormat, value);
    fail_assertion(GameFn::read_config_file, kReadFailureExitCode, kBadSwitch);
  }
}

void read_choice(std::uint32_t value, std::uint32_t list) {
  const std::uint32_t count = rd32(list + kChoiceListCount);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t choice = choice_entry(list, i);
    if (begins_with_word(value, rd32(choice + kChoiceName))) {
      wr32(rd32(list + kChoiceListVariable), rd32(choice + kChoiceValue));
      return;
    }
  }
  game_call<GameFn::debug_printf>(kBadChoiceValueFormat, value);
  fail_assertion(GameFn::read_config_file, kReadFailureExitCode, kBadChoice);
}

bool ends_in_separator(const std::string& directory) {
  return !directory.empty() && (directory.back() == ':' || directory.back() == '\\');
}

// The value up to its first blank, always ending in a colon or a backslash.
// An empty value leaves the directory as it was and says so.
void read_directory(std::uint32_t value, const SettingsKey& key, const OwnTexts& own) {
  std::string directory;
  for (std::uint32_t at = value; directory.size() < kDirectoryLongest; ++at) {
    const std::uint8_t c = rd8(at);
    if (c == 0 || is_blank_byte(c)) break;
    directory += static_cast<char>(c);
  }
  if (directory.empty()) {
    const std::uint32_t file_name = rd32(kSettingsFileName);
    game_call<GameFn::debug_printf>(own.empty_directory_format, file_name, key.name, key.value);
    game_call<GameFn::printf>(own.empty_directory_format, file_name, key.name, key.value);
    return;
  }
  if (!ends_in_separator(directory)) {
    if (directory.size() > kDirectoryLongestBeforeBackslash)
      directory.resize(kDirectoryLongestBeforeBackslash);
    if (!ends_in_separator(directory)) directory += '\\';
  }
  write_guest_text(key.value, directory);
}

// The first key of the table that the line begins with, from its first
// column on.
std::optional<SettingsKey> find_key(std::uint32_t line) {
  for (std::uint32_t i = 0; i < kSettingsKeyCount; ++i) {
    const SettingsKey key = settings_key(i);
    if (begins_with_word(line, key.name)) return key;
  }
  return std::nullopt;
}

void read_line(std::uint32_t line, const OwnTexts& own) {
  if (rd8(skip_guest_blanks(line)) == ';') return;
  const std::optional<SettingsKey> key = find_key(line);
  if (!key) return;
  const std::uint32_t after_name = line + text_length(key->name);
  if (rd8(after_name) != '=') {
    game_call<GameFn::debug_printf>(kNoEqualsKeyFormat, key->name);
    fail_assertion(GameFn::read_config_file, kReadFailureExitCode, kNoEquals);
  }
  const std::uint32_t value = skip_guest_blanks(after_name + 1);
  switch (key->kind) {
    case kSwitchSetting: read_switch(value, key->value, own); break;
    case kNumberSetting: wr32(key->value, game_call<GameFn::strtol>(value, 0u, 0u)); break;
    case kChoiceSetting: read_choice(value, key->value); break;
    case kDirectorySetting: read_directory(value, *key, own); break;
    default: break;  // a kind the game does not know sets nothing
  }
}

}  // namespace

void read_config_file() {
  GuestFrame frame(kStatRecordBytes + kNameBufferBytes + kSettingsLineBytes + kOwnTextBytes);
  const std::uint32_t status = frame.address();
  const std::uint32_t name_buffer = status + kStatRecordBytes;
  const std::uint32_t line = name_buffer + kNameBufferBytes;
  GuestTexts texts(line + kSettingsLineBytes);
  const OwnTexts own{texts.add(kOffWord), texts.add(kOnWord), texts.add(kEmptyDirectoryFormat)};

  const std::uint32_t stream = open_settings_file(settings_file_name(status, name_buffer));
  while (game_call<GameFn::fgets>(line, kSettingsLineBytes, stream) != 0) read_line(line, own);
  game_call<GameFn::fclose>(stream);
  game_call<GameFn::set_resource_directory>(kInstallDirectoryText);
}
