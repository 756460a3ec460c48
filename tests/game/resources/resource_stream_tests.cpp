/*
 * Reads resources through numbered stream slots and checks what each slot keeps in guest memory.
 * The fixture prepares one resource of each kind: a stored archive member, a deflated one and a
 * loose file, each with its own bytes to compare against. Stored members read through the handle
 * all archive streams share, while a loose file has a handle of its own, so closing must treat
 * them differently. A slot counts as free while its size field is zero.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "game/resources/archive_state.h"
#include "game/records/resource_layout.h"
#include "runtime/machine/dos_file_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/resources/inflate_member.h"
#include "tests/game/resources/resource_test.h"

namespace {

constexpr std::int32_t kSeekSet = 0;
constexpr std::int32_t kSeekCurrent = 1;
constexpr std::int32_t kSeekEnd = 2;

// Does no range check: a slot number outside the thirty gives an address outside the records, so
// pass only numbers that `open` returned.
std::uint32_t stream_record(std::int32_t slot) {
  return kResourceSet + kSetStreams + kStreamSlotSize * static_cast<std::uint32_t>(slot);
}

class ResourceStreams : public ResourceTest {
 protected:
  // The path formats and inflate tables must be in guest memory before a test opens or reads
  // anything. The archive goes in before the loose file, so the stored member is entry 0 and the
  // loose file entry 2.
  void SetUp() override {
    ResourceTest::SetUp();
    use_loose_file_paths();
    poke_inflate_tables();
    install_archive({{"STORED.RAW", stored_, 0}, {"PACKED.TXT", packed_, 8}});
    add_loose_file("cd/LOOSE.DAT", "LOOSE.DAT", 0x20, loose_);
  }

  std::int32_t open(std::string_view name) {
    // Marks the size word first, so that a test can tell a size that was written from one left
    // alone by a failed open.
    wr32(size_address_, 0xDEADBEEF);
    return static_cast<std::int32_t>(
        game_call<GameFn::resource_open>(guest_text(name), size_address_));
  }
  // What a read of `n` bytes returns, and the bytes it delivered.
  std::pair<std::int32_t, Bytes> read(std::int32_t slot, std::uint32_t n) {
    const std::uint32_t buffer = guest_buffer(n);
    const auto result =
        static_cast<std::int32_t>(game_call<GameFn::resource_read>(slot, buffer, n));
    // A failed read returns -1, which must not become a byte count; it gives no bytes.
    return {result, peek_bytes(buffer, static_cast<std::size_t>(std::max(result, 0)))};
  }
  static void seek(std::int32_t slot, std::int32_t offset, std::int32_t origin) {
    game_call<GameFn::resource_seek>(slot, offset, origin);
  }
  static void close(std::int32_t slot) { game_call<GameFn::resource_close>(slot); }
  // Reads the position from the slot's record, as the game has no call here that tells it.
  static std::int32_t position(std::int32_t slot) {
    return rds32(stream_record(slot) + kStreamPosition);
  }
  std::uint32_t stored_size() const { return rd32(size_address_); }

  const Bytes stored_ = picture_like_bytes(5000, 1);
  const Bytes packed_ = text_like_bytes(9000, 2);
  const Bytes loose_ = picture_like_bytes(3000, 3);

 private:
  const std::uint32_t size_address_ = guest_buffer(4);
};

// The range must lie inside `bytes`; the iterators are not checked.
Bytes slice(const Bytes& bytes, std::size_t from, std::size_t count) {
  return {bytes.begin() + static_cast<std::ptrdiff_t>(from),
          bytes.begin() + static_cast<std::ptrdiff_t>(from + count)};
}

}  // namespace

// The names are given in other letter cases than they were registered in, so each open also goes
// through the case-blind lookup.
TEST_F(ResourceStreams, EachKindOfResourceReadsInChunksAndStopsAtItsEnd) {
  const struct {
    const char* name;
    const Bytes& data;
  } cases[] = {{"stored.raw", stored_}, {"PACKED.TXT", packed_}, {"Loose.Dat", loose_}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int32_t slot = open(c.name);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(stored_size(), c.data.size());
    const auto size = static_cast<std::int32_t>(c.data.size());

    EXPECT_EQ(read(slot, 700), std::make_pair(700, slice(c.data, 0, 700)));
    // Goes on at byte 700 without a seek, which shows that a read moves the position by what it
    // delivered.
    EXPECT_EQ(read(slot, 300), std::make_pair(300, slice(c.data, 700, 300)));
    seek(slot, size - 10, kSeekSet);
    // Ten bytes remain, so a request for 1000 delivers 10. The next one delivers 0, which is the
    // end and not the -1 of a failure.
    EXPECT_EQ(read(slot, 1000), std::make_pair(10, slice(c.data, c.data.size() - 10, 10)));
    EXPECT_EQ(position(slot), size);
    EXPECT_EQ(read(slot, 1000).first, 0);
    close(slot);
  }
}

// Each step starts from the position the one before it left: 100, then 150, then 120. The member
// has 5000 bytes, so -16 from the end is 4984.
TEST_F(ResourceStreams, SeeksMoveFromTheStartThePositionOrTheEndAndNeverBelowZero) {
  const std::int32_t slot = open("STORED.RAW");
  // Origin 3 is none of the three and changes nothing. Results below zero are held at 0, but 10
  // past the end gives 5010: there is no upper limit on a seek.
  const struct {
    std::int32_t offset, origin, expected;
  } steps[] = {
      {100, kSeekSet, 100},   {50, kSeekCurrent, 150}, {-30, kSeekCurrent, 120},
      {-16, kSeekEnd, 4984},  {7, 3, 4984},            {-6000, kSeekCurrent, 0},
      {-1, kSeekSet, 0},      {-769, kSeekEnd, 4231},  {-9000, kSeekEnd, 0},
      {10, kSeekEnd, 5010},
  };
  for (const auto& step : steps) {
    seek(slot, step.offset, step.origin);
    EXPECT_EQ(position(slot), step.expected) << step.offset << " from " << step.origin;
  }
  EXPECT_EQ(read(slot, 10).first, 0) << "past the end";
  seek(slot, -769, kSeekEnd);
  // The position past the end does no lasting harm: 5000 - 769 = 4231, and the read takes exactly
  // the rest.
  EXPECT_EQ(read(slot, 769), std::make_pair(769, slice(stored_, 4231, 769)));
}

// Slots are given out from 0 upwards, and the 31st open fails with -1.
TEST_F(ResourceStreams, ThirtySlotsOpenAndAClosedSlotIsTakenAgain) {
  std::vector<std::int32_t> slots;
  for (int i = 0; i < 30; ++i) slots.push_back(open(i % 2 == 0 ? "STORED.RAW" : "PACKED.TXT"));
  for (int i = 0; i < 30; ++i) EXPECT_EQ(slots[static_cast<std::size_t>(i)], i);

  EXPECT_EQ(open("STORED.RAW"), -1);
  close(7);
  // Slot 7 held the deflated member. Reading the loose file's first bytes from it shows that
  // nothing of the old stream is left over.
  EXPECT_EQ(open("LOOSE.DAT"), 7);
  EXPECT_EQ(read(7, 5), std::make_pair(5, slice(loose_, 0, 5)));
}

TEST_F(ResourceStreams, ResourcesThatCannotBeOpenedLeaveTheSlotFree) {
  // Adds to the same set, so the first archive's names stay. Method 6 is neither stored nor
  // deflated and has no reader.
  install_archive({{"METHOD6.BIN", Bytes(40, 6), 6}, {"EMPTY.RAW", {}, 0}, {"EMPTY.TXT", {}, 8}},
                  "OTHER.ZIP");
  add_loose_file("cd/GONE.DAT", "GONE.DAT", 0x20, Bytes(10, 1));
  // The entry stays in the set while the file is gone, so the lookup succeeds and opening the file
  // fails.
  std::filesystem::remove(host("cd/GONE.DAT"));
  // An empty resource would sit in a slot that still reads as free, so that
  // its close would give back nothing of what it holds.
  add_loose_file("cd/EMPTY.DAT", "EMPTY.DAT", 0x20, {});
  // Counted after both archives were opened, so only handles left by the failed opens would show.
  const int files_before = rt_dos_open_file_count();

  for (const char* name :
       {"NOSUCH.DAT", "GONE.DAT", "METHOD6.BIN", "EMPTY.DAT", "EMPTY.RAW", "EMPTY.TXT"}) {
    EXPECT_EQ(open(name), -1) << name;
    EXPECT_EQ(stored_size(), 0xDEADBEEF) << name;
  }
  EXPECT_EQ(rt_dos_open_file_count(), files_before) << "no handle kept";
  // The second archive has taken the archive handle: a loose file shows the
  // first slot still free.
  EXPECT_EQ(open("LOOSE.DAT"), 0);
}

TEST_F(ResourceStreams, ClosingFreesWhatTheSlotOwnsAndNotTheArchiveHandle) {
  const int files_before = rt_dos_open_file_count();
  const std::int32_t stored = open("STORED.RAW");
  const std::int32_t loose = open("LOOSE.DAT");
  const std::int32_t packed = open("PACKED.TXT");
  // Three streams are open, but only the loose file adds to the number of open files.
  EXPECT_EQ(rt_dos_open_file_count(), files_before + 1) << "the loose file's own handle";
  EXPECT_EQ(rds32(stream_record(stored) + kStreamHandle), rds32(kArchiveHandle));
  // A deflated stream records no handle, so its close has none to close by mistake.
  EXPECT_EQ(rds32(stream_record(packed) + kStreamHandle), -1);

  close(loose);
  EXPECT_EQ(rt_dos_open_file_count(), files_before);
  close(stored);
  close(packed);
  EXPECT_EQ(rt_dos_open_file_count(), files_before) << "the archive stays open";
  for (const std::int32_t slot : {stored, loose, packed})
    EXPECT_EQ(rd32(stream_record(slot) + kStreamSize), 0u);
  // The archive can still be read through a new stream.
  const std::int32_t again = open("STORED.RAW");
  EXPECT_EQ(read(again, 4), std::make_pair(4, slice(stored_, 0, 4)));
}

// Covers a closed slot, one that was not opened, and numbers below, just above and far above the
// range 0 to 29.
TEST_F(ResourceStreams, SlotsThatAreNotOpenReadNothingAndIgnoreSeeksAndCloses) {
  const std::int32_t slot = open("STORED.RAW");
  close(slot);
  const int files_before = rt_dos_open_file_count();
  for (const std::int32_t free_slot : {slot, 5, -1, 30, 1000}) {
    EXPECT_EQ(read(free_slot, 10).first, -1) << free_slot;
    seek(free_slot, 5, kSeekSet);
    close(free_slot);
  }
  // The closed slot had held the archive's handle: a close that used it again would lower the
  // number of open files.
  EXPECT_EQ(rt_dos_open_file_count(), files_before);
  EXPECT_EQ(open("LOOSE.DAT"), slot);
}

TEST_F(ResourceStreams, EveryReadRunsTheSoundServiceBeforeAndAfter) {
  const std::int32_t slot = open("LOOSE.DAT");
  // Reset after the open, so that only the calls made by the read are counted.
  g_resource_fakes.sound_calls = 0;
  read(slot, 10);
  EXPECT_EQ(g_resource_fakes.sound_calls, 2);
}

// The read gives -1 and must not move on by the 10 bytes asked for: the position stays at the 100
// read before.
TEST_F(ResourceStreams, AFailedReadLeavesThePositionWhereItWas) {
  const std::int32_t slot = open("LOOSE.DAT");
  read(slot, 100);
  // The file's handle is closed behind the stream's back.
  game_call<GameFn::close>(rd32(stream_record(slot) + kStreamHandle));

  EXPECT_EQ(read(slot, 10).first, -1);
  EXPECT_EQ(position(slot), 100);
}
