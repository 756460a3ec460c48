// The video library's SVGA path: the texts and constants of its driver file
// and VESA queries, the chipset case table of its bank routines, and the
// driver file itself, which the game loads at start-up when its settings
// switch the driver file on.
#include <cstdint>
#include <string>

#include "game/binding/game_function.h"
#include "game/video/bank_switching.h"
#include "game/video/video_driver_file.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/video/driver_image_builder.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"

namespace {

// The texts and constants of the driver file's load; the quiet marker stays
// clear, so that the load lists the driver as the game shows it.
void put_driver_file_data() {
  for (const DataImageText& text : driver_file_texts()) put_text(text.address, text.text);
  for (const DataImageWord& word : driver_file_words())
    if (word.address != kQuietMarker) wr32(word.address, word.value);
}

// The chipset case table. The modelled machine has no SVGA chipset, only a
// VESA BIOS, so the number the movie player asks for (7) picks the VESA
// window's case; the other numbers keep their own cases, the last two none.
void put_chipset_cases() {
  constexpr GameFn kCases[kLastChipset + 1] = {
      GameFn::select_bank_case_1,  GameFn::select_bank_case_1,  GameFn::select_bank_case_2,
      GameFn::select_bank_case_3,  GameFn::select_bank_case_4,  GameFn::select_bank_case_5,
      GameFn::select_bank_case_6,  GameFn::select_bank_case_8,  GameFn::select_bank_case_7,
      GameFn::select_bank_case_9,  GameFn::select_bank_case_10, GameFn::select_bank_case_11,
      GameFn::select_bank_case_12, GameFn::select_bank_case_13, GameFn::select_bank_case_14,
      GameFn::select_bank_case_15, GameFn::select_bank_case_16, GameFn::select_bank_case_17,
      GameFn::select_bank_case_1,  GameFn::select_bank_case_1};
  for (std::uint32_t number = 1; number <= kLastChipset; ++number)
    wr32(kChipsetCases + 4 * number, guest_address_of(kCases[number]));
}

}  // namespace

void lay_out_svga(InstallFiles& files) {
  put_driver_file_data();
  put_chipset_cases();
  // A driver that needs a VESA BIOS, which the machine has.
  files.add(std::string("hd/") + kTestDriverFileName, driver_image({.needs_vesa = 1}));
}
