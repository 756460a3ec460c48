/*
 * Runs the library's low-level file routines through game_call against real host files, checking
 * what the calls return and what the files hold afterwards. The fixture lays out the same few
 * files before each test, in host folders hd and cd that guest paths reach as drives C: and D:.
 * Its helpers copy paths and text into guest memory and cast results to signed, so that a refusal
 * compares as -1. A test that writes through a handle closes it before it looks at the host's
 * copy.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/files.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/crt/crt_test.h"

namespace {

// Where dos_read puts its bytes. The word for its count lies 0x100 above, so a read of up to 256
// bytes does not reach it.
constexpr std::uint32_t kFileBuffer = 0x40000;
constexpr std::int32_t kFailed = -1;

// C:\KEEP.TXT and the read-only C:\LOCKED.TXT hold data the tests must not
// lose; D:\DISC.TXT is on the CD; C:\SAVE is a folder.
class CrtFileRoutines : public CrtTest {
 protected:
  void SetUp() override {
    CrtTest::SetUp();
    make_file("hd/KEEP.TXT", "keep");
    make_file("hd/LOCKED.TXT", "locked");
    // Replaces the whole permission set, so the write bit goes too; the refusals expected of
    // access for LOCKED.TXT rest on this.
    std::filesystem::permissions(host("hd/LOCKED.TXT"), std::filesystem::perms::owner_read);
    make_file("cd/DISC.TXT", "disc");
    make_folder("hd/SAVE");
  }

  std::int32_t open_file(const char* path, std::uint32_t flags) {
    return static_cast<std::int32_t>(game_call<GameFn::open>(guest_text(path), flags));
  }
  std::int32_t lseek(std::int32_t handle, std::int32_t offset, std::uint32_t origin) {
    return static_cast<std::int32_t>(game_call<GameFn::lseek>(handle, offset, origin));
  }
  // The count is the text's length, so the NUL that ends the guest's copy is not written.
  std::int32_t write_text(std::int32_t handle, const char* text) {
    const std::string bytes(text);
    return static_cast<std::int32_t>(game_call<GameFn::write>(
        handle, guest_text(text), static_cast<std::uint32_t>(bytes.size())));
  }
  void close(std::int32_t handle) { game_call<GameFn::close>(handle); }
};

}  // namespace

TEST_F(CrtFileRoutines, RenameMovesAFileOnlyToAFreeNameOnC) {
  struct Case {
    const char* from;
    const char* to;
    std::int32_t result;
  };
  make_file("hd/OLD.TXT", "old");
  // The cases depend on their order: the first moves OLD.TXT into the folder, and the second and
  // fifth then use SAVE\NEW.TXT as their source, so a refusal has to leave it in place.
  for (const Case& c : {Case{"C:\\OLD.TXT", "C:\\SAVE\\NEW.TXT", 0},
                        Case{"C:\\SAVE\\NEW.TXT", "C:\\KEEP.TXT", kFailed},
                        Case{"C:\\KEEP.TXT", "C:\\KEEP.TXT", kFailed},
                        Case{"C:\\NONE.TXT", "C:\\OTHER.TXT", kFailed},
                        Case{"C:\\SAVE\\NEW.TXT", "D:\\NEW.TXT", kFailed},
                        Case{"D:\\DISC.TXT", "C:\\DISC.TXT", kFailed}}) {
    // Loaded afresh for each case, so that a call that returns with another selector in ES shows
    // up below.
    rt_load_segment(SegmentRegister::es, 0x24);
    EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::rename>(guest_text(c.from),
                                                                  guest_text(c.to))),
              c.result)
        << c.from << " -> " << c.to;
    EXPECT_EQ(g_cpu.es, 0x24u) << "the caller's ES comes back";
  }
  EXPECT_EQ(host_file("hd/SAVE/NEW.TXT"), "old");
  EXPECT_EQ(host_file("hd/KEEP.TXT"), "keep");
  EXPECT_EQ(host_file("cd/DISC.TXT"), "disc");
}

TEST_F(CrtFileRoutines, AccessTellsWhetherAFileExistsAndMayBeWritten) {
  struct Case {
    const char* path;
    std::uint32_t mode;
    std::int32_t result;
  };
  // Mode 2 asks for writing, 4 for reading, 6 for both, and 0 only whether the name exists, which
  // a folder passes too.
  for (const Case& c : {Case{"C:\\KEEP.TXT", 0, 0}, Case{"C:\\KEEP.TXT", 2, 0},
                        Case{"C:\\KEEP.TXT", 6, 0}, Case{"C:\\LOCKED.TXT", 0, 0},
                        Case{"C:\\LOCKED.TXT", 4, 0}, Case{"C:\\LOCKED.TXT", 2, kFailed},
                        Case{"C:\\LOCKED.TXT", 6, kFailed}, Case{"D:\\DISC.TXT", 4, 0},
                        Case{"D:\\DISC.TXT", 2, kFailed}, Case{"C:\\SAVE", 0, 0},
                        Case{"C:\\NONE.TXT", 0, kFailed}, Case{"A:\\KEEP.TXT", 0, kFailed}}) {
    EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::access>(guest_text(c.path), c.mode)),
              c.result)
        << c.path << " mode " << c.mode;
  }
}

TEST_F(CrtFileRoutines, UnlinkRemovesOnlyFilesOnC) {
  struct Case {
    const char* path;
    std::int32_t result;
  };
  make_file("hd/SAVE/GONE.TXT", "gone");
  // The order matters: the lower-case path removes GONE.TXT, which shows that case is ignored, and
  // the same name in capitals then fails because the file is gone.
  for (const Case& c : {Case{"c:\\save\\gone.txt", 0}, Case{"C:\\SAVE\\GONE.TXT", kFailed},
                        Case{"C:\\SAVE", kFailed}, Case{"D:\\DISC.TXT", kFailed},
                        Case{"A:\\KEEP.TXT", kFailed}}) {
    EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::unlink>(guest_text(c.path))), c.result)
        << c.path;
  }
  EXPECT_TRUE(names_in("hd/SAVE").empty());
  EXPECT_EQ(host_file("cd/DISC.TXT"), "disc");
  EXPECT_EQ(host_file("hd/KEEP.TXT"), "keep");
}

TEST_F(CrtFileRoutines, FilelengthGivesTheSizeAndLeavesThePosition) {
  struct Case {
    std::string content;
    std::int32_t position;
  };
  // 70000 and 65537 do not fit in 16 bits: cut to that width they would come back as 4464 and 1.
  for (const Case& c : {Case{"", 0}, Case{"12345", 3}, Case{std::string(70000, 'x'), 65537}}) {
    make_file("hd/SIZED.BIN", c.content);
    const std::int32_t handle = open_file("C:\\SIZED.BIN", kOpenRead);
    // DOS gives a program handles 0 to 4 for its standard devices, so the first file opened gets 5
    // or more.
    ASSERT_GE(handle, 5);
    lseek(handle, c.position, kSeekSet);
    EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::filelength>(handle)),
              static_cast<std::int32_t>(c.content.size()));
    EXPECT_EQ(lseek(handle, 0, kSeekCurrent), c.position);
    close(handle);
  }
  EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::filelength>(40u)), kFailed);
}

TEST_F(CrtFileRoutines, LseekMovesFromEachOriginAndMayPassTheEnd) {
  struct Case {
    std::int32_t offset;
    std::uint32_t origin;
    std::int32_t position;  // kFailed: refused, the position stays at 10
  };
  make_file("hd/SEEK.BIN", std::string(100, 'a'));
  const std::int32_t handle = open_file("C:\\SEEK.BIN", kOpenReadWrite);
  // Each case starts at position 10 of 100 bytes: -3 from there gives 7, and 50 from the end gives
  // 150. An offset of -11 would land at -1 and is refused, as is 3, which is no origin.
  for (const Case& c : {Case{5, kSeekSet, 5}, Case{200, kSeekSet, 200}, Case{-3, kSeekCurrent, 7},
                        Case{20, kSeekCurrent, 30}, Case{-10, kSeekEnd, 90},
                        Case{50, kSeekEnd, 150}, Case{-11, kSeekCurrent, kFailed},
                        Case{-1, kSeekSet, kFailed}, Case{0, 3, kFailed}}) {
    lseek(handle, 10, kSeekSet);
    EXPECT_EQ(lseek(handle, c.offset, c.origin), c.position) << c.offset << " " << c.origin;
    if (c.position == kFailed) {
      EXPECT_EQ(lseek(handle, 0, kSeekCurrent), 10);
    }
  }
  lseek(handle, 102, kSeekSet);
  EXPECT_EQ(write_text(handle, "z"), 1);  // past the end: the gap reads as zeros
  close(handle);
  EXPECT_EQ(host_file("hd/SEEK.BIN"), std::string(100, 'a') + std::string(2, '\0') + "z");
  EXPECT_EQ(lseek(40, 0, kSeekSet), kFailed);
}

TEST_F(CrtFileRoutines, OpenFlagsCreateTruncateAppendAndRefuseAnExistingFileWhenExclusive) {
  struct Case {
    const char* what;
    const char* path;
    std::uint32_t flags;
    bool opens;
    std::string content;  // of the file afterwards, "X" written when it opened for writing
  };
  // kOpenCreate alone keeps an existing file's bytes, so X replaces just the first letter.
  // Truncation on a read-only open lets the open succeed but leaves the content.
  const std::vector<Case> cases = {
      {"read", "C:\\KEEP.TXT", kOpenRead, true, "keep"},
      {"write over the start", "C:\\KEEP.TXT", kOpenWrite, true, "Xeep"},
      {"missing", "C:\\NEW.TXT", kOpenReadWrite, false, ""},
      {"create", "C:\\NEW.TXT", kOpenWrite | kOpenCreate, true, "X"},
      {"create keeps", "C:\\KEEP.TXT", kOpenWrite | kOpenCreate, true, "Xeep"},
      {"exclusive", "C:\\KEEP.TXT", kOpenWrite | kOpenCreate | kOpenExclusive, false, "keep"},
      {"exclusive new", "C:\\NEW.TXT", kOpenWrite | kOpenCreate | kOpenExclusive, true, "X"},
      {"truncate", "C:\\KEEP.TXT", kOpenWrite | kOpenTruncate, true, "X"},
      {"truncate needs write", "C:\\KEEP.TXT", kOpenRead | kOpenTruncate, true, "keep"},
      {"append", "C:\\KEEP.TXT", kOpenReadWrite | kOpenAppend, true, "keepX"},
      {"on the CD", "D:\\DISC.TXT", kOpenWrite | kOpenCreate | kOpenTruncate, false, "disc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Put back for each case, so that none sees what an earlier one wrote or created.
    make_file("hd/KEEP.TXT", "keep");
    std::filesystem::remove(host("hd/NEW.TXT"));
    const std::int32_t handle = open_file(c.path, c.flags);
    EXPECT_EQ(handle >= 0, c.opens);
    if (handle >= 0) {
      // The access mode shares the flags word with the create, truncate and append bits, so the
      // mask isolates it before the comparison.
      if ((c.flags & kOpenAccessMask) != kOpenRead) {
        EXPECT_EQ(write_text(handle, "X"), 1);
      }
      close(handle);
    }
    const std::string path(c.path);
    const std::string relative =
        (path[0] == 'D' ? "cd/" : "hd/") + path.substr(path.rfind('\\') + 1);
    EXPECT_EQ(std::filesystem::exists(host(relative)) ? host_file(relative) : "", c.content);
  }
}

TEST_F(CrtFileRoutines, DosReadStoresTheBytesReadOrAnswersTheDosError) {
  struct Case {
    std::uint32_t count;
    std::uint32_t error;
    std::uint32_t read;  // stored only without an error
  };
  make_file("hd/SIX.TXT", "abcdef");
  const std::int32_t handle = open_file("C:\\SIX.TXT", kOpenRead);
  const std::uint32_t count_word = kFileBuffer + 0x100;
  std::string got;
  // The reads go on from one another: 4 bytes give abcd, 100 get only the remaining ef, and 10 at
  // the end of the file get 0, still without an error.
  for (const Case& c : {Case{4, 0, 4}, Case{100, 0, 2}, Case{10, 0, 0}}) {
    wr32(count_word, 0xAAAAAAAA);
    EXPECT_EQ(game_call<GameFn::dos_read>(handle, kFileBuffer, c.count, count_word), c.error);
    EXPECT_EQ(rd32(count_word), c.read);
    got += peek_string(kFileBuffer, c.read);
  }
  EXPECT_EQ(got, "abcdef");
  close(handle);
  // Filled again to show that a failing read leaves the count alone; 6 is DOS's error for an
  // invalid handle.
  wr32(count_word, 0xAAAAAAAA);
  EXPECT_EQ(game_call<GameFn::dos_read>(handle, kFileBuffer, 4u, count_word), 6u);  // closed
  EXPECT_EQ(rd32(count_word), 0xAAAAAAAAu);
}
