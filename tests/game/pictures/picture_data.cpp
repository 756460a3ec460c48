#include "tests/game/pictures/picture_data.h"

#include <string_view>

#include "game/crt/guest_text.h"
#include "game/pictures/gif_decoder.h"
#include "game/pictures/ilbm_decoder.h"
#include "game/pictures/picture_stream.h"
#include "runtime/machine/guest_memory.h"

namespace {

struct Text {
  std::uint32_t address;
  std::string_view text;
};

constexpr Text kTexts[] = {
    {kMessageFormat, "%s\n"},
    {kAllocSource, "picture_file.c"},
    {kAllocKind, "picture"},
    {kFreeSource, "picture_file.c"},
    {kBusyMessage, "picture stream busy or no mode"},
    {kBufferSource, "picture_file.c"},
    {kBufferKind, "iobuf"},
    {kNoBufferText, "buffer"},
    {kNoBufferFormat, "%s\n"},
    {kNoBufferSource, "picture_file.c"},
    {kNoBufferWhereFormat, "check failed in %s line %d\n"},
    {kNoBufferMessage, "no mem"},
    {kReleaseSource, "picture_file.c"},
    {kStubText, "stub\n"},
    {kReadModeText, "rb"},
    {kGifExtension, "GIF"},
    {kIlbmExtension, "LBM"},
    {kPcxExtension, "PCX"},
    {kReportClosingText, "Press no more keys"},
    {kNoPictureEntryLine, "No memory for a picture entry"},
    {kNoPictureEntryLine2, "Picture cache not extended"},
    {kGifSignature, "GIF"},
    {kIlbmChunkyType, "PBM "},
    {kIlbmHeaderId, "BMHD"},
    {kIlbmColourMapId, "CMAP"},
    {kIlbmBodyId, "BODY"},
};

// Each text and its NUL end before the next text begins.
constexpr bool texts_fit() {
  for (std::size_t i = 0; i + 1 < std::size(kTexts); ++i)
    if (kTexts[i].address + kTexts[i].text.size() + 1 > kTexts[i + 1].address) return false;
  return true;
}
static_assert(texts_fit());

}  // namespace

void poke_picture_library_data() {
  wr32(kPictureStreamSlot, static_cast<std::uint32_t>(-1));
  for (const Text& text : kTexts) write_guest_text(text.address, text.text);
  for (std::uint32_t width = 0; width <= 12; ++width)
    wr16(kGifCodeMasks + 2 * width, static_cast<std::uint16_t>((1u << width) - 1));
  constexpr std::uint16_t kIncrements[] = {8, 8, 4, 2};
  constexpr std::uint16_t kFirstRows[] = {0, 4, 2, 1};
  for (std::uint32_t pass = 0; pass < 4; ++pass) {
    wr16(kGifPassIncrements + 2 * pass, kIncrements[pass]);
    wr16(kGifPassFirstRows + 2 * pass, kFirstRows[pass]);
  }
  for (std::uint32_t bit = 0; bit < 8; ++bit) {
    wr8(kIlbmPixelMasks + bit, static_cast<std::uint8_t>(0x80 >> bit));
    wr8(kIlbmPlaneBits + bit, static_cast<std::uint8_t>(1 << bit));
  }
}
