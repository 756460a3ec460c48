/*
 * Fills guest memory with the constant data that the picture library reads, so that tests can run
 * it without the game's own data. A table pairs addresses with message texts, extensions and file
 * tags, and a compile-time check proves that they don't overlap. `poke_picture_library_data`
 * writes that table, then computes the GIF and ILBM tables, and has to run before any code that
 * reads them.
 */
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

// Must stay sorted by address, because `texts_fit` compares each text with the one after it.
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
    {0x501D4C, "Cannot open %s"},
    {0x501D64, "Model list missing"},
    {kReportClosingText, "Press no more keys"},
    {0x501DA0, "No memory for list %s"},
    {0x501DC0, "Model list not loaded"},
    {0x501DE0, "No memory for a block entry"},
    {0x501E14, "Block list not extended"},
    {0x501E34, "Model file missing"},
    {0x501E54, "No memory for model %s"},
    {0x501E74, "Model not loaded"},
    {0x501E94, "Model version %.2f"},
    {0x501EBC, "Library version %.2f"},
    {0x501EE0, "Model version differs"},
    {0x501F00, "Model has %d points"},
    {0x501F24, "At most %d points"},
    {0x501F4C, "Too many points"},
    {0x501F6C, "Model has %d faces"},
    {0x501F90, "At most %d faces"},
    {0x501FB8, "Too many faces"},
    {0x501FE0, "No memory for a model entry"},
    {0x502010, "Model cache not extended"},
    {0x502030, "Texture table missing"},
    {0x502050, "No memory for table %s"},
    {0x502070, "Texture table not loaded"},
    {0x502090, "Table version %.2f"},
    {0x5020B8, "Library version %.2f"},
    {0x5020DC, "Table version differs"},
    {0x5021D8, "No memory for a table record"},
    {0x502210, "Texture tables not extended"},
    {kNoPictureEntryLine, "No memory for a picture entry"},
    {kNoPictureEntryLine2, "Picture cache not extended"},
    {kGifSignature, "GIF"},
    {kIlbmChunkyType, "PBM "},
    {kIlbmHeaderId, "BMHD"},
    {kIlbmColourMapId, "CMAP"},
    {kIlbmBodyId, "BODY"},
};

constexpr std::uint32_t kVersionFactors[] = {kModelVersionFactor, kTableVersionFactor};

// Each text and its NUL end before the next text begins, and no text runs
// into a factor.
constexpr bool texts_fit() {
  // A text may end right where the next begins: "%s\n" at 0x4FD880 takes 3 bytes and a NUL and
  // ends at 0x4FD884, the address of the next one. One more character would stop the build.
  for (std::size_t i = 0; i + 1 < std::size(kTexts); ++i)
    if (kTexts[i].address + kTexts[i].text.size() + 1 > kTexts[i + 1].address) return false;
  for (const Text& text : kTexts)
    for (const std::uint32_t factor : kVersionFactors)
      if (text.address < factor + sizeof(double) && factor < text.address + text.text.size() + 1)
        return false;
  return true;
}
static_assert(texts_fit());

}  // namespace

void poke_picture_library_data() {
  // The value -1 marks the stream as closed; the cache tests expect it back after each load.
  wr32(kPictureStreamSlot, static_cast<std::uint32_t>(-1));
  for (const Text& text : kTexts) write_guest_text(text.address, text.text);
  for (const std::uint32_t factor : kVersionFactors) guest_write(factor, kVersionFactor);
  // A mask with the low `width` bits set, for codes of up to 12 bits: width 3 gives 7 and width 12
  // gives 0xFFF.
  for (std::uint32_t width = 0; width <= 12; ++width)
    wr16(kGifCodeMasks + 2 * width, static_cast<std::uint16_t>((1u << width) - 1));
  // GIF interlacing: the first pass draws rows 0, 8, 16, the second 4, 12, 20, the third 2, 6, 10
  // and the last 1, 3, 5.
  constexpr std::uint16_t kIncrements[] = {8, 8, 4, 2};
  constexpr std::uint16_t kFirstRows[] = {0, 4, 2, 1};
  for (std::uint32_t pass = 0; pass < 4; ++pass) {
    wr16(kGifPassIncrements + 2 * pass, kIncrements[pass]);
    wr16(kGifPassFirstRows + 2 * pass, kFirstRows[pass]);
  }
  for (std::uint32_t bit = 0; bit < 8; ++bit) {
    // Pixels run from the high bit down, so pixel 0 of a byte is 0x80, while plane 0 adds the
    // lowest bit of the colour, 1.
    wr8(kIlbmPixelMasks + bit, static_cast<std::uint8_t>(0x80 >> bit));
    wr8(kIlbmPlaneBits + bit, static_cast<std::uint8_t>(1 << bit));
  }
}
