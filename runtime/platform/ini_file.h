// INI files read and written the way the program's settings files have always
// been: sections and keys found without regard to case, a value read as its
// leading decimal number, and a write that changes only the key's own line,
// keeping every other line, comment and line ending as it was.
#pragma once

#include <string>
#include <string_view>

// The key's value, without blanks or a pair of quotes around it, read as an
// optional sign and decimal digits (anything after them is ignored, no digits
// read as 0, too large a number stops at the int range); `fallback` when the
// file, the section or the key is missing or the value is empty.
int ini_get_int(const std::string& path, std::string_view section, std::string_view key,
                int fallback);

// Sets the key in the file (made when missing) and writes the file whole
// through a temporary file that replaces it. False when it cannot be written
// (a read-only file included), or when a name or the value would break the
// line structure (line breaks, a ']' in the section, a '=' in the key).
bool ini_set_string(const std::string& path, std::string_view section, std::string_view key,
                    std::string_view value);

// Replaces the whole file with `text` the same way; false when it cannot.
bool ini_write_file(const std::string& path, std::string_view text);
