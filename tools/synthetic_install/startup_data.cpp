// What the game's start-up reads before its subsystems start.
#include <cstdint>
#include <string_view>

#include "game/binding/game_function.h"
#include "game/resources/resource_layout.h"
#include "game/screen/critical_error.h"
#include "game/screen/frame_globals.h"
#include "game/screen/video_modes.h"
#include "runtime/machine/guest_memory.h"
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
    {0x4F09D8, "EXTRA.DAT"},  // a single resource file, not there
    {0x4F09E5, "%sANIM.FLG"},  // the animation's flag file, not there
    {0x4F0867, "GAME0.SAV"},  // the initial saved game
    {0x4F172D, "%s%s"},
    {0x4F1362, "%s%s"},
    {0x4F1371, "%s%s"},  // the archive
    {0x4F1367, "DATA.ZIP"},
    {0x4F0C91, ".DIR"},
};

}  // namespace

void lay_out_startup(InstallFiles& files) {
  put_texts(kStartupTexts);
  guest_copy_in(0x502CA4, "?K\x01\x02", 4);  // the archive directory's signature
  wr32(kReplacedCriticalErrorOffset, 0xFFFFFFFF);  // the handler is not installed
  const std::uint32_t driver[] = {guest_address_of(GameFn::vesa_setup),
                                  guest_address_of(GameFn::vesa_shutdown),
                                  guest_address_of(GameFn::vesa_set_mode),
                                  guest_address_of(GameFn::vesa_copy_span),
                                  guest_address_of(GameFn::vesa_select_bank),
                                  0,
                                  guest_address_of(GameFn::vesa_draw_cursor_row),
                                  guest_address_of(GameFn::vesa_restore_cursor_row)};
  for (std::uint32_t slot = 0; slot < std::size(driver); ++slot)
    wr32(kDriverSetUp + 4 * slot, driver[slot]);
  for (std::uint32_t index = 0; index < kVideoModeCaseAddresses.size(); ++index)
    wr32(kVideoModeCases + 4 * index, kVideoModeCaseAddresses[index]);
  files.add("cd/MERIX.CD", std::string("synthetic disc\n"));
}
