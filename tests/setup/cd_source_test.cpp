/*
 * Builds small disc images in a temporary folder, opens them through cd_open and checks what comes
 * back. The first tests cover which forms open, where their sectors lie and which inputs give
 * null; the later ones check track tables and raw reads. The cd_ functions take the opened source
 * by reference, so a null result has to end a test before they are called. parse_cue_sheet is also
 * called directly, on a sheet that spans several files.
 */
#include "setup/core/cd_source.h"

#include <gtest/gtest.h>

#include "setup/core/cue_sheet.h"
#include "setup/core/disc_access.h"
#include "tests/setup/support/disc_images.h"
#include "tests/setup/support/iso_builder.h"
#include "tests/setup/support/temp_folder.h"

namespace {

// One file lies in the root and one in a subfolder, so a lookup of SUB/FILE.TXT has to descend a
// directory. The same bytes become the data track of the cue and Nero images.
Bytes small_iso() {
  return IsoBuilder()
      .file("MERIX.ZIP", bytes_of("zip"))
      .file("SUB/FILE.TXT", bytes_of("text"))
      .build();
}

// In a raw 2352-byte sector of mode 1 the user data follows 12 sync and 4 header bytes, hence a
// header_offset of 16. Mode 2 form 1 adds 8 subheader bytes, hence 24. A plain 2048-byte sector is
// user data throughout, so its offset is 0.
struct Layout {
  std::uint32_t sector_size;
  std::uint32_t header_offset;
  std::uint64_t base_offset;
};

Layout layout_of(const CdSource& source) {
  return {source.sector_size, source.header_offset, source.base_offset};
}

bool operator==(const Layout& a, const Layout& b) {
  return a.sector_size == b.sector_size && a.header_offset == b.header_offset &&
         a.base_offset == b.base_offset;
}

// googletest finds this by argument-dependent lookup, so a mismatch prints as 2352/16+352800
// instead of a dump of bytes.
void PrintTo(const Layout& l, std::ostream* os) {
  *os << l.sector_size << "/" << l.header_offset << "+" << l.base_offset;
}

}  // namespace

TEST(CdSource, OpensEveryFormOfTheDiscWithItsLayout) {
  TemporaryFolder temp;
  const Bytes iso = small_iso();
  write_bytes(temp / "disc.iso", iso);
  write_bytes(temp / "nero1.nrg", nero_image(iso, false, 10, NeroFooter::v1_daoi));
  // The upper-case extension must be recognised too. Passing true stores the data track in raw
  // 2352-byte sectors, false in 2048-byte ones.
  write_bytes(temp / "nero2.NRG", nero_image(iso, true, 10, NeroFooter::v2_daox));
  write_bin_cue(temp.path(), "mode1", iso, RawLayout::mode1, 5);
  write_bin_cue(temp.path(), "mode2", iso, RawLayout::mode2_form1, 5);
  write_bytes(temp / "folder/MERIX.ZIP", bytes_of("zip"));

  struct Case {
    std::string text;
    Layout layout;
    std::string description;
  };
  // A cue sheet is described by the .bin it names, and opening that .bin directly gives the same
  // layout. The Nero base skips a pregap of 150 sectors, two seconds at 75 per second: 307200
  // bytes with 2048-byte sectors, 352800 with raw ones.
  const Case cases[] = {
      {(temp / "disc.iso").string(), {2048, 0, 0}, "image " + (temp / "disc.iso").string()},
      {(temp / "mode1.cue").string(), {2352, 16, 0}, "image " + (temp / "mode1.bin").string()},
      {(temp / "mode2.cue").string(), {2352, 24, 0}, "image " + (temp / "mode2.bin").string()},
      {(temp / "mode1.bin").string(), {2352, 16, 0}, "image " + (temp / "mode1.bin").string()},
      {(temp / "nero1.nrg").string(),
       {2048, 0, 150 * 2048},
       "Nero image " + (temp / "nero1.nrg").string() + " (2 tracks)"},
      {(temp / "nero2.NRG").string(),
       {2352, 16, 150 * 2352},
       "Nero image " + (temp / "nero2.NRG").string() + " (2 tracks)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto source = cd_open(c.text);
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->is_image);
    EXPECT_EQ(layout_of(*source), c.layout);
    EXPECT_EQ(cd_describe(*source), c.description);
    EXPECT_TRUE(cd_exists(*source, "SUB/FILE.TXT"));
    // Lower case and a backslash must reach the same entry as the exact spelling above.
    EXPECT_EQ(cd_read(*source, "sub\\file.txt"), bytes_of("text"));
  }

  // The trailing slashes have to be gone from the description, or the comparison with the plain
  // path fails.
  const auto folder = cd_open((temp / "folder///").string());
  ASSERT_NE(folder, nullptr);
  EXPECT_FALSE(folder->is_image);
  EXPECT_EQ(cd_describe(*folder), "folder " + (temp / "folder").string());
  EXPECT_TRUE(cd_exists(*folder, "merix.zip"));
}

TEST(CdSource, RefusesWhatIsNoDisc) {
  TemporaryFolder temp;
  // Forty sectors reach beyond sector 16, where ISO 9660 volume descriptors begin, so the content
  // and not a short length must cause the refusal.
  write_bytes(temp / "garbage.iso", Bytes(40 * 2048, 0x5A));
  write_bytes(temp / "iso-named.nrg", small_iso());  // A Nero name is read only as Nero.
  write_bytes(temp / "nofile.cue", bytes_of("TRACK 01 MODE1/2352\nINDEX 01 00:00:00\n"));
  write_bytes(temp / "missing.cue", bytes_of("FILE \"gone.bin\" BINARY\n"));
  // Just the footer tag, with no room for the chunk list offset that belongs after it.
  write_bytes(temp / "tiny.nrg", bytes_of("NERO"));
  const std::vector<std::string> texts = {"",
                                          (temp / "missing.iso").string(),
                                          (temp / "garbage.iso").string(),
                                          (temp / "iso-named.nrg").string(),
                                          (temp / "nofile.cue").string(),
                                          (temp / "missing.cue").string(),
                                          (temp / "tiny.nrg").string()};
  for (const std::string& text : texts) EXPECT_EQ(cd_open(text), nullptr) << text;
}

TEST(CdSource, ReadsTheTrackTableOfACueSheetAndItsRawSectors) {
  TemporaryFolder temp;
  const Bytes iso = small_iso();
  const auto sheet = write_bin_cue(temp.path(), "game", iso, RawLayout::mode1, 6);
  const auto source = cd_open(sheet.string());
  ASSERT_NE(source, nullptr);
  const std::uint32_t data_sectors = static_cast<std::uint32_t>(iso.size() / 2048);
  const auto tracks = cd_tracks(*source);
  ASSERT_EQ(tracks.size(), 2u);
  EXPECT_EQ(tracks[0].number, 1);
  EXPECT_FALSE(tracks[0].audio);
  EXPECT_EQ(tracks[0].start_sector, 0);
  // Six audio sectors follow the data, and the audio track's INDEX 01 lies two sectors into them.
  // Those two count towards the data track, which leaves 6 - 2 = 4 for the audio track.
  EXPECT_EQ(tracks[0].length, data_sectors + 2u) << "up to the next track's INDEX 01";
  EXPECT_EQ(tracks[1].number, 2);
  EXPECT_TRUE(tracks[1].audio);
  EXPECT_EQ(tracks[1].start_sector, data_sectors + 2);
  EXPECT_EQ(tracks[1].byte_position, (data_sectors + 2ull) * 2352);
  EXPECT_EQ(tracks[1].length, 4u);

  Bytes raw(2 * 2352);
  // The track argument is a position in the table, so 1 means track number 2. Its sector 1 is
  // sector 2 + 1 = 3 of the audio data, hence the offset 3 * 2352 below.
  ASSERT_TRUE(cd_read_raw(*source, 1, 1, 2, raw));
  const Bytes audio = audio_sectors(6);
  EXPECT_TRUE(std::equal(raw.begin(), raw.end(), audio.begin() + 3 * 2352));
  // The track has sectors 0 to 3, so reading two from sector 3 would need a sector 4.
  EXPECT_FALSE(cd_read_raw(*source, 1, 3, 2, raw)) << "past the end of the file";
  EXPECT_FALSE(cd_read_raw(*source, 2, 0, 1, raw)) << "no such track";
}

TEST(CueSheet, PlacesTracksByIndexAndByTheFilesBeforeThem) {
  TemporaryFolder temp;
  write_bytes(temp / "one.bin", Bytes(10 * 2352));
  write_bytes(temp / "two.bin", Bytes(40 * 2048));
  write_bytes(temp / "Case.Bin", Bytes(2352));
  const std::string sheet =
      "REM a comment\n"
      "FILE \"one.bin\" BINARY\n"
      "  TRACK 01 MODE1/2352\n"
      "    INDEX 00 00:00:00\n"
      "    INDEX 01 02:00:10\n"
      "FILE \"two.bin\" BINARY\n"
      "\tTRACK 02 MODE1/2048\n"
      "\t\tINDEX 01 00:00:05\n"
      "FILE \"" +
      (temp / "one.bin").string() +
      "\" BINARY\n"
      "  TRACK 03 AUDIO\n"
      "    INDEX 01 00:01\n"
      "FILE \"CASE.BIN\" BINARY\n"
      "  track 04 AUDIO\n"
      "  TRACK 04 MODE2/2336\n"
      "    INDEX 01 00:00:00\n";
  // game.cue is not written to disc: its path supplies the folder in which relative FILE names are
  // looked up.
  const CueSheet cue = parse_cue_sheet(sheet, temp / "game.cue");
  EXPECT_EQ(cue.data_file, temp / "one.bin");
  ASSERT_EQ(cue.tracks.size(), 4u);
  // INDEX 01 at 02:00:10 is 2 * 60 * 75 + 10 = 9010 sectors, or 9010 * 2352 = 21191520 bytes.
  // one.bin has 10 sectors, so the length stops at 0 instead of wrapping below it.
  EXPECT_EQ(cue.tracks[0].start_sector, 9010);
  EXPECT_EQ(cue.tracks[0].byte_position, 21'191'520u);
  EXPECT_EQ(cue.tracks[0].length, 0u) << "the file ends before the index";
  EXPECT_EQ(cue.tracks[1].file, temp / "two.bin");
  EXPECT_EQ(cue.tracks[1].sector_size, 2048u);
  EXPECT_EQ(cue.tracks[1].start_sector, 10 + 5) << "after the 10 sectors of one.bin";
  EXPECT_EQ(cue.tracks[1].length, 35u);
  // An index of 00:01 without frames means one second, 75 sectors. start_sector adds the files
  // before this one, while byte_position counts within the track's own file.
  EXPECT_EQ(cue.tracks[2].start_sector, 10 + 40 + 75) << "two.bin counted in its 2048-byte sectors";
  EXPECT_EQ(cue.tracks[2].byte_position, 75u * 2352);
  EXPECT_EQ(cue.tracks[2].length, 0u);
  EXPECT_EQ(cue.tracks[3].file, temp / "Case.Bin") << "found ignoring case";
  // The first line for track 04 has no index and leaves no entry of its own. Case.Bin holds 2352
  // bytes, and 2352 / 2336 rounds down to one sector.
  EXPECT_EQ(cue.tracks[3].sector_size, 2336u);
  EXPECT_FALSE(cue.tracks[3].audio);
  EXPECT_EQ(cue.tracks[3].length, 1u);
}

TEST(NeroImage, CountsThePregapAndRefusesBrokenChunkLists) {
  TemporaryFolder temp;
  const Bytes iso = small_iso();
  const Bytes image = nero_image(iso, false, 8, NeroFooter::v1_daoi);
  write_bytes(temp / "good.nrg", image);
  // The undamaged image must open, so that the refusals further down can be put down to the one
  // changed byte.
  const auto source = cd_open((temp / "good.nrg").string());
  ASSERT_NE(source, nullptr);
  const auto tracks = cd_tracks(*source);
  ASSERT_EQ(tracks.size(), 2u);
  EXPECT_EQ(tracks[0].start_sector, 0) << "index 1 at 150 sectors: R = 150";
  EXPECT_EQ(tracks[0].length, iso.size() / 2048);
  EXPECT_TRUE(tracks[1].audio);
  EXPECT_EQ(tracks[1].start_sector, static_cast<std::int64_t>(iso.size() / 2048));
  Bytes raw(2352);
  ASSERT_TRUE(cd_read_raw(*source, 1, 7, 1, raw));
  EXPECT_TRUE(std::equal(raw.begin(), raw.end(), audio_sectors(8).begin() + 7 * 2352));
  EXPECT_FALSE(cd_read_raw(*source, 0, 0, 1, raw)) << "the data track has 2048-byte sectors";

  // The version 1 footer is a four-letter tag followed by the chunk list's offset as a 32-bit
  // big-endian number, which makes up the last four bytes of the image.
  const std::size_t chunks = static_cast<std::size_t>(image[image.size() - 4]) << 24 |
                             static_cast<std::size_t>(image[image.size() - 3]) << 16 |
                             static_cast<std::size_t>(image[image.size() - 2]) << 8 |
                             image[image.size() - 1];
  // The 8 bytes are the chunk's id and size, and 32 is the length of its body.
  const std::size_t dao = chunks + 8 + 32;  // After the CUEX chunk.
  // Each change is made to a fresh copy of the good image, so damage from one check does not carry
  // over to the next.
  const auto damaged = [&](auto change) {
    Bytes copy = image;
    change(copy);
    write_bytes(temp / "bad.nrg", copy);
    return cd_open((temp / "bad.nrg").string());
  };
  EXPECT_EQ(damaged([](Bytes& b) { b[b.size() - 5] = 'X'; }), nullptr) << "unknown footer";
  // As the top byte of the offset, 0x7F points about 2 GB into a file far smaller than that.
  EXPECT_EQ(damaged([](Bytes& b) { b[b.size() - 4] = 0x7F; }), nullptr)
      << "chunk list past the end";
  EXPECT_EQ(damaged([&](Bytes& b) { b[dao + 4] = 0x7F; }), nullptr)
      << "DAO chunk longer than the file";
  // Past the 8-byte chunk header and 22 bytes of disc fields lies the first track's entry. Its
  // byte 14 holds the mode, where 7 means audio; its byte 18 is the top byte of index 0.
  EXPECT_EQ(damaged([&](Bytes& b) { b[dao + 8 + 22 + 14] = 7; }), nullptr) << "audio first track";
  EXPECT_EQ(damaged([&](Bytes& b) { b[dao + 8 + 22 + 18] = 0x7F; }), nullptr)
      << "index 0 after index 1: the data track is refused, the audio track comes first";
}
