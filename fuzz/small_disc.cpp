/*
 * Builds one ISO image in memory and also writes it out as a CUE sheet with its BIN file. The
 * 3000-byte GAME.DAT needs two 2048-byte sectors, the second partly filled.
 */
#include "fuzz/small_disc.h"

#include "tests/setup/support/disc_images.h"
#include "tests/setup/support/iso_builder.h"

Bytes small_disc() {
  return IsoBuilder()
      .file("SETUP/GAME.DAT", text_like_bytes(3000, 1))
      .file("SETUP/DATA/LIST.TXT", bytes_of("one\r\ntwo\r\n"))
      .file("README.TXT", bytes_of("read me"))
      .dir("EMPTY")
      .build();
}

std::filesystem::path write_small_bin_cue(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  return write_bin_cue(folder, "disc", small_disc(), RawLayout::mode1, 4);
}
