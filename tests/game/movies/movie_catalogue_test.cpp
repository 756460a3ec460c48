/*
 * Serves a catalogue text as a resource, has the game load it, and reads the resulting entries and
 * seen flags back from guest memory as plain vectors that tests can compare. The set-up writes the
 * resource name that the loader looks up, so it has to run before a load. The teardown checks the
 * heap for overruns and bad frees before the base fixture goes away.
 */
#include "tests/game/movies/movie_catalogue_test.h"

#include "game/binding/game_function.h"
#include "game/movies/movie_catalogue.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/support/resource_blob_fakes.h"
#include "tests/game/support/shell_heap_fakes.h"

void MovieCatalogueTest::SetUp() {
  WorldTest::SetUp();
  reset_shell_heap_fakes(true);
  poke_text(kMovieCatalogueName, kCatalogueName);
}

void MovieCatalogueTest::TearDown() {
  expect_no_heap_overruns();
  EXPECT_TRUE(g_shell_fakes.bad_frees.empty());
  WorldTest::TearDown();
}

void MovieCatalogueTest::load_catalogue(std::string_view text) {
  // The text replaces one served earlier under the same name, so a test can load several
  // catalogues in turn.
  g_resource_blobs.blobs[kCatalogueName] = Bytes(text.begin(), text.end());
  game_call<GameFn::movie_catalogue_load>();
}

void MovieCatalogueTest::load_catalogue(const std::vector<CatalogueMovie>& movies) {
  load_catalogue(movie_catalogue_text(movies));
}

std::vector<CatalogueMovie> MovieCatalogueTest::catalogue() {
  std::vector<CatalogueMovie> movies;
  for (std::int32_t i = 0; i < movie_catalogue_size(); ++i) {
    const MovieCatalogueEntry entry = movie_catalogue_entry(i);
    movies.push_back({entry.number().get(), peek_text(entry.file_name().get()),
                      peek_text(entry.title().get())});
  }
  return movies;
}

std::vector<int> MovieCatalogueTest::seen_flags() {
  std::vector<int> flags;
  for (std::int32_t i = 0; i < movie_catalogue_size(); ++i)
    flags.push_back(movie_catalogue_entry(i).seen().get());
  return flags;
}
