#include "setup/core/zip_extract.h"

#include <gtest/gtest.h>

#include "tests/setup/support/limited_child.h"
#include "tests/setup/support/log_capture.h"
#include "tests/setup/support/temp_folder.h"
#include "tests/setup/support/zip_builder.h"

namespace {

class ZipExtract : public ::testing::Test {
 protected:
  std::optional<ZipCounts> extract(
      const Bytes& archive, const ZipFilter& filter = [](std::string_view) { return true; }) {
    write_bytes(temp_ / "archive.zip", archive);
    std::filesystem::create_directories(out());
    return zip_extract(temp_ / "archive.zip", out(), filter,
                       [this](std::uint64_t size) { progress_.push_back(size); });
  }
  std::filesystem::path out() const { return temp_ / "out"; }

  TemporaryFolder temp_;
  LogCapture log_;
  std::vector<std::uint64_t> progress_;
};

void put_le32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

TEST_F(ZipExtract, UnpacksStoredAndDeflatedEntriesByteForByteIntoOneFolder) {
  const Bytes big = text_like_bytes(1 << 20, 1);
  const Bytes picture = picture_like_bytes(100000, 2);
  const ZipEntry packed_big = deflated_entry("DATA/BIG.TXT", big, 9);
  const auto counts = extract(
      build_zip({stored_entry("PLAIN.BIN", picture), packed_big, deflated_entry("EMPTY", {}),
                 stored_entry("NOTHING", {}), stored_entry("FONTS/", {}),
                 stored_entry("FONTS\\A.FON", bytes_of("font"))}));
  ASSERT_TRUE(counts.has_value());
  EXPECT_EQ(counts->written, 5);
  EXPECT_EQ(counts->failed, 0);
  EXPECT_EQ(tree_files(out()),
            (std::vector<std::pair<std::string, Bytes>>{{"A.FON", bytes_of("font")},
                                                        {"BIG.TXT", big},
                                                        {"EMPTY", {}},
                                                        {"NOTHING", {}},
                                                        {"PLAIN.BIN", picture}}));
  EXPECT_EQ(progress_,
            (std::vector<std::uint64_t>{picture.size(), packed_big.compressed_size, 2, 0, 4}))
      << "every wanted file entry, the folder entry passed over";
}

TEST_F(ZipExtract, LaterEntriesOfTheSameNameWinAndTheFilterSeesFileNames) {
  std::vector<std::string> asked;
  const auto counts = extract(build_zip({stored_entry("A/X.DAT", bytes_of("first")),
                                         stored_entry("B/X.DAT", bytes_of("second")),
                                         stored_entry("C/SKIP.DAT", bytes_of("unwanted"))}),
                              [&](std::string_view name) {
                                asked.emplace_back(name);
                                return name != "SKIP.DAT";
                              });
  ASSERT_TRUE(counts.has_value());
  EXPECT_EQ(counts->written, 2);
  EXPECT_EQ(asked, (std::vector<std::string>{"X.DAT", "X.DAT", "SKIP.DAT"}));
  EXPECT_EQ(read_bytes(out() / "X.DAT"), bytes_of("second"));
  EXPECT_FALSE(std::filesystem::exists(out() / "SKIP.DAT"));
  EXPECT_EQ(progress_.size(), 2u) << "refused entries are not reported";
}

TEST_F(ZipExtract, FindsTheEndRecordBehindTheLongestCommentOnly) {
  const Bytes longest = build_zip({stored_entry("A", bytes_of("a"))}, Bytes(65535, 'c'));
  ASSERT_TRUE(extract(longest).has_value());
  EXPECT_EQ(read_bytes(out() / "A"), bytes_of("a"));

  Bytes too_far = longest;
  too_far.push_back('!');
  EXPECT_FALSE(extract(too_far).has_value());
  EXPECT_TRUE(log_.has("unzip: " + (temp_ / "archive.zip").string() + " is not a zip"));
}

TEST_F(ZipExtract, RefusesArchivesThatCannotBeRead) {
  EXPECT_FALSE(zip_extract(
      temp_ / "missing.zip", out(), [](std::string_view) { return true; }, nullptr));
  EXPECT_TRUE(log_.has("unzip: cannot open " + (temp_ / "missing.zip").string()));

  Bytes directory_past_end = build_zip({stored_entry("A", bytes_of("a"))});
  put_le32(directory_past_end, directory_past_end.size() - 6, 0x7FFFFFF0);  // Directory offset.
  EXPECT_FALSE(extract(directory_past_end).has_value());
  EXPECT_FALSE(extract(bytes_of("short")).has_value());
}

TEST_F(ZipExtract, ReportsEachBadEntryAndGoesOnWithTheNext) {
  const Bytes data = text_like_bytes(3000, 3);
  const auto with = [&](ZipEntry entry, auto change) {
    change(entry);
    return entry;
  };
  const auto local_header_at = [](std::uint32_t offset) {
    return [offset](Bytes& archive) {
      const std::size_t directory = archive[archive.size() - 6] | archive[archive.size() - 5] << 8 |
                                    archive[archive.size() - 4] << 16;
      put_le32(archive, directory + 42, offset);
    };
  };
  struct Case {
    const char* name;
    ZipEntry entry;
    std::function<void(Bytes&)> damage;
    std::string log_line;
  };
  const Case cases[] = {
      {"stored sizes differ",
       with(stored_entry("S.BIN", data), [](ZipEntry& e) { ++e.uncompressed_size; }), nullptr,
       "unzip: could not extract S.BIN (method 0)"},
      {"unknown method", with(stored_entry("B.BZ2", data), [](ZipEntry& e) { e.method = 12; }),
       nullptr, "unzip: could not extract B.BZ2 (method 12)"},
      {"more output than declared",
       with(deflated_entry("L", data), [](ZipEntry& e) { --e.uncompressed_size; }), nullptr,
       "unzip: could not extract L (method 8)"},
      {"less output than declared",
       with(deflated_entry("L", data), [](ZipEntry& e) { ++e.uncompressed_size; }), nullptr,
       "unzip: could not extract L (method 8)"},
      {"corrupt deflate data",
       with(deflated_entry("C", data),
            [](ZipEntry& e) {
              e.stored[5] ^= 0xFF;
              e.stored[6] ^= 0x55;
            }),
       nullptr, "unzip: could not extract C (method 8)"},
      {"data beyond the end of the file",
       with(stored_entry("F", data),
            [](ZipEntry& e) { e.compressed_size = e.uncompressed_size = 0x7FFFFFFF; }),
       nullptr, "unzip: could not extract F (method 0)"},
      {"declared size deflate cannot reach",
       with(deflated_entry("R", data),
            [](ZipEntry& e) { e.uncompressed_size = e.compressed_size * 1032 + 1; }),
       nullptr, "unzip: could not extract R (method 8)"},
      {"declared size above the limit",
       with(deflated_entry("H", data), [](ZipEntry& e) { e.uncompressed_size = 0x50000000; }),
       nullptr, "unzip: could not extract H (method 8)"},
      {"local header without its signature", stored_entry("G", data),
       [](Bytes& a) { put_le32(a, 0, 0); }, "unzip: bad entry G"},
      {"local header beyond the file", stored_entry("G", data), local_header_at(0xFFFFFFF0u),
       "unzip: bad entry G"},
      {"parent folder name", stored_entry("DIR/..", data), nullptr,
       "unzip: unsafe name DIR/.. refused"},
      {"dot name", stored_entry(".", data), nullptr, "unzip: unsafe name . refused"},
      {"name with a NUL byte", stored_entry(std::string("A\0B", 3), data), nullptr,
       "unzip: unsafe name A refused"},
      {"name with a drive", stored_entry("C:EVIL", data), nullptr,
       "unzip: unsafe name C:EVIL refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(out());
    Bytes archive = build_zip({c.entry, stored_entry("GOOD", bytes_of("good"))});
    if (c.damage) c.damage(archive);
    const auto counts = extract(archive);
    ASSERT_TRUE(counts.has_value());
    EXPECT_EQ(counts->written, 1);
    EXPECT_EQ(counts->failed, 1);
    EXPECT_TRUE(log_.has(c.log_line));
    EXPECT_EQ(tree_files(out()),
              (std::vector<std::pair<std::string, Bytes>>{{"GOOD", bytes_of("good")}}));
  }
}

TEST_F(ZipExtract, AnArchiveWhoseEntriesAllFailCountsNone) {
  ZipEntry bad = stored_entry("X", bytes_of("abc"));
  bad.method = 12;
  const auto counts = extract(build_zip({bad, bad}));
  ASSERT_TRUE(counts.has_value());
  EXPECT_EQ(counts->written, 0);
  EXPECT_EQ(counts->failed, 2);
}

TEST_F(ZipExtract, ADamagedCentralDirectoryEndsTheWalkAtTheDamage) {
  Bytes archive = build_zip({stored_entry("ONE", bytes_of("1")), stored_entry("TWO", bytes_of("2")),
                             stored_entry("SIX", bytes_of("6"))});
  const std::size_t directory = archive[archive.size() - 6] | archive[archive.size() - 5] << 8;
  const std::size_t second = directory + 46 + 3 + 3;
  archive[second + 30] = 0xFF;  // Extra length past the directory's end.
  archive[second + 31] = 0xFF;
  const auto counts = extract(archive);
  ASSERT_TRUE(counts.has_value());
  EXPECT_EQ(counts->written, 1);
  EXPECT_EQ(tree_files(out()).size(), 1u);
}

TEST_F(ZipExtract, DataPackedAsTightlyAsDeflateCanStillExtracts) {
  const Bytes zeros(8 << 20, 0);
  const ZipEntry packed = deflated_entry("ZEROS", zeros, 9);
  ASSERT_GT(packed.uncompressed_size, std::uint64_t{packed.compressed_size} * 1000);
  const auto counts = extract(build_zip({packed}));
  ASSERT_TRUE(counts.has_value());
  EXPECT_EQ(counts->written, 1);
  EXPECT_EQ(read_bytes(out() / "ZEROS"), zeros);
}

TEST_F(ZipExtract, EntriesThatClaimAGibibyteEachCostNeitherMemoryNorTime) {
  std::vector<ZipEntry> entries;
  for (int i = 0; i < 300; ++i) {
    ZipEntry entry = i % 2 == 0 ? deflated_entry("D" + std::to_string(i), bytes_of("tiny"))
                                : stored_entry("S" + std::to_string(i), bytes_of("tiny"));
    entry.uncompressed_size = 1u << 30;
    if (i % 2 != 0) entry.compressed_size = 1u << 30;
    entries.push_back(entry);
  }
  write_bytes(temp_ / "claims.zip", build_zip(entries));
  std::filesystem::create_directories(out());
  ChildLimits limits;
  limits.more_memory_bytes = 256u << 20;
  limits.cpu_seconds = 20;
  const int result = run_in_limited_child(limits, [&] {
    const auto counts = zip_extract(
        temp_ / "claims.zip", out(), [](std::string_view) { return true; }, nullptr);
    return counts && counts->written == 0 && counts->failed == 300 ? 0 : 2;
  });
  EXPECT_EQ(result, 0) << "every entry refused, in 256 MiB and 20 s of processor time";
  EXPECT_TRUE(tree_entries(out()).empty());
}
