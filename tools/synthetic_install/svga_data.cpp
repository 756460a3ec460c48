// The video library's SVGA path: the texts and constants of its driver file
// and VESA queries, and the driver file itself, which the game loads at
// start-up when its settings switch the driver file on.
#include <cstdint>
#include <string_view>

#include "game/binding/game_function.h"
#include "game/video/bank_switching.h"
#include "game/video/video_driver_file.h"
#include "game/video/vesa_queries.h"
#include "runtime/machine/guest_memory.h"
#include "tests/support/bytes.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"

namespace {

// Exactly the driver signature's 18 bytes.
constexpr std::string_view kSignature = "MERIX VIDEO DRIVER";
static_assert(kSignature.size() == kDriverSignatureBytes);

constexpr DataText kSvgaTexts[] = {
    {0x4F091A, "UV"},  // the driver file's base name
    {0x501A18, ".DRV"},
    {0x501A24, "rb"},
    {0x501A28, "No memory for the video driver\n"},
    {0x501A5C, "%s is no video driver\n"},
    {0x501A8C, "%s.%s"},
    {0x501A94, "The video driver is too old\n"},
    {0x501AC8, "The video driver refused this machine\n"},
    {0x501B08, "No DOS memory for the driver\n"},
    {0x501B38, "Video library\n"},
    {0x501B7C, "version %s.%s%s\n"},
    {0x501BA8, "%s\n"},
    {0x501BAC, "--\n"},
    {0x501BB0, "%s\n"},
    {0x501BC0, "%s\n"},
    {0x501768, "VBE2"},  // the controller information's preset
    {0x501770, "VESA"},  // and the signature its answer must carry
    {kDriverSignature, kSignature},
};

// The library's version is 1.2; the driver file's is the same.
constexpr std::string_view kMajor = "1";
constexpr std::string_view kMinor = "2";

constexpr std::uint32_t kDriverFileBytes = 2400;
constexpr std::uint16_t kDriverMode = 0x101;
constexpr std::uint16_t kDriverHandler = 0x0900;
// Modes the driver offers; 10Eh is one the library cannot use and drops.
constexpr std::uint16_t kDriverModes[] = {0x100, 0x101, 0x10E, 0x110, 0x111};

void put_chars(Bytes& bytes, std::uint32_t at, std::string_view text) {
  for (const char c : text) bytes.at(at++) = static_cast<std::uint8_t>(c);
}

Bytes driver_file() {
  using Field = VideoDriverField;
  Bytes bytes(kDriverFileBytes, 0);
  put_chars(bytes, Field::signature, kSignature);
  put_chars(bytes, Field::first_text, "Synthetic video driver");
  put_chars(bytes, Field::second_text, "made-up data for trying the program");
  put_chars(bytes, Field::version_major, kMajor);
  put_chars(bytes, Field::version_minor, kMinor);
  put_le_at(bytes, Field::mode, kDriverMode, 2);
  put_le_at(bytes, Field::needs_vesa, 1, 2);
  put_le_at(bytes, Field::handler, kDriverHandler, 2);
  std::uint32_t at = Field::mode_list;
  for (const std::uint16_t mode : kDriverModes) {
    put_le_at(bytes, at, mode, 2);
    at += 2;
  }
  put_le_at(bytes, at, kDriverModeListEnd, 2);
  return bytes;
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
  put_texts(kSvgaTexts);
  put_chipset_cases();
  wr32(0x568A2C, add_text("synthetic"));  // the library's information
  wr32(0x568A30, add_text(kMajor));
  wr32(0x568A34, add_text(kMinor));
  wr32(0x568A38, add_text(""));
  files.add("hd/UV.DRV", driver_file());
}
