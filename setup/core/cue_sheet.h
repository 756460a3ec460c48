// CUE sheets: the text that describes the tracks of a BIN image.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "setup/core/cd_source.h"

struct CueSheet {
  std::vector<CdTrack> tracks;
  std::filesystem::path data_file;  // The first FILE of the sheet; empty when none.
};

// Reads the sheet's FILE, TRACK and INDEX 01 lines. Relative file names are
// found beside the sheet (ignoring case when the exact name is missing); file
// sizes are read to place the tracks of later files and to measure lengths.
CueSheet parse_cue_sheet(std::string_view text, const std::filesystem::path& sheet_path);
