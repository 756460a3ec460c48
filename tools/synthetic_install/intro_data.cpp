// The intro: its two movies, loose files of the CD that the player streams,
// the movie catalogue, the prompt for a movie that the disc does not hold,
// the palette the player gives every movie and the cases
// of the player's mode table.
#include <cstdint>
#include <string>
#include <vector>

#include "game/movies/movie_catalogue.h"
#include "game/movies/play_movie.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/movie_catalogue_builder.h"
#include "tests/game/support/movie_code_streams.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"
#include "tools/synthetic_install/movie_writer.h"

namespace {

constexpr DataText kIntroTexts[] = {
    {0x4F08A3, "INTRO.FVF"},  // the intro's two movies
    {0x4F08AE, "LOGO.FVF"},
    {0x4F08B8, "INTRO.FVF"},  // the one the intro marks as seen
    {kMovieCatalogueName, "MOVIE.LST"},
    {0x4F108B, "No movie output"},
    {0x4F109C, "Not a movie"},
};

// The prompt for a movie file that cannot be opened: its question, its two
// answers and the source-file text of its record's allocation.
constexpr DataText kMoviePromptTexts[] = {
    {0x4F0FE5, "Put in the disc that holds the movie."},
    {0x4F1037, "OK"},
    {0x4F103A, "Go on without it"},
    {0x4F1052, "movie.c"},
};

// Where the player's code goes on for each of the six rows of its mode
// table; indexes 6 and 7 (the 24-bit modes) take the 16-bit rows of the same
// size.
constexpr std::uint32_t kFirstRowCase = 0x41A300;
constexpr std::uint32_t kRowCaseStep = 0x10;
constexpr std::uint32_t kRowOfCase[kMovieModeCaseCount] = {0, 1, 2, 3, 4, 5, 4, 5};

// The fixed colours that the player gives every movie (the palette at
// 0x502ED8 in the game's data), which the movie layer's default palette,
// taken by a mode without a palette of its own, holds as well.
constexpr std::uint32_t kFixedColourPalettes[] = {0x502ED8, 0x502CBC};
constexpr MovieColour kNearBlack{2, 2, 2}, kGrey{32, 32, 32}, kWhite{61, 61, 61}, kRed{56, 8, 8},
    kGreen{8, 48, 12}, kBlue{8, 12, 56}, kYellow{60, 56, 8}, kOrange{60, 32, 4}, kBrown{36, 20, 8},
    kDarkGreen{4, 24, 6};
constexpr MovieColour kFixedColours[] = {
    kNearBlack, {16, 16, 16}, kGrey,       {48, 48, 48}, kWhite, kRed,       kGreen,    kBlue,
    kYellow,    kOrange,      {8, 52, 56}, {52, 8, 52},  kBrown, kDarkGreen, {4, 6, 24}};
// The one colour the logo movie loads.
constexpr MovieColour kGold{58, 46, 10};

// The range the opening movie loads: a sky from deep blue to pale violet.
std::vector<MovieColour> sky_colours() {
  std::vector<MovieColour> sky;
  for (std::uint8_t k = 0; k < 16; ++k)
    sky.push_back({static_cast<std::uint8_t>(6 + 2 * k), static_cast<std::uint8_t>(4 + 2 * k),
                   static_cast<std::uint8_t>(24 + 2 * k)});
  return sky;
}

// A house under the sky with the sun at row `sun_row`.
CellPicture landscape(int sun_row, MovieColour sun) {
  const std::vector<MovieColour> sky = sky_colours();
  CellPicture picture(kDarkGreen);
  for (int row = 0; row < 16; ++row) picture.box(0, row, CellPicture::kColumns, row + 1, sky[row]);
  picture.disc(30, sun_row, 4, sun)
      .box(6, 11, 14, 19, kRed)
      .box(9, 15, 11, 19, kBrown)
      .box(16, 20, 34, 22, kGrey)
      .box(12, 2, 24, 3, kWhite);
  return picture;
}

CellPicture logo() {
  CellPicture picture(kNearBlack);
  picture.box(8, 8, 14, 14, kRed)
      .box(17, 8, 23, 14, kGreen)
      .box(26, 8, 32, 14, kBlue)
      .box(8, 16, 32, 17, kGold);
  return picture;
}

SyntheticMovie opening_movie() {
  return {.range = sky_colours(),
          .scenes = {{landscape(7, kYellow), 20}, {landscape(12, kOrange), 6}},
          .tone_hertz = 440,
          .tone_frames = 8};
}

SyntheticMovie logo_movie() {
  return {.range = {kGold}, .scenes = {{logo(), 6}}, .tone_hertz = 660, .tone_frames = 4};
}

void poke_player_data() {
  for (std::uint32_t index = 0; index < kMovieModeCaseCount; ++index)
    wr32(kMovieModeCases + 4 * index, kFirstRowCase + kRowCaseStep * kRowOfCase[index]);
  for (std::uint32_t at : kFixedColourPalettes)
    for (const MovieColour& colour : kFixedColours) {
      guest_copy_in(at, colour.data(), colour.size());
      at += static_cast<std::uint32_t>(colour.size());
    }
  poke_movie_decoder_data();
}

}  // namespace

void lay_out_intro(InstallFiles& files, bool lost_movie) {
  put_texts(kIntroTexts);
  put_texts(kMoviePromptTexts);
  poke_player_data();
  std::vector<CatalogueMovie> movies = {{1, "INTRO.FVF", "Opening"}, {2, "LOGO.FVF", "Logo"},
                                        {3, "DEPART.FVF", "Departure"}};
  // A movie the catalogue lists and the disc does not hold.
  if (lost_movie) movies.push_back({4, "LOST.FVF", "Lost"});
  const std::string catalogue = movie_catalogue_text(movies);
  files.add_resource("MOVIE.LST", Bytes(catalogue.begin(), catalogue.end()));
  files.add("cd/INTRO.FVF", synthetic_movie_file(opening_movie()));
  files.add("cd/LOGO.FVF", synthetic_movie_file(logo_movie()));
}
