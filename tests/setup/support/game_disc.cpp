/*
 * Generates the disc's contents from fixed seeds and says what installing them should leave
 * behind. The small helpers feed both the archives and expected_hd_files, so a changed seed or
 * size alters both sides together. The ISO image and the folder are two carriers of the one list
 * from game_disc_files.
 */
#include "tests/setup/support/game_disc.h"

#include <algorithm>
#include <cctype>

#include "setup/core/game_files.h"
#include "tests/setup/support/iso_builder.h"

namespace {

// Called once for the disc and again for the expectation, so these helpers have to give equal
// bytes on each call.
Bytes overlay() { return text_like_bytes(20000, 1); }
Bytes picture() { return picture_like_bytes(30000, 2); }
Bytes sound() { return picture_like_bytes(5000, 3); }
Bytes small_font() { return text_like_bytes(700, 4); }
Bytes big_font() { return text_like_bytes(900, 5); }
Bytes sound_config() { return bytes_of("card=sb16\n"); }

}  // namespace

Bytes game_installer_archive(std::vector<ZipEntry> first) {
  first.insert(first.end(),
               {deflated_entry("MERIX.OVL", overlay()), stored_entry("SOUND.CFG", sound_config()),
                stored_entry("INSTALL/", {})});
  return build_zip(first);
}

FileList game_disc_files() {
  const Bytes installer = game_installer_archive();
  // The entry names differ on purpose from the installed ones: ART/A.PCX and FONTS\SMALL.FON are
  // expected by bare name, while C.DAT and D.FONT are not expected at all.
  const Bytes game = build_zip(
      {deflated_entry("ART/A.PCX", picture()), stored_entry("B.SND", sound()),
       deflated_entry("FONTS\\SMALL.FON", small_font()), stored_entry("BIG.fon", big_font()),
       deflated_entry("C.DAT", text_like_bytes(3000, 6)),
       stored_entry("D.FONT", bytes_of("not a font"))});
  return {{"MERIX.ZIP", game},
          {"MERIXINS.ZIP", installer},
          {"MIN.LST", bytes_of("@MIN\r\nSOUND\r\nA.PCX\r\n")},
          {"STD1.LST", bytes_of("B.SND\tA.PCX")},
          {"OPTIMAL.LST", bytes_of("@ALL\n")},
          {"XTRACT.LST", Bytes()},
          {"README.TXT", bytes_of("Velmora\r\n")},
          {"DATA/MOVIES/INTRO.FVF", picture_like_bytes(100000, 7)},
          {"DATA/EMPTY.DAT", Bytes()}};
}

FileList expected_hd_files() {
  const std::string_view settings = default_settings_text();
  FileList files = {{"A.PCX", picture()},
                    {"B.SND", sound()},
                    {"BIG.fon", big_font()},
                    {"MERIX.OVL", overlay()},
                    {"SMALL.FON", small_font()},
                    {"SOUND.CFG", sound_config()},
                    {"merix.ini", Bytes(settings.begin(), settings.end())}};
  // Sorts by byte value, which puts merix.ini after the capitals; a list compared with this one
  // needs the same order.
  std::sort(files.begin(), files.end());
  return files;
}

Bytes game_disc_iso() {
  IsoBuilder builder;
  for (const auto& [path, data] : game_disc_files()) builder.file(path, data);
  return builder.build();
}

void write_game_disc_folder(const std::filesystem::path& folder, bool lower_case) {
  // Taken by value because the path is rewritten in place, folders included: DATA/EMPTY.DAT
  // becomes data/empty.dat.
  for (auto [path, data] : game_disc_files()) {
    if (lower_case) {
      std::transform(path.begin(), path.end(), path.begin(), [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      });
    }
    write_bytes(folder / path, data);
  }
}
