/*
 * Checks the way from the game's PBM picture to PNG icons: decode_pbm gives palette indices,
 * emblem_canvas cuts out the opaque part and centres it on a square, scale_icon resizes that, and
 * inject_icon_lbm does it all and writes the files. The early tests build small pictures whose
 * pixels can be worked out by hand. The later ones run the whole step and read the icons back with
 * a small PNG reader, or compare the errors it logs.
 */
#include "setup/core/game_icon.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "tests/setup/support/log_capture.h"
#include "tests/setup/support/pbm_builder.h"
#include "tests/setup/support/temp_folder.h"

namespace {

// Colours: 0 black (transparent), 1 red, 2 white.
const Bytes kPalette = {0, 0, 0, 255, 0, 0, 255, 255, 255};

// Reads a PNG written by the icon step back through zlib.
struct Png {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  Bytes rgba;
};

// Reads four bytes, most significant first, as PNG stores its numbers. The caller must make sure
// that four bytes are there from that position on.
std::uint32_t be32(const Bytes& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at] << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3]);
}

// Walks the chunks, joins the image data, inflates it and strips the filter byte from each row. It
// handles just what these tests need: 8-bit RGBA rows without filtering.
Png read_png(const Bytes& file) {
  Png png;
  Bytes idat;
  // The first chunk follows the 8-byte signature. A chunk takes 12 bytes besides its data: 4 for
  // the length, 4 for the type and 4 for the CRC.
  for (std::size_t at = 8; at + 12 <= file.size();) {
    const std::uint32_t length = be32(file, at);
    const std::string type(file.begin() + static_cast<std::ptrdiff_t>(at + 4),
                           file.begin() + static_cast<std::ptrdiff_t>(at + 8));
    // The CRC covers the type as well as the data, so it starts at the type and runs 4 bytes
    // longer than the chunk's length.
    EXPECT_EQ(be32(file, at + 8 + length), crc32(0, &file[at + 4], length + 4)) << type;
    if (type == "IHDR") {
      png.width = be32(file, at + 8);
      png.height = be32(file, at + 12);
    }
    // One zlib stream may be split over several IDAT chunks, so it can only be inflated once they
    // are joined.
    if (type == "IDAT") idat.insert(idat.end(), &file[at + 8], &file[at + 8 + length]);
    at += 12 + length;
  }
  // A row is one filter byte and 4 bytes a pixel: a 32 x 32 icon needs 32 x 129 = 4128 bytes.
  Bytes raw(png.height * (1 + 4 * png.width));
  uLongf size = raw.size();
  EXPECT_EQ(uncompress(raw.data(), &size, idat.data(), idat.size()), Z_OK);
  for (std::uint32_t y = 0; y < png.height; ++y) {
    const auto row = raw.begin() + static_cast<std::ptrdiff_t>(y * (1 + 4 * png.width));
    // Filter 0 means that the row's bytes are the pixels themselves; another filter would have to
    // be undone before they could be copied.
    EXPECT_EQ(*row, 0);
    png.rgba.insert(png.rgba.end(), row + 1, row + 1 + 4 * png.width);
  }
  return png;
}

}  // namespace

TEST(GameIcon, DecodesPlainAndByteRun1Bodies) {
  // 3 x 2 pixels, rows padded to 4 bytes: 1 2 1 | 2 1 2.
  const Bytes plain = {1, 2, 1, 0, 2, 1, 2, 0};
  // 3 literals, a no-op, 1 literal, 3 literals, then a run of 2 of which 1 fits.
  const Bytes packed = {2, 1, 2, 1, 128, 0, 0, 2, 2, 1, 2, 0xFF, 0};
  // In the packed body a control byte n below 128 copies the next n + 1 bytes, and one above 128
  // repeats the next byte 257 - n times. So 0xFF asks for 2 zeros, but 3 + 1 + 3 bytes are already
  // out of 8 and the second is dropped.
  for (const auto& [name, body, is_packed] :
       {std::tuple{"plain", plain, false}, std::tuple{"packed", packed, true}}) {
    SCOPED_TRACE(name);
    const auto picture = decode_pbm(pbm(3, 2, kPalette, body, is_packed));
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width, 3);
    EXPECT_EQ(picture->row_bytes, 4);
    EXPECT_EQ(picture->pixels, (Bytes{1, 2, 1, 0, 2, 1, 2, 0}));
  }
}

TEST(GameIcon, ClampsChunksToTheDataThereIs) {
  // Of the 16 body bytes 6 are left, yet the picture must still have all its 16 pixels.
  Bytes file = pbm(4, 4, kPalette, Bytes(16, 1), false);
  file.erase(file.end() - 10, file.end());  // The BODY chunk claims more than is left.
  const auto picture = decode_pbm(file);
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(picture->pixels.size(), 16u);

  // Refused are a width of zero, 4000 x 4000 pixels without a body, and a FORM of type ILBM
  // instead of PBM.
  for (Bytes bad : {pbm(0, 4, kPalette, Bytes(16, 1), false), pbm(4000, 4000, kPalette, {}, false),
                    Bytes{'F', 'O', 'R', 'M', 0, 0, 0, 4, 'I', 'L', 'B', 'M'}}) {
    EXPECT_FALSE(decode_pbm(bad).has_value());
  }
}

TEST(GameIcon, CentresTheOpaquePartAndAveragesByAlpha) {
  // An 8 x 4 picture whose opaque part is a 4 x 2 box at (2, 1).
  Bytes body(32, 0);
  for (int y = 1; y <= 2; ++y) {
    // Even columns become red and odd ones white, so each opaque row reads red, white, red, white.
    for (int x = 2; x <= 5; ++x)
      body[static_cast<std::size_t>(y * 8 + x)] = static_cast<std::uint8_t>(x % 2 + 1);
  }
  const auto picture = decode_pbm(pbm(8, 4, kPalette, body, false));
  ASSERT_TRUE(picture.has_value());
  const auto canvas = emblem_canvas(*picture);
  ASSERT_TRUE(canvas.has_value());
  // The side is the box's longer side plus a sixteenth of it, which integer division makes 0 here.
  // The box is 2 high, so one clear row lies above it and one below, and its first pixel lands at
  // index 4.
  ASSERT_EQ(canvas->width, 4) << "4 + 4 / 16";
  EXPECT_EQ(canvas->pixels[0], 0u) << "above the box";
  EXPECT_EQ(canvas->pixels[4], 0xFFFF0000u) << "red at the box's first column";
  EXPECT_EQ(canvas->pixels[5], 0xFFFFFFFFu);

  const ArgbImage one = scale_icon(*canvas, 1);
  // 8 of the 16 pixels are opaque, so alpha is 8 x 255 / 16 = 127, or 0x7F. Red stays 255 because
  // clear pixels don't count towards colour; green and blue are 4 x 255 / 8 = 127.
  EXPECT_EQ(one.pixels[0], 0x7FFF7F7Fu)
      << "half covered: half alpha; colour averaged over the opaque pixels";
  const ArgbImage two = scale_icon(*canvas, 2);
  EXPECT_EQ(two.pixels[0], 0x7FFF7F7Fu);
  const ArgbImage eight = scale_icon(*canvas, 8);
  // Row 2 of 8 falls on row 1 of the 4-row canvas, the box's first row.
  EXPECT_EQ(eight.pixels[2 * 8 + 0], 0xFFFF0000u) << "larger than the canvas: pixels repeat";

  EXPECT_FALSE(emblem_canvas(*decode_pbm(pbm(2, 2, kPalette, Bytes(4, 0), false))).has_value());
}

TEST(GameIcon, WritesEverySizeAsPngBesideTheProgram) {
  TemporaryFolder temp;
  ASSERT_TRUE(inject_icon_lbm(temp / "merix", pbm(32, 32, kPalette, Bytes(32 * 32, 2), false)));
  for (const int size : kIconSizes) {
    SCOPED_TRACE(size);
    const Png png = read_png(read_bytes(icon_path(temp / "merix", size)));
    EXPECT_EQ(png.width, static_cast<std::uint32_t>(size));
    EXPECT_EQ(png.height, static_cast<std::uint32_t>(size));
    ASSERT_EQ(png.rgba.size(), static_cast<std::size_t>(size * size * 4));
    EXPECT_LT(png.rgba[3], 255) << "the margin shows in the corner";
    // The byte offset of the middle pixel, at 4 bytes each: a size of 16 would give (8 x 16 + 8) x
    // 4 = 544.
    const std::size_t centre = static_cast<std::size_t>((size / 2 * size + size / 2) * 4);
    EXPECT_EQ(Bytes(png.rgba.begin() + static_cast<std::ptrdiff_t>(centre),
                    png.rgba.begin() + static_cast<std::ptrdiff_t>(centre + 4)),
              (Bytes{255, 255, 255, 255}));
  }
}

TEST(GameIcon, ReportsPicturesItCannotUse) {
  TemporaryFolder temp;
  LogCapture log;
  EXPECT_FALSE(inject_icon_lbm(temp / "merix", bytes_of("not a picture at all")));
  EXPECT_FALSE(inject_icon_lbm(temp / "merix", pbm(2, 2, kPalette, Bytes(4, 0), false)));
  write_bytes(temp / "blocked/icons", bytes_of("a file where the folder goes"));
  // This picture has opaque pixels, so only the blocked folder can make it fail.
  EXPECT_FALSE(inject_icon_lbm(temp / "blocked/merix", pbm(2, 2, kPalette, Bytes(4, 1), false)));
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{"ERROR: game emblem picture not understood",
                                      "ERROR: game emblem picture is empty",
                                      "ERROR: cannot update the game executable's icon"}));
}
