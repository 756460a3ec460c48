/*
 * Checks the INI functions by putting a whole file in place, making one call and comparing either
 * the full bytes afterwards or the number returned. The fixture gives a folder and a path inside
 * it but does not create the file itself, so a test that needs content calls write() first and one
 * about a missing file simply does not. Comparing whole files means that a lost comment, a changed
 * line ending or a moved section fails as surely as a wrong value.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/platform/ini_file.h"
#include "tests/support/temporary_folder.h"

namespace {

class IniFileTest : public ::testing::Test {
 protected:
  // Binary mode keeps CR LF and LF exactly as given. The stream is a temporary that closes at the
  // end of the statement, so the text is in the file before the next call opens it.
  void write(const std::string& text) const { std::ofstream(path_, std::ios::binary) << text; }
  std::string read() const {
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Must stay declared above path_, which is built from it: members are initialised in declaration
  // order.
  TemporaryFolder folder_{"ini_file"};
  std::string path_ = (folder_ / "settings.ini").string();
};

struct EditCase {
  const char* what;
  const char* before;
  const char* section;
  const char* key;
  const char* after;
};

// Every case sets the value 7. An edited line is rebuilt as name=value, so "  filter = 4 " becomes
// "filter=7" with the file's spelling but without its spaces. When the last line has no ending,
// "A=1" gains one and the added "B=7" ends the file without one, as before.
TEST_F(IniFileTest, AWriteChangesOnlyTheKeysLineOrAddsItWhereItBelongs) {
  const EditCase cases[] = {
      {"in place, comments and CR LF kept", "; top\r\n[video]\r\nFilter=4\r\n; tail\r\n", "video",
       "Filter", "; top\r\n[video]\r\nFilter=7\r\n; tail\r\n"},
      {"names found without case, the file's spelling kept", "[Video]\r\n  filter = 4 \r\n",
       "VIDEO", "FILTER", "[Video]\r\nfilter=7\r\n"},
      {"missing key after the section's last line, before the blank one",
       "[video]\r\nA=1\r\n\r\n[game]\r\nB=2\r\n", "video", "C",
       "[video]\r\nA=1\r\nC=7\r\n\r\n[game]\r\nB=2\r\n"},
      {"missing key after a trailing comment of the last section", "[video]\r\nA=1\r\n; note\r\n",
       "video", "C", "[video]\r\nA=1\r\n; note\r\nC=7\r\n"},
      {"missing section at the end after a blank line", "[video]\r\nA=1\r\n", "game", "B",
       "[video]\r\nA=1\r\n\r\n[game]\r\nB=7\r\n"},
      {"empty file", "", "game", "B", "[game]\r\nB=7\r\n"},
      {"LF file keeps LF", "[video]\nA=1\n", "video", "B", "[video]\nA=1\nB=7\n"},
      {"last line without an ending", "[video]\r\nA=1", "video", "B", "[video]\r\nA=1\r\nB=7"},
      {"a commented-out key is not the key", "[video]\r\n;Filter=1\r\n", "video", "Filter",
       "[video]\r\n;Filter=1\r\nFilter=7\r\n"},
      {"the same key of another section is left alone", "[game]\r\nFilter=1\r\n[video]\r\nX=1\r\n",
       "video", "Filter", "[game]\r\nFilter=1\r\n[video]\r\nX=1\r\nFilter=7\r\n"},
      {"the first of two sections of one name", "[video]\r\nA=1\r\n[video]\r\nA=2\r\n", "video",
       "A", "[video]\r\nA=7\r\n[video]\r\nA=2\r\n"},
  };
  for (const EditCase& c : cases) {
    write(c.before);
    EXPECT_TRUE(ini_set_string(path_, c.section, c.key, "7")) << c.what;
    EXPECT_EQ(read(), c.after) << c.what;
  }
}

struct ReadCase {
  const char* text;
  int expected;
};

// The fallback 55 is in none of the texts, so getting it back proves that no value was found. Text
// that is present but not a number gives 0 instead, and "0x10" also gives 0 because reading stops
// at the x. Numbers beyond the range of int stop at INT_MAX or INT_MIN.
TEST_F(IniFileTest, ReadsTheLeadingDecimalNumberOrTheFallback) {
  const ReadCase cases[] = {
      {"[video]\r\nFilter=3\r\n", 3},
      {"[VIDEO]\r\n filter = -12abc \r\n", -12},
      {"[video]\r\nFilter=+7\r\n", 7},
      {"[video]\r\nFilter=\"2\"\r\n", 2},
      {"[video]\r\nFilter='-2'\r\n", -2},
      {"[video]\r\nFilter=abc\r\n", 0},
      {"[video]\r\nFilter=0x10\r\n", 0},
      {"[video]\r\nFilter=99999999999\r\n", INT_MAX},
      {"[video]\r\nFilter=-99999999999\r\n", INT_MIN},
      {"[video]\r\nFilter=\r\n", 55},
      {"[video]\r\nFilters=1\r\n", 55},
      {"[video]\r\n;Filter=1\r\n", 55},
      {"[game]\r\nFilter=1\r\n[video]\r\n", 55},
      {"Filter=1\r\n", 55},
  };
  for (const ReadCase& c : cases) {
    write(c.text);
    EXPECT_EQ(ini_get_int(path_, "video", "Filter", 55), c.expected) << c.text;
  }
  EXPECT_EQ(ini_get_int((folder_ / "missing.ini").string(), "video", "Filter", 55), 55);
}

// The "=4" line sits under "[]" and "=5" under "[video]", so the two empty-key lookups tell the
// sections apart. Filter exists under video alone, which is why asking for it in the empty section
// gives 55.
TEST_F(IniFileTest, AnEmptySectionOrKeyNameMatchesOnlyAnEmptyOne) {
  write("[]\r\n=4\r\n[ ]\r\n[video]\r\n  =5\r\nFilter=6\r\n");
  EXPECT_EQ(ini_get_int(path_, "", "", 55), 4);
  EXPECT_EQ(ini_get_int(path_, "video", "", 55), 5);
  EXPECT_EQ(ini_get_int(path_, "", "Filter", 55), 55);
  EXPECT_EQ(ini_get_int(path_, "video", "Filter", 55), 6);
}

TEST_F(IniFileTest, AWriteMakesAMissingFileAndKeepsTheModeOfAnExistingOne) {
  EXPECT_TRUE(ini_set_string(path_, "video", "Filter", "1"));
  EXPECT_EQ(read(), "[video]\r\nFilter=1\r\n");

  chmod(path_.c_str(), 0600);
  EXPECT_TRUE(ini_set_string(path_, "video", "Filter", "2"));
  struct stat status {};
  ASSERT_EQ(stat(path_.c_str(), &status), 0);
  // The mask drops the file type bits of st_mode and leaves the permission bits, which must still
  // be 0600 after the second write.
  EXPECT_EQ(status.st_mode & 07777, 0600u);
}

TEST_F(IniFileTest, AFileThatCannotBeWrittenIsLeftAloneWithoutLeftovers) {
  EXPECT_FALSE(ini_set_string((folder_ / "no/such/folder.ini").string(), "video", "Filter", "1"));
  const std::string read_only = (folder_ / "read_only.ini").string();
  std::ofstream(read_only, std::ios::binary) << "[video]\r\nFilter=4\r\n";
  chmod(read_only.c_str(), 0444);
  EXPECT_FALSE(ini_set_string(read_only, "video", "Filter", "1"));
  EXPECT_FALSE(ini_write_file(read_only, "[video]\r\n"));
  // The fallback is -1, so reading 4 shows that both refused writes left the old content in place.
  EXPECT_EQ(ini_get_int(read_only, "video", "Filter", -1), 4);
  std::filesystem::create_directory(path_);  // a folder where the file should be
  EXPECT_FALSE(ini_set_string(path_, "video", "Filter", "1"));
  // The two entries are read_only.ini and the directory made at path_; a temporary file left by a
  // failed write would make it three.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()),
                          std::filesystem::directory_iterator()),
            2);
}

// Each refused text would read back as something else: the line break would add a second key, "]"
// would end the section name early, and "A=B" would be split at its first "=". The last check
// shows that a refusal leaves the file untouched.
TEST_F(IniFileTest, NamesAndValuesThatWouldBreakTheLinesAreRefused) {
  write("[video]\r\nA=1\r\n");
  EXPECT_FALSE(ini_set_string(path_, "video", "A", "1\r\nB=2"));
  EXPECT_FALSE(ini_set_string(path_, "vid]eo", "A", "1"));
  EXPECT_FALSE(ini_set_string(path_, "video", "A=B", "1"));
  EXPECT_FALSE(ini_set_string(path_, "video", " ", "1"));
  EXPECT_EQ(read(), "[video]\r\nA=1\r\n");
}

}  // namespace
