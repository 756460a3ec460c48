// The space visit's transfer buoy (the generator's --space-transfer): a ship
// of kind 6 a little ahead of the player's ship, which turns on the spot and
// carries a ship that comes within its reach to a point beside it, past
// that reach, after the catalogue's movie 19, which the disc holds.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "runtime/machine/guest_memory.h"
#include "tests/game/support/movie_catalogue_builder.h"
#include "tools/synthetic_install/install_data.h"
#include "tools/synthetic_install/movie_writer.h"

namespace {

// The buoy, 200 units ahead of the player's ship (along the scene's -y, in
// tenths of the scene's units).
constexpr SpaceSceneObject kTransferBuoy = {0x100107, "buoy", 0, -20, 0};
constexpr std::array kTransferSceneObjects = {kTransferBuoy.id};

// The reach (f64) within which the buoy carries the player's ship, which
// stands within it from the scene's start, and how far along the first axis
// from the buoy it puts the ship (f32): beyond the reach, so that the ship
// is carried once.
constexpr std::uint32_t kTransferReach = 0x4FD1A7;
constexpr std::uint32_t kTransferOffset = 0x4FD1AF;
constexpr double kReach = 300.0;
constexpr float kOffset = 400.0F;

// Movie 19 of the catalogue: the buoy's light growing out of the dark.
constexpr std::int32_t kTransferMovie = 19;
constexpr const char* kTransferMovieFile = "BUOY.FVF";
constexpr MovieColour kDeepSpace{2, 2, 10}, kBuoyAmber{60, 40, 6}, kGlow{62, 60, 40};

SyntheticMovie transfer_movie() {
  const auto buoy = [](int radius) {
    CellPicture picture(kDeepSpace);
    picture.disc(20, 12, radius, kBuoyAmber).disc(20, 12, radius / 2, kGlow);
    return picture;
  };
  return {.range = {kDeepSpace, kBuoyAmber, kGlow},
          .scenes = {{buoy(2), 6}, {buoy(6), 6}, {buoy(10), 6}},
          .tone_hertz = 330,
          .tone_frames = 6};
}

}  // namespace

std::span<const std::int32_t> space_transfer_scene_objects() { return kTransferSceneObjects; }

void lay_out_space_transfer(InstallFiles& files) {
  files.add_resource(space_object_name(kTransferBuoy.id), space_object_description(kTransferBuoy));
  lay_out_buoy_kind(files);
  wrf64(kTransferReach, kReach);
  wrf32(kTransferOffset, kOffset);
  const std::string line =
      movie_catalogue_text({{kTransferMovie, kTransferMovieFile, "Transfer"}});
  Bytes& catalogue = files.resource("MOVIE.LST");
  catalogue.insert(catalogue.end(), line.begin(), line.end());
  files.add(std::string("cd/") + kTransferMovieFile, synthetic_movie_file(transfer_movie()));
}
