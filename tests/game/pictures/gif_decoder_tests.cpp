/*
 * Builds GIF files in memory, runs the game's decoder on them and compares the picture, the
 * palette and the heap afterwards. The good cases start from one noisy image, change one property,
 * encode the file and check the result against the same image and table they were built from. The
 * failure cases instead join raw bytes by hand, so that a file can break off or lie at an exact
 * place. Since the checks count the live blocks of the faked heap, a test that decodes more than
 * once resets that heap before each decode.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/pictures/decoded_image.h"
#include "game/pictures/gif_decoder.h"
#include "tests/game/pictures/picture_files.h"
#include "tests/game/pictures/picture_test.h"

namespace {

// A file of one image that fills its screen, with a global table of the
// image's colours.
GifFile one_image(std::uint16_t width, std::uint16_t height, int code_size, std::uint32_t seed) {
  // The pixels use as many colours as the code size allows, 8 for code size 3, and the seed makes
  // them repeatable.
  GifFile file = single_image_gif(width, height, code_size,
                                  noisy_pixels(std::size_t{width} * height, 1u << code_size, seed));
  // Index 3 exists even in the smallest table used, 4 colours at code size 2, and isn't 0, so an
  // unread background field shows.
  file.background = 3;
  return file;
}

class GifDecoder : public PictureTest {
 protected:
  DecodedPicture decode_gif(const Bytes& file) { return decode(GameFn::picture_decode_gif, file); }

  // The decode succeeded with the image's pixels and the file's table; what
  // the decode allocated besides them is freed.
  static void expect_image(const DecodedPicture& decoded, const GifImage& image,
                           const Bytes& table) {
    EXPECT_EQ(decoded.status, kGifDecoded);
    EXPECT_EQ(decoded.width, image.width);
    EXPECT_EQ(decoded.height, image.height);
    EXPECT_EQ(decoded.pixels, image.pixels);
    EXPECT_EQ(decoded.palette, table);
    // A successful decode leaves the pixels and, if the file has a table, the palette. A file
    // buffer or replaced table that is still allocated makes the count too high.
    EXPECT_EQ(live_heap_blocks().size(), table.empty() ? 1u : 2u);
  }
};

TEST_F(GifDecoder, DecodesEveryCodeSizeWithClearCodesAndBothVersions) {
  for (const char* version : {"87a", "89a"}) {
    for (int code_size = 2; code_size <= 8; ++code_size) {
      SCOPED_TRACE(std::string(version) + " code size " + std::to_string(code_size));
      reset_shell_heap_fakes(true);
      // Noise fills the dictionary several times over.
      GifFile file = one_image(97, 83, code_size, static_cast<std::uint32_t>(code_size));
      file.version = version;
      const DecodedPicture decoded = decode_gif(build_gif(file));
      expect_image(decoded, file.images[0], file.global_table);
      // The table has 2 to the code size colours, so the bits per pixel equal the code size here;
      // the test with a local table has them differ.
      EXPECT_EQ(decoded.bits, code_size);
      EXPECT_EQ(decoded.background, 3);
      EXPECT_EQ(decoded.flags, 0);
    }
  }
}

TEST_F(GifDecoder, SubBlocksOfAnyLengthAndAStartWithoutClearCode) {
  // Blocks of one byte split the codes, which are at least 6 bits at code size 5, across block
  // borders; 255 is the most a length byte can state.
  for (const std::size_t block : {1u, 7u, 254u, 255u}) {
    SCOPED_TRACE(block);
    reset_shell_heap_fakes(true);
    GifFile file = one_image(40, 30, 5, 9);
    file.images[0].sub_block = block;
    // Without a leading clear code the decoder has to begin with a fresh dictionary of its own
    // accord.
    file.images[0].lzw.clear_first = false;
    expect_image(decode_gif(build_gif(file)), file.images[0], file.global_table);
  }
}

// The 30000 noisy pixels fill all 4096 entries early on. From there the decoder must neither add
// entries nor widen its codes to 13 bits, or it loses step with the data.
TEST_F(GifDecoder, FullDictionaryWithoutAClearKeepsDecodingWith12BitCodes) {
  GifFile file = one_image(200, 150, 8, 4);
  file.images[0].lzw.clear_when_full = false;
  expect_image(decode_gif(build_gif(file)), file.images[0], file.global_table);
}

// 300 * 300 = 90000 pixels don't fit a 16-bit count. The first 30000, which are 100 whole rows,
// have one colour; LZW codes such a run with entries that are used in the very step that defines
// them.
TEST_F(GifDecoder, PictureOfMoreThan65535PixelsDecodesThemAll) {
  GifFile file = one_image(300, 300, 8, 5);
  // Long runs as well as noise.
  for (std::size_t i = 0; i < 30000; ++i) file.images[0].pixels[i] = 17;
  expect_image(decode_gif(build_gif(file)), file.images[0], file.global_table);
}

// The image covers columns 30 to 49 and rows 17 to 26 of a 64 by 48 screen, yet the result is 20
// by 10: neither the offset nor the screen's size enters the picture.
TEST_F(GifDecoder, ImageSmallerThanTheScreenGivesThePictureOfTheImage) {
  GifFile file = one_image(20, 10, 4, 6);
  file.screen_width = 64;
  file.screen_height = 48;
  file.images[0].left = 30;
  file.images[0].top = 17;
  expect_image(decode_gif(build_gif(file)), file.images[0], file.global_table);
}

// The global table has 8 colours and the local one 16, so the 4 bits expected below can come from
// the local table alone.
TEST_F(GifDecoder, LocalTableReplacesAndFreesTheGlobalOne) {
  GifFile file = one_image(16, 16, 3, 7);
  file.images[0].local_table = test_palette(16);
  const DecodedPicture decoded = decode_gif(build_gif(file));
  expect_image(decoded, file.images[0], file.images[0].local_table);
  EXPECT_EQ(decoded.bits, 4);
  // The blocks are listed in the order of allocation, so index 1 is the global table, 8 colours of
  // 3 bytes.
  ASSERT_EQ(g_shell_fakes.blocks.size(), 4u);  // buffer, global table, pixels, local table
  EXPECT_EQ(g_shell_fakes.blocks[1].size, 3u * 8);
  EXPECT_TRUE(g_shell_fakes.blocks[1].freed);
}

// The palette address is 0 then, and expect_image allows just the block of the pixels.
TEST_F(GifDecoder, FileWithoutColourTablesGivesNoPalette) {
  GifFile file = one_image(8, 8, 2, 8);
  file.global_table.clear();
  const DecodedPicture decoded = decode_gif(build_gif(file));
  EXPECT_EQ(decoded.palette_address, 0u);
  expect_image(decoded, file.images[0], {});
}

TEST_F(GifDecoder, InterlacedRowsArriveInPassOrder) {
  // The passes take every 8th row from 0, every 8th from 4, every 4th from 2 and every 2nd from 1.
  // Height 5 gives rows 0, 4, 2, 1, 3; height 1 leaves the last three passes without a row, and 13
  // gives the first two passes a second one.
  for (const std::uint16_t height : {8, 1, 5, 13}) {
    SCOPED_TRACE(height);
    reset_shell_heap_fakes(true);
    GifFile file = one_image(6, height, 8, height);
    // Every row its own colour, so a row in the wrong place shows.
    for (std::size_t row = 0; row < height; ++row)
      for (std::size_t x = 0; x < 6; ++x)
        file.images[0].pixels[row * 6 + x] = static_cast<std::uint8_t>(row);
    file.images[0].interlaced = true;
    const DecodedPicture decoded = decode_gif(build_gif(file));
    expect_image(decoded, file.images[0], file.global_table);
    // 0x40 is the interlace bit of the image descriptor's packed byte.
    EXPECT_EQ(decoded.flags, 0x40);
  }
}

TEST_F(GifDecoder, LinesBeyondTheLastRowAreDroppedAndAPartialLastLineIsNotStored) {
  for (const bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced);
    reset_shell_heap_fakes(true);
    GifFile file = one_image(10, 9, 8, 11);
    file.images[0].interlaced = interlaced;
    // Copied before the pixels grow, so it keeps the 9 lines that fit; the encoded data then holds
    // 125 pixels for a picture of 90.
    GifImage shown = file.images[0];
    // Three more lines after the picture, and half a line.
    file.images[0].pixels.resize(10 * 12 + 5, 77);
    const DecodedPicture decoded = decode_gif(build_gif(file));
    expect_image(decoded, shown, file.global_table);
  }
  reset_shell_heap_fakes(true);
  GifFile file = one_image(10, 3, 8, 12);
  GifImage shown = file.images[0];
  // The data stops after two lines of 10 and half of the third. Lines are stored whole, so those 5
  // pixels don't appear and the third row is expected as 0.
  file.images[0].pixels.resize(25);
  std::fill(shown.pixels.begin() + 20, shown.pixels.end(), 0);
  expect_image(decode_gif(build_gif(file)), shown, file.global_table);
}

TEST_F(GifDecoder, ExtensionBlocksOfEveryLabelAreSkipped) {
  GifFile file = one_image(12, 12, 8, 13);
  const Bytes text = {'s', 'h', 'i', 'p', 's', ' ', 'a', 'h', 'e', 'a', 'd'};
  Bytes identifier = text;
  identifier.insert(identifier.end(), {1, 2, 3});
  Bytes plain_text(12, 5);
  plain_text.insert(plain_text.end(), {',', ';', 0x21});
  // The contents are full of the bytes that start an image, an extension or the trailer, so a
  // decoder that searched for them instead of going by the block lengths would go astray. The 600
  // bytes need several sub-blocks, since one holds at most 255, and 0x42 is a label without a
  // meaning of its own.
  file.extensions = {
      gif_extension(0xF9, {1, 0x10, 0, 4}), gif_extension(0xFE, Bytes(600, ',')),
      gif_extension(0x01, plain_text, 12),  gif_extension(0xFF, identifier, 11),
      gif_extension(0x42, {',', ',', ','}),
  };
  expect_image(decode_gif(build_gif(file)), file.images[0], file.global_table);
}

// The end of the file is taken like a trailer: both give the status of success, and the pixel
// address in the caller's record isn't written, so that status alone doesn't promise a picture.
TEST_F(GifDecoder, FileThatEndsBeforeAnyImageDecodesNothing) {
  GifFile file = one_image(4, 4, 2, 14);
  file.images.clear();
  const Bytes with_trailer = build_gif(file);
  const Bytes without_trailer(with_trailer.begin(), with_trailer.end() - 1);
  for (const Bytes& gif : {with_trailer, without_trailer}) {
    reset_shell_heap_fakes(true);
    const DecodedPicture decoded = decode_gif(gif);
    EXPECT_EQ(decoded.status, kGifDecoded);
    EXPECT_EQ(decoded.pixels_address, kUntouchedRecordWord);
  }
}

// The second image is smaller, 15 pixels, so remains of the first would show; the block count in
// expect_image also requires the first image's pixels to be freed.
TEST_F(GifDecoder, SecondImageReplacesTheFirst) {
  GifFile file = one_image(8, 6, 4, 15);
  GifImage second = file.images[0];
  second.width = 5;
  second.height = 3;
  second.pixels = noisy_pixels(15, 16, 16);
  file.images.push_back(second);
  expect_image(decode_gif(build_gif(file)), second, file.global_table);
}

// A header, screen descriptor and global table of 4 colours, to which the
// failure cases add.
Bytes small_gif_start() {
  GifFile file;
  file.screen_width = 4;
  file.screen_height = 2;
  file.global_table = test_palette(4);
  Bytes start = build_gif(file);
  start.pop_back();  // the trailer
  return start;
}

// The sizes are stored low byte first, 4097 as 0x01, 0x10. In the packed byte 0x80 announces a
// local table and the low three bits its size: 0x81 means 4 colours, 0x82 means 8.
Bytes descriptor(std::uint16_t width, std::uint16_t height, std::uint8_t packed = 0) {
  return {',',
          0,
          0,
          0,
          0,
          static_cast<std::uint8_t>(width),
          static_cast<std::uint8_t>(width >> 8),
          static_cast<std::uint8_t>(height),
          static_cast<std::uint8_t>(height >> 8),
          packed};
}

Bytes join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

TEST_F(GifDecoder, EachFailureGivesItsStatusAndFreesWhatItAllocated) {
  const Bytes start = small_gif_start();
  const Bytes pixels = {1, 2, 3, 0, 0, 1, 2, 3};
  // At code size 2 the codes 0 to 3 are colours, 4 clears, 5 ends and 6 is the first free slot.
  // Codes are read from the low bits up: 0x3C gives 4 and then 7, 0x34 gives 4 and then 6, which
  // has nothing before it to build on.
  const Bytes image_data = join({{2}, gif_sub_blocks(lzw_encode(pixels, 2)), {';'}});
  // Codes of 3 bits: clear (4), then a code above the next free slot (7).
  const Bytes code_too_large = {2, 1, 0x3C, 0};
  // Clear, then the first free slot's code (6) at once.
  const Bytes bad_first_code = {2, 1, 0x34, 0};
  // Each case has a name, the file, the status and, where memory is to run out, a test on the
  // block size that picks the allocation to fail: 8 for the 4 by 2 pixels, 12 and 24 for tables of
  // 4 and 8 colours. The short local table announces 4 colours and brings 3. An image of 0 by 5
  // ends as no memory without any such test, and so does 4096 * 4097 = 16781312 bytes, just above
  // 16 MB = 16777216.
  const RefusedFile cases[] = {
      {"short header", {'G', 'I', 'F', '8', '9'}, kGifNotGif, {}},
      {"other signature",
       join({{'G', 'I', 'X'}, Bytes(start.begin() + 3, start.end())}),
       kGifNotGif,
       {}},
      {"no code size", join({start, descriptor(4, 2)}), kGifNotGif, {}},
      {"short global table", Bytes(start.begin(), start.end() - 2), kGifShortBlock, {}},
      {"short descriptor", join({start, {',', 0, 0, 0, 0, 4}}), kGifShortBlock, {}},
      {"short local table",
       join({start, descriptor(4, 2, 0x81), test_palette(3)}),
       kGifShortBlock,
       {}},
      {"no end code", join({start, descriptor(4, 2), {2, 1, 0x04, 0, ';'}}), kGifDataEnded, {}},
      {"file ends in the data", join({start, descriptor(4, 2), {2, 2, 0x04}}), kGifDataEnded, {}},
      {"width above 4096", join({start, descriptor(4097, 1), image_data}), kGifDataEnded, {}},
      {"code too large", join({start, descriptor(4, 2), code_too_large}), kGifCodeTooLarge, {}},
      {"bad first code", join({start, descriptor(4, 2), bad_first_code}), kGifBadFirstCode, {}},
      {"no pixels", join({start, descriptor(4, 2), image_data}), kGifNoMemory,
       [](std::uint32_t size) { return size == 8; }},
      {"no global table", start, kGifNoMemory, [](std::uint32_t size) { return size == 12; }},
      {"no local table", join({start, descriptor(4, 2, 0x82), test_palette(8), image_data}),
       kGifNoMemory, [](std::uint32_t size) { return size == 24; }},
      {"empty image", join({start, descriptor(0, 5), image_data}), kGifNoMemory, {}},
      {"above 16 MB", join({start, descriptor(4096, 4097), image_data}), kGifNoMemory, {}},
      {"code size 1",
       join({start, descriptor(4, 2), {1}, gif_sub_blocks({0x3}), {';'}}),
       kGifBadCodeSize,
       {}},
      {"code size 9",
       join({start, descriptor(4, 2), {9}, gif_sub_blocks({0x3}), {';'}}),
       kGifBadCodeSize,
       {}},
  };
  expect_refused(GameFn::picture_decode_gif, cases);

  // The decode of the good file itself succeeds.
  reset_shell_heap_fakes(true);
  // Start, descriptor and data are the parts most cases share, so this shows that those cases fail
  // through what each one changes.
  EXPECT_EQ(decode_gif(join({start, descriptor(4, 2), image_data})).status, kGifDecoded);
}

}  // namespace
