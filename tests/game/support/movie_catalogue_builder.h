// Movie catalogue texts built for tests: one line per movie, its number, file
// name and title, with comment lines where asked and the line ends chosen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CatalogueMovie {
  std::int32_t number;
  std::string file_name, title;
  friend bool operator==(const CatalogueMovie&, const CatalogueMovie&) = default;
};

// The text of `movies` in order, each line ended by `line_end`, a comment
// line before them all.
std::string movie_catalogue_text(const std::vector<CatalogueMovie>& movies,
                                 const std::string& line_end = "\n");
