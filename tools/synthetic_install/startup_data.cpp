// What the game's start-up reads before its subsystems start.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "game/resources/loose_files.h"
#include "game/records/resource_layout.h"
#include "game/screen/critical_error.h"
#include "game/screen/frame_globals.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/shell/saved_game_bytes.h"
#include "tools/synthetic_install/image_tables.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"

namespace {

constexpr DataText kStartupTexts[] = {
    {0x502C48, "Velmora synthetic install"},  // the banner
    {0x4F0874, "made-up data for trying the program"},
    {0x4F08C5, "%sMERIX.CD"},  // the CD check
    {0x4F08D1, "Insert the CD\n"},
    {0x4F091D, "No video configuration"},
    {0x4F0939, "Timer failed"},
    {0x4F0957, "No timer"},
    {0x4F0974, "No video"},
    {0x4F09A8, "No mouse driver"},
    {0x4F09E5, "%sANIM.FLG"},  // the loading animation's flag file
    {0x4F0867, "GAME0.SAV"},  // the initial saved game
    {0x4F172D, "%s%s"},
    {0x4F1362, "%s%s"},
    {0x4F1371, "%s%s"},  // the archive
    {0x4F1367, "DATA.ZIP"},
    {0x4F0C91, ".DIR"},
};

// The saved games: the slot directory and the slots' files.
constexpr DataText kSavedGameTexts[] = {
    {0x4F0004, "%sSAVEGAME.DIR"},
    {0x4F001C, "rb"},
    {0x4F001F, "%sGAME%d.SAV"},
    {0x4F0036, "rb"},
    {0x4F0039, "SAVEGAME01"},
    {0x4F0044, "no tag\n"},
    {0x4F005C, "wrong tag\n"},
    {0x4F0073, "bad length\n"},
    {0x4F0091, "chunk %d failed\n"},
    {0x4F00B2, "load failed\n"},
    {0x4F00D3, "%sGAME%d.SAV"},
    {0x4F00EA, "wb"},
    {0x4F00ED, "SAVEGAME01"},
    {0x4F00F8, "tag not written\n"},
    {0x4F0111, "no placeholder\n"},
    {0x4F0129, "serializer failed\n"},
    {0x4F0144, "length not written\n"},
    {0x4F015A, "save failed\n"},
    {0x4F018A, "%sSAVEGAME.DIR"},
    {0x4F01A2, "wb"},
};

// The archive's signatures and suffixes, and the scans and paths of the loose
// files: folder "Lxx" of the directory for location code xx.
void lay_out_resource_paths() {
  for (const std::uint32_t signature : {0x502CA4u, 0x502CACu, 0x502CB4u})
    guest_copy_in(signature, "?K\x01\x02", 4);
  put_text(0x4F0C96, ".CAT");
  put_text(0x4F135C, "%s*.*");
  for (const LooseFileLocation& location : loose_file_locations()) {
    char folder[8];
    std::snprintf(folder, sizeof folder, "L%02X\\", location.code);
    if (location.scan_format != 0) put_text(location.scan_format, std::string("%s") + folder);
    put_text(location.path_format,
             location.scan_format != 0 ? std::string("%s") + folder + "%s" : "%s%s");
  }
}

}  // namespace

void lay_out_startup(InstallFiles& files) {
  put_texts(kStartupTexts);
  put_texts(kSavedGameTexts);
  lay_out_resource_paths();
  wr32(kReplacedCriticalErrorOffset, 0xFFFFFFFF);  // the handler is not installed
  wr32(kScreenFrame, kGameFrame);
  poke_video_driver_tables();
  poke_control_case_tables();
  poke_sprite_script_opcode_table();
  poke_action_tables();
  poke_inflate_tables();
  poke_save_chunk_table();
  files.add("cd/MERIX.CD", std::string("synthetic disc\n"));
}
