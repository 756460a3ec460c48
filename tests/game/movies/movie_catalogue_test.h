// A guest machine for the movie catalogue and its users: the world test's
// guarded heap, service fakes and resource blobs, with the catalogue text
// served under the name the game's data gives it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tests/game/support/movie_catalogue_builder.h"
#include "tests/game/support/world_test.h"

class MovieCatalogueTest : public WorldTest {
 protected:
  static constexpr char kCatalogueName[] = "MOVIES.TXT";

  void SetUp() override;
  void TearDown() override;

  // Serves `text` as the catalogue resource and loads it.
  static void load_catalogue(std::string_view text);
  static void load_catalogue(const std::vector<CatalogueMovie>& movies);
  // The entries held, and their seen flags.
  static std::vector<CatalogueMovie> catalogue();
  static std::vector<int> seen_flags();
};
