/*
 * Opens archives through their separate directory file and checks the entries, allocations,
 * handles and callbacks that result. A test writes both files with `install`, often damages the
 * directory bytes and writes them again, then calls `open` and reads the set back with `entries`.
 * Freed blocks are recorded in `g_freed`, which lets the failure tests prove that what was taken
 * was given back once. The last fixture adds the wait for an archive that is missing when it is
 * reopened, driven by a game clock that moves only when polled.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/files.h"
#include "game/crt/heap.h"
#include "game/resources/archive_state.h"
#include "game/records/resource_layout.h"
#include "game/resources/zip_archive.h"
#include "game/records/game_clock.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/dos_file_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/resources/resource_test.h"

namespace {

// Each is poked as "?K" and two more bytes; opening an archive writes the 'P' over the question
// mark, and opening without a path leaves it.
constexpr std::uint32_t kSignatureTexts[] = {0x502CA4, 0x502CAC, 0x502CB4};
constexpr std::uint32_t kDirectoryExtension = 0x4F0C91;
constexpr std::uint32_t kDirectorySuffix = 0x4F0C96;
// The records start 20 bytes into the directory file. Each has 46 fixed bytes, followed by name,
// extra field and comment.
constexpr std::uint32_t kDirectoryHeader = 20;
constexpr std::uint32_t kRecordFixed = 46;

std::vector<std::uint32_t> g_callback_counts;
std::vector<std::uint32_t> g_freed;

void record_callback(std::uint32_t records_after) { g_callback_counts.push_back(records_after); }

bool was_freed(std::uint32_t block);

// A block given back a second time is only recorded: the heap would end
// the program.
void recording_free(std::uint32_t block) {
  // Asked before the block is recorded; the other way round each block would look freed already
  // and none would reach the heap.
  const bool again = was_freed(block);
  g_freed.push_back(block);
  if (!again) crt_free(block);
}

// Block 0 does not count as freed, however often it was passed to the free function.
bool was_freed(std::uint32_t block) {
  return block != 0 && std::find(g_freed.begin(), g_freed.end(), block) != g_freed.end();
}

struct Entry {
  std::string name;
  std::uint16_t method;
  std::int32_t data_offset;
  std::uint32_t size, packed_size;
  friend bool operator==(const Entry&, const Entry&) = default;
};

// Writes the low byte first, as the records store their numbers. The four bytes from `at` must
// exist.
void put_le32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Where directory record `index` starts in the directory file.
std::size_t record_offset(const std::vector<ArchiveMember>& members, std::size_t index) {
  // With "FIRST.TXT" as the first member, record 1 starts at 20 + 46 + 9 = 75.
  std::size_t at = kDirectoryHeader;
  for (std::size_t i = 0; i < index; ++i)
    at +=
        kRecordFixed + members[i].name.size() + members[i].extra.size() + members[i].comment.size();
  return at;
}

class ZipArchive : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    g_callback_counts.clear();
    g_freed.clear();
    // After the fixture has bound the library.
    free_ = std::make_unique<ScopedGameFunction>(GameFn::free, &game_function<&recording_free>);
    // The texts are poked afresh for each test, because an opening changes their first byte.
    for (const std::uint32_t text : kSignatureTexts) poke_text(text, std::string("?K\x01\x02", 4));
    poke_text(kDirectoryExtension, ".DIR");
    poke_text(kDirectorySuffix, ".CAT");
  }

  void TearDown() override {
    // Takes the recording free off before the base class removes the bindings beneath it.
    free_.reset();
    ResourceTest::TearDown();
  }

  // The reader takes its callback as a guest address. The function at this address is bound to
  // `record_callback`, so its calls land in `g_callback_counts`.
  static std::uint32_t callback() {
    return game_function_info(GameFn::run_ui_pass_and_flush).guest_address;
  }

  // Writes the archive and its directory file below cd/.
  BuiltArchive install(const std::vector<ArchiveMember>& members,
                       std::string_view archive = "DATA.ZIP",
                       std::string_view directory = "DATA.DIR") {
    // Returned so that a test can take the expected offsets from it, or change the directory bytes
    // and write them again.
    BuiltArchive built = build_archive(members);
    write_file("cd/" + std::string(archive), built.archive);
    write_file("cd/" + std::string(directory), built.directory);
    return built;
  }

  std::uint32_t open(std::string_view path = "D:\\DATA.ZIP") {
    return game_call<GameFn::zip_open_archive>(kResourceSet, guest_text(path), callback());
  }

  static std::vector<Entry> entries() {
    std::vector<Entry> result;
    // Read after the opening, as each one brings a new array.
    const std::uint32_t array = rd32(kResourceSet + kSetEntries);
    for (std::uint32_t i = 0; i < rd32(kResourceSet + kSetCount); ++i) {
      const std::uint32_t entry = array + i * kEntrySize;
      result.push_back({peek_text(entry), rd16(entry + kEntryMethod),
                        rds32(entry + kEntryDataOffset), rd32(entry + kEntrySizeField),
                        rd32(entry + kEntryPackedSize)});
    }
    return result;
  }

  static std::vector<std::string> entry_names() {
    std::vector<std::string> names;
    for (const Entry& entry : entries()) names.push_back(entry.name);
    return names;
  }

  static bool handle_is_open(std::int32_t handle) {
    // Seeks by 0 from the current position, which moves nothing and gives a negative result for a
    // closed handle.
    return static_cast<std::int32_t>(game_call<GameFn::lseek>(handle, 0, 1u)) >= 0;
  }

 private:
  // Bound as soon as the fixture is constructed. The one below is a pointer because it has to wait
  // until `SetUp` has bound the library.
  ScopedGameFunction callback_{GameFn::run_ui_pass_and_flush, &game_function<&record_callback>};
  std::unique_ptr<ScopedGameFunction> free_;
};

// Registration does not judge the method: method 6 is entered like the others, although a stream
// cannot open it.
TEST_F(ZipArchive, RegistersEveryMemberWithItsMethodDataOffsetAndSizes) {
  const std::vector<ArchiveMember> members = {
      {"STORED.TXT", text_like_bytes(700, 1), 0, 6, Bytes(9, 0xEE), Bytes(5, 'c')},
      {"PACKED.BIN", picture_like_bytes(3000, 2), 8},
      {"ODD.DAT", Bytes(40, 7), 6},
  };
  const BuiltArchive built = install(members);

  EXPECT_EQ(open(), kArchiveOpened);

  const std::vector<Entry> expected = {
      {"STORED.TXT", 0, static_cast<std::int32_t>(built.data_offsets[0]), 700, 700},
      {"PACKED.BIN", 8, static_cast<std::int32_t>(built.data_offsets[1]), 3000,
       built.packed_sizes[1]},
      {"ODD.DAT", 6, static_cast<std::int32_t>(built.data_offsets[2]), 40, 40},
  };
  EXPECT_EQ(entries(), expected);
  // The array has room for the 30 entries of a fresh set and the three members.
  EXPECT_EQ(rd32(kResourceSet + kSetCapacity), 33u);
  // The callback is told how many records are still to come, so the last call gets 0.
  EXPECT_EQ(g_callback_counts, (std::vector<std::uint32_t>{2, 1, 0}));
  for (const std::uint32_t text : kSignatureTexts) EXPECT_EQ(rd8(text), 'P');
  EXPECT_EQ(peek_text(kArchivePath), "D:\\DATA.ZIP");
  EXPECT_EQ(rd32(kInputRefillSize), 2048u);
  // The handle left behind is the archive's: the directory file is closed.
  const auto handle = rds32(kArchiveHandle);
  const std::uint32_t first = guest_buffer(4);
  // The word read is the signature of a ZIP local file header, which a directory file does not
  // begin with. It also shows the handle standing at the start of the archive.
  game_call<GameFn::read>(handle, first, 4u);
  EXPECT_EQ(rd32(first), 0x04034B50u);
  // In order: the inflate window, the input buffer of 20480 bytes, and the array of 33 entries of
  // 32 bytes.
  EXPECT_EQ(g_resource_fakes.alloc_sizes, (std::vector<std::uint32_t>{0x8000, 20480, 33 * 32}));
}

TEST_F(ZipArchive, AnEmptyDirectoryRegistersNothingAndNeverCallsTheCallback) {
  install({});
  EXPECT_EQ(open(), kArchiveOpened);
  EXPECT_TRUE(entries().empty());
  EXPECT_EQ(rd32(kResourceSet + kSetCapacity), 30u);
  EXPECT_TRUE(g_callback_counts.empty());
}

TEST_F(ZipArchive, WithoutAPathEmptiesTheHashTableAndGivesAFreshArrayOfThirty) {
  // Puts a false address into a bucket, which would survive if the buckets were not cleared.
  wr32(kResourceSet + 4 * 197, 0x1234);
  EXPECT_EQ(game_call<GameFn::zip_open_archive>(kResourceSet, 0u, 0u), kArchiveOpened);
  EXPECT_EQ(rd32(kResourceSet + 4 * 197), 0u);
  EXPECT_EQ(rd32(kResourceSet + kSetCapacity), 30u);
  EXPECT_EQ(rd32(kResourceSet + kSetCount), 0u);
  // Just the array, 30 * 32 bytes: without an archive neither window nor input buffer is
  // allocated.
  EXPECT_EQ(g_resource_fakes.alloc_sizes, (std::vector<std::uint32_t>{960}));
  EXPECT_EQ(rd8(kSignatureTexts[0]), '?');
}

// A record that fails a check ends the walk, because the place of the next one can no longer be
// relied on. The opening still succeeds.
TEST_F(ZipArchive, ABadRecordEndsTheWalkAndKeepsTheMembersBeforeIt) {
  const std::vector<ArchiveMember> members = {
      {"FIRST.TXT", Bytes(10, 1)}, {"SECOND.TXT", Bytes(10, 2)}, {"THIRD.TXT", Bytes(10, 3)}};
  struct Case {
    const char* what;
    std::size_t field;  // offset in the second record
    std::uint32_t value;
  };
  // The fields count from the record's start, signature included: 20 is the packed size, 24 the
  // full size and 42 the offset of the local header. A negative data offset would mark a loose
  // file, and a size near the top of 32 bits would wrap when rounded up.
  for (const Case& c : {Case{"wrong signature", 0, 0x02014B51},
                        Case{"data beyond the archive's end", 4 + 16, 0x100000},
                        Case{"offset that would read as negative", 4 + 38, 0x80000000},
                        Case{"size too large for a block", 4 + 20, 0xFFFFFFF0}}) {
    // Written anew for each case, so that only one field is wrong at a time.
    BuiltArchive built = install(members);
    put_le32(built.directory, record_offset(members, 1) + c.field, c.value);
    write_file("cd/DATA.DIR", built.directory);
    g_callback_counts.clear();

    EXPECT_EQ(open(), kArchiveOpened) << c.what;
    EXPECT_EQ(entry_names(), std::vector<std::string>{"FIRST.TXT"}) << c.what;
    // The bad record still gets its callback, with 1 to come; the third is not reached.
    EXPECT_EQ(g_callback_counts, (std::vector<std::uint32_t>{2, 1})) << c.what;
  }
}

// Names longer than an entry keeps (20 characters as packaging tools make
// them, 200 cut by the reader to 143) are left out with a log line naming
// them; the records after them read right.
TEST_F(ZipArchive, MembersWithNamesTooLongForAnEntryAreLeftOutAndTheNextRecordsReadRight) {
  std::string long_name;
  for (int i = 0; i < 200; ++i) long_name += static_cast<char>('A' + i % 26);
  // One extra field reaches beyond the buffered block, one comment stays in it.
  const std::vector<ArchiveMember> members = {
      {long_name, Bytes(50, 1), 0, 6, Bytes(5000, 0xAA), {}},
      {"NEXT.TXT", Bytes(60, 2), 0, 6, {}, Bytes(100, 'c')},
      {"TWENTY_CHARACTERS.TX", Bytes(65, 4), 8},
      {"LAST.TXT", Bytes(70, 3)},
  };
  const BuiltArchive built = install(members);

  EXPECT_EQ(open(), kArchiveOpened);

  const std::vector<Entry> expected = {
      {"NEXT.TXT", 0, static_cast<std::int32_t>(built.data_offsets[1]), 60, 60},
      {"LAST.TXT", 0, static_cast<std::int32_t>(built.data_offsets[3]), 70, 70},
  };
  EXPECT_EQ(entries(), expected);
  EXPECT_EQ(log_count("TWENTY_CHARACTERS.TX (20 characters) not registered"), 1u);
  EXPECT_EQ(log_count(long_name.substr(0, 143) + " (200 characters) not registered"), 1u);
  // Left-out records are counted like the others.
  EXPECT_EQ(g_callback_counts, (std::vector<std::uint32_t>{3, 2, 1, 0}));
  // Loads the last member through its entry, which shows that its offset leads to the right bytes
  // in the archive.
  const std::uint32_t block = game_call<GameFn::load_resource>(guest_text("last.txt"), 0u);
  ASSERT_NE(block, 0u);
  EXPECT_EQ(peek_bytes(block, 70), Bytes(70, 3));
}

// The name buffer is used again for each record, so a name of length 0 has to end the text itself.
TEST_F(ZipArchive, ARecordWithAnEmptyNameDoesNotTakeTheNameOfTheRecordBeforeIt) {
  const BuiltArchive built = install({{"FIRST.TXT", Bytes(10, 1)}, {"", Bytes(20, 2)}});

  EXPECT_EQ(open(), kArchiveOpened);

  const std::vector<Entry> expected = {
      {"FIRST.TXT", 0, static_cast<std::int32_t>(built.data_offsets[0]), 10, 10},
      {"", 0, static_cast<std::int32_t>(built.data_offsets[1]), 20, 20},
  };
  EXPECT_EQ(entries(), expected);
}

// A reader that took "no bytes left" after the last trailer for an error would drop this record.
TEST_F(ZipArchive, ALastRecordWhoseTrailerEndsExactlyAtTheEndOfTheFileIsKept) {
  // Directory files of 4096 bytes (the end on a block boundary) and of other
  // sizes; the last record's comment ends each one.
  for (const std::size_t directory_size : {4096, 300, 2100}) {
    const std::size_t first = kRecordFixed + 5;
    // The two records take 51 and 50 bytes without the comment. For 300 bytes the comment is 300 -
    // 20 - 51 - 50 = 179.
    const std::size_t comment = directory_size - kDirectoryHeader - first - kRecordFixed - 4;
    install({{"A.TXT", Bytes(4, 1)}, {"B.TX", Bytes(5, 2), 0, 6, {}, Bytes(comment, 'c')}});
    EXPECT_EQ(open(), kArchiveOpened);
    EXPECT_EQ(entry_names(), (std::vector<std::string>{"A.TXT", "B.TX"})) << directory_size;
  }
}

TEST_F(ZipArchive, ARecordCutOffByTheEndOfTheFileIsNotRegistered) {
  const std::vector<ArchiveMember> members = {{"A.TXT", Bytes(4, 1)},
                                              {"B.TXT", Bytes(5, 2), 0, 6, Bytes(3000, 0xAA), {}}};
  // The last record is 46 + 5 + 3000 bytes long. Cutting 1 shortens the extra field, 3001 and 3004
  // reach into the name, and 3020 leaves only 31 of the fixed bytes.
  for (const std::size_t cut : {1, 3001, 3004, 3020}) {
    BuiltArchive built = install(members);
    built.directory.resize(built.directory.size() - cut);
    write_file("cd/DATA.DIR", built.directory);
    EXPECT_EQ(open(), kArchiveOpened);
    EXPECT_EQ(entry_names(), std::vector<std::string>{"A.TXT"}) << cut;
  }
}

TEST_F(ZipArchive, ACountAboveWhatTheDirectoryFileHoldsIsHeldToIt) {
  BuiltArchive built = install({{"A.TXT", Bytes(4, 1)}, {"B.TXT", Bytes(5, 2)}});
  // Bytes 6 and 7 hold the number of records, which now claims 65535.
  built.directory[6] = 0xFF;
  built.directory[7] = 0xFF;
  write_file("cd/DATA.DIR", built.directory);

  EXPECT_EQ(open(), kArchiveOpened);
  EXPECT_EQ(entry_names(), (std::vector<std::string>{"A.TXT", "B.TXT"}));
  // Two records of 51 bytes give room for two of the smallest records.
  EXPECT_EQ(g_callback_counts, (std::vector<std::uint32_t>{1, 0}));
  EXPECT_EQ(rd32(kResourceSet + kSetCapacity), 32u);
}

// An extension is replaced by the first text, a name without one gets the second appended. In
// "DIR.X\DATA.ZIP" the point of the folder must not be taken for the extension's.
TEST_F(ZipArchive, TheDirectoryFileIsNamedAfterTheArchivesLastExtension) {
  struct Case {
    const char *archive, *path, *directory;
  };
  for (const Case& c :
       {Case{"DATA.ZIP", "D:\\DATA.ZIP", "DATA.DIR"}, Case{"DATA", "D:\\DATA", "DATA.CAT"},
        Case{"DIR.X/DATA.ZIP", "D:\\DIR.X\\DATA.ZIP", "DIR.X/DATA.DIR"}}) {
    install({{"ONE.TXT", Bytes(3, 1)}}, c.archive, c.directory);
    EXPECT_EQ(open(c.path), kArchiveOpened) << c.archive;
    EXPECT_EQ(entry_names(), std::vector<std::string>{"ONE.TXT"}) << c.archive;
  }
}

// Each case stops the opening at a later or different step. Whatever the step, both buffer fields
// must end at 0, the handle at -1, and no file may stay open.
TEST_F(ZipArchive, FailuresGiveTheirCodesAndGiveBackWhatWasTaken) {
  struct Case {
    const char* what;
    const char* path;
    std::uint32_t failing_size;  // 0: every allocation succeeds
    bool remove_directory_file;
    std::uint32_t result;
  };
  make_folder("cd/FOLDER.ZIP");
  // 74 characters: the archive is there, but its path does not fit the
  // 64-byte buffer it is reopened from.
  constexpr const char* kLongPath =
      "D:\\AAAAAAAA\\AAAAAAAA\\AAAAAAAA\\AAAAAAAA\\AAAAAAAA\\AAAAAAAA\\AAAAAAAA\\DATA.ZIP";
  install({{"ONE.TXT", Bytes(3, 1)}},
          "AAAAAAAA/AAAAAAAA/AAAAAAAA/AAAAAAAA/AAAAAAAA/AAAAAAAA/AAAAAAAA/DATA.ZIP",
          "AAAAAAAA/AAAAAAAA/AAAAAAAA/AAAAAAAA/AAAAAAAA/AAAAAAAA/AAAAAAAA/DATA.DIR");
  for (const Case& c : {Case{"missing archive", "D:\\NONE.ZIP", 0, false, kArchiveMissing},
                        Case{"a folder", "D:\\FOLDER.ZIP", 0, false, kArchiveIsFolder},
                        Case{"path too long to reopen", kLongPath, 0, false, kArchiveMissing},
                        Case{"no window", "D:\\DATA.ZIP", 0x8000, false, kArchiveUnavailable},
                        Case{"no input buffer", "D:\\DATA.ZIP", 20480, false, kArchiveUnavailable},
                        Case{"no directory file", "D:\\DATA.ZIP", 0, true, kArchiveUnavailable}}) {
    install({{"ONE.TXT", Bytes(3, 1)}});
    if (c.remove_directory_file) std::filesystem::remove(host("cd/DATA.DIR"));
    // Sets the state of an archive that is not open, so the checks below do not see values from
    // the case before.
    wr32(kArchiveHandle, 0xFFFFFFFF);
    wr32(kInflateWindow, 0);
    wr32(kInputBuffer, 0);
    g_resource_fakes.alloc_fails = [&c](std::uint32_t size) { return size == c.failing_size; };
    const int open_files = rt_dos_open_file_count();

    // Keeps only the blocks of the opening that follows.
    g_resource_fakes.allocated.clear();

    EXPECT_EQ(open(c.path), c.result) << c.what;

    for (const std::uint32_t block : g_resource_fakes.allocated)
      EXPECT_TRUE(was_freed(block)) << c.what;
    EXPECT_EQ(rd32(kInflateWindow), 0u) << c.what;
    EXPECT_EQ(rd32(kInputBuffer), 0u) << c.what;
    EXPECT_EQ(rds32(kArchiveHandle), -1) << c.what;
    EXPECT_EQ(rt_dos_open_file_count(), open_files) << c.what;
  }
}

// The game's shutdown closes the resource set also after the archive failed
// to open (the failure ends the game): it gives back no block twice and
// closes no file that took the number of the archive's handle.
TEST_F(ZipArchive, CloseAfterAFailedOpenGivesBackNothingTwiceAndLeavesOtherFilesOpen) {
  struct Case {
    const char* what;
    const char* path;
    std::uint32_t failing_size;  // 0: every allocation succeeds
  };
  install({{"ONE.TXT", Bytes(3, 1)}});
  for (const Case& c : {Case{"missing archive", "D:\\NONE.ZIP", 0},
                        Case{"no input buffer", "D:\\DATA.ZIP", 20480}}) {
    g_resource_fakes.alloc_fails = [&c](std::uint32_t size) { return size == c.failing_size; };
    g_freed.clear();
    ASSERT_NE(open(c.path), kArchiveOpened) << c.what;
    // Opened after the failure, so it may get the very handle number the archive had. A close that
    // still used the old number would close this file.
    const auto other = static_cast<std::int32_t>(
        game_call<GameFn::open>(guest_text("D:\\DATA.ZIP"), kOpenBinary));
    ASSERT_GE(other, 0) << c.what;

    game_call<GameFn::close_resource_set>();

    std::vector<std::uint32_t> given_back;
    // Block 0 is passed over, since freeing it gives nothing back. Sorting brings equal blocks
    // together, so one pass over neighbours finds a double free.
    for (const std::uint32_t block : g_freed)
      if (block != 0) given_back.push_back(block);
    std::sort(given_back.begin(), given_back.end());
    EXPECT_EQ(std::adjacent_find(given_back.begin(), given_back.end()), given_back.end())
        << c.what;
    EXPECT_TRUE(handle_is_open(other)) << c.what;
    game_call<GameFn::close>(other);
  }
}

TEST_F(ZipArchive, ADirectoryHeaderCutShortFailsWithBothFilesClosed) {
  BuiltArchive built = install({{"ONE.TXT", Bytes(3, 1)}});
  // Twelve of the header's 20 bytes. By this point both buffers are allocated and both files open,
  // so all four have to be given back.
  built.directory.resize(12);
  write_file("cd/DATA.DIR", built.directory);
  const int open_files = rt_dos_open_file_count();
  EXPECT_EQ(open(), kArchiveUnavailable);
  EXPECT_EQ(rt_dos_open_file_count(), open_files);
  ASSERT_EQ(g_resource_fakes.allocated.size(), 2u);  // the window and the input buffer
  for (const std::uint32_t block : g_resource_fakes.allocated) EXPECT_TRUE(was_freed(block));
}

TEST_F(ZipArchive, AnEntryArrayThatCannotBeAllocatedEndsTheGame) {
  install({{"ONE.TXT", Bytes(3, 1)}});
  // One member makes an array of 31 entries, 992 bytes; the window and the input buffer are still
  // allocated.
  g_resource_fakes.alloc_fails = [](std::uint32_t size) { return size == 31 * 32; };
  EXPECT_THROW(open(), GuestProgramExit);
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].code, 1u);
  EXPECT_EQ(peek_text(g_service_fakes.fatals[0].message), "Out of memory");
  ASSERT_EQ(g_service_fakes.prints.size(), 2u);
  EXPECT_EQ(g_service_fakes.prints[0].back(), 31u * 32);
  EXPECT_EQ(peek_text(g_service_fakes.prints[1][1]), "zip_open_archive");
  // The failed allocation gave address 0, and nothing may have been written through it.
  EXPECT_EQ(rd32(0), 0u);
}

TEST_F(ZipArchive, CloseGivesBackTheBuffersAndTheArrayAndClosesTheArchive) {
  install({{"ONE.TXT", Bytes(3, 1)}});
  ASSERT_EQ(open(), kArchiveOpened);
  const std::uint32_t window = rd32(kInflateWindow);
  const std::uint32_t input = rd32(kInputBuffer);
  const std::uint32_t array = rd32(kResourceSet + kSetEntries);
  const auto handle = rds32(kArchiveHandle);

  game_call<GameFn::close_resource_set>();

  EXPECT_FALSE(handle_is_open(handle));
  // Closing the set leaves the old number in the field, unlike `archive_close_handle`, which sets
  // it to -1.
  EXPECT_EQ(rds32(kArchiveHandle), handle);
  EXPECT_EQ(g_freed, (std::vector<std::uint32_t>{window, input, array}));
}

// The reopen wait: each poll moves the game clock on by 16 units; after the
// third wait the archive is back.
struct ReopenWait {
  int polls = 0;
  std::vector<std::int32_t> clock_at_polls;
  std::function<void()> after_polls;
  // While this is 0 the action is not run, because the first poll already counts as 1. That keeps
  // an empty `after_polls` from being called.
  int polls_until_back = 0;
};
ReopenWait g_wait;

void fake_wait_poll() {
  ++g_wait.polls;
  wr32(kGameClock, rd32(kGameClock) + 16);
  if (g_wait.polls == g_wait.polls_until_back) g_wait.after_polls();
  // Raises the flag again, so that it stands set when the wait next looks at it.
  g_poll_flag.store(1);
}

class ArchiveReopen : public ZipArchive {
 protected:
  void SetUp() override {
    ZipArchive::SetUp();
    g_wait = {};
    set_archive_wait_poll(&fake_wait_poll);
    // The reopening takes its path from this text, so a test can wait for an archive that it has
    // not opened before.
    poke_text(kArchivePath, "D:\\DATA.ZIP");
  }
  void TearDown() override {
    // The poll function and the flag outlive the fixture, so both are reset here for the tests
    // that follow.
    set_archive_wait_poll(nullptr);
    g_poll_flag.store(0);
    ZipArchive::TearDown();
  }
};

TEST_F(ArchiveReopen, ClosingSetsTheHandleToMinusOneAndReopeningOpensThePathAgain) {
  install({{"ONE.TXT", Bytes(3, 1)}});
  ASSERT_EQ(open(), kArchiveOpened);
  const auto handle = rds32(kArchiveHandle);

  game_call<GameFn::archive_close_handle>();
  EXPECT_EQ(rds32(kArchiveHandle), -1);
  EXPECT_FALSE(handle_is_open(handle));

  game_call<GameFn::archive_reopen_wait>();
  EXPECT_TRUE(handle_is_open(rds32(kArchiveHandle)));
  // The first attempt succeeds, so there is no waiting at all.
  EXPECT_EQ(g_wait.polls, 0);
}

TEST_F(ArchiveReopen, RetriesEvery192ClockUnitsUntilTheArchiveIsThere) {
  wr32(kGameClock, 1000);
  g_poll_flag.store(1);
  // One wait is 192 units, or 12 polls of 16. The archive appears at poll 36, at the end of the
  // third wait, and the next attempt finds it.
  g_wait.polls_until_back = 3 * 12;
  g_wait.after_polls = [this] { install({{"ONE.TXT", Bytes(3, 1)}}); };

  game_call<GameFn::archive_reopen_wait>();

  EXPECT_EQ(g_wait.polls, 36);
  // The clock moves only in the poll, so 1576 shows that the waiting stopped exactly after three
  // rounds.
  EXPECT_EQ(rd32(kGameClock), 1000u + 3 * 192);
  EXPECT_TRUE(handle_is_open(rds32(kArchiveHandle)));
}

}  // namespace
