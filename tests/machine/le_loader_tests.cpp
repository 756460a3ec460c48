/*
 * Small LE executables are built from a description, written to a temporary file and loaded, and
 * guest memory and the LeLoadResult are compared with what the headers ask for. build_le_image
 * turns the description into raw bytes, which a test may still alter before load writes them out.
 * Successful loads check placement, zeroing, the page map and fixups, while a table of malformed
 * files checks the refusals. Many tests fill memory with marker values before the load, so that
 * missed zeroing and stray writes show.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "runtime/machine/guest_memory.h"
#include "runtime/machine/le_loader.h"
#include "tests/support/guest_machine_test.h"
#include "tests/support/le_image_builder.h"

namespace {

constexpr std::uint32_t kCodeFlags = kLeObjectReadable | kLeObjectExecutable;
constexpr std::uint32_t kDataFlags = kLeObjectReadable | kLeObjectWritable;

std::vector<std::uint8_t> filled(std::size_t length, std::uint8_t value) {
  return std::vector<std::uint8_t>(length, value);
}

// Bytes that differ from page to page and from offset to offset.
std::vector<std::uint8_t> pattern(std::size_t length, std::uint8_t seed) {
  std::vector<std::uint8_t> bytes(length);
  // The step of 7 repeats only after 256 bytes, and seeds 1 and 2 differ by 37 at each offset, so
  // swapped pages are noticed: seed 1 starts 37, 44, 51 and seed 2 starts 74, 81, 88.
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(seed * 37 + i * 7);
  return bytes;
}

// Gives each test its own file and result. The file is written by load, so a test that does not
// call it has nothing to remove, and TearDown ignores that failure.
class LeLoaderTest : public GuestMachineTest {
 protected:
  void SetUp() override {
    GuestMachineTest::SetUp();
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Names of parameterised tests contain a slash, as in
    // FindsTheLeHeaderAndItsDataPages/StubAtTheStart, which would be taken for a directory.
    std::replace(name.begin(), name.end(), '/', '_');
    // The process id keeps test processes that run at the same time from sharing a file.
    path_ = ::testing::TempDir() + "merix_le_" + name + "_" + std::to_string(getpid()) + ".ovl";
  }
  void TearDown() override {
    std::remove(path_.c_str());
    GuestMachineTest::TearDown();
  }

  LeLoadStatus load(const LeImage& image) {
    image.write(path_);
    return rt_load_le_image(path_, result_);
  }
  LeLoadStatus load(const LeExecutable& executable) { return load(build_le_image(executable)); }

  // Kept across the call so that a refused load can be shown to leave it unchanged.
  LeLoadResult result_;

 private:
  std::string path_;
};

TEST_F(LeLoaderTest, PlacesObjectsByTheirRelocationBaseAndReportsEntryAndStack) {
  LeExecutable exe;
  // Low bases move up by 0x400000: 0x10000 becomes 0x410000, while 0x400000 stays. The video base
  // 0xA0000 stays only for the object without pages; the one with a page goes to 0x4A0000.
  exe.objects = {
      {.virtual_size = 0x1800, .relocation_base = 0x10000, .flags = kCodeFlags,
       .pages = {{.bytes = pattern(0x1000, 1)}, {.bytes = pattern(0x1000, 2)}}},
      {.virtual_size = 0x3000, .relocation_base = 0x400000, .flags = kDataFlags,
       .pages = {{.bytes = pattern(0x1000, 3)}}},
      // The video memory: described by the table, never written.
      {.virtual_size = 0x20000, .relocation_base = 0xA0000, .flags = kDataFlags},
      // At the video address but with pages: an ordinary object.
      {.virtual_size = 0x100, .relocation_base = 0xA0000, .flags = kDataFlags,
       .pages = {{.bytes = pattern(0x1000, 4)}}},
  };
  exe.eip_object = 1;
  exe.eip = 0x123;
  exe.esp_object = 2;
  exe.esp = 0x3000;
  // A marker at the video address, which the load must neither clear nor overwrite.
  wr32(0xA0000, 0x5A5A5A5A);

  ASSERT_EQ(load(exe), LeLoadStatus::ok);

  EXPECT_EQ(result_.entry, 0x410123u);
  // One past the end of the second object, 0x400000 + 0x3000, because a stack grows downward from
  // its initial pointer.
  EXPECT_EQ(result_.stack, 0x403000u);
  EXPECT_EQ(result_.object_count, 4u);
  const std::array<std::uint32_t, 8> bases = {0x410000, 0x400000, 0xA0000, 0x4A0000, 0, 0, 0, 0};
  // Sizes are rounded up to whole pages: 0x1800 becomes 0x2000 and 0x100 becomes 0x1000. Slots
  // past the last object are 0.
  const std::array<std::uint32_t, 8> sizes = {0x2000, 0x3000, 0x20000, 0x1000, 0, 0, 0, 0};
  EXPECT_EQ(result_.bases, bases);
  EXPECT_EQ(result_.sizes, sizes);
  EXPECT_EQ(peek_bytes(0x410000, 0x1000), pattern(0x1000, 1));
  EXPECT_EQ(peek_bytes(0x411000, 0x1000), pattern(0x1000, 2));
  EXPECT_EQ(peek_bytes(0x400000, 0x1000), pattern(0x1000, 3));
  EXPECT_EQ(peek_bytes(0x4A0000, 0x1000), pattern(0x1000, 4));
  EXPECT_EQ(rd32(0xA0000), 0x5A5A5A5Au);
  EXPECT_EQ(log_text(), "");
}

TEST_F(LeLoaderTest, ZeroesObjectsAndCopiesTheModulesLastPageShort) {
  LeExecutable exe;
  exe.objects = {
      {.virtual_size = 0x3000, .relocation_base = 0x400000, .flags = kDataFlags,
       .pages = {{.bytes = pattern(0x1000, 1)}}},
      {.virtual_size = 0x2000, .relocation_base = 0x410000, .flags = kDataFlags,
       .pages = {{.bytes = pattern(0x1000, 2)}, {.bytes = pattern(0x123, 3)}}},
  };
  // Old contents are made nonzero, so the zero checks below prove that the loader clears both the
  // pages without data and the tail after the short page's 0x123 bytes.
  poke_bytes(0x400000, filled(0x3000, 0xFF));
  poke_bytes(0x410000, filled(0x2000, 0xFF));

  ASSERT_EQ(load(exe), LeLoadStatus::ok);

  EXPECT_EQ(peek_bytes(0x400000, 0x1000), pattern(0x1000, 1));
  EXPECT_EQ(peek_bytes(0x401000, 0x2000), filled(0x2000, 0));
  EXPECT_EQ(peek_bytes(0x411000, 0x123), pattern(0x123, 3));
  EXPECT_EQ(peek_bytes(0x411123, 0x1000 - 0x123), filled(0x1000 - 0x123, 0));
}

// The room of a large object is zeroed without being touched: loading it
// costs no host memory beyond its data.
TEST_F(LeLoaderTest, ZeroesALargeObjectWithoutTouchingItsRoom) {
  LeExecutable exe;
  exe.objects = {{.virtual_size = 0xE0000000, .relocation_base = 0x10000000, .flags = kDataFlags,
                  .pages = {{.bytes = pattern(0x1000, 1)}}}};
  // Dirties the room right behind the data page, in the middle and in its last 256 bytes, which
  // end at 0xF0000000.
  for (std::uint32_t address : {0x10001000u, 0x80000000u, 0xEFFFFF00u})
    poke_bytes(address, filled(0x100, 0xFF));
  rusage before{};
  getrusage(RUSAGE_SELF, &before);

  ASSERT_EQ(load(exe), LeLoadStatus::ok);

  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  // ru_maxrss is a peak, so memory touched during the load counts even if it was given back.
  // Writing zeros through the room would add about 3.5 GB against the 64 MB allowed.
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024);  // kilobytes
  EXPECT_EQ(result_.sizes[0], 0xE0000000u);
  EXPECT_EQ(peek_bytes(0x10000000, 0x1000), pattern(0x1000, 1));
  for (std::uint32_t address : {0x10001000u, 0x80000000u, 0xEFFFFF00u})
    EXPECT_EQ(peek_bytes(address, 0x100), filled(0x100, 0)) << std::hex << address;
}

TEST_F(LeLoaderTest, TakesEachPageFromThePageMap) {
  LeExecutable exe;
  exe.objects = {{.virtual_size = 0x2000, .relocation_base = 0x10000, .flags = kDataFlags,
                  .pages = {{.bytes = pattern(0x1000, 1)}, {.bytes = pattern(0x1000, 2)}}}};
  LeImage image = build_le_image(exe);
  // Map entries are four bytes with the low byte of the page number third, so offsets 2 and 6 swap
  // the two pages.
  image.put8(image.page_map + 2, 2);  // index 1 holds page 2
  image.put8(image.page_map + 6, 1);  // index 2 holds page 1

  ASSERT_EQ(load(image), LeLoadStatus::ok);

  EXPECT_EQ(peek_bytes(0x410000, 0x1000), pattern(0x1000, 2));
  EXPECT_EQ(peek_bytes(0x411000, 0x1000), pattern(0x1000, 1));
}

TEST_F(LeLoaderTest, PlacesOnlyTheFirstSevenObjects) {
  LeExecutable exe;
  for (std::uint32_t i = 0; i < 9; ++i)
    exe.objects.push_back({.virtual_size = 0x1000, .relocation_base = 0x500000 + 0x10000 * i,
                           .flags = kDataFlags, .pages = {{.bytes = filled(0x1000, 0x77)}}});
  // Markers at the bases of the eighth and ninth objects, which are counted in object_count but
  // not placed.
  wr32(0x570000, 0x12345678);
  wr32(0x580000, 0x9ABCDEF0);

  ASSERT_EQ(load(exe), LeLoadStatus::ok);

  EXPECT_EQ(result_.object_count, 9u);
  EXPECT_EQ(result_.bases[6], 0x560000u);
  EXPECT_EQ(rd32(0x560000), 0x77777777u);
  EXPECT_EQ(result_.bases[7], 0u);
  EXPECT_EQ(result_.sizes[7], 0u);
  EXPECT_EQ(rd32(0x570000), 0x12345678u);
  EXPECT_EQ(rd32(0x580000), 0x9ABCDEF0u);
}

TEST_F(LeLoaderTest, AcceptsAnObjectThatEndsAtTheTopOfGuestMemory) {
  LeExecutable exe;
  exe.objects = {
      {.virtual_size = 0x1000, .relocation_base = 0xFFFFF000, .flags = kDataFlags,
       .pages = {{.bytes = pattern(0x1000, 1),
                  .fixups = {{.type = 7, .sources = {0xFFC}, .object = 1, .target_offset = 0x40}}}}},
  };
  // 0xFFFFF000 + 0x1000 is exactly 4 GB, which is allowed and leaves the stack pointer as 0. The
  // fixup at 0xFFC fills the last four bytes of guest memory.
  exe.esp = 0x1000;

  ASSERT_EQ(load(exe), LeLoadStatus::ok);

  EXPECT_EQ(result_.bases[0], 0xFFFFF000u);
  EXPECT_EQ(result_.stack, 0u);  // the top of the 32-bit space
  EXPECT_EQ(peek_bytes(0xFFFFF000, 0xFFC), pattern(0xFFC, 1));
  EXPECT_EQ(rd32(0xFFFFFFFC), 0xFFFFF040u);
}

// Every fixup type, written over code bytes of 0xCC so that stray writes show.
struct FixupCase {
  unsigned page;  // 0 or 1 of the code object at 0x410000
  LeFixup fixup;
  // Guest addresses with the bytes expected there, low byte first; an empty list means that the
  // fixup changes nothing.
  std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> writes;
};

TEST_F(LeLoaderTest, AppliesFixupsOfEveryType) {
  // Type 8 stores the distance from the end of its four-byte field, so offset 0x100 of page 1
  // gives 0x410000 - 0x411104 = 0xFFFFEEFC. Type 7 stores a full address and type 5 a 16-bit
  // offset. Type 2 stores a selector, 0x10 for the code object and 0x18 for the data object; 3 and
  // 6 store a 16-bit or 32-bit offset followed by that selector. Source -2 on page 1 means
  // 0x410FFE. Type 4 names object 9, which is not declared, yet the load succeeds because the
  // fixup is skipped.
  const std::vector<FixupCase> cases = {
      // Self-relative: 0x410100 - (0x410010 + 4).
      {0, {.type = 8, .sources = {0x10}, .object = 1, .target_offset = 0x100},
       {{0x410010, {0xEC, 0x00, 0x00, 0x00}}}},
      {1, {.type = 8, .sources = {0x100}, .object = 1, .target_offset = 0},
       {{0x411100, {0xFC, 0xEE, 0xFF, 0xFF}}}},
      {0, {.type = 7, .sources = {0x20}, .object = 2, .target_offset = 0x0123},
       {{0x410020, {0x23, 0x01, 0x42, 0x00}}}},
      {0, {.type = 7, .sources = {0x30}, .object = 2, .target_offset = 0x12345,
           .object16 = true, .offset32 = true},
       {{0x410030, {0x45, 0x23, 0x43, 0x00}}}},
      {0, {.type = 2, .sources = {0x40}, .object = 1}, {{0x410040, {0x10, 0x00}}}},
      {0, {.type = 2, .sources = {0x44}, .object = 2}, {{0x410044, {0x18, 0x00}}}},
      {0, {.type = 3, .sources = {0x50}, .object = 2, .target_offset = 0x0456},
       {{0x410050, {0x56, 0x04, 0x18, 0x00}}}},
      {0, {.type = 5, .sources = {0x60}, .object = 1, .target_offset = 0x0789},
       {{0x410060, {0x89, 0x07}}}},
      {0, {.type = 6, .sources = {0x70}, .object = 1, .target_offset = 0x0ABC},
       {{0x410070, {0xBC, 0x0A, 0x41, 0x00, 0x10, 0x00}}}},
      {0, {.type = 7, .sources = {0x80, 0x90, 0xA0}, .source_list = true, .object = 2},
       {{0x410080, {0x00, 0x00, 0x42, 0x00}},
        {0x410090, {0x00, 0x00, 0x42, 0x00}},
        {0x4100A0, {0x00, 0x00, 0x42, 0x00}}}},
      {0, {.type = 7, .sources = {}, .source_list = true, .object = 2}, {}},
      // Crosses back into the first page.
      {1, {.type = 7, .sources = {-2}, .object = 2, .target_offset = 0x10},
       {{0x410FFE, {0x10, 0x00, 0x42, 0x00}}}},
      // Not applied: logged once per source.
      {0, {.type = 4, .sources = {0xB0, 0xB2}, .source_list = true, .object = 9,
           .target_offset = 0xFFFF}, {}},
  };
  LeExecutable exe;
  exe.objects = {
      {.virtual_size = 0x2000, .relocation_base = 0x10000, .flags = kCodeFlags,
       .pages = {{.bytes = filled(0x1000, 0xCC)}, {.bytes = filled(0x1000, 0xCC)}}},
      {.virtual_size = 0x1000, .relocation_base = 0x20000, .flags = kDataFlags,
       .pages = {{.bytes = pattern(0x1000, 5)}}},
  };
  // Starts as the unfixed code and takes each case's writes, so one load checks all cases and the
  // comparison also covers the bytes between them.
  std::vector<std::uint8_t> expected = filled(0x2000, 0xCC);
  for (const FixupCase& c : cases) {
    exe.objects[0].pages[c.page].fixups.push_back(c.fixup);
    for (const auto& [address, bytes] : c.writes)
      std::copy(bytes.begin(), bytes.end(), expected.begin() + (address - 0x410000));
  }

  ASSERT_EQ(load(exe), LeLoadStatus::ok);

  EXPECT_EQ(peek_bytes(0x410000, 0x2000), expected);
  EXPECT_EQ(peek_bytes(0x420000, 0x1000), pattern(0x1000, 5));
  EXPECT_EQ(log_text(), "le: fixup type 4 ignored\nle: fixup type 4 ignored\n");
}

// The chain of headers in front of the LE header.
struct HeaderChain {
  const char* name;
  std::vector<LeLeadingHeader> headers;
};

void PrintTo(const HeaderChain& chain, std::ostream* out) { *out << chain.name; }

class LeHeaderChainTest : public LeLoaderTest,
                          public ::testing::WithParamInterface<HeaderChain> {};

TEST_P(LeHeaderChainTest, FindsTheLeHeaderAndItsDataPages) {
  LeExecutable exe;
  exe.objects = {{.virtual_size = 0x1000, .relocation_base = 0x10000, .flags = kCodeFlags,
                  .pages = {{.bytes = pattern(0x1000, 9)}}}};
  exe.eip = 0x44;
  exe.leading_headers = GetParam().headers;

  ASSERT_EQ(load(exe), LeLoadStatus::ok);

  EXPECT_EQ(result_.entry, 0x410044u);
  EXPECT_EQ(peek_bytes(0x410000, 0x1000), pattern(0x1000, 9));
}

using Kind = LeLeadingHeader::Kind;
// An image of 0x2C0 bytes needs two 512-byte pages with 0xC0 bytes in the last, while 0x400 fills
// two whole ones. Fifteen images put the stub sixteenth, where it must still be found;
// SixteenHeadersWithoutLe tests the other side of that limit.
const HeaderChain kHeaderChains[] = {
    {"StubAtTheStart", {}},
    {"MzImageOfWholePages", {{Kind::mz_image, 0x400}}},
    {"MzImageWithAShortLastPage", {{Kind::mz_image, 0x2C0}}},
    {"MzImageThenBoundExtender", {{Kind::mz_image, 0x2C0}, {Kind::bound_extender, 0x100}}},
    {"StubIsTheSixteenthHeader", std::vector<LeLeadingHeader>(15, {Kind::mz_image, 0x40})},
};

// The names become suffixes of the test names, so each must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Chains, LeHeaderChainTest, ::testing::ValuesIn(kHeaderChains),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(LeLoaderTest, TellsAMissingFileFromOneThatCannotBeRead) {
  EXPECT_EQ(rt_load_le_image(::testing::TempDir() + "merix_le_no_such_file.ovl", result_),
            LeLoadStatus::missing);
  // A directory can be opened but not read, which gives EISDIR; the error number is kept in
  // result_.
  EXPECT_EQ(rt_load_le_image(::testing::TempDir(), result_), LeLoadStatus::unreadable);
  EXPECT_EQ(result_.read_error, EISDIR);
}

// A small valid executable, then one change that makes it unusable, and the
// refusal that the change earns.
struct Malformed {
  const char* name;
  // Alters the description before building, so the builder lays out the whole file around the
  // change.
  std::function<void(LeExecutable&)> describe;
  // Alters the finished bytes, for contradictions or cuts; null when the description alone does
  // the harm.
  std::function<void(LeImage&)> damage;
  LeLoadStatus refusal;
};

// Sits close to the limits, so that small changes cross them: the stack offset 0x1000 equals its
// object's size, and the last data page is only 0x800 bytes long.
LeExecutable valid_executable() {
  LeExecutable exe;
  exe.objects = {
      {.virtual_size = 0x2000, .relocation_base = 0x10000, .flags = kCodeFlags,
       .pages = {{.bytes = filled(0x1000, 0x90),
                  .fixups = {{.type = 7, .sources = {0x10}, .object = 2, .target_offset = 0x20}}},
                 {.bytes = filled(0x1000, 0x90)}}},
      {.virtual_size = 0x1000, .relocation_base = 0x20000, .flags = kDataFlags,
       .pages = {{.bytes = filled(0x800, 0x11)}}},
  };
  exe.eip = 0x10;
  exe.esp_object = 2;
  exe.esp = 0x1000;
  return exe;
}

// The reference goes stale when the objects are resized, so it must be taken after such a change.
LeFixup& first_fixup(LeExecutable& exe) { return exe.objects[0].pages[0].fixups[0]; }

void PrintTo(const Malformed& file, std::ostream* out) { *out << file.name; }

class LeMalformedTest : public LeLoaderTest, public ::testing::WithParamInterface<Malformed> {};

TEST_P(LeMalformedTest, IsRefusedBeforeAnythingIsWritten) {
  LeExecutable exe = valid_executable();
  if (GetParam().describe) GetParam().describe(exe);
  LeImage image = build_le_image(exe);
  // Calling an empty std::function would throw, so entries without a damage step are passed over.
  if (GetParam().damage) GetParam().damage(image);
  // Both markers sit where the two objects would be placed. They survive only if the checks, even
  // those on fixups, entry and stack, come before the first zeroing or copying.
  wr32(0x410000, 0xDEADBEEF);
  wr32(0x420000, 0xFEEDF00D);
  result_.entry = 0x5EE;

  EXPECT_EQ(load(image), GetParam().refusal);

  EXPECT_EQ(rd32(0x410000), 0xDEADBEEFu);
  EXPECT_EQ(rd32(0x420000), 0xFEEDF00Du);
  EXPECT_EQ(result_.entry, 0x5EEu);
  EXPECT_EQ(log_text(), "");
}

void no_change(LeExecutable&) {}

// A DOS program of one 512-byte page with no new-format header: the walk
// leaves the file exactly at its end.
void make_plain_dos_program(LeImage& image) {
  image.bytes.assign(512, 0x90);
  image.put16(0, 0x5A4D);
  // A last-page count of 0 means a full page, so one page gives an image of 512 bytes, the length
  // of the file.
  image.put16(2, 0);
  image.put16(4, 1);
  image.put32(0x3C, 0);
}

void cut_at(LeImage& image, std::uint32_t size) { image.bytes.resize(size); }

constexpr LeLoadStatus kForeign = LeLoadStatus::foreign;
constexpr LeLoadStatus kTruncated = LeLoadStatus::truncated;
constexpr LeLoadStatus kDamaged = LeLoadStatus::damaged;

// Several entries miss a limit by the smallest step: a stack offset of 0x1001 is refused where
// 0x1000 passes, and an entry point of 0x2000 is refused because, unlike the stack, it must lie
// inside its object. The six bytes of the type 6 fixup at 0xFFC end at 0x1002, two past the
// object. Offsets near 4 GB test sums that could wrap back into range in 32 bits.
const Malformed kMalformed[] = {
    // Not an LE executable at all.
    {"UnknownSignature", no_change, [](LeImage& i) { i.put16(0, 0x4D5A); }, kForeign},
    {"TextFile", no_change,
     [](LeImage& i) {
       const std::string text = "[Velmora]\r\nAudio=SB16\r\n";
       i.bytes.assign(text.begin(), text.end());
     },
     kForeign},
    {"PlainDosProgram", no_change, make_plain_dos_program, kForeign},
    {"DosProgramWithDataBehind", no_change,
     [](LeImage& i) {
       make_plain_dos_program(i);
       // The bytes behind the image are 0x41, so the walk meets a signature there that it does not
       // know.
       i.bytes.resize(0x300, 0x41);
     },
     kForeign},
    {"SixteenHeadersWithoutLe",
     [](LeExecutable& e) { e.leading_headers.assign(16, {Kind::mz_image, 0x40}); }, nullptr,
     kForeign},
    {"StubPointingPastTheFile", no_change, [](LeImage& i) { i.put32(0x3C, 0xFFFFFFFF); },
     kForeign},
    {"MzImageOfNoSize", [](LeExecutable& e) { e.leading_headers = {{Kind::mz_image, 0x200}}; },
     [](LeImage& i) { i.put32(2, 0); }, kForeign},
    // Cut short: the file ends before what its headers describe.
    {"EmptyFile", no_change, [](LeImage& i) { i.bytes.clear(); }, LeLoadStatus::empty},
    {"CutInsideTheStub", no_change, [](LeImage& i) { cut_at(i, 0x20); }, kTruncated},
    {"CutInsideALeadingImage",
     [](LeExecutable& e) { e.leading_headers = {{Kind::mz_image, 0x400}}; },
     [](LeImage& i) { cut_at(i, 0x200); }, kTruncated},
    {"ShortLeHeader", no_change, [](LeImage& i) { cut_at(i, i.le_header + 0x80); }, kTruncated},
    {"CutInsideTheObjectTable", no_change, [](LeImage& i) { cut_at(i, i.object_table + 30); },
     kTruncated},
    {"CutInsideTheFixupRecords", no_change, [](LeImage& i) { cut_at(i, i.fixup_records + 1); },
     kTruncated},
    {"CutBeforeTheDataPages", no_change, [](LeImage& i) { cut_at(i, i.data_pages); }, kTruncated},
    {"CutInsideAPage", no_change, [](LeImage& i) { cut_at(i, i.data_pages + 0x1800); },
     kTruncated},
    {"ShortLastPage", no_change, [](LeImage& i) { i.bytes.pop_back(); }, kTruncated},
    {"BoundHeaderPointingPastTheFile",
     [](LeExecutable& e) { e.leading_headers = {{Kind::bound_extender, 0x80}}; },
     [](LeImage& i) { i.put32(0x1C, 0x10000000); }, kTruncated},
    {"ObjectTableOutsideTheFile", no_change,
     [](LeImage& i) { i.put32(i.le_header + 0x40, 0xFFFFFF00); }, kTruncated},
    {"ObjectCountBeyondTheFile", no_change,  // 24 times the count wraps to 8 in 32 bits
     [](LeImage& i) { i.put32(i.le_header + 0x44, 0x0AAAAAAB); }, kTruncated},
    {"PageMapOutsideTheFile", no_change,
     [](LeImage& i) { i.put32(i.le_header + 0x48, 0xFFFFFF00); }, kTruncated},
    {"PageNumberPastTheFile", no_change, [](LeImage& i) { i.put8(i.page_map, 0x10); },
     kTruncated},
    {"DataPagesOutsideTheFile", no_change,
     [](LeImage& i) { i.put32(i.le_header + 0x80, 0xFFFFFFF0); }, kTruncated},
    {"FixupPageTableOutsideTheFile", no_change,  // wraps to inside the file in 32 bits
     [](LeImage& i) { i.put32(i.le_header + 0x68, 0xFFFFFFF0); }, kTruncated},
    {"FixupRecordsOutsideTheFile", no_change,
     [](LeImage& i) { i.put32(i.le_header + 0x6C, 0x7FFFFFFF); }, kTruncated},
    // Damaged: headers that contradict one another or the guest address space.
    {"FirstPageIndexZero", no_change, [](LeImage& i) { i.put32(i.object_table + 12, 0); },
     kDamaged},
    {"PageNumberZero", no_change, [](LeImage& i) { i.put8(i.page_map + 2, 0); }, kDamaged},
    {"PageSizeZero", no_change, [](LeImage& i) { i.put32(i.le_header + 0x28, 0); }, kDamaged},
    {"LastPageLongerThanAPage", no_change,
     [](LeImage& i) { i.put32(i.le_header + 0x2C, 0x1001); }, kDamaged},
    {"FixupRangeEndingBeforeItStarts", no_change,
     [](LeImage& i) { i.put32(i.fixup_page_table, 0xFFFF); }, kDamaged},
    {"FixupRecordCutByItsRange", no_change, [](LeImage& i) { i.put32(i.fixup_page_table + 4, 3); },
     kDamaged},
    {"FixupObjectZero", [](LeExecutable& e) { first_fixup(e).object = 0; }, nullptr, kDamaged},
    {"FixupObjectNotDeclared", [](LeExecutable& e) { first_fixup(e).object = 3; }, nullptr,
     kDamaged},
    {"FixupObjectNotPlaced",
     [](LeExecutable& e) {
       // Object 8 is declared but lies past the seven that are placed. The fixup is fetched after
       // the resize, which may move the objects.
       e.objects.resize(8, {.virtual_size = 0x1000, .relocation_base = 0x600000});
       first_fixup(e).object = 8;
       first_fixup(e).object16 = true;
     },
     nullptr, kDamaged},
    {"FixupSourceBeforeItsObject", [](LeExecutable& e) { first_fixup(e).sources = {-1}; }, nullptr,
     kDamaged},
    {"FixupPassingItsObjectsEnd",
     [](LeExecutable& e) { e.objects[0].pages[1].fixups = {{.type = 6, .sources = {0xFFC}}}; },
     nullptr, kDamaged},
    {"EntryObjectNotDeclared", [](LeExecutable& e) { e.eip_object = 3; }, nullptr, kDamaged},
    {"EntryOutsideItsObject", [](LeExecutable& e) { e.eip = 0x2000; }, nullptr, kDamaged},
    {"StackObjectZero", [](LeExecutable& e) { e.esp_object = 0; }, nullptr, kDamaged},
    {"StackPastItsObject", [](LeExecutable& e) { e.esp = 0x1001; }, nullptr, kDamaged},
    {"ObjectPassingFourGigabytes",
     [](LeExecutable& e) { e.objects[1].relocation_base = 0xFFFFF800; }, nullptr, kDamaged},
    {"ObjectSizePassingFourGigabytes",
     [](LeExecutable& e) { e.objects[1].virtual_size = 0xFFFFFFFF; }, nullptr, kDamaged},
    {"VideoObjectPassingFourGigabytes",
     [](LeExecutable& e) {
       // An object at the video address without pages is not written, yet its range is still
       // checked: 0xA0000 + 0xFFFFFFFF passes 4 GB.
       e.objects.push_back({.virtual_size = 0xFFFFFFFF, .relocation_base = 0xA0000});
     },
     nullptr, kDamaged},
};

INSTANTIATE_TEST_SUITE_P(Files, LeMalformedTest, ::testing::ValuesIn(kMalformed),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
