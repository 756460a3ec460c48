/*
 * Joins lines into one text; an empty list gives an empty text, even when the last line is to be
 * ended.
 */
#include "tests/game/support/world_line_builder.h"

std::string world_line_resource(const std::vector<std::string>& lines, std::string_view line_end,
                                bool last_ended) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    text += lines[i];
    if (last_ended || i + 1 < lines.size()) text += line_end;
  }
  return text;
}
