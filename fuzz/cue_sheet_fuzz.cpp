// setup's reader of CUE sheets, on a sheet beside the BIN file of the small
// disc (a raw Mode 1 data track and an audio track): the sheet parsed, the
// image opened through it and its tracks read.
// Input: the sheet's text.
#include <cstdint>
#include <memory>
#include <string_view>

#include "fuzz/disc_reads.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/scratch_files.h"
#include "fuzz/small_disc.h"
#include "setup/core/cd_source.h"
#include "setup/core/cue_sheet.h"

FUZZ_TARGET(cue_sheet_fuzz)(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path sheet = write_small_bin_cue(scratch_folder() / "cue");
  write_scratch_file(sheet, data, size);
  parse_cue_sheet(std::string_view(reinterpret_cast<const char*>(data), size), sheet);
  const std::unique_ptr<CdSource> source = cd_open(sheet.string());
  if (source) read_like_an_installation(*source);
  return 0;
}
