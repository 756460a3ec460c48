#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/pictures/decoded_image.h"
#include "game/pictures/ilbm_decoder.h"
#include "game/pictures/pcx_decoder.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/pictures/picture_files.h"
#include "tests/game/pictures/picture_test.h"

namespace {

IlbmPicture ilbm_picture(std::uint16_t width, std::uint16_t height, std::uint8_t planes,
                    std::uint32_t seed) {
  IlbmPicture made;
  made.width = width;
  made.height = height;
  made.planes = planes;
  made.pixels = noisy_pixels(std::size_t{width} * height, 1u << planes, seed);
  // Runs too, for ByteRun1.
  for (std::size_t i = 0; i < made.pixels.size() / 3; ++i) made.pixels[i] = 1;
  made.colour_map = test_palette(std::size_t{1} << planes);
  return made;
}

// The pixels in rows `stride` bytes apart; the bytes past the width are 0.
Bytes rows_apart(const IlbmPicture& picture, std::size_t stride) {
  Bytes rows(stride * picture.height, 0);
  for (std::size_t y = 0; y < picture.height; ++y)
    std::copy_n(picture.pixels.begin() + static_cast<std::ptrdiff_t>(y * picture.width),
                picture.width, rows.begin() + static_cast<std::ptrdiff_t>(y * stride));
  return rows;
}

class IlbmDecoder : public PictureTest {
 protected:
  DecodedPicture decode_ilbm(const Bytes& file) {
    return decode(GameFn::picture_decode_ilbm, file);
  }

  // Raw and ByteRun1 rows decode to the picture's pixels, rows `stride`
  // bytes apart.
  void expect_decodes(IlbmPicture made, std::size_t stride) {
    for (const std::uint8_t compression : {0, 1}) {
      SCOPED_TRACE(compression);
      reset_shell_heap_fakes(true);
      made.compression = compression;
      const DecodedPicture decoded = decode_ilbm(build_ilbm(made));
      EXPECT_EQ(decoded.status, kIlbmDecoded);
      EXPECT_EQ(decoded.width, made.width);
      EXPECT_EQ(decoded.height, made.height);
      EXPECT_EQ(decoded.bits, made.planes);
      EXPECT_EQ(decoded.palette, made.colour_map);
      EXPECT_EQ(decoded.pixels, rows_apart(made, stride));
      // The header's copy is freed; the colour map and pixels are the caller's.
      EXPECT_EQ(live_heap_blocks().size(), 2u);
    }
  }
};

TEST_F(IlbmDecoder, ChunkyPictureCopiesItsRowsAsTheyCome) {
  IlbmPicture made = ilbm_picture(320, 5, 8, 1);
  made.chunky = true;
  made.transparent = 0x1234;
  expect_decodes(made, 320);
  // The transparent colour as its bytes lie in the file.
  EXPECT_EQ(decode_ilbm(build_ilbm(made)).background, 0x3412);
}

TEST_F(IlbmDecoder, PlanarPictureOfEightPlanesSkipsTheMaskPlane) {
  IlbmPicture made = ilbm_picture(21, 7, 8, 2);
  made.masking = 1;
  expect_decodes(made, 24);
}

TEST_F(IlbmDecoder, FivePlanesAtWidth36GiveRows40BytesApart) {
  expect_decodes(ilbm_picture(36, 6, 5, 3), 40);
}

TEST_F(IlbmDecoder, OneToFourPlanesGiveRowsOfTheWidth) {
  for (const std::uint8_t planes : {1, 2, 3, 4}) {
    SCOPED_TRACE(int{planes});
    expect_decodes(ilbm_picture(13, 9, planes, planes), 13);
  }
}

TEST_F(IlbmDecoder, ByteRun1ControlBytesAndARunPastTheRow) {
  IlbmPicture made = ilbm_picture(8, 1, 8, 4);
  made.chunky = true;
  made.compression = 1;
  // 0x80 nothing, 0xFF the next byte twice, 0x00 one byte, 0x03 four, and a
  // run of three of which one byte is left for the row.
  const Bytes body = {0x80, 0xFF, 7, 0x00, 9, 0x03, 1, 2, 3, 4, 0xFE, 5};
  const DecodedPicture decoded =
      decode_ilbm(iff_form("PBM ", {iff_chunk("BMHD", bmhd_data(made)),
                                    iff_chunk("CMAP", made.colour_map), iff_chunk("BODY", body)}));
  EXPECT_EQ(decoded.status, kIlbmDecoded);
  EXPECT_EQ(decoded.pixels, (Bytes{7, 7, 9, 1, 2, 3, 4, 5}));
}

TEST_F(IlbmDecoder, ChunksComeInAnyOrderAfterTheHeaderAndOddOnesArePadded) {
  IlbmPicture made = ilbm_picture(16, 4, 4, 5);
  const DecodedPicture decoded = decode_ilbm(iff_form(
      "ILBM", {iff_chunk("BMHD", bmhd_data(made)), iff_chunk("ANNO", {'o', 'd', 'd', '!', '!'}),
               iff_chunk("BODY", ilbm_body(made)), iff_chunk("DPI ", {0, 72, 0}),
               iff_chunk("CMAP", made.colour_map)}));
  EXPECT_EQ(decoded.status, kIlbmDecoded);
  EXPECT_EQ(decoded.palette, made.colour_map);
  EXPECT_EQ(decoded.pixels, made.pixels);
}

TEST_F(IlbmDecoder, RowsThatEndWithTheFileLeaveTheRestAndDoNotWait) {
  for (const std::uint8_t compression : {0, 1}) {
    SCOPED_TRACE(int{compression});
    reset_shell_heap_fakes(true);
    g_memory_resources.reads.clear();
    IlbmPicture made = ilbm_picture(64, 200, 8, 6);
    made.chunky = true;
    made.compression = compression;
    Bytes file = build_ilbm(made);
    const Bytes whole_rows =
        compression == 0 ? Bytes(file.end() - 64 * 200, file.end() - 64 * 190) : Bytes{};
    file.resize(file.size() - ilbm_body(made).size() + ilbm_body(made).size() / 2);
    const DecodedPicture decoded = decode_ilbm(file);
    EXPECT_EQ(decoded.status, kIlbmDecoded);
    if (compression == 0) {
      EXPECT_EQ(Bytes(decoded.pixels.begin(), decoded.pixels.begin() + 640), whole_rows);
    }
    EXPECT_LT(g_memory_resources.reads.size(), 2000u);
  }
}

TEST_F(IlbmDecoder, RunsPastTheLineBufferAreCutAtTheRowsEnd) {
  constexpr std::uint16_t kMarker = 0x5AA5;
  wr16(kPcxBytesPerLine, kMarker);  // the word behind the chunky flag
  IlbmPicture made = ilbm_picture(4096, 2, 8, 7);
  made.chunky = true;
  made.compression = 1;
  // Each row fills the line buffer: 31 runs of 128 and 127 literal bytes,
  // then a run of 128 of which one byte fits.
  Bytes row_body, row;
  for (std::uint8_t run = 0; run < 31; ++run) {
    row_body.insert(row_body.end(), {0x81, run});
    row.insert(row.end(), 128, run);
  }
  row_body.push_back(126);
  for (int i = 0; i < 127; ++i) {
    row_body.push_back(static_cast<std::uint8_t>(i + 100));
    row.push_back(static_cast<std::uint8_t>(i + 100));
  }
  row_body.insert(row_body.end(), {0x81, 0xEE});
  row.push_back(0xEE);
  Bytes body = row_body;
  body.insert(body.end(), row_body.begin(), row_body.end());
  const DecodedPicture decoded =
      decode_ilbm(iff_form("PBM ", {iff_chunk("BMHD", bmhd_data(made)),
                                    iff_chunk("CMAP", made.colour_map), iff_chunk("BODY", body)}));
  EXPECT_EQ(decoded.status, kIlbmDecoded);
  Bytes rows = row;
  rows.insert(rows.end(), row.begin(), row.end());
  EXPECT_EQ(decoded.pixels, rows);
  EXPECT_EQ(rd16(kIlbmChunky), 1);
  EXPECT_EQ(rd16(kPcxBytesPerLine), kMarker);
}

// Other display modes, a short CAMG chunk and a colour map of fewer colours
// than the planes can show leave the pixels as the colour indices they are.
TEST_F(IlbmDecoder, PicturesOfColourIndicesDecodeWhateverTheirModeOrColourMapSize) {
  IlbmPicture high_resolution = ilbm_picture(19, 3, 5, 10);
  high_resolution.display_mode = 0x8004;
  expect_decodes(high_resolution, 24);
  IlbmPicture few_colours = ilbm_picture(16, 3, 8, 11);
  few_colours.colour_map = test_palette(32);
  expect_decodes(few_colours, 16);
  // A CAMG chunk of two bytes holds no mode: the bytes after it are not
  // taken for one ("JU" would read as hold-and-modify).
  const IlbmPicture plain = ilbm_picture(8, 2, 4, 12);
  reset_shell_heap_fakes(true);
  const DecodedPicture decoded = decode_ilbm(iff_form(
      "ILBM", {iff_chunk("BMHD", bmhd_data(plain)), iff_chunk("CMAP", plain.colour_map),
               iff_chunk("CAMG", {0, 0}), iff_chunk("JUNK", {1, 2}),
               iff_chunk("BODY", ilbm_body(plain))}));
  EXPECT_EQ(decoded.status, kIlbmDecoded);
  EXPECT_EQ(decoded.pixels, rows_apart(plain, 8));
}

TEST_F(IlbmDecoder, BadFilesGiveStatusTwoAndFreeWhatTheyAllocated) {
  const IlbmPicture good = ilbm_picture(16, 4, 4, 8);
  const Bytes bmhd = iff_chunk("BMHD", bmhd_data(good));
  const Bytes cmap = iff_chunk("CMAP", good.colour_map);
  const Bytes body = iff_chunk("BODY", ilbm_body(good));
  const auto with_planes = [&](std::uint8_t planes) {
    IlbmPicture changed = good;
    changed.planes = planes;
    return iff_form("ILBM", {iff_chunk("BMHD", bmhd_data(changed)), cmap, body});
  };
  IlbmPicture wide = good;
  wide.width = 4104;  // 8 planes of 513 bytes: longer than the line buffer
  wide.planes = 8;
  // Hold-and-modify and extra half-brite pictures as their writers make
  // them: 6 planes over 16 and 32 colours, the mode in a CAMG chunk.
  const auto in_mode = [](std::uint32_t mode, std::size_t colours) {
    IlbmPicture picture = ilbm_picture(16, 4, 6, 9);
    picture.colour_map = test_palette(colours);
    picture.display_mode = mode;
    return build_ilbm(picture);
  };
  const Bytes endless_chunk = {'J', 'U', 'N', 'K', 0xFF, 0xFF, 0xFF, 0xF8};
  const Bytes long_chunk = {'J', 'U', 'N', 'K', 0x7F, 0xFF, 0xFF, 0xF0};
  const RefusedFile cases[] = {
      {"empty file", {}, kIlbmFailed, {}},
      {"cut FORM header", Bytes(bmhd.begin(), bmhd.begin() + 10), kIlbmFailed, {}},
      {"first chunk not BMHD", iff_form("ILBM", {cmap, bmhd, body}), kIlbmFailed, {}},
      {"short BMHD",
       iff_form("ILBM", {iff_chunk("BMHD", Bytes(12, 1)), cmap, body}),
       kIlbmFailed,
       {}},
      {"no CMAP", iff_form("ILBM", {bmhd, body}), kIlbmFailed, {}},
      {"no BODY", iff_form("ILBM", {bmhd, cmap}), kIlbmFailed, {}},
      {"chunk past 2 GB", iff_form("ILBM", {bmhd, cmap, endless_chunk, body}), kIlbmFailed, {}},
      {"chunk past the end", iff_form("ILBM", {bmhd, cmap, long_chunk, body}), kIlbmFailed, {}},
      {"hold-and-modify", in_mode(0x800, 16), kIlbmFailed, {}},
      {"hold-and-modify, interlaced and high-resolution", in_mode(0x8804, 16), kIlbmFailed, {}},
      {"extra half-brite", in_mode(0x80, 32), kIlbmFailed, {}},
      {"no planes", with_planes(0), kIlbmFailed, {}},
      {"nine planes", with_planes(9), kIlbmFailed, {}},
      {"negative planes", with_planes(0xF8), kIlbmFailed, {}},
      {"rows longer than the line buffer",
       iff_form("ILBM", {iff_chunk("BMHD", bmhd_data(wide)), cmap, body}),
       kIlbmFailed,
       {}},
      {"no BMHD copy", build_ilbm(good), kIlbmFailed,
       [](std::uint32_t size) { return size == 20; }},
      {"no CMAP copy", build_ilbm(good), kIlbmFailed,
       [](std::uint32_t size) { return size == 48; }},
      {"no pixels", build_ilbm(good), kIlbmFailed, [](std::uint32_t size) { return size == 64; }},
  };
  expect_refused(GameFn::picture_decode_ilbm, cases);
}

}  // namespace
