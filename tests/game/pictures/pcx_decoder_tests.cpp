/*
 * Checks the PCX decoder by building pictures as files in memory, running them through the
 * `picture_decode_pcx` game function and comparing the status, size, palette, pixels and remaining
 * heap blocks with the source picture. Whole files come from `build_pcx`, while `with_rows` puts
 * in hand-written row bytes where the exact run codes matter. The last test feeds malformed files
 * and failing allocations and expects the matching status.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "game/pictures/pcx_decoder.h"
#include "tests/game/pictures/picture_files.h"
#include "tests/game/pictures/picture_test.h"

namespace {

PcxPicture pcx_picture(std::uint16_t width, std::uint16_t height, std::uint32_t seed) {
  PcxPicture made;
  made.width = width;
  made.height = height;
  made.pixels = noisy_pixels(std::size_t{width} * height, 256, seed);
  // Runs longer than one count holds, and bytes that only a run can carry.
  for (std::size_t i = 0; i < made.pixels.size() / 2; ++i) made.pixels[i] = i < 100 ? 0xC7 : 9;
  made.palette = test_palette(256);
  return made;
}

// The 128-byte header of a picture and the palette at the end, around rows
// given as bytes.
Bytes with_rows(const PcxPicture& made, const Bytes& rows) {
  Bytes file = build_pcx(made);
  // Cuts off the built rows, marker and palette. The size in the header still comes from `made`,
  // so `made` must describe the picture that `rows` encode.
  file.resize(128);
  file.insert(file.end(), rows.begin(), rows.end());
  file.push_back(12);
  file.insert(file.end(), made.palette.begin(), made.palette.end());
  return file;
}

class PcxDecoder : public PictureTest {
 protected:
  DecodedPicture decode_pcx(const Bytes& file) { return decode(GameFn::picture_decode_pcx, file); }

  static void expect_picture(const DecodedPicture& decoded, const PcxPicture& made) {
    EXPECT_EQ(decoded.status, kPcxDecoded);
    EXPECT_EQ(decoded.width, made.width);
    EXPECT_EQ(decoded.height, made.height);
    EXPECT_EQ(decoded.bits, 8);
    EXPECT_EQ(decoded.palette, made.palette);
    EXPECT_EQ(decoded.pixels, made.pixels);
    // The palette and pixels are the caller's; the row buffer is freed.
    EXPECT_EQ(live_heap_blocks().size(), 2u);
  }
};

TEST_F(PcxDecoder, DecodesRunsAndLiteralsWithThePaletteFromTheMembersEnd) {
  // The picture is built twice from seed 1, so the comparison relies on equal seeds giving equal
  // pixels.
  expect_picture(decode_pcx(build_pcx(pcx_picture(67, 23, 1))), pcx_picture(67, 23, 1));
}

TEST_F(PcxDecoder, XminAndYminAreDropped) {
  PcxPicture made = pcx_picture(10, 7, 2);
  made.xmin = 300;
  made.ymin = -4;
  expect_picture(decode_pcx(build_pcx(made)), made);
}

TEST_F(PcxDecoder, RunOfOneRunOfNoneAndLiteralsBelow0xC0) {
  PcxPicture made = pcx_picture(6, 1, 3);
  // 0xC1 0x00 one zero; 0xC0 0x55 nothing; 0x3F a literal; three 7s; 0xC5
  // as a run of one.
  const Bytes row = {0xC1, 0x00, 0xC0, 0x55, 0x3F, 0xC3, 0x07, 0xC1, 0xC5};
  // The counts add up to 1 + 0 + 1 + 3 + 1 = 6, the width, so the row ends exactly with its last
  // run.
  made.pixels = {0x00, 0x3F, 0x07, 0x07, 0x07, 0xC5};
  expect_picture(decode_pcx(with_rows(made, row)), made);
}

TEST_F(PcxDecoder, BytesPerLineAboveTheWidthAreDecodedAndDropped) {
  PcxPicture made = pcx_picture(319, 9, 4);
  // One byte more than the width per row; if it were kept, row n would be shifted by n pixels.
  made.bytes_per_line = 320;
  made.pad = 0xEE;
  expect_picture(decode_pcx(build_pcx(made)), made);
}

TEST_F(PcxDecoder, LastRowNeverWritesPastThePixels) {
  PcxPicture made = pcx_picture(10, 2, 5);
  // Each row ends with a run that crosses its end by 62 bytes.
  made.pixels = {1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2};
  // Nine 1s leave room for a single 2 of the run of 63. The second row starts with 1s again, so
  // the surplus is dropped and not carried over.
  expect_picture(decode_pcx(with_rows(made, {0xC9, 1, 0xFF, 2, 0xC9, 1, 0xFF, 2})), made);
}

TEST_F(PcxDecoder, RowsThatEndWithTheFileDoNotWait) {
  PcxPicture made = pcx_picture(200, 300, 6);
  // One run of five stands for 200 x 300 = 60000 pixels. The pixels are not compared; what counts
  // is the status and a bounded number of reads.
  const DecodedPicture decoded = decode_pcx(with_rows(made, {0xC5, 1}));
  EXPECT_EQ(decoded.status, kPcxDecoded);
  EXPECT_LT(g_memory_resources.reads.size(), 1000u);
}

TEST_F(PcxDecoder, BadFilesAndMissingMemoryGiveTheirStatusAndFreeWhatTheyAllocated) {
  const PcxPicture good = pcx_picture(8, 4, 7);
  const auto changed = [&](const std::function<void(PcxPicture&)>& change) {
    PcxPicture made = good;
    change(made);
    return build_pcx(made);
  };
  const Bytes file = build_pcx(good);
  // The file with header words changed: (offset, value) each.
  const auto patched = [&](std::initializer_list<std::pair<std::size_t, std::uint16_t>> words) {
    Bytes patched_file = file;
    for (const auto& [offset, value] : words) {
      // Header words are stored low byte first.
      patched_file[offset] = static_cast<std::uint8_t>(value);
      patched_file[offset + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    return patched_file;
  };
  constexpr std::size_t kMaker = 0, kXmax = 8, kYmax = 10;
  // Allocation failures are picked by size: 768 for the palette, 8 x 4 = 32 for the pixels, 72 for
  // the row buffer. Sizes that cannot be used report missing memory, not a bad file: with the
  // origin at 0, an xmax of 0xFFFF is -1 and gives width 0, and 4201 x 4001 = 16808201 is above
  // 16777216.
  const RefusedFile cases[] = {
      {"short header", Bytes(file.begin(), file.begin() + 127), kPcxBadFile, {}},
      {"other maker", patched({{kMaker, 0x050B}}), kPcxBadFile, {}},
      {"version 3", changed([](PcxPicture& p) { p.version = 3; }), kPcxBadFile, {}},
      {"no palette marker",
       changed([](PcxPicture& p) { p.palette_marker = false; }),
       kPcxBadFile,
       {}},
      {"file shorter than a palette", Bytes(file.begin(), file.begin() + 300), kPcxBadFile, {}},
      {"no palette block", file, kPcxNoMemory, [](std::uint32_t size) { return size == 768; }},
      {"no pixels", file, kPcxNoMemory, [](std::uint32_t size) { return size == 32; }},
      {"no row buffer", file, kPcxNoMemory, [](std::uint32_t size) { return size == 72; }},
      {"empty picture", patched({{kXmax, 0xFFFF}}), kPcxNoMemory, {}},
      {"negative height", patched({{kYmax, 0xFFF0}}), kPcxNoMemory, {}},
      {"above 16 MB", patched({{kXmax, 4200}, {kYmax, 4000}}), kPcxNoMemory, {}},
  };
  expect_refused(GameFn::picture_decode_pcx, cases);
}

}  // namespace
