/*
 * Builds small ISO images and disc folders and checks how their contents are listed, looked up,
 * measured and copied. Images are written to a temporary file and opened with cd_open, as setup
 * opens a user's disc. For damaged or hostile structures a valid image is built first and single
 * bytes of its directory records are then overwritten, so the offsets used here follow the ISO
 * 9660 record layout. Totals and copies are checked side by side, because progress reaches its
 * total only if both skip the same entries.
 */
#include "setup/core/iso9660.h"

#include <gtest/gtest.h>

#include "setup/core/disc_access.h"
#include "tests/setup/support/iso_builder.h"
#include "tests/setup/support/limited_child.h"
#include "tests/setup/support/log_capture.h"
#include "tests/setup/support/temp_folder.h"

namespace {

// An image source over a built image.
class IsoImage {
 public:
  // Throws when the image does not open, because the fatal assertions of GoogleTest return from
  // the function and cannot be used in a constructor.
  explicit IsoImage(const Bytes& image) {
    write_bytes(temp_ / "disc.iso", image);
    source_ = cd_open((temp_ / "disc.iso").string());
    if (source_ == nullptr) throw std::runtime_error("image does not open");
  }
  const CdSource& source() const { return *source_; }
  std::vector<IsoEntry> root() const {
    return iso_dir(*source_, source_->root_extent, source_->root_size);
  }
  const TemporaryFolder& temp() const { return temp_; }

 private:
  // Declared before source_, so the source is closed before the folder with its image is removed.
  TemporaryFolder temp_;
  std::unique_ptr<CdSource> source_;
};

std::vector<std::string> names(const std::vector<IsoEntry>& entries) {
  std::vector<std::string> result;
  for (const IsoEntry& entry : entries) result.push_back(entry.name);
  return result;
}

}  // namespace

TEST(Iso9660, ListsNamesWithoutVersionAndTrailingDot) {
  IsoBuilder builder;
  builder.file("MERIX.ZIP", bytes_of("z"))
      .file_with_identifier("", "README.;1", bytes_of("r"))
      .file_with_identifier("", "NOVERSION", bytes_of("n"))
      .file_with_identifier("", std::string(70, 'L') + ";1", bytes_of("l"))
      .dir("SUB");
  const IsoImage image(builder.build());
  const auto entries = image.root();
  // The version after the semicolon and one trailing dot are cut, a name without a version is
  // taken as it is, and the 70 letters are cut to 63. The order is that of the records on the
  // disc.
  EXPECT_EQ(names(entries), (std::vector<std::string>{"MERIX.ZIP", "README", "NOVERSION",
                                                      std::string(63, 'L'), "SUB"}));
  EXPECT_TRUE(entries[4].is_dir);
  EXPECT_FALSE(entries[0].is_dir);
  EXPECT_EQ(entries[0].size, 1u);
}

TEST(Iso9660, ListsRecordsOfEverySectorOfALargeDirectory) {
  IsoBuilder builder;
  std::vector<std::string> expected;
  for (int i = 0; i < 150; ++i) {
    // Starting at 1000 keeps all names equally long. A record is 33 bytes plus the 14 of the name
    // with its version, padded to 48, so 42 fit in a sector. The reader has to skip the unused end
    // of each sector to find the rest.
    expected.push_back("FILE" + std::to_string(1000 + i) + ".DAT");
    builder.file(expected.back(), bytes_of(expected.back()));
  }
  const IsoImage image(builder.build());
  ASSERT_GT(image.source().root_size, 2048u * 2) << "the records spread over several sectors";
  EXPECT_EQ(names(image.root()), expected);
}

TEST(Iso9660, FindsPathsIgnoringCase) {
  const IsoImage image(
      IsoBuilder().file("DATA/MOVIES/INTRO.FVF", bytes_of("movie")).file("MERIX.ZIP", {}).build());
  IsoEntry found;
  // Backslashes count as separators, and a doubled separator in the middle is ignored. One at the
  // very start is not, as the check for /DATA below shows.
  EXPECT_TRUE(iso_find(image.source(), "data\\movies//Intro.fvf", found));
  EXPECT_EQ(found.name, "INTRO.FVF");
  EXPECT_EQ(found.size, 5u);
  for (const char* path : {"merix.zip", "MERIX.ZIP", "Merix.Zip"})
    EXPECT_TRUE(cd_exists(image.source(), path)) << path;
  EXPECT_FALSE(iso_find(image.source(), "/DATA", found)) << "a leading separator";
  EXPECT_FALSE(iso_find(image.source(), "DATA/NOPE", found));
  EXPECT_FALSE(iso_find(image.source(), "MERIX.ZIP/INTRO.FVF", found)) << "a file is no folder";
  // An empty path is found but has no record of its own, so the result is left as it was. A caller
  // cannot read the root's position or size from it.
  found.name = "untouched";
  EXPECT_TRUE(iso_find(image.source(), "", found));
  EXPECT_EQ(found.name, "untouched");
  EXPECT_FALSE(cd_read(image.source(), "DATA").has_value()) << "a folder is not read as a file";
}

TEST(Iso9660, CopiesFilesInChunksOf32Sectors) {
  const Bytes movie = picture_like_bytes(100000, 1);
  const IsoImage image(IsoBuilder().file("MOVIE.FVF", movie).file("EMPTY", {}).build());
  std::vector<std::uint64_t> steps;
  Progress progress{0, 0, [&](std::uint64_t done, std::uint64_t) { steps.push_back(done); }};
  const auto out = image.temp() / "copy";
  ASSERT_TRUE(cd_copy_all(image.source(), out, progress));
  // A chunk is 32 sectors of 2048 bytes, or 65,536. The movie therefore takes two steps, the
  // second with the remaining 34,464 bytes, and the empty file reports none.
  EXPECT_EQ(steps, (std::vector<std::uint64_t>{65536, 100000}));
  EXPECT_EQ(tree_files(out),
            (std::vector<std::pair<std::string, Bytes>>{{"EMPTY", {}}, {"MOVIE.FVF", movie}}));
  EXPECT_EQ(cd_total_bytes(image.source()), 100000u);
}

TEST(Iso9660, FollowsTheTree16LevelsDownAndNoFurther) {
  std::string path;
  for (int level = 1; level <= 17; ++level) path += "L" + std::to_string(level) + "/";
  const IsoImage image(IsoBuilder()
                           .file(path + "DEEP.DAT", bytes_of("deep"))
                           .file("L1/TOP.DAT", bytes_of("top"))
                           .build());
  // Only the three bytes of TOP.DAT count. DEEP.DAT lies below the seventeenth folder, and the
  // total has to stop at the same depth as the copy.
  EXPECT_EQ(cd_total_bytes(image.source()), 3u);
  Progress progress;
  const auto out = image.temp() / "copy";
  ASSERT_TRUE(cd_copy_all(image.source(), out, progress));
  std::string sixteen;
  for (int level = 1; level <= 16; ++level) sixteen += "L" + std::to_string(level) + "/";
  EXPECT_TRUE(std::filesystem::is_directory(out / sixteen));
  EXPECT_FALSE(std::filesystem::exists(out / sixteen / "L17"));
  EXPECT_EQ(tree_files(out).size(), 1u);
}

TEST(Iso9660, NamesThatWouldLeaveTheFolderAreSkipped) {
  IsoBuilder builder;
  builder.file("GOOD.DAT", bytes_of("good"))
      .file_with_identifier("", "XXX;1", bytes_of("parent"))
      .file_with_identifier("", "AXB;1", bytes_of("slash"))
      .file_with_identifier("", "CXD;1", bytes_of("backslash"))
      .file_with_identifier("", "EXF;1", bytes_of("colon"))
      .file_with_identifier("", "GXH;1", bytes_of("nul"))
      .file_with_identifier("", ";1", bytes_of("empty"))
      .dir("UP");
  Bytes bytes = builder.build();
  // The identifier starts 33 bytes into a record. The names are patched after the build with
  // characters of the same number, so no record changes its length. Three dots are needed here
  // because the listing cuts the version and one trailing dot, which turns "...;1" into "..".
  const std::size_t dots = find_record(bytes, "XXX;1") + 33;
  for (std::size_t i = 0; i < 3; ++i) bytes[dots + i] = '.';
  bytes[find_record(bytes, "AXB;1") + 34] = '/';
  bytes[find_record(bytes, "CXD;1") + 34] = '\\';
  bytes[find_record(bytes, "EXF;1") + 34] = ':';
  bytes[find_record(bytes, "GXH;1") + 34] = '\0';
  // Done in two steps, since the second search has to look for the name as the first one left it.
  // The listing cuts one of the two dots, so this folder is reported as ".".
  bytes[find_record(bytes, "UP") + 33] = '.';
  bytes[find_record(bytes, ".P") + 34] = '.';  // A folder named "..".
  const IsoImage image(bytes);
  LogCapture log;
  Progress progress;
  // The copy goes one level below deep, so a file written through ".." would land in deep and show
  // up in the listing of that folder.
  const auto out = image.temp() / "deep/copy";
  ASSERT_TRUE(cd_copy_all(image.source(), out, progress));
  EXPECT_EQ(tree_files(image.temp() / "deep"),
            (std::vector<std::pair<std::string, Bytes>>{{"copy/GOOD.DAT", bytes_of("good")}}));
  EXPECT_EQ(cd_total_bytes(image.source()), 4u);
  for (const char* name : {"..", ".", "A/B", "C\\D", "E:F", "G", ""}) {
    EXPECT_TRUE(
        log.has("skipped the disc entry '" + std::string(name) + "': not a usable file name"))
        << name;
  }
}

TEST(Iso9660, AFolderThatRefersBackIsNotFollowed) {
  Bytes bytes =
      IsoBuilder().file("A/B/FILE.DAT", bytes_of("data")).dir("A/LOOP").dir("TWIN").build();
  const std::uint32_t root_extent = record_extent(bytes, 16 * 2048 + 156);
  const std::uint32_t a_extent = record_extent(bytes, find_record(bytes, "A"));
  // The position of the data stands 2 bytes into a record. LOOP now leads to the root, which
  // contains it, and TWIN to its neighbour A, so both a cycle and a plain repetition are covered.
  put_both_endian32(bytes, find_record(bytes, "LOOP") + 2, root_extent);
  put_both_endian32(bytes, find_record(bytes, "TWIN") + 2, a_extent);
  const IsoImage image(bytes);
  LogCapture log;
  EXPECT_EQ(cd_total_bytes(image.source()), 4u);
  Progress progress;
  const auto out = image.temp() / "copy";
  ASSERT_TRUE(cd_copy_all(image.source(), out, progress));
  EXPECT_EQ(tree_files(out),
            (std::vector<std::pair<std::string, Bytes>>{{"A/B/FILE.DAT", bytes_of("data")}}));
  EXPECT_TRUE(log.has("skipped the disc folder LOOP: it repeats a folder already copied"));
  EXPECT_TRUE(log.has("skipped the disc folder TWIN: it repeats a folder already copied"));
}

TEST(Iso9660, RecordsAndSizesFromTheImageAreChecked) {
  IsoBuilder builder;
  builder.file("FIRST.DAT", bytes_of("1"))
      .file("SECOND.DAT", bytes_of("2"))
      .dir("HUGE")
      .file("LOST.DAT", bytes_of("3"));
  Bytes bytes = builder.build();
  // Byte 32 holds the identifier's length. A value of 200 reaches far past the end of this record,
  // and the listing stops there: HUGE and LOST.DAT behind it are not listed either.
  bytes[find_record(bytes, "SECOND.DAT;1") + 32] = 200;  // Identifier longer than its record.
  put_both_endian32(bytes, find_record(bytes, "HUGE") + 10, 0xFFFFF800u);
  const IsoImage image(bytes);
  EXPECT_EQ(names(image.root()), (std::vector<std::string>{"FIRST.DAT"}));
  EXPECT_TRUE(iso_dir(image.source(), 18, 0xFFFFF800u).empty())
      << "a directory above the size limit is not read";
  EXPECT_TRUE(iso_dir(image.source(), 0xFFFFFF00u, 2048).empty()) << "sectors beyond the image";
  EXPECT_EQ(cd_total_bytes(image.source()), 1u);

  Bytes truncated_file = IsoBuilder().file("BIG.DAT", Bytes(5000, 1)).build();
  // Declares 2,147,483,647 bytes for a file of 5000, so the copy runs off the end of the image.
  // That has to end in an error and not in a short file taken for complete.
  put_both_endian32(truncated_file, find_record(truncated_file, "BIG.DAT;1") + 10, 0x7FFFFFFFu);
  const IsoImage broken(truncated_file);
  LogCapture log;
  Progress progress;
  EXPECT_FALSE(cd_copy_all(broken.source(), broken.temp() / "copy", progress));
  EXPECT_TRUE(log.has("read error in BIG.DAT"));
}

TEST(Iso9660, ARecordRunningPastTheSectorsReadEndsTheListing) {
  IsoBuilder builder;
  for (int i = 0; i < 80; ++i) builder.file("FILE" + std::to_string(1000 + i) + ".DAT", {});
  Bytes bytes = builder.build();
  const std::size_t root = 18 * 2048;
  put_both_endian32(bytes, 16 * 2048 + 156 + 10,
                    2048);  // The root now ends after its first sector.
  std::size_t at = root;
  std::size_t records = 0;
  // Each record starts with its own length, and a zero marks the unused end of the sector. The two
  // entries for . and .. take 68 bytes and 41 files take 1968, so the walk stops at 2036 with 12
  // bytes left.
  while (bytes[at] != 0) {
    at += bytes[at];
    ++records;
  }
  ASSERT_GT(at, root + 2048 - 60) << "the first sector is full";
  // A record of 250 bytes that starts at 2036 would end at 2286, beyond the 2048 bytes the root
  // now has. The 41 files before it must still be listed.
  bytes[at] = 250;
  const IsoImage image(bytes);
  EXPECT_EQ(image.root().size(), records - 2) << "every record before it, without . and ..";
}

TEST(DiscFolder, CopiesRegularFilesButNoLinksNorItsOwnDestination) {
  TemporaryFolder temp;
  write_bytes(temp / "disc/MERIX.ZIP", bytes_of("zip"));
  write_bytes(temp / "disc/DATA/X.DAT", bytes_of("x"));
  // Links to places outside the disc folder. Following this one would pull the whole file system
  // into the copy.
  std::filesystem::create_directory_symlink("/", temp / "disc/ROOT");
  std::filesystem::create_symlink("/etc/passwd", temp / "disc/PASSWD");
  const auto source = cd_open((temp / "disc").string());
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(cd_total_bytes(*source), 4u);
  LogCapture log;
  Progress progress;
  const auto out = temp / "disc/install/game/cd";  // Inside the source.
  ASSERT_TRUE(cd_copy_all(*source, out, progress));
  EXPECT_EQ(tree_files(out), (std::vector<std::pair<std::string, Bytes>>{
                                 {"DATA/X.DAT", bytes_of("x")}, {"MERIX.ZIP", bytes_of("zip")}}));
  // Walking into the destination would copy the copy into itself without end. The walk therefore
  // makes install/game/ but leaves out cd, the destination.
  EXPECT_EQ(tree_entries(out), (std::vector<std::string>{"DATA/", "DATA/X.DAT", "MERIX.ZIP",
                                                         "install/", "install/game/"}))
      << "the folders above the destination are copied, nothing of the destination itself";
  EXPECT_EQ(progress.done, 4u);
  EXPECT_TRUE(log.has("skipped " + (temp / "disc/ROOT").string() + ": not a file or folder"));
}

TEST(Iso9660, AFileSizeTheImageDeclaresCostsMemoryOnlyAsFarAsItIsRead) {
  Bytes bytes = IsoBuilder().file("HUGE.DAT", text_like_bytes(5000, 1)).build();
  // Claims one gibibyte for 5000 bytes of data. The child may take only 256 MiB more, so reserving
  // the declared size up front would fail there and give a result other than 0.
  put_both_endian32(bytes, find_record(bytes, "HUGE.DAT;1") + 10, 1u << 30);  // Past the image.
  const IsoImage image(bytes);
  ChildLimits limits;
  limits.more_memory_bytes = 256u << 20;
  const int result = run_in_limited_child(
      limits, [&] { return cd_read(image.source(), "HUGE.DAT").has_value() ? 2 : 0; });
  EXPECT_EQ(result, 0) << "refused without taking a gibibyte";
}
