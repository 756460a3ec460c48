// setup's reader of Nero images: the footer, the chunk list and its track
// descriptions, then the data track's layout probed and the tracks read.
// Input: the image file.
#include <cstdint>
#include <memory>

#include "fuzz/disc_reads.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/scratch_files.h"
#include "setup/core/cd_source.h"
#include "setup/core/nero_image.h"

FUZZ_TARGET(nero_image_fuzz)(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path image = scratch_folder() / "disc.nrg";
  write_scratch_file(image, data, size);
  read_nero_tracks(image);
  const std::unique_ptr<CdSource> source = cd_open(image.string());
  if (source) read_like_an_installation(*source);
  return 0;
}
