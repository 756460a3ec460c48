/*
 * Writes a `#` heading and then one line per movie, its fields parted by single spaces, each line
 * closed by `line_end`.
 */
#include "tests/game/support/movie_catalogue_builder.h"

std::string movie_catalogue_text(const std::vector<CatalogueMovie>& movies,
                                 const std::string& line_end) {
  std::string text = "# number, file, title" + line_end;
  for (const CatalogueMovie& movie : movies)
    text += std::to_string(movie.number) + " " + movie.file_name + " " + movie.title + line_end;
  return text;
}
