// Writing a whole file so that a reader never sees it half written: the text
// goes into a temporary file beside it, which then takes its name
// (put_file_in_place, flushed to the disc on either side of the rename).
#pragma once

#include <string>
#include <string_view>

// Replaces the file at `path` (made when missing) with `text`. False when it
// cannot be written; the file is then as it was. A file we may not write, or
// one that is read-only for everyone, stays as it is; a replaced file keeps
// its permissions.
bool replace_file(const std::string& path, std::string_view text);
