// Freedesktop key files: the format of .desktop entries, which also serves as
// the INI format of the uninstall record.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using KeyFileEntries = std::vector<std::pair<std::string, std::string>>;

// One group header and its Key=Value lines, values escaped.
std::string key_file_text(std::string_view group, const KeyFileEntries& entries);

// One Key=Value line, the value escaped.
std::string key_file_line(std::string_view key, std::string_view value);

// A value with backslashes, line breaks and tabs written as \\, \n, \r and \t, so
// that no value can start a line of its own, and a leading blank as \s.
std::string escape_key_file_value(std::string_view value);

// Every Key=Value line of a group of a key file's text in order, values
// unescaped (a key may repeat); nothing when the group is missing. Blanks
// around the '=' are passed over, as are comments and lines without '='.
std::optional<KeyFileEntries> key_file_group(std::string_view text, std::string_view group);

// The value of a key in a group, unescaped; nothing when the group or the key
// is missing. The first match counts.
std::optional<std::string> key_file_value(std::string_view text, std::string_view group,
                                          std::string_view key);

// One argument of an Exec key, quoted as the desktop entry rules ask: in double
// quotes with ", `, $ and \ escaped, and % doubled (field codes start with %).
std::string quote_exec_argument(std::string_view argument);
