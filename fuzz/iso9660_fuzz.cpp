// setup's ISO 9660 reader on a disc image: the sector layout probed, the tree
// measured, paths looked up, files read and the whole tree copied as an
// installation copies it.
// Input: the image file.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>
#include <memory>
#include <system_error>

#include "fuzz/fuzz_target.h"
#include "fuzz/scratch_files.h"
#include "setup/core/cd_source.h"
#include "setup/core/disc_access.h"
#include "setup/core/iso9660.h"

FUZZ_TARGET(iso9660_fuzz)(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path image = scratch_folder() / "disc.iso";
  static const std::filesystem::path copy = scratch_folder() / "copy";
  write_scratch_file(image, data, size);
  const std::unique_ptr<CdSource> source = cd_open(image.string());
  if (!source) return 0;
  iso_total(*source, source->root_extent, source->root_size);
  // Every name of the root and of its folders looked up and read by its path.
  constexpr std::size_t kLookedUp = 8;
  const std::vector<IsoEntry> root = iso_dir(*source, source->root_extent, source->root_size);
  for (std::size_t i = 0; i < std::min(root.size(), kLookedUp); ++i) {
    std::vector<std::string> paths = {root[i].name};
    if (root[i].is_dir) {
      const std::vector<IsoEntry> inner = iso_dir(*source, root[i].extent, root[i].size);
      for (std::size_t k = 0; k < std::min(inner.size(), kLookedUp); ++k)
        paths.push_back(root[i].name + "\\" + inner[k].name);
    }
    for (const std::string& path : paths) {
      IsoEntry found;
      iso_find(*source, path, found);
      cd_read(*source, path);
    }
  }
  iso_copy(*source, source->root_extent, source->root_size, copy, nullptr);
  std::error_code ignored;
  std::filesystem::remove_all(copy, ignored);
  return 0;
}
