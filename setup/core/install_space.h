// Whether an installation fits on the install folder's disc, measured before
// anything is written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "setup/core/cd_source.h"
#include "setup/platform/free_space.h"

// Why the installation cannot fit: the bytes it writes (the disc's copy of
// `disc_bytes`, the game's files unpacked from the disc's archives and the
// programs), less those of the files already in the install folder that it
// replaces, exceed the free space. The text gives what is needed, what is
// free and how much more room to make. Nothing when it fits or the free
// space cannot be told.
std::optional<std::string> lack_of_room(const FreeSpaceQuery& free_space,
                                        const std::filesystem::path& install_folder,
                                        const CdSource& source, std::uint64_t disc_bytes);
