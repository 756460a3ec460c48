#include "runtime/platform/ini_file.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "runtime/platform/file_replacement.h"

namespace {

struct IniLine {
  std::string_view content;  // without its line ending
  std::string_view ending;   // "\r\n", "\n" or empty on a last line without one
};

std::vector<IniLine> split_lines(std::string_view text) {
  std::vector<IniLine> lines;
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    if (newline == std::string_view::npos) {
      lines.push_back({text, {}});
      break;
    }
    const std::size_t end = newline > 0 && text[newline - 1] == '\r' ? newline - 1 : newline;
    lines.push_back({text.substr(0, end), text.substr(end, newline + 1 - end)});
    text.remove_prefix(newline + 1);
  }
  return lines;
}

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A value in a pair of matching quotes stands without them.
std::string_view unquoted(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

// An empty name may have no text at all, which strncasecmp must not be given.
bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && (a.empty() || strncasecmp(a.data(), b.data(), a.size()) == 0);
}

// The name of a "[name]" line, or nothing for any other line.
std::optional<std::string_view> section_name(std::string_view line) {
  const std::string_view text = trimmed(line);
  if (text.empty() || text.front() != '[') return std::nullopt;
  const std::size_t close = text.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return trimmed(text.substr(1, close - 1));
}

// The position of the '=' of a "key=value" line with this key, else npos.
std::size_t key_separator(std::string_view line, std::string_view key) {
  const std::string_view text = trimmed(line);
  if (text.empty() || text.front() == ';') return std::string_view::npos;
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos || !same_name(trimmed(line.substr(0, equals)), key))
    return std::string_view::npos;
  return equals;
}

// Where a section's lines are: its header line and the line after its last.
struct SectionSpan {
  std::size_t header;
  std::size_t end;
};

std::optional<SectionSpan> find_section(const std::vector<IniLine>& lines,
                                        std::string_view section) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::optional<std::string_view> name = section_name(lines[i].content);
    if (!name || !same_name(*name, section)) continue;
    std::size_t end = i + 1;
    while (end < lines.size() && !section_name(lines[end].content)) ++end;
    return SectionSpan{i, end};
  }
  return std::nullopt;
}

std::string_view text_line_ending(std::string_view text) {
  const std::size_t newline = text.find('\n');
  if (newline != std::string_view::npos && (newline == 0 || text[newline - 1] != '\r')) return "\n";
  return "\r\n";
}

std::optional<std::string> read_whole_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return std::move(text).str();
}

int leading_decimal(std::string_view text) {
  std::size_t at = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) at = 1;
  long long magnitude = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    magnitude = std::min<long long>(magnitude * 10 + (text[at] - '0'), 1LL << 32);
  }
  const long long value = negative ? -magnitude : magnitude;
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// The value of `key` in `section`, blanks and quotes around it removed;
// nothing when the section or the key is missing. The first section of that
// name and the first such key in it count.
std::optional<std::string_view> ini_text_value(std::string_view text, std::string_view section,
                                               std::string_view key) {
  const std::vector<IniLine> lines = split_lines(text);
  const std::optional<SectionSpan> span = find_section(lines, section);
  if (!span) return std::nullopt;
  for (std::size_t i = span->header + 1; i < span->end; ++i) {
    const std::size_t equals = key_separator(lines[i].content, key);
    if (equals != std::string_view::npos)
      return unquoted(trimmed(lines[i].content.substr(equals + 1)));
  }
  return std::nullopt;
}

// The text with `key` in `section` set to `value`: the key's line becomes
// "key=value" in its place, a missing key goes after the last line of its
// section and a missing section at the end. New lines end like the text's
// first line.
std::string ini_text_with_value(std::string_view text, std::string_view section,
                                std::string_view key, std::string_view value) {
  const std::vector<IniLine> lines = split_lines(text);
  const std::string_view ending = text_line_ending(text);
  const std::string key_line = std::string(key) + "=" + std::string(value);
  const std::optional<SectionSpan> span = find_section(lines, section);

  std::string result;
  if (!span) {
    result = text;
    if (!lines.empty() && lines.back().ending.empty()) result += ending;
    if (!lines.empty() && !trimmed(lines.back().content).empty()) result += ending;
    result += "[" + std::string(section) + "]" + std::string(ending) + key_line;
    return result + std::string(ending);
  }

  std::size_t key_index = lines.size();
  std::size_t last_filled = span->header;
  for (std::size_t i = span->header + 1; i < span->end; ++i) {
    if (key_separator(lines[i].content, key) != std::string_view::npos) {
      key_index = i;
      break;
    }
    if (!trimmed(lines[i].content).empty()) last_filled = i;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const IniLine& line = lines[i];
    if (i == key_index) {
      const std::size_t equals = key_separator(line.content, key);
      result += trimmed(line.content.substr(0, equals));
      result += '=';
      result += value;
      result += line.ending;
      continue;
    }
    result += line.content;
    if (key_index == lines.size() && i == last_filled) {
      result += line.ending.empty() ? ending : line.ending;
      result += key_line;
    }
    result += line.ending;
  }
  return result;
}

}  // namespace

int ini_get_int(const std::string& path, std::string_view section, std::string_view key,
                int fallback) {
  const std::optional<std::string> text = read_whole_file(path);
  if (!text) return fallback;
  const std::optional<std::string_view> value = ini_text_value(*text, section, key);
  if (!value || value->empty()) return fallback;
  return leading_decimal(*value);
}

bool ini_set_string(const std::string& path, std::string_view section, std::string_view key,
                    std::string_view value) {
  const auto breaks_line = [](std::string_view text, std::string_view extra) {
    return text.find_first_of(std::string("\r\n") + std::string(extra)) != std::string_view::npos;
  };
  if (breaks_line(section, "]") || breaks_line(key, "=") || breaks_line(value, "") ||
      trimmed(section).empty() || trimmed(key).empty())
    return false;
  const std::string text = read_whole_file(path).value_or(std::string());
  return ini_write_file(path, ini_text_with_value(text, section, key, value));
}

bool ini_write_file(const std::string& path, std::string_view text) {
  return replace_file(path, text);
}
