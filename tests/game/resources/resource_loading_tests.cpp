/*
 * Tests loading whole resources by name, from loose files or from members of a zip archive, into a
 * block of guest memory. Each test builds its archive and loose files first, then calls the game
 * functions and compares the guest bytes with the source bytes. A failed load gives 0 and leaves
 * the size untouched, while releasing block 0 ends the game. The archive stays open between loads
 * and is shared with open streams, so several tests check that one file is left open, and two read
 * a stream from the sound service in the middle of an extraction.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/resources/archive_state.h"
#include "game/records/resource_layout.h"
#include "runtime/machine/dos_file_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/resources/inflate_member.h"
#include "tests/game/resources/resource_test.h"

namespace {

class ResourceLoading : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    use_loose_file_paths();
    // Members packed with method 8 are inflated with these tables, so they must be in guest memory
    // before the first load.
    poke_inflate_tables();
  }

  // The block `load_resource` gives for `name`, and the size it stores.
  std::uint32_t load(std::string_view name) {
    // A marker no test resource has as its size: finding it unchanged after a load shows that no
    // size was stored.
    wr32(size_address_, 0xDEADBEEF);
    return game_call<GameFn::load_resource>(guest_text(name), size_address_);
  }
  std::uint32_t loaded_size() const { return rd32(size_address_); }
  void expect_streaming_during_extraction(std::uint16_t method);

 private:
  const std::uint32_t size_address_ = guest_buffer(4);
};

}  // namespace

// Covers four sources: a file on the CD, an installed file, a stored member and a deflated member.
// Each is asked for in a different case from the one it was registered with, except for the
// extension of PACKED.TXT.
TEST_F(ResourceLoading, LoadsLooseFilesAndArchiveMembersByNameWithoutRegardToCase) {
  const Bytes cd_file = text_like_bytes(700, 1);
  const Bytes installed_file = picture_like_bytes(900, 2);
  const Bytes stored = text_like_bytes(30000, 3);
  const Bytes deflated = text_like_bytes(50000, 4);
  install_archive({{"STORED.TXT", stored, 0}, {"PACKED.TXT", deflated, 8}});
  add_loose_file("cd/CDFILE.DAT", "CDFILE.DAT", 0x20, cd_file);
  add_loose_file("hd/GAME/INSTALL.PIC", "INSTALL.PIC", 0x40, installed_file);

  const struct {
    const char* asked;
    const Bytes& expected;
  } cases[] = {{"cdfile.dat", cd_file},
               {"Install.Pic", installed_file},
               {"stored.txt", stored},
               {"Packed.TXT", deflated}};
  for (const auto& c : cases) {
    const std::uint32_t block = load(c.asked);
    ASSERT_NE(block, 0u) << c.asked;
    EXPECT_EQ(loaded_size(), c.expected.size()) << c.asked;
    EXPECT_EQ(peek_bytes(block, c.expected.size()), c.expected) << c.asked;
    // The name behind the data is spelled as the caller asked for it, not as registered: the 700
    // bytes of CDFILE.DAT are followed by "cdfile.dat".
    EXPECT_EQ(peek_text(block + static_cast<std::uint32_t>(c.expected.size())), c.asked);
  }
  EXPECT_EQ(rt_dos_open_file_count(), 1) << "only the archive stays open";
}

TEST_F(ResourceLoading, ALooseFileTakesThePlaceOfTheArchiveMemberOfItsName) {
  install_archive({{"PALETTE.PAL", Bytes(768, 0x11), 0}});
  // The lengths differ as well as the bytes, 300 against 768, so a size taken from the archive
  // entry would show up.
  const Bytes replacement(300, 0x22);
  add_loose_file("hd/GAME/PALETTE.PAL", "PALETTE.PAL", 0x40, replacement);

  const std::uint32_t block = load("PALETTE.PAL");

  ASSERT_NE(block, 0u);
  EXPECT_EQ(loaded_size(), 300u);
  EXPECT_EQ(peek_bytes(block, 300), replacement);
}

TEST_F(ResourceLoading, TheBlockHoldsTheBytesThenTheNameAndAZero) {
  const Bytes data = picture_like_bytes(100, 5);
  install_archive({{"TENCHARS.X", data, 0}});
  const std::uint32_t block = load("TENCHARS.X");

  ASSERT_NE(block, 0u);
  // The request is 100 data bytes + 10 name characters + 1 zero = 111. It is searched for in the
  // list because the load may allocate other blocks too.
  EXPECT_NE(std::find(g_resource_fakes.alloc_sizes.begin(), g_resource_fakes.alloc_sizes.end(),
                      111u),
            g_resource_fakes.alloc_sizes.end());
  EXPECT_EQ(peek_bytes(block, 100), data);
  EXPECT_EQ(peek_text(block + 100), "TENCHARS.X");
  EXPECT_EQ(rd8(block + 110), 0);
}

TEST_F(ResourceLoading, ResourcesThatCannotBeLoadedGiveNoBlockAndLeaveNoFileOpen) {
  // SIXTH.BIN carries a method other than the 0 and 8 that load elsewhere here. BROKEN.BIN is
  // built as stored and changed in its directory entry below, since its bytes have to stay as
  // given: in a deflate stream, a first byte of 0xFF announces the reserved block type 3.
  install_archive({{"SIXTH.BIN", Bytes(64, 6), 6},
                   {"BROKEN.BIN", Bytes{0xFF, 0xFF, 0xFF, 0xFF}, 0},
                   {"STORED.BIN", Bytes(64, 7), 0}});
  // Registered, but its file has gone from the disc since.
  add_loose_file("cd/GONE.DAT", "GONE.DAT", 0x20, Bytes(10, 1));
  std::filesystem::remove(host("cd/GONE.DAT"));
  // An inflate error: the entry claims method 8 for bytes that are no deflate stream.
  wr16(game_call<GameFn::resource_find_entry>(kResourceSet, guest_text("BROKEN.BIN")) +
           kEntryMethod,
       8);

  for (const char* name : {"NOSUCH.DAT", "GONE.DAT", "SIXTH.BIN", "BROKEN.BIN"}) {
    EXPECT_EQ(load(name), 0u) << name;
    EXPECT_EQ(loaded_size(), 0xDEADBEEF) << name << ": no size stored";
  }
  add_loose_file("cd/HERE.DAT", "HERE.DAT", 0x20, Bytes(10, 1));
  // Every allocation fails from here on, so the loose file must already be registered. One load
  // takes the loose file path and the other the archive path, and both must give 0 without leaving
  // a file open.
  g_resource_fakes.alloc_fails = [](std::uint32_t) { return true; };
  EXPECT_EQ(load("HERE.DAT"), 0u);
  EXPECT_EQ(load("STORED.BIN"), 0u);
  EXPECT_EQ(rt_dos_open_file_count(), 1) << "only the archive stays open";
}

// Common zip tools put an extra field (28 bytes of time stamps and owner ids)
// into each local header and none into the directory record: the data lies
// behind the local header's own name and extra field.
TEST_F(ResourceLoading, AMembersDataLiesBehindTheExtraFieldOfItsLocalHeader) {
  const Bytes stored = text_like_bytes(3000, 11);
  const Bytes deflated = text_like_bytes(9000, 12);
  const Bytes plain = picture_like_bytes(500, 13);
  ArchiveMember stored_member{"STORED.TXT", stored, 0};
  // The fixed part of a local header is 30 bytes and this name has 10, so the data starts at 30 +
  // 10 + 28 = 68 from the header. Leaving out the extra field would start the copy at 40, inside
  // it.
  stored_member.local_extra = picture_like_bytes(28, 14);
  ArchiveMember deflated_member{"PACKED.TXT", deflated, 8};
  deflated_member.local_extra = picture_like_bytes(28, 15);
  install_archive({stored_member, deflated_member, {"PLAIN.PIC", plain, 0}});

  const struct {
    const char* name;
    const Bytes& expected;
  } cases[] = {{"STORED.TXT", stored}, {"packed.txt", deflated}, {"PLAIN.PIC", plain}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint32_t block = load(c.name);
    ASSERT_NE(block, 0u);
    EXPECT_EQ(peek_bytes(block, c.expected.size()), c.expected);
    // The block is given back before the same resource is opened as a stream, so the stream cannot
    // depend on it.
    game_call<GameFn::release_resource>(block);
    // A stream reads the same bytes: a stored member from the archive, a
    // deflated one from its loaded copy.
    const auto slot = static_cast<std::int32_t>(
        game_call<GameFn::resource_open>(guest_text(c.name), guest_buffer(4)));
    ASSERT_GE(slot, 0);
    const std::uint32_t buffer = guest_buffer(static_cast<std::uint32_t>(c.expected.size()));
    EXPECT_EQ(game_call<GameFn::resource_read>(slot, buffer,
                                               static_cast<std::uint32_t>(c.expected.size())),
              c.expected.size());
    EXPECT_EQ(peek_bytes(buffer, c.expected.size()), c.expected);
    game_call<GameFn::resource_close>(slot);
  }
}

// A local header that does not agree with the member's directory record is
// refused as a failed load, with a log line naming the member; nothing is
// read from where the directory alone would put the data.
TEST_F(ResourceLoading, AMemberWhoseLocalHeaderDoesNotAgreeIsRefused) {
  ArchiveMember other_name{"NAMED.TXT", Bytes(40, 1), 0};
  // Both names have 9 characters, so comparing lengths alone would not tell them apart.
  other_name.local_name = "OTHER.TXT";
  ArchiveMember longer_name{"SHORT.TXT", Bytes(40, 2), 8};
  // Here the first 9 characters agree, so a comparison that stops at the directory name's length
  // would accept it.
  longer_name.local_name = "SHORT.TXT.OLD";  // the same name, and more
  ArchiveMember past_the_end{"LAST.TXT", Bytes(40, 3), 0};
  past_the_end.local_extra = Bytes(28, 4);
  const std::vector<ArchiveMember> members = {
      {"BEFORE.TXT", Bytes(30, 5), 0}, other_name, longer_name, {"NOHEAD.TXT", Bytes(40, 6), 0},
      past_the_end};
  // The archive is installed intact to learn where its headers lie, then damaged and written over
  // the file. The directory entries keep their good values; only the local headers disagree, and
  // they are checked at each load or open.
  const BuiltArchive built = install_archive(members);
  Bytes archive = built.archive;
  archive[built.header_offsets[3]] = 'X';  // no local signature
  // The last member's extra field says 0xFFFF bytes: its data would end past
  // the archive.
  archive[built.header_offsets[4] + 28] = 0xFF;
  archive[built.header_offsets[4] + 29] = 0xFF;
  write_file("cd/DATA.ZIP", archive);

  for (const char* name : {"NAMED.TXT", "SHORT.TXT", "NOHEAD.TXT", "LAST.TXT"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(load(name), 0u);
    EXPECT_EQ(loaded_size(), 0xDEADBEEF);
    EXPECT_EQ(game_call<GameFn::resource_open>(guest_text(name), guest_buffer(4)), 0xFFFFFFFFu);
    // Two lines for each name, one from the load and one from the open. That makes 4 for the two
    // members with wrong names and 2 for each of the other reasons.
    EXPECT_EQ(log_count(std::string("zip: member ") + name + " refused"), 2u);
  }
  EXPECT_EQ(log_count("names another member"), 4u);
  EXPECT_EQ(log_count("no local header"), 2u);
  EXPECT_EQ(log_count("past the end of the archive"), 2u);
  // The member with an untouched header must still load after the refusals.
  const std::uint32_t block = load("BEFORE.TXT");
  ASSERT_NE(block, 0u);
  EXPECT_EQ(peek_bytes(block, 30), Bytes(30, 5));
  EXPECT_EQ(rt_dos_open_file_count(), 1) << "only the archive stays open";
}

TEST_F(ResourceLoading, TheSoundServiceRunsBeforeAndAfterAnExtraction) {
  install_archive({{"TINY.BIN", Bytes(10, 9), 0}});
  // Cleared after the archive is installed, so that only calls made by the load count.
  g_resource_fakes.sound_calls = 0;

  ASSERT_NE(load("TINY.BIN"), 0u);

  EXPECT_GE(g_resource_fakes.sound_calls, 2);
}

// The sound service streams a sound from the archive while another member is
// extracted from it: the sound gets its own bytes and the extraction goes on
// with the right input.
void ResourceLoading::expect_streaming_during_extraction(std::uint16_t method) {
  const Bytes sound = picture_like_bytes(4000, 7);
  const Bytes big = text_like_bytes(70000, 8);
  install_archive({{"SOUND.RAW", sound, 0}, {"BIG.TXT", big, method}});
  const auto slot = static_cast<std::int32_t>(
      game_call<GameFn::resource_open>(guest_text("SOUND.RAW"), guest_buffer(4)));
  ASSERT_GE(slot, 0);
  const std::uint32_t chunk = guest_buffer(100);
  Bytes streamed;
  int reads_inside_extraction = 0;
  g_resource_fakes.inside_sound = [&] {
    // The service also runs outside the extraction, so only reads made while the flag is set are
    // counted. Without the check that there were some, the test could pass with no overlap at all.
    if (rd8(kExtractionInProgress) != 0) ++reads_inside_extraction;
    const auto got = static_cast<std::int32_t>(game_call<GameFn::resource_read>(slot, chunk, 100u));
    // After 40 reads the 4000 bytes are used up; a result of 0 or below then adds nothing.
    const Bytes bytes = peek_bytes(chunk, static_cast<std::size_t>(std::max(got, 0)));
    streamed.insert(streamed.end(), bytes.begin(), bytes.end());
  };

  const std::uint32_t block = load("BIG.TXT");
  // The hook holds references to locals of this function, so it is removed before the first
  // assertion that could return early.
  g_resource_fakes.inside_sound = nullptr;

  ASSERT_NE(block, 0u);
  EXPECT_EQ(peek_bytes(block, big.size()), big);
  EXPECT_GT(reads_inside_extraction, 0);
  // The load may end before the sound does, so only the part streamed so far is compared. The
  // length check keeps the comparison inside the sound's bytes.
  ASSERT_LE(streamed.size(), sound.size());
  EXPECT_TRUE(std::equal(streamed.begin(), streamed.end(), sound.begin()));
}

TEST_F(ResourceLoading, AStreamReadInsideAStoredExtractionLeavesTheArchivePositionIntact) {
  expect_streaming_during_extraction(0);
}

TEST_F(ResourceLoading, AStreamReadInsideAnInflateLeavesTheArchivePositionIntact) {
  expect_streaming_during_extraction(8);
}

TEST_F(ResourceLoading, ReleasingABlockGivesItBackAndReleasingNothingEndsTheGame) {
  install_archive({{"TINY.BIN", Bytes(10, 9), 0}});
  const std::uint32_t block = load("TINY.BIN");
  // The load has already run the sound service, so the count starts again to show the release
  // alone.
  g_resource_fakes.sound_calls = 0;
  game_call<GameFn::release_resource>(block);
  EXPECT_EQ(g_resource_fakes.sound_calls, 1) << "mem_free runs the sound service";
  EXPECT_TRUE(g_service_fakes.fatals.empty());

  EXPECT_THROW(game_call<GameFn::release_resource>(0u), GuestProgramExit);
  EXPECT_EQ(g_service_fakes.fatals, (std::vector<FatalCall>{{1, 0x4F1524, 0xFFFFFFFF}}));
}
