/*
 * Checks the set of named resources as it lies in guest memory: hash buckets whose chained entries
 * come from an archive or from loose files on disk. The helpers put texts into guest memory, call
 * the game's functions through `game_call`, and the tests read the set's own fields back, so the
 * layout is checked along with the results. A data offset that is positive points into the
 * archive; a negative one is the negated location code of a loose file. Scans and path building
 * read their format texts from guest memory, so a test pokes those before it calls them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "game/resources/loose_files.h"
#include "game/records/resource_layout.h"
#include "game/resources/zip_archive.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/resources/resource_test.h"

namespace {

constexpr std::uint32_t kPatternFormat = 0x4F135C;
constexpr std::uint32_t kCdFileFormat = 0x4F1362;
constexpr std::uint32_t kArchiveName = 0x4F1367;
constexpr std::uint32_t kArchivePathFormat = 0x4F1371;

std::uint32_t entry_count() { return rd32(kResourceSet + kSetCount); }
std::uint32_t capacity() { return rd32(kResourceSet + kSetCapacity); }
// Reads the array's address anew at each call, because a set that grows moves its array: an entry
// address kept across an `add` may point into the old one.
std::uint32_t entry(std::uint32_t index) {
  return rd32(kResourceSet + kSetEntries) + index * kEntrySize;
}

// What a scan was asked for: the directory text and the location code.
std::vector<std::pair<std::string, std::uint32_t>> g_scans;

// Takes the place of the directory scan and touches no files. The text is copied during the call,
// so the list does not depend on what the guest buffer holds later.
void recording_scan(std::uint32_t directory, std::uint32_t code) {
  g_scans.emplace_back(peek_text(directory), code);
}

// Ignores the path and the callback and opens the set without an archive. It calls the C++
// function directly; going through `game_call` would reach the binding that leads back here.
std::uint32_t opening_without_archive(std::uint32_t set, std::uint32_t, std::uint32_t) {
  return zip_open_archive(set, 0, 0);
}

// A result that `open_resource_archive` must take as a failure.
std::uint32_t failing_open(std::uint32_t, std::uint32_t, std::uint32_t) { return 9; }

void ignore_progress(std::uint32_t) {}

class ResourceSet : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    g_scans.clear();
  }

  std::uint32_t hash(std::string_view name) {
    return game_call<GameFn::resource_name_hash>(guest_text(name));
  }
  // Gives the guest address of the entry, or 0 when the set does not hold the name.
  std::uint32_t find(std::string_view name) {
    return game_call<GameFn::resource_find_entry>(kResourceSet, guest_text(name));
  }
  // Adds an entry with method 8 and a packed size of half its size. The data offset tells entries
  // of one name apart; the name's length is passed separately from its text.
  void add(std::string_view name, std::int32_t data_offset = 100, std::uint32_t size = 10) {
    game_call<GameFn::resource_add_entry>(kResourceSet, guest_text(name), 8u, size, size / 2,
                                          data_offset, static_cast<std::uint32_t>(name.size()));
  }
  // Builds the 14-byte record that registration takes: the name from byte 0 and the location code
  // in byte 13. That leaves 13 bytes for the name with its ending zero, so at most 12 characters.
  void register_loose(std::string_view name, std::uint8_t code, std::uint32_t size) {
    const std::uint32_t record = guest_buffer(14);
    poke_text(record, name);
    wr8(record + 13, code);
    game_call<GameFn::resource_register_loose_file>(kResourceSet, record, size);
  }
  // Opening without a path empties the buckets and gives an array of 30 entries, so the tests can
  // count on a capacity of 30 from here.
  static void start_fresh() { game_call<GameFn::zip_open_archive>(kResourceSet, 0u, 0u); }

  // Formats for every scan and path of the location table: folder "Lxx" of
  // the directory for code xx.
  static void poke_location_formats() {
    poke_text(kPatternFormat, "%s*.*");
    for (const LooseFileLocation& location : loose_file_locations()) {
      char folder[8];
      // Code 0x2B gives "L2B\", four characters and the ending zero, well within the eight bytes.
      std::snprintf(folder, sizeof folder, "L%02X\\", location.code);
      // A location without a scan format is the bare directory. Its path format then joins only
      // directory and name, while the others put their folder in between.
      if (location.scan_format != 0) poke_text(location.scan_format, std::string("%s") + folder);
      poke_text(location.path_format,
                location.scan_format != 0 ? std::string("%s") + folder + "%s" : "%s%s");
    }
  }

  void scan(std::string_view directory, std::uint32_t code) {
    game_call<GameFn::add_directory_files>(guest_text(directory), code);
  }
};

// Positions count from 1: "AB" is 65 + 66 * 2 = 197, and lower case gives the same. "BA" is 66 +
// 65 * 2 = 196, so the order of the letters matters.
TEST_F(ResourceSet, NamesHashByTheirUpperCaseCharactersTimesTheirPositions) {
  struct Case {
    const char* name;
    std::uint32_t hash;
  };
  // The character 0xE9 counts as a signed byte, -23, and keeps its low 12 bits: 0xFE9. A hash that
  // took it as unsigned would give 0xE9.
  for (const Case& c : {Case{"AB", 197}, Case{"ab", 197}, Case{"aB", 197}, Case{"", 0},
                        Case{"\xE9", (0x1000 - 23) & 0xFFF}, Case{"BA", 66 + 65 * 2}}) {
    EXPECT_EQ(hash(c.name), c.hash) << c.name;
  }
  // A long name wraps to 12 bits.
  EXPECT_LT(hash(std::string(100, 'Z')), 4096u);
}

// The entries of a bucket are chained in the order they were added, which is why the first of two
// equal names is the one found.
TEST_F(ResourceSet, LookupsIgnoreCaseAndFindTheFirstOfTwoEntriesOfOneName) {
  start_fresh();
  add("Mixed.Txt", 1);
  add("AC", 2);  // "AC" and "CB" share bucket 199
  add("CB", 3);
  add("MIXED.TXT", 4);

  for (const char* name : {"MIXED.TXT", "mixed.txt", "Mixed.Txt"}) EXPECT_EQ(find(name), entry(0));
  EXPECT_EQ(find("cb"), entry(2));
  EXPECT_EQ(find("ac"), entry(1));
  EXPECT_EQ(find("NONE"), 0u);
  // "AC" is 65 + 67 * 2 and "CB" is 67 + 66 * 2, both 199: the later entry hangs behind the
  // earlier one. The two spellings of one name share a bucket as well.
  EXPECT_EQ(rd32(entry(1) + kEntryNext), entry(2));
  EXPECT_EQ(rd32(entry(0) + kEntryNext), entry(3));
}

// The growth is a fifth of the capacity, but at least one: 30 becomes 36, while for 1 and 0 a
// fifth rounds down to nothing and one entry is added.
TEST_F(ResourceSet, AFullArrayGrowsByAFifthOrByOneAndTheChainsMoveWithIt) {
  struct Case {
    std::uint32_t start_capacity, grown_capacity;
  };
  for (const Case& c : {Case{30, 36}, Case{1, 2}, Case{0, 1}}) {
    // Clears the buckets, count, capacity and array address by hand, so that each case starts
    // without an array. Only the case of 30 then gets one from `start_fresh`; the case of 1
    // reaches its capacity by growing from 0.
    for (std::uint32_t b = 0; b < kResourceBuckets; ++b) wr32(kResourceSet + 4 * b, 0);
    wr32(kResourceSet + kSetCount, 0);
    wr32(kResourceSet + kSetCapacity, 0);
    wr32(kResourceSet + kSetEntries, 0);
    if (c.start_capacity == 30) start_fresh();
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < c.start_capacity; ++i)
      names.push_back(i % 2 == 0 ? "N" + std::to_string(i) : "AC");
    // In the case of 30 every second entry is an "AC", so bucket 199 holds a chain of fifteen
    // before the array moves.
    for (const std::string& name : names) add(name);
    ASSERT_EQ(capacity(), c.start_capacity == 0 ? 0u : c.start_capacity);
    const std::uint32_t old_array = rd32(kResourceSet + kSetEntries);

    // "CB" falls into the bucket of the "AC" entries, so finding it later means following the
    // whole moved chain to its end.
    add("CB", -5);

    EXPECT_EQ(capacity(), c.grown_capacity);
    EXPECT_EQ(entry_count(), c.start_capacity + 1);
    EXPECT_NE(rd32(kResourceSet + kSetEntries), old_array);
    // `entry` now counts from the new array. A bucket or link that still pointed into the old
    // array would give a different address here.
    for (std::uint32_t i = 0; i < names.size(); ++i)
      EXPECT_EQ(find(names[i]), names[i] == "AC" ? entry(1) : entry(i));
    EXPECT_EQ(find("CB"), entry(c.start_capacity));
    EXPECT_EQ(rds32(entry(c.start_capacity) + kEntryDataOffset), -5);
  }
}

// The 31st entry asks for 36 * 32 = 1152 bytes, the one size that is refused, so the array of 30
// is still allocated normally.
TEST_F(ResourceSet, AnArrayThatCannotGrowEndsTheGame) {
  start_fresh();
  for (int i = 0; i < 30; ++i) add("N" + std::to_string(i));
  g_resource_fakes.alloc_fails = [](std::uint32_t size) { return size == 36 * 32; };

  EXPECT_THROW(add("ONE.MORE"), GuestProgramExit);

  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].code, 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].extra, 0xFFFFFFFFu);
  ASSERT_EQ(g_service_fakes.prints.size(), 2u);
  EXPECT_EQ(peek_text(g_service_fakes.prints[1][1]), "resource_add_entry");
  // The entry that found no room is not counted.
  EXPECT_EQ(entry_count(), 30u);
}

// An entry keeps whole names only: one that does not fit is left out with a
// log line, never kept where its own name cannot find it.
TEST_F(ResourceSet, ANameThatAnEntryCannotKeepWholeIsLeftOutAndLogged) {
  start_fresh();
  // Twenty, fourteen and, below, a stated length of five for a text of two: each is refused.
  // Thirteen characters are the most that is kept.
  add("ABCDEFGHIJKLMNOPQRST");
  add("FOURTEEN.CHARS");
  // A name whose text ends at a zero before its length.
  game_call<GameFn::resource_add_entry>(kResourceSet, guest_text("AB"), 8u, 10u, 5u, 100, 5u);
  add("THIRTEEN.CHRS", 200);

  // The refused names took no place in the array, so the accepted one is entry 0.
  EXPECT_EQ(entry_count(), 1u);
  EXPECT_EQ(peek_text(entry(0)), "THIRTEEN.CHRS");
  for (const char* name : {"THIRTEEN.CHRS", "thirteen.chrs"}) EXPECT_EQ(find(name), entry(0));
  // "ABCDEFGHIJKLM" is the first thirteen characters of the twenty-character name. Finding it
  // would mean that a cut name had been stored.
  for (const char* name : {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLM", "FOURTEEN.CHARS", "AB"})
    EXPECT_EQ(find(name), 0u) << name;
  EXPECT_EQ(log_count("ABCDEFGHIJKLMNOPQRST (20 characters) not registered"), 1u);
  EXPECT_EQ(log_count("FOURTEEN.CHARS (14 characters) not registered"), 1u);
  EXPECT_EQ(log_count("AB (5 characters) not registered"), 1u);
}

// Registration looks the name up first. A hit rewrites the entry in place, so the count stays the
// same and the chain is not touched; a miss adds an entry at the end.
TEST_F(ResourceSet, ALooseFileTakesOverTheEntryOfItsNameOrAddsOne) {
  start_fresh();
  add("MEMBER.DAT", 5000, 800);
  register_loose("member.dat", 0x40, 123);
  register_loose("NEW.DAT", 0x2B, 77);

  EXPECT_EQ(entry_count(), 2u);
  // The entry keeps the spelling it had, but method, offset and both sizes now describe the loose
  // file: code 0x40 becomes -64, and size and packed size are equal because the file is not
  // packed.
  EXPECT_EQ(peek_text(entry(0)), "MEMBER.DAT");
  EXPECT_EQ(rd16(entry(0) + kEntryMethod), 0);
  EXPECT_EQ(rds32(entry(0) + kEntryDataOffset), -64);
  EXPECT_EQ(rd32(entry(0) + kEntrySizeField), 123u);
  EXPECT_EQ(rd32(entry(0) + kEntryPackedSize), 123u);
  EXPECT_EQ(find("NEW.DAT"), entry(1));
  EXPECT_EQ(rds32(entry(1) + kEntryDataOffset), -0x2B);
  EXPECT_EQ(rd32(entry(1) + kEntryPackedSize), 77u);
}

// The installation directory comes from the argument, here "C:\INSTALL\" and not the "C:\GAME\" of
// the settings, while the CD directory does come from the settings.
TEST_F(ResourceSet, LooseFilePathsComeFromTheFormatOfTheirLocation) {
  poke_location_formats();
  set_directories("D:\\", "C:\\GAME\\");
  const std::uint32_t installation = guest_text("C:\\INSTALL\\");
  const std::uint32_t name = guest_text("FILE.DAT");
  struct Case {
    std::int32_t data_offset;
    const char* path;
  };
  // Codes that are not in the table (0x1F, 0x33, 0x5B) and positive offsets, which belong to
  // archive members, leave the buffer as it was.
  for (const Case& c :
       {Case{-0x20, "D:\\FILE.DAT"}, Case{-0x40, "C:\\INSTALL\\FILE.DAT"},
        Case{-0x25, "D:\\L25\\FILE.DAT"}, Case{-0x5A, "C:\\INSTALL\\L5A\\FILE.DAT"},
        Case{-0x33, "unchanged"}, Case{-0x1F, "unchanged"}, Case{-0x5B, "unchanged"},
        Case{0x20, "unchanged"}, Case{100, "unchanged"}}) {
    const std::uint32_t buffer = guest_text("unchanged");
    game_call<GameFn::loose_file_path>(installation, buffer, name, c.data_offset);
    EXPECT_EQ(peek_text(buffer), c.path) << c.data_offset;
  }
}

// The full path would be 144 characters of directory, 4 of folder and 120 of name: 268. The buffer
// here has 300 bytes, so the refusal comes from the function's own limit and not from this buffer.
TEST_F(ResourceSet, ALooseFilePathThatDoesNotFitItsBufferIsLeftEmpty) {
  poke_location_formats();
  const std::string long_directory = "C:\\" + std::string(140, 'D') + "\\";
  const std::uint32_t installation = guest_text(long_directory);
  const std::uint32_t buffer = guest_buffer(300);
  // The fill makes each written byte visible: after the refusal only the ending zero in byte 0 may
  // have changed.
  for (std::uint32_t i = 0; i < 300; ++i) wr8(buffer + i, 0xCD);

  game_call<GameFn::loose_file_path>(installation, buffer, guest_text(std::string(120, 'N')),
                                     -0x41);
  EXPECT_EQ(peek_text(buffer), "");
  EXPECT_EQ(rd8(buffer + 1), 0xCD);

  // 144 + 4 + 9 = 157 characters do fit, so a long directory alone is no reason to refuse.
  game_call<GameFn::loose_file_path>(installation, buffer, guest_text("SHORT.DAT"), -0x41);
  EXPECT_EQ(peek_text(buffer), long_directory + "L41\\SHORT.DAT");
}

// A backslash is added only where one is lacking. An empty path stays empty, as a lone backslash
// would name the root of the drive.
TEST_F(ResourceSet, TheInstallationDirectoryEndsInABackslash) {
  struct Case {
    const char *path, *directory;
  };
  for (const Case& c : {Case{"C:", "C:\\"}, Case{"C:\\GAME", "C:\\GAME\\"},
                        Case{"C:\\GAME\\", "C:\\GAME\\"}, Case{"", ""}}) {
    game_call<GameFn::set_resource_directory>(guest_text(c.path));
    EXPECT_EQ(peek_text(kResourceSet + kSetDirectory), c.directory) << c.path;
  }
  // Of 146 characters 143 are kept, with no room left for a backslash. The check of the stream
  // slots' first byte shows that the long path did not spill into them.
  const std::string full(143, 'X');
  game_call<GameFn::set_resource_directory>(guest_text(full + "YYY"));
  EXPECT_EQ(peek_text(kResourceSet + kSetDirectory), full);
  EXPECT_EQ(rd8(kResourceSet + kSetStreams), 0);
}

// An empty file on disk does not take over the archive's entry of its name, so "EMPTY.DAT" keeps
// its offset of 4000. A subfolder is not a file and gets no entry.
TEST_F(ResourceSet, AScanRegistersTheFolderFilesThatAreNotEmpty) {
  poke_location_formats();
  start_fresh();
  add("EMPTY.DAT", 4000, 64);
  write_file("cd/L21/ONE.DAT", Bytes(10, 1));
  write_file("cd/L21/TWO.BIN", Bytes(2000, 2));
  write_file("cd/L21/EMPTY.DAT", {});
  make_folder("cd/L21/SUB");

  scan("D:\\L21\\", 0x21);

  ASSERT_EQ(entry_count(), 3u);
  EXPECT_EQ(rds32(find("ONE.DAT") + kEntryDataOffset), -0x21);
  EXPECT_EQ(rd32(find("TWO.BIN") + kEntrySizeField), 2000u);
  EXPECT_EQ(rds32(find("EMPTY.DAT") + kEntryDataOffset), 4000);
  EXPECT_EQ(find("SUB"), 0u);

  // A folder that is not there adds nothing.
  scan("D:\\NONE\\", 0x22);
  EXPECT_EQ(entry_count(), 3u);
}

// Fatal errors and prints are compared as raw guest words, so the addresses of the messages and
// formats are checked, not their texts. The three calls give one fatal error each, in the order
// made.
TEST_F(ResourceSet, SetUpFailuresEndTheGame) {
  poke_text(0x4F1390, "%s\n");
  poke_text(0x4F13A6, "%s %d\n");
  EXPECT_THROW(game_call<GameFn::add_directory_files>(0u, 0x20u), GuestProgramExit);
  EXPECT_THROW(game_call<GameFn::resource_exists>(0u), GuestProgramExit);
  {
    // Bound for this block only; the two calls before it fail on their null argument.
    const ScopedGameFunction no_archive(GameFn::zip_open_archive, &game_function<&failing_open>);
    EXPECT_THROW(game_call<GameFn::open_resource_archive>(0x413C73u), GuestProgramExit);
  }
  EXPECT_EQ(g_service_fakes.fatals,
            (std::vector<FatalCall>{
                {1, 0x4F134C, 0xFFFFFFFF}, {1, 0x4F1514, 0xFFFFFFFF}, {0, 0x4F13CA, 0xFFFFFFFF}}));
  EXPECT_EQ(g_service_fakes.prints, (std::vector<std::vector<std::uint32_t>>{
                                        {0x4F1390, 0x4F1376}, {0x4F13A6, 0x4F1394, 177}}));
}

TEST_F(ResourceSet, ResourceExistsTellsWhetherTheSetHoldsTheName) {
  start_fresh();
  add("THERE.DAT");
  // Only the low byte of the result is the answer, so the rest is masked off.
  EXPECT_EQ(game_call<GameFn::resource_exists>(guest_text("there.dat")) & 0xFF, 1u);
  EXPECT_EQ(game_call<GameFn::resource_exists>(guest_text("GONE.DAT")) & 0xFF, 0u);
}

// The order matters because a later scan takes over the entries of an earlier one: the last
// location has the highest rank.
TEST_F(ResourceSet, OpeningScansThe32LocationsInTableOrderAfterTheArchive) {
  poke_location_formats();
  set_directories("D:\\", "C:\\GAME\\");
  poke_text(kArchivePathFormat, "%s%s");
  poke_text(kArchiveName, "DATA.ZIP");
  const ScopedGameFunction opening(GameFn::zip_open_archive,
                                   &game_function<&opening_without_archive>);
  const ScopedGameFunction scans(GameFn::add_directory_files, &game_function<&recording_scan>);

  game_call<GameFn::open_resource_archive>(0x413C73u);

  std::vector<std::pair<std::string, std::uint32_t>> expected;
  for (const LooseFileLocation& location : loose_file_locations()) {
    // Bit 0x40 of the code tells the installation directory from the CD directory.
    const std::string directory = (location.code & 0x40) != 0 ? "C:\\GAME\\" : "D:\\";
    char folder[8];
    std::snprintf(folder, sizeof folder, "L%02X\\", location.code);
    expected.emplace_back(location.scan_format != 0 ? directory + folder : directory,
                          location.code);
  }
  EXPECT_EQ(g_scans, expected);
  // The list above is built from the table itself, so a reordered table would still match it.
  // These three codes pin the order down.
  EXPECT_EQ(g_scans.front().second, 0x21u);
  EXPECT_EQ(g_scans[15].second, 0x41u);
  EXPECT_EQ(g_scans.back().second, 0x40u);
}

// Runs the real opening over real files. The copies differ in length, so the size in an entry
// tells which file won.
TEST_F(ResourceSet, ALooseFileOutranksTheArchiveAndTheInstallationDirectoryOutranksAll) {
  poke_location_formats();
  set_directories("D:\\", "C:\\GAME\\");
  game_call<GameFn::set_resource_directory>(kInstallDirectoryText);
  poke_text(kArchivePathFormat, "%s%s");
  poke_text(kArchiveName, "DATA.ZIP");
  poke_text(0x4F0C91, ".DIR");
  // Opening puts the 'P' in place of the question mark. The length is given explicitly, so exactly
  // these four bytes are written.
  poke_text(0x502CA4, std::string("?K\x01\x02", 4));
  const BuiltArchive built = build_archive(
      {{"ALL.DAT", Bytes(5, 1)}, {"SUBS.DAT", Bytes(6, 2)}, {"ONLY.DAT", Bytes(7, 3)}});
  write_file("cd/DATA.ZIP", built.archive);
  write_file("cd/DATA.DIR", built.directory);
  // ALL.DAT lies everywhere; SUBS.DAT in a CD and an installation subfolder.
  for (const char* folder :
       {"hd/GAME/", "cd/", "hd/GAME/L41/", "hd/GAME/L5A/", "cd/L21/", "cd/L32/"})
    write_file(std::string(folder) + "ALL.DAT", Bytes(11, 4));
  // SUBS.DAT lies under codes 0x32, 0x45 and 0x25. The installation subfolder must win over both
  // CD folders, which leaves offset -0x45 and size 13.
  write_file("cd/L32/SUBS.DAT", Bytes(12, 5));
  write_file("hd/GAME/L45/SUBS.DAT", Bytes(13, 6));
  write_file("cd/L25/SUBS.DAT", Bytes(14, 7));
  const ScopedGameFunction no_callback(GameFn::run_ui_pass_and_flush,
                                       &game_function<&ignore_progress>);

  game_call<GameFn::open_resource_archive>(
      game_function_info(GameFn::run_ui_pass_and_flush).guest_address);

  EXPECT_EQ(rds32(find("ALL.DAT") + kEntryDataOffset), -0x40);
  EXPECT_EQ(rds32(find("SUBS.DAT") + kEntryDataOffset), -0x45);
  EXPECT_EQ(rd32(find("SUBS.DAT") + kEntrySizeField), 13u);
  EXPECT_EQ(rds32(find("ONLY.DAT") + kEntryDataOffset),
            static_cast<std::int32_t>(built.data_offsets[2]));
  // The archive and its directory file lie in the CD directory as well.
  EXPECT_EQ(entry_count(), 5u);
}

// Works on a set that was not opened: the array grows from 0 to 1 for the first file. A file
// missing from the CD directory adds nothing, and HOME.DAT shows that the installation directory
// is not searched here.
TEST_F(ResourceSet, AddingOneFileRegistersItFromTheCdDirectory) {
  set_directories("D:\\", "C:\\GAME\\");
  poke_text(kCdFileFormat, "%s%s");
  poke_location_formats();
  write_file("cd/START.DAT", Bytes(42, 1));
  write_file("hd/GAME/HOME.DAT", Bytes(43, 1));

  game_call<GameFn::add_resource_file>(guest_text("START.DAT"));
  game_call<GameFn::add_resource_file>(guest_text("MISSING.DAT"));
  EXPECT_EQ(entry_count(), 1u);
  EXPECT_EQ(capacity(), 1u);
  EXPECT_EQ(rds32(find("START.DAT") + kEntryDataOffset), -0x20);
  EXPECT_EQ(rd32(find("START.DAT") + kEntrySizeField), 42u);

  // Without a name the set starts afresh with the installation directory's files.
  game_call<GameFn::add_resource_file>(0u);
  // The capacity of 30 and the single entry show that the old contents were dropped: START.DAT is
  // gone and only HOME.DAT is registered.
  EXPECT_EQ(capacity(), 30u);
  EXPECT_EQ(entry_count(), 1u);
  EXPECT_EQ(rds32(find("HOME.DAT") + kEntryDataOffset), -0x40);
}

}  // namespace
