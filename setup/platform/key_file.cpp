/*
 * Writes and reads key files as plain text, without touching the disc. Writing goes from
 * key_file_text through key_file_line to escape_key_file_value; reading goes from key_file_value
 * through key_file_group, which unescapes the values again. Both directions share the kEscapes
 * table, so a pair added there changes writing and reading together. Keys and group names are
 * written as given.
 */
#include "setup/platform/key_file.h"

#include <algorithm>
#include <array>

namespace {

// Characters that a value holds as a backslash and a letter: (character, letter).
constexpr std::array<std::pair<char, char>, 5> kEscapes = {
    {{'\\', '\\'}, {'\n', 'n'}, {'\r', 'r'}, {'\t', 't'}, {' ', 's'}}};

// An unknown letter after a backslash stands for itself with the backslash dropped, and a lone
// backslash at the end is kept.
std::string unescape_key_file_value(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c == '\\' && i + 1 < value.size()) {
      c = value[++i];
      for (const auto& [character, letter] : kEscapes) {
        if (c == letter) {
          c = character;
          break;
        }
      }
    }
    out.push_back(c);
  }
  return out;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim_leading_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  return text;
}

std::string_view trim_blanks(std::string_view text) {
  text = trim_leading_blanks(text);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string escape_key_file_value(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    // Blanks are escaped only in front, where they would be taken for the
    // blank after the '='.
    const auto escape = std::find_if(kEscapes.begin(), kEscapes.end(), [&](const auto& pair) {
      // A value with two blanks in front gets "\s" and then a plain blank: one escape is enough,
      // since the reader's trimming stops at the backslash.
      return pair.first == c && (c != ' ' || i == 0);
    });
    if (escape == kEscapes.end()) {
      out.push_back(c);
    } else {
      out += {'\\', escape->second};
    }
  }
  return out;
}

std::optional<KeyFileEntries> key_file_group(std::string_view text, std::string_view group) {
  std::optional<KeyFileEntries> entries;
  bool in_group = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line may lack its newline; then the whole rest is dropped and the loop ends.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with('[')) {
      // The 2 counts the brackets: "[Desktop Entry]" has 15 characters for a group name of 13.
      in_group = line.size() == group.size() + 2 && line.back() == ']' &&
                 line.substr(1, group.size()) == group;
      // A group that appears twice adds to the same list, and a group without entries gives an
      // empty list, not nothing.
      if (in_group && !entries) entries.emplace();
      continue;
    }
    const std::size_t equals = line.find('=');
    if (!in_group || line.starts_with('#') || equals == std::string_view::npos) continue;
    entries->emplace_back(std::string(trim_blanks(line.substr(0, equals))),
                          unescape_key_file_value(trim_leading_blanks(line.substr(equals + 1))));
  }
  return entries;
}

std::optional<std::string> key_file_value(std::string_view text, std::string_view group,
                                          std::string_view key) {
  const std::optional<KeyFileEntries> entries = key_file_group(text, group);
  if (!entries) return std::nullopt;
  for (const auto& [name, value] : *entries) {
    if (name == key) return value;
  }
  return std::nullopt;
}

// The result is not yet escaped for the file: a$b becomes "a\$b" here, and key_file_line then
// doubles the backslash.
std::string quote_exec_argument(std::string_view argument) {
  std::string out = "\"";
  for (const char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out.push_back('\\');
    if (c == '%') out.push_back('%');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

std::string key_file_line(std::string_view key, std::string_view value) {
  return std::string(key) + "=" + escape_key_file_value(value) + "\n";
}

std::string key_file_text(std::string_view group, const KeyFileEntries& entries) {
  std::string text = "[" + std::string(group) + "]\n";
  for (const auto& [key, value] : entries) text += key_file_line(key, value);
  return text;
}
