// The movie catalogue's text, line by line: a line whose first byte is '#'
// is a comment; any other line names a movie by its number, file name and
// title, each found after whitespace (which crosses line ends). The title
// runs to the next CR or LF. The text ends where no LF follows, where a
// Ctrl-Z follows an LF, or at its last byte; no scan passes that end.
#pragma once

#include <cstdint>
#include <vector>

// One movie's fields as they lie in the text (guest addresses).
struct CatalogueLine {
  std::int32_t number = 0;
  std::uint32_t file_name = 0, file_name_length = 0;
  std::uint32_t title = 0, title_length = 0;
};

// The movies of the `size` bytes of text at `text`, in order. A field that
// the text ends before is empty (a number 0).
std::vector<CatalogueLine> read_catalogue_text(std::uint32_t text, std::uint32_t size);
