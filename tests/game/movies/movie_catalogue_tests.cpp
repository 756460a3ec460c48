// The movie catalogue: its text read line by line within the resource, the
// one block it lives in, its lookups by number and by file name, the list of
// seen movies, and its seen flags written and read by the serializer alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/movies/movie_catalogue.h"
#include "game/records/movies_option.h"
#include "game/shell/saved_game_check.h"
#include "tests/game/movies/movie_catalogue_test.h"
#include "tests/game/support/resource_blob_fakes.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

using namespace std::string_literals;
using Movies = std::vector<CatalogueMovie>;

// Guest addresses for arguments and results. They lie 0x100 bytes apart, so a name, a count, a
// list and a file name can be held at once without overlapping.
constexpr std::uint32_t kNameBuffer = 0x00A00000;
constexpr std::uint32_t kFoundCount = 0x00A00100;
constexpr std::uint32_t kSeenList = 0x00A00200;
constexpr std::uint32_t kFileNameText = 0x00A00300;

void mark_seen(const char* name) {
  poke_text(kFileNameText, name);
  game_call<GameFn::movie_mark_seen>(kFileNameText);
}

using MovieCatalogue = MovieCatalogueTest;

// The entries hold two kinds of duplicate: number 20 occurs twice, and the last two file names
// differ only in case. Both lookups must settle on the earlier entry.
const Movies kFiveMovies = {{10, "INTRO.FVF", "The start"},
                            {20, "WARP.FVF", "Warp"},
                            {20, "WARP2.FVF", "Warp again"},
                            {30, "Land.fvf", "Landing"},
                            {40, "LAND.FVF", "Landing twice"}};

std::string name_of(std::int32_t number) {
  // Filled with non-zero bytes first, so an empty name is seen only if the function really writes
  // the ending 0 byte.
  wr32(kNameBuffer, 0x5A5A5A5A);
  EXPECT_EQ(game_call<GameFn::movie_catalogue_name_of>(number, kNameBuffer), kNameBuffer);
  return peek_text(kNameBuffer);
}

// The seen list as (number, title) pairs for room of `max` items.
std::vector<std::pair<std::int32_t, std::string>> list_seen(std::int32_t max) {
  // Marks 64 bytes, room for eight items of 8 bytes, so that an item written past the reported
  // count shows.
  for (std::uint32_t i = 0; i < 8 * 8; ++i) wr8(kSeenList + i, 0xEE);
  // A count that no test expects, so a function that leaves it unwritten is noticed.
  wr32(kFoundCount, 0xFFFF);
  game_call<GameFn::movie_catalogue_list_seen>(kFoundCount, kSeenList, max);
  std::vector<std::pair<std::int32_t, std::string>> items;
  for (std::uint32_t n = 0; n < rd32(kFoundCount); ++n) {
    const MovieListItem item(kSeenList + MovieListItem::kBytes * n);
    items.emplace_back(item.number().get(), peek_text(item.title().get()));
  }
  // With eight items the marked bytes are used up and there is none left to look at.
  if (rd32(kFoundCount) < 8) {
    EXPECT_EQ(rd8(kSeenList + 8 * rd32(kFoundCount)), 0xEE) << "nothing past the items";
  }
  return items;
}

}  // namespace

// The expected block size is 16 bytes per entry plus each file name and title with its ending 0.
// For the first case that is 3 * 16 = 48, then 6 + 4, 6 + 4 and 6 + 6 for the texts, 80 in all. An
// empty title still takes one byte, as in 16 + 6 + 1 = 23. In the last case the 0 byte is counted
// as part of the title, which gives 27 where the Ctrl-Z case has 26.
TEST_F(MovieCatalogue, EachLineThatIsNotACommentNamesAMovieWithinTheText) {
  const struct {
    const char* name;
    std::string text;
    Movies movies;
    std::uint32_t block_bytes;
  } cases[] = {
      {"comments anywhere", "# a\n1 A.FVF One\n#\n2 B.FVF Two\n# b\n3 C.FVF Three\n",
       {{1, "A.FVF", "One"}, {2, "B.FVF", "Two"}, {3, "C.FVF", "Three"}},
       80},
      {"two fields take the title from the next line, which is an entry too",
       "1 A.FVF\nSecond line\n",
       {{1, "A.FVF", "Second line"}, {0, "line", ""}},
       56},
      {"a line of CR LF repeats the entry after it", "\r\n5 E.FVF Five\r\n",
       {{5, "E.FVF", "Five"}, {5, "E.FVF", "Five"}},
       54},
      {"'#' after blanks is a number token", "  # a b\n", {{0, "a", "b"}}, 20},
      {"a title keeps its inner and trailing blanks", "7 G.FVF   The  title  \r\n",
       {{7, "G.FVF", "The  title  "}},
       35},
      {"the number is the token's leading digits", "12a X.FVF x\n-3 Y.FVF y\n+4 Z z\n",
       {{12, "X.FVF", "x"}, {-3, "Y.FVF", "y"}, {4, "Z", "z"}},
       68},
      {"a last line without its line end", "1 A.FVF One\n2 B.FVF Two",
       {{1, "A.FVF", "One"}, {2, "B.FVF", "Two"}},
       52},
      {"a trailing blank line finds nothing behind the text", "1 A.FVF One\n  \n",
       {{1, "A.FVF", "One"}, {0, "", ""}},
       44},
      {"a last entry of two fields", "1 A.FVF\n", {{1, "A.FVF", ""}}, 23},
      {"Ctrl-Z after a line end ends the text", "1 A.FVF One\n\x1A" "2 B.FVF Two\n",
       {{1, "A.FVF", "One"}},
       26},
      {"a 0 byte ends the search for a line end", "1 A.FVF One\0\n2 B.FVF Two\n"s,
       {{1, "A.FVF", "One"}},
       27},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    forget_resource_loads();
    // Cleared for each case, so the check below for exactly one allocation covers this load alone.
    g_shell_fakes.allocs.clear();
    load_catalogue(c.text);
    EXPECT_EQ(catalogue(), c.movies);
    ASSERT_EQ(g_shell_fakes.allocs.size(), 1u);
    EXPECT_EQ(g_shell_fakes.allocs[0], (AllocCall{c.block_bytes, 0x4F0F9F, 0x4F0F8E, 119}))
        << "one block of the entries and their texts";
    EXPECT_EQ(g_resource_blobs.releases.size(), 1u);
    EXPECT_TRUE(unreleased_blobs().empty());
    // Freed before the next load sets a new entry pointer; the check after the loop expects no
    // block left from any case.
    game_call<GameFn::movie_catalogue_free>();
  }
  EXPECT_FALSE(read_past_a_resource());
  EXPECT_TRUE(live_heap_blocks().empty());
}

TEST_F(MovieCatalogue, TheNamesAndTitlesAreCopiedBeforeTheTextIsReleased) {
  // The text in a block of the game's heap, as the real loader gives it; a
  // released block is overwritten at once, so that a read of the text after
  // its release shows.
  g_resource_blobs.in_game_heap = true;
  g_shell_fakes.fill_released = true;
  load_catalogue(kFiveMovies);
  EXPECT_EQ(catalogue(), kFiveMovies);
  // A lookup reads the entry's own copy too, and the name keeps the case it has in the text.
  EXPECT_EQ(name_of(30), "Land.fvf");
  EXPECT_TRUE(unreleased_blobs().empty());
}

TEST_F(MovieCatalogue, AMissingOrEmptyTextIsAnEmptyCatalogue) {
  for (const std::optional<std::string>& text : {std::optional<std::string>{},
                                                std::optional<std::string>{""},
                                                std::optional<std::string>{"# only\n"}}) {
    SCOPED_TRACE(text.value_or("missing"));
    g_resource_blobs.blobs.clear();
    if (text) g_resource_blobs.blobs[kCatalogueName] = Bytes(text->begin(), text->end());
    // A stale count, so the load has to write 0 itself and not merely leave the count alone.
    kMovieCatalogueCount.set(7);
    game_call<GameFn::movie_catalogue_load>();
    EXPECT_EQ(kMovieCatalogueCount.get(), 0);
    EXPECT_EQ(kMovieCatalogueEntries.get(), 0u);
    EXPECT_TRUE(g_shell_fakes.allocs.empty());
    EXPECT_EQ(name_of(1), "") << "the empty catalogue names the empty text";
    EXPECT_TRUE(list_seen(40).empty());
    // Marking searches no entries here; the call must simply return with nothing to mark.
    mark_seen("A.FVF");
    game_call<GameFn::movie_catalogue_free>();
    // With a zero entry pointer the free function must not reach the heap.
    EXPECT_TRUE(g_shell_fakes.frees.empty());
  }
  EXPECT_TRUE(unreleased_blobs().empty());
}

// Number 20 belongs to two movies and gives the earlier, WARP.FVF. Number 99 belongs to none and
// falls back to the first entry, not to an empty name.
TEST_F(MovieCatalogue, NumbersFindTheFirstMovieOfTheNumberOrElseTheFirstMovie) {
  load_catalogue(kFiveMovies);
  EXPECT_EQ(name_of(20), "WARP.FVF");
  EXPECT_EQ(name_of(40), "LAND.FVF");
  EXPECT_EQ(name_of(99), "INTRO.FVF");
}

TEST_F(MovieCatalogue, FileNamesMarkTheFirstMatchSeenWhateverTheirCase) {
  load_catalogue(kFiveMovies);
  // Matches both Land.fvf and LAND.FVF when case is ignored; only the entry at index 3 is marked.
  mark_seen("land.FVF");
  EXPECT_EQ(seen_flags(), (std::vector<int>{0, 0, 0, 1, 0}));
  // An unknown name must leave the flags alone: there is no fallback to the first movie as there
  // is for numbers.
  mark_seen("NONE.FVF");
  mark_seen("warp2.fvf");
  EXPECT_EQ(seen_flags(), (std::vector<int>{0, 0, 1, 1, 0}));
}

TEST_F(MovieCatalogue, TheSeenListHoldsSeenMoviesInOrderUpToItsRoom) {
  load_catalogue(kFiveMovies);
  EXPECT_TRUE(list_seen(40).empty());
  // LAND.FVF marks the earlier Land.fvf, so "Landing" is listed and "Landing twice" is not.
  for (const char* name : {"INTRO.FVF", "WARP.FVF", "WARP2.FVF", "LAND.FVF"})
    mark_seen(name);
  using Items = std::vector<std::pair<std::int32_t, std::string>>;
  EXPECT_EQ(list_seen(40), (Items{{10, "The start"}, {20, "Warp"}, {20, "Warp again"},
                                  {30, "Landing"}}));
  EXPECT_EQ(list_seen(2), (Items{{10, "The start"}, {20, "Warp"}}));
  EXPECT_TRUE(list_seen(0).empty());
  // The room is a signed number, and a negative one must give an empty list, not a very large
  // limit.
  EXPECT_TRUE(list_seen(-1).empty());
}

TEST_F(MovieCatalogue, TheMoviesOptionDecidesWhetherEveryMovieStartsSeen) {
  // 126 is the one value that marks everything seen; its neighbours 125 and 127 show that neither
  // a range nor a non-zero test is used.
  for (const std::uint8_t option : {0, 1, 125, 126, 127}) {
    SCOPED_TRACE(static_cast<int>(option));
    kMoviesOption.set(option);
    load_catalogue(kFiveMovies);
    EXPECT_EQ(seen_flags(), std::vector<int>(5, option == 126 ? 1 : 0));
    game_call<GameFn::movie_catalogue_free>();
  }
}

TEST_F(MovieCatalogue, TheFreeReleasesTheBlockAndKeepsTheCount) {
  load_catalogue(kFiveMovies);
  // The address is kept now because the free sets the entry pointer to 0.
  const std::uint32_t block = kMovieCatalogueEntries.get();
  game_call<GameFn::movie_catalogue_free>();
  EXPECT_EQ(g_shell_fakes.frees, (std::vector<FreeCall>{{block, 0x4F0FB9, 158}}));
  EXPECT_EQ(kMovieCatalogueEntries.get(), 0u);
  // The count stays at 5 with no entries behind it, so after a free the pointer, not the count,
  // tells whether a catalogue is held.
  EXPECT_EQ(kMovieCatalogueCount.get(), 5);
  // A second free finds the pointer at 0 and releases nothing.
  game_call<GameFn::movie_catalogue_free>();
  EXPECT_EQ(g_shell_fakes.frees.size(), 1u);
  EXPECT_TRUE(live_heap_blocks().empty());
}

TEST_F(MovieCatalogue, NoMemoryForTheCatalogueEndsTheGame) {
  g_shell_fakes.alloc_fails = true;
  // The load does not return to its caller when the allocation fails, so the call is wrapped in a
  // check that expects the game to end.
  expect_game_end([] { load_catalogue(kFiveMovies); });
  EXPECT_EQ(g_service_fakes.fatals, (std::vector<FatalCall>{{1, 0x4F0FA9, 0xFFFFFFFF}}));
  EXPECT_TRUE(unreleased_blobs().empty()) << "the text is released before the end";
}
