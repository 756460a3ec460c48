/*
 * Exercises the setup program's file helpers on real files in temporary folders, along with its
 * checksum, log, free space and case-blind lookup. The central rule is that a file gets its new
 * content through a temporary file renamed over the old one, so a failed write leaves the earlier
 * file intact and no leftovers. Several tests therefore list the folder after a write as well as
 * reading the file. Failures are checked through the log, which has to name the path and, for
 * writes, the system's reason.
 */
#include "setup/core/file_util.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <functional>

#include "runtime/platform/case_blind_path.h"
#include "setup/core/cd_source.h"
#include "setup/core/crc32.h"
#include "setup/core/disc_access.h"
#include "setup/core/setup_log.h"
#include "setup/core/zip_extract.h"
#include "setup/platform/free_space.h"
#include "tests/setup/support/iso_builder.h"
#include "tests/setup/support/limited_child.h"
#include "tests/setup/support/log_capture.h"
#include "tests/setup/support/temp_folder.h"
#include "tests/setup/support/zip_builder.h"
#include "tests/support/noted_disc_steps.h"

TEST(FileUtil, MakeDirsCreatesEveryMissingParentAndFailsBelowAFile) {
  TemporaryFolder temp;
  EXPECT_TRUE(make_dirs(temp / "Games/A/B"));
  EXPECT_TRUE(is_dir(temp / "Games/A"));
  EXPECT_TRUE(make_dirs(temp / "Games/A/B")) << "an existing folder is success";

  write_bytes(temp / "file", bytes_of("x"));
  // A regular file in the middle of the path cannot be turned into a folder, and the attempt must
  // leave it as it was.
  EXPECT_FALSE(make_dirs(temp / "file/sub"));
  EXPECT_FALSE(is_dir(temp / "file"));
  EXPECT_TRUE(path_exists(temp / "file"));
}

TEST(FileUtil, WriteFileCreatesItsFolderReplacesAnOlderFileAndSetsTheMode) {
  TemporaryFolder temp;
  const auto path = temp / "new/folder/data.bin";
  ASSERT_TRUE(write_file(path, bytes_of("first version")));
  ASSERT_TRUE(write_file(path, bytes_of("second")));
  EXPECT_EQ(read_bytes(path), bytes_of("second"));
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // The mask keeps the nine permission bits and drops the file type that st_mode also carries.
  EXPECT_EQ(info.st_mode & 0777, 0644u);

  ASSERT_TRUE(write_file(temp / "program", bytes_of("#!"), FileMode::executable));
  ASSERT_EQ(stat((temp / "program").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  // Counts the folder's entries: after two writes to the same name there must be one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp / "new/folder"), {}), 1)
      << "no temporary file is left behind";
}

TEST(FileUtil, WriteFileReportsAFolderThatCannotBeCreated) {
  TemporaryFolder temp;
  LogCapture log;
  write_bytes(temp / "blocker", bytes_of("x"));
  EXPECT_FALSE(write_file(temp / "blocker/data.bin", bytes_of("y")));
  EXPECT_TRUE(log.has("cannot write " + (temp / "blocker/data.bin").string() + ": Not a directory"))
      << "the system's reason";
}

TEST(FileUtil, ReadFileReadsWholeFilesAndRefusesFoldersAndMissingFiles) {
  TemporaryFolder temp;
  write_bytes(temp / "empty", {});
  // An empty file gives a value with no bytes in it, which callers can tell from the missing value
  // that stands for a failed read.
  const auto empty = read_file(temp / "empty");
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());

  write_bytes(temp / "data", bytes_of("abc"));
  EXPECT_EQ(read_file(temp / "data"), bytes_of("abc"));
  EXPECT_FALSE(read_file(temp / "missing").has_value());
  EXPECT_FALSE(read_file(temp.path()).has_value());
}

TEST(FileUtil, CopyFileFeedsTheProgressChunkByChunk) {
  TemporaryFolder temp;
  const Bytes data = picture_like_bytes(5 * (1 << 19), 9);  // 2.5 MiB
  write_bytes(temp / "source", data);
  std::vector<std::uint64_t> seen;
  Progress progress{0, 10'000'000, [&](std::uint64_t done, std::uint64_t total) {
                      EXPECT_EQ(total, 10'000'000u);
                      seen.push_back(done);
                    }};
  ASSERT_TRUE(copy_file(temp / "source", temp / "out/copy", &progress));
  EXPECT_EQ(read_bytes(temp / "out/copy"), data);
  // The source is 5 * 2^19 = 2621440 bytes and is copied in chunks of 1 MiB, so the callback sees
  // 1048576, 2097152 and then the full size after a last half chunk. It receives running sums, not
  // chunk sizes, and the total passes through unchanged.
  EXPECT_EQ(seen, (std::vector<std::uint64_t>{1 << 20, 2 << 20, 5 << 19}));
}

TEST(FileUtil, CopyFileNeverWritesOverItsOwnSource) {
  TemporaryFolder temp;
  const Bytes data = text_like_bytes(100000, 2);
  write_bytes(temp / "disc/A.DAT", data);
  // Neither link shares the source's spelling, so comparing paths as text would miss them; the
  // check has to recognise the same underlying file. The path with disc/.. in it is a third
  // disguise.
  std::filesystem::create_hard_link(temp / "disc/A.DAT", temp / "hard link");
  std::filesystem::create_symlink(temp / "disc/A.DAT", temp / "soft link");
  LogCapture log;
  for (const std::filesystem::path& destination :
       {temp / "disc/A.DAT", temp / "disc/../disc/A.DAT", temp / "hard link", temp / "soft link"}) {
    SCOPED_TRACE(destination);
    EXPECT_FALSE(copy_file(temp / "disc/A.DAT", destination, nullptr));
    EXPECT_EQ(read_bytes(temp / "disc/A.DAT"), data);
    EXPECT_TRUE(log.has("cannot copy " + (temp / "disc/A.DAT").string() + " onto itself (" +
                        destination.string() + ")"));
  }
  // Both links must still be there, with no temporary file beside them.
  EXPECT_EQ(tree_entries(temp.path()),
            (std::vector<std::string>{"disc/", "disc/A.DAT", "hard link", "soft link"}));
}

TEST(FileUtil, AWriteThatStopsShortLeavesTheEarlierFileWhole) {
  TemporaryFolder temp;
  // At 3 MiB the content exceeds the 1 MiB limit set below. The inputs are written here in the
  // parent process, which the limit does not touch.
  const Bytes big = picture_like_bytes(3 << 20, 5);
  write_bytes(temp / "BIG.BIN", big);
  write_bytes(temp / "disc.iso", IsoBuilder().file("BIG.BIN", big).build());
  write_bytes(temp / "archive.zip", build_zip({deflated_entry("BIG.BIN", big)}));
  // Three separate routes to the same target, out/BIG.BIN, so that copying, reading an image and
  // unpacking are held to one rule.
  const std::pair<const char*, std::function<bool()>> writers[] = {
      {"file copy", [&] { return copy_file(temp / "BIG.BIN", temp / "out/BIG.BIN", nullptr); }},
      {"disc image copy",
       [&] {
         Progress progress;
         return cd_copy_all(*cd_open((temp / "disc.iso").string()), temp / "out", progress);
       }},
      {"archive extraction",
       [&] {
         const auto counts = zip_extract(
             temp / "archive.zip", temp / "out", [](std::string_view) { return true; }, nullptr);
         return counts && counts->written == 1;
       }},
  };
  const Bytes good = bytes_of("the earlier, good file");
  for (const auto& [name, writer] : writers) {
    SCOPED_TRACE(name);
    const std::function<bool()>& write = writer;  // A lambda cannot capture a binding.
    write_bytes(temp / "out/BIG.BIN", good);
    // Files may grow to 1 MiB: a write beyond stops short, the next one fails.
    ChildLimits limits;
    limits.file_size_bytes = 1u << 20;
    // The limit applies to a whole process, hence the child. It reports through its exit code, 2
    // if the write claimed success and 0 if it failed, and through a log file the parent reads
    // afterwards.
    const int result = run_in_limited_child(limits, [&] {
      setup_log_open(temp / "child.log");
      const bool written = write();
      setup_log_close();
      return written ? 2 : 0;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(read_bytes(temp / "out/BIG.BIN"), good);
    EXPECT_EQ(tree_entries(temp / "out"), std::vector<std::string>{"BIG.BIN"})
        << "no temporary file is left";
    const Bytes log = read_bytes(temp / "child.log");
    EXPECT_NE(std::string(log.begin(), log.end())
                  .find("write failed: " + (temp / "out/BIG.BIN").string() + ": File too large"),
              std::string::npos)
        << "the system's reason is logged";
  }
}

// A power cut leaves an installed file's earlier bytes or its new ones whole:
// the new file reaches the disc before it takes the name, and the folder's
// entry after. A new file that cannot be flushed never takes the name.
TEST(FileUtil, AWrittenFileIsFlushedBeforeItTakesTheNameAndItsFolderAfter) {
  TemporaryFolder temp;
  const std::filesystem::path target = temp / "game/MERIX.OVL";
  write_bytes(target, bytes_of("the earlier file"));
  const NotedDiscSteps noted;
  EXPECT_TRUE(write_file(target, bytes_of("the new file")));
  // A reference to the shared list, so clearing the list further down also empties what this name
  // shows.
  const std::vector<std::string>& steps = NotedDiscSteps::steps();
  ASSERT_FALSE(steps.empty());
  // The temporary name is not known beforehand, so it is cut out of the first step, after the word
  // flush and its blank.
  const std::string temporary = steps[0].substr(std::string("flush ").size());
  // Being in the target's own folder keeps the rename within one file system, where it replaces
  // the name in a single step.
  EXPECT_EQ(std::filesystem::path(temporary).parent_path(), temp / "game");
  EXPECT_EQ(steps, (std::vector<std::string>{"flush " + temporary,
                                             "rename " + temporary + " " + target.string(),
                                             "flush folder " + (temp / "game").string()}));
  EXPECT_EQ(read_bytes(target), bytes_of("the new file"));

  NotedDiscSteps::steps().clear();
  NotedDiscSteps::refuse_file_flushes() = true;
  {
    const LogCapture log;
    EXPECT_FALSE(write_file(target, bytes_of("a newer file")));
    EXPECT_TRUE(log.has_containing("cannot write " + target.string() + ": "));
  }
  // The refused flush is itself noted, which accounts for the one step.
  EXPECT_EQ(steps.size(), 1u) << "neither rename nor folder flush";
  EXPECT_EQ(read_bytes(target), bytes_of("the new file"));
  EXPECT_EQ(tree_entries(temp / "game"), std::vector<std::string>{"MERIX.OVL"})
      << "no temporary file is left";
}

TEST(FreeDiscSpace, AsksTheNearestFolderThatExists) {
  TemporaryFolder temp;
  const std::optional<std::uint64_t> here = free_disc_space(temp.path());
  ASSERT_TRUE(here.has_value());
  EXPECT_GT(*here, 0u);
  // The system cannot report on a path that does not exist, so the query has to climb to a parent
  // that does. The relative path below has no existing parent in its own text and ends at the
  // current folder.
  EXPECT_TRUE(free_disc_space(temp / "not/made/yet").has_value());
  EXPECT_TRUE(free_disc_space("relative/not/made").has_value());
}

TEST(FileUtil, CopyFileReportsAMissingSource) {
  TemporaryFolder temp;
  LogCapture log;
  EXPECT_FALSE(copy_file(temp / "missing", temp / "copy", nullptr));
  EXPECT_TRUE(log.has("cannot read " + (temp / "missing").string()));
}

TEST(Crc32, MatchesTheKnownValueAndZlib) {
  EXPECT_EQ(crc32_buf(bytes_of("abc")), 0x352441C2u);
  EXPECT_EQ(crc32_buf({}), 0u);
  const Bytes data = text_like_bytes(10000, 3);
  EXPECT_EQ(crc32_buf(data), crc32(0, data.data(), static_cast<uInt>(data.size())));
  // The second argument is the checksum so far, so summing 100 bytes and then the rest must equal
  // one pass over the whole.
  EXPECT_EQ(crc32_buf(std::span(data).subspan(100), crc32_buf(std::span(data).first(100))),
            crc32_buf(data));
}

TEST(SetupLog, WritesLinesCutToTheBufferWithControlCharactersShown) {
  TemporaryFolder temp;
  ASSERT_TRUE(setup_log_open(temp / "setup.log"));
  // A line break inside a value becomes a question mark, so text from outside cannot start a log
  // line of its own.
  setup_log("name %s", "evil\nERROR: forged");
  setup_log("%s", std::string(2000, 'x').c_str());
  setup_log_close();
  const Bytes text = read_bytes(temp / "setup.log");
  // Of the 2000 characters 1023 remain, which fits a 1024-byte buffer with its terminating zero.
  // The line break is added after the cut, so a shortened line still ends properly.
  EXPECT_EQ(text, bytes_of("name evil?ERROR: forged\n" + std::string(1023, 'x') + "\n"));
}

TEST(FileUtil, CaseBlindLookupPrefersTheExactNameThenTheSmallestMatch) {
  TemporaryFolder temp;
  // These three names can exist side by side only on a case-sensitive file system.
  write_bytes(temp / "Data/merix.zip", bytes_of("lower"));
  write_bytes(temp / "Data/Merix.Zip", bytes_of("mixed"));
  write_bytes(temp / "Data/MERIX.ZIP", bytes_of("upper"));
  EXPECT_EQ(resolve_case_blind(temp.path(), "DATA/Merix.Zip"), temp / "Data/Merix.Zip");
  // No name matches exactly, so the smallest in byte order wins: capitals sort before small
  // letters, which puts MERIX.ZIP first. The backslash counts as a separator.
  EXPECT_EQ(resolve_case_blind(temp.path(), "data\\MeRiX.zip"), temp / "Data/MERIX.ZIP");
  // For a missing file the folder takes its real spelling and the last part stays as asked, so the
  // result can still serve as a path to create.
  EXPECT_EQ(resolve_case_blind(temp.path(), "DATA/none.txt"), temp / "Data/none.txt");
}
