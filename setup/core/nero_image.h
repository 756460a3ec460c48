// Nero images (.nrg): the disc's tracks back to back, then a chunk list that
// describes them, found through a footer at the end of the file.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "setup/core/cd_source.h"

// The tracks that the image's DAOI (old footer "NERO") or DAOX (footer "NER5")
// chunks describe. Nothing when the footer or chunk list is unusable or
// describes no track.
std::optional<std::vector<CdTrack>> read_nero_tracks(const std::filesystem::path& image);
