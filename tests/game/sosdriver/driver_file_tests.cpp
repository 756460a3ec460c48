// Driver files, driver slots and hardware detection: the C library's file routines faked over a
// driver file built in memory, the memory blocks and selectors from the
// runtime's DPMI host, locks and releases recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/registry/registry.h"
#include "game/crt/files.h"
#include "game/crt/guest_text.h"
#include "game/sosdriver/driver_calls.h"
#include "game/sosdriver/driver_files.h"
#include "game/sosdriver/hardware_detection.h"
#include "game/sosdriver/sample_table.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/sosdriver/driver_file_builder.h"
#include "tests/game/sosdriver/sosdriver_test.h"
#include "tests/game/support/game_call_recorder.h"

namespace {

constexpr std::uint32_t kDriverFileHandle = 5;
constexpr std::uint32_t kNoDriverFile = 0xFFFFFFFF;

// Slot `slot` of a far-pointer table as (offset, selector).
AnsweredFarPointer slot_pointer(std::uint32_t table, std::uint32_t slot) {
  // Entries are six bytes, a 32-bit offset and then a 16-bit selector, so slot 2 starts 12 bytes
  // into the table.
  const std::uint32_t at = table + slot * 6;
  return {rd32(at), rd16(at + 4)};
}

// Fixture that serves the C file routines from file_ and position_. A test fills file_, calls a
// load or unload routine and then compares the answer code, the slot tables and the recorded
// calls. The fakes read the members when they are called, so a test may change file_,
// file_present_ or seek_fails_ after SetUp.
class DriverFiles : public SosDriverTest {
 protected:
  void SetUp() override {
    SosDriverTest::SetUp();
    write_guest_text(kSosDriverPathPrefix, "C:\\GAME\\");
    write_guest_text(kSosDriverFileName, "DRIVERS.BIN");
    // Each open starts again at byte 0, so one test can load several times from the same file_.
    // The path is kept even when the open fails.
    recorder_.fake(GameFn::open, 2, [this](const RecordedCall& call) {
      opened_path_ = read_guest_text(call.arguments[0]);
      position_ = 0;
      return file_present_ ? kDriverFileHandle : kNoDriverFile;
    });
    recorder_.fake(GameFn::read, 3, [this](const RecordedCall& call) {
      return copy_from_file(call.arguments[1], call.arguments[2]);
    });
    // Unlike read, this one returns 0 as its status and stores the number of bytes moved through
    // its fourth argument.
    recorder_.fake(GameFn::dos_read, 4, [this](const RecordedCall& call) {
      wr32(call.arguments[3], copy_from_file(call.arguments[1], call.arguments[2]));
      return 0u;
    });
    // The offset is signed, so an image size of 0xFFFFFFD0 moves the position 48 bytes back. An
    // origin other than kSeekCurrent counts from the start of the file.
    recorder_.fake(GameFn::lseek, 3, [this](const RecordedCall& call) {
      if (seek_fails_) return 0xFFFFFFFFu;
      const std::size_t from = call.arguments[2] == kSeekCurrent ? position_ : 0;
      position_ = from + static_cast<std::int32_t>(call.arguments[1]);
      return static_cast<std::uint32_t>(position_);
    });
    recorder_.fake(GameFn::filelength, 1,
                   [this](const RecordedCall&) { return static_cast<std::uint32_t>(file_.size()); });
    recorder_.fake(GameFn::close, 1, [](const RecordedCall&) { return 0u; });
    recorder_.fake(GameFn::dpmi_lock_far, 3, [](const RecordedCall&) { return 0u; });
  }

  // Copies what the file still holds, at most `count` bytes, to the offset `buffer` in the test's
  // data segment and moves the position on. With 8 bytes left, a request for 48 moves 8.
  std::uint32_t copy_from_file(std::uint32_t buffer, std::uint32_t count) {
    const std::size_t left = position_ < file_.size() ? file_.size() - position_ : 0;
    const std::uint32_t moved = static_cast<std::uint32_t>(std::min<std::size_t>(count, left));
    // A seek may have left the position beyond the file's end, and no pointer may be formed from
    // it then.
    if (moved == 0) return 0;
    guest_copy_in(rt_selector_base(kSosTestDataSelector) + buffer, file_.data() + position_, moved);
    position_ += moved;
    return moved;
  }

  // Loads into the slot's own table entries, as the library's callers do.
  std::uint32_t load_device(std::uint32_t device_id, std::uint32_t slot) {
    return game_call<GameFn::sos_load_driver>(
        device_id, slot, kSosDeviceCodePointers + slot * 6, kSosTestDataSelector,
        kSosDeviceDataPointers + slot * 6, kSosTestDataSelector, kSosDeviceHandles + slot * 4);
  }
  std::uint32_t load_auxiliary(std::uint32_t device_id, std::uint32_t slot) {
    return game_call<GameFn::sos_load_aux_driver>(
        device_id, slot, kSosAuxiliaryCodePointers + slot * 6, kSosTestDataSelector,
        kSosAuxiliaryDataPointers + slot * 6, kSosTestDataSelector,
        kSosAuxiliaryHandles + slot * 4);
  }

  // The bytes of the block behind a slot's data pointer.
  static std::vector<std::uint8_t> block_bytes(AnsweredFarPointer data, std::size_t count) {
    // The linear address is the selector's base plus the offset; the caller must ask for no more
    // bytes than the block holds.
    const std::uint8_t* at =
        guest_ptr(rt_selector_base(static_cast<std::uint16_t>(data.selector)) + data.offset);
    return {at, at + count};
  }

  // The counts asked for, not the bytes moved: a read cut short by the end of the file still shows
  // its full request.
  std::vector<std::uint32_t> dos_read_counts() const {
    std::vector<std::uint32_t> counts;
    for (const RecordedCall& call : recorder_.calls_of(GameFn::dos_read))
      counts.push_back(call.arguments[2]);
    return counts;
  }

  GameCallRecorder recorder_;
  std::vector<std::uint8_t> file_;
  std::size_t position_ = 0;
  bool file_present_ = true;
  bool seek_fails_ = false;
  std::string opened_path_;
};

// Devices run from 0xE000 to 0xE200 and auxiliary drivers from 0x1000 to 0x1023, both ends
// included; an id one step outside answers 6. The 3 in the header is the index of the last of four
// entries, not their number.
TEST_F(DriverFiles, DeviceIdsAtAndJustOutsideBothRanges) {
  file_ = driver_file(3, {{0xE000, kSosDeviceImage, image_bytes(8, 1)},
                          {0xE200, kSosDeviceImage, image_bytes(8, 2)},
                          {0x1000, kSosAuxiliaryImage, image_bytes(8, 3)},
                          {0x1023, kSosAuxiliaryImage, image_bytes(8, 4)}});
  struct Case {
    bool auxiliary;
    std::uint32_t device_id;
    std::uint32_t answer;
  };
  for (const Case c : {Case{false, 0xE000, 0}, Case{false, 0xE200, 0}, Case{false, 0xDFFF, 6},
                       Case{false, 0xE201, 6}, Case{true, 0x1000, 0}, Case{true, 0x1023, 0},
                       Case{true, 0x0FFF, 6}, Case{true, 0x1024, 6}}) {
    SCOPED_TRACE(c.device_id);
    // A slot marked as loaded would answer 9, so the mark is taken away before the same slot is
    // loaded again.
    wr32(kSosDeviceLoaded, 0);
    EXPECT_EQ(c.auxiliary ? load_auxiliary(c.device_id, 0) : load_device(c.device_id, 0), c.answer);
    if (!c.auxiliary) {
      EXPECT_EQ(rd32(kSosDeviceLoaded), c.answer == 0 ? 1u : 0u);
    }
  }
}

TEST_F(DriverFiles, LoadCopiesTheFirstImageOfTheDeviceAndKindIntoALockedBlock) {
  const std::vector<std::uint8_t> wanted = image_bytes(40, 0x30);
  // The first entry has the right id but the wrong kind, and the third matches as well but comes
  // too late. Different fill bytes show which image was copied.
  file_ = driver_file(2, {{0xE100, kSosAuxiliaryImage, image_bytes(24, 0x90)},
                          {0xE100, kSosDeviceImage, wanted},
                          {0xE100, kSosDeviceImage, image_bytes(40, 0x60)}});
  ASSERT_EQ(load_device(0xE100, 2), 0u);
  EXPECT_EQ(opened_path_, "C:\\GAME\\DRIVERS.BIN");
  EXPECT_EQ(recorder_.calls_of(GameFn::open)[0].arguments[1], 0x200u);
  const AnsweredFarPointer data = slot_pointer(kSosDeviceDataPointers, 2);
  const AnsweredFarPointer code = slot_pointer(kSosDeviceCodePointers, 2);
  EXPECT_EQ(data.offset, 0u);
  EXPECT_EQ(code.offset, 0u);
  // Two selectors describe the same block, one for code and one for data, hence equal bases.
  EXPECT_NE(code.selector, data.selector);
  EXPECT_EQ(rt_selector_base(static_cast<std::uint16_t>(code.selector)),
            rt_selector_base(static_cast<std::uint16_t>(data.selector)));
  EXPECT_EQ(block_bytes(data, wanted.size()), wanted);
  EXPECT_EQ(recorder_.calls_of(GameFn::dpmi_lock_far),
            (std::vector<RecordedCall>{{GameFn::dpmi_lock_far, {0, data.selector, 40}}}));
  EXPECT_EQ(recorder_.calls_of(GameFn::lseek).size(), 1u);
  EXPECT_EQ(recorder_.calls_of(GameFn::close).size(), 1u);
  // The size, id, loaded and handle tables hold dwords, so slot 2 is at +8.
  EXPECT_EQ(rd32(kSosDeviceImageSizes + 8), 40u);
  EXPECT_EQ(rd32(kSosDeviceIds + 8), 0xE100u);
  EXPECT_EQ(rd32(kSosDeviceLoaded + 8), 1u);
  EXPECT_NE(rd32(kSosDeviceHandles + 8), 0u);
}

TEST_F(DriverFiles, RefusalsLeaveTheSlotAndTheOutputsAlone) {
  struct Case {
    const char* what;
    std::uint32_t last_entry;
    std::uint32_t slot;
    bool present;
    std::uint8_t kind;
    std::uint32_t answer;
    std::uint32_t opens;
  };
  // Slot 5 is refused before the file is opened. In the last case the header names index 0 as the
  // last, so the match at index 1 is not reached and the answer is the 10 of a search that found
  // nothing.
  for (const Case c :
       {Case{"slot 5", 1, 5, true, kSosDeviceImage, 10, 0},
        Case{"missing file", 1, 1, false, kSosDeviceImage, 15, 1},
        Case{"no image of the kind", 1, 1, true, kSosAuxiliaryImage, 10, 1},
        Case{"last index 0 examines one entry", 0, 1, true, kSosDeviceImage, 10, 1}}) {
    SCOPED_TRACE(c.what);
    recorder_.clear();
    file_present_ = c.present;
    file_ = driver_file(c.last_entry, {{0xE001, kSosDeviceImage, image_bytes(8, 1)},
                                       {0xE100, c.kind, image_bytes(8, 2)}});
    EXPECT_EQ(
        game_call<GameFn::sos_load_driver>(0xE100u, c.slot, kSosOutFirst, kSosTestDataSelector,
                                           kSosOutSecond, kSosTestDataSelector, kSosOutThird),
        c.answer);
    EXPECT_EQ(recorder_.calls_of(GameFn::open).size(), c.opens);
    // Close is due once per successful open: none for slot 5 and none for the missing file.
    EXPECT_EQ(recorder_.calls_of(GameFn::close).size(), c.present ? c.opens : 0u);
    EXPECT_TRUE(recorder_.calls_of(GameFn::dos_read).empty());
    for (std::uint32_t out : {kSosOutFirst, kSosOutSecond, kSosOutThird})
      EXPECT_EQ(rd32(out), kSosUnwritten);
    for (std::uint32_t slot = 0; slot < 5; ++slot) EXPECT_EQ(rd32(kSosDeviceLoaded + slot * 4), 0u);
  }
}

// Damaged driver files: image sizes that lead past the file's end or back to
// an earlier entry, and files that end before the header or the entries
// they name.
struct DamagedDriverFile {
  const char* what;
  std::vector<std::uint8_t> bytes;
};

std::vector<DamagedDriverFile> damaged_driver_files() {
  constexpr std::size_t kFirstEntry = kSosDriverHeaderBytes;
  std::vector<DamagedDriverFile> files;
  // 92 bytes: the image size seeks back to the entry itself, for the device
  // asked for and for another.
  for (const std::uint32_t device_id : {0xE000u, 0xE001u}) {
    // The header names 0xFFFFFFFF as the last index, so the entry count does not end the search.
    DamagedDriverFile file{"an image size of minus one entry",
                           driver_file(0xFFFFFFFF, {{device_id, kSosDeviceImage, {}}})};
    // 0xFFFFFFD0 is -48 as a signed number. Reading the entry leaves the position at 44 + 48 = 92,
    // and 92 - 48 = 44 is the same entry again.
    announce_image_size(file.bytes, kFirstEntry, 0xFFFFFFD0);
    files.push_back(file);
  }
  // Entries that every search passes over.
  DamagedDriverFile chain{"the second entry seeks back to the first",
                          driver_file(0xFFFFFFFF, {{0xE001, kSosAuxiliaryImage, image_bytes(8, 1)},
                                                   {0xE002, kSosAuxiliaryImage, {}}})};
  // Behind the first entry and its 8 bytes; back over both entries.
  announce_image_size(chain.bytes, kFirstEntry + 56, static_cast<std::uint32_t>(-(56 + 48)));
  // The second entry starts at 44 + 56 = 100 and ends at 148; 148 - 104 = 44 is the first entry
  // again, so the two would follow each other without end.
  files.push_back(chain);
  DamagedDriverFile past_end{"an image past the end of the file",
                             driver_file(0, {{0xE000, kSosDeviceImage | kSosAuxiliaryImage,
                                              image_bytes(8, 1)}})};
  // One byte more than the 8 the file holds behind the entry.
  announce_image_size(past_end.bytes, kFirstEntry, 9);
  files.push_back(past_end);
  // The last index 2 stands for three entries, so the third read of an entry meets the end of the
  // file.
  files.push_back({"more entries named than held",
                   driver_file(2, {{0xE001, kSosAuxiliaryImage, image_bytes(8, 1)},
                                   {0x1001, kSosAuxiliaryImage, image_bytes(8, 2)}})});
  files.push_back({"a short header", std::vector<std::uint8_t>(kSosDriverHeaderBytes - 1, 0)});
  return files;
}

// Loads each file once as a device and once as an auxiliary driver. The search has to end with 15
// before a block is allocated, and the file has to be closed on this path too.
TEST_F(DriverFiles, DamagedFilesAreRefusedWith15AndNothingLeftOpen) {
  for (const DamagedDriverFile& damaged : damaged_driver_files()) {
    file_ = damaged.bytes;
    for (const bool auxiliary : {false, true}) {
      SCOPED_TRACE(std::string(damaged.what) + (auxiliary ? ", auxiliary" : ", device"));
      recorder_.clear();
      const std::uint32_t device_id = auxiliary ? 0x1000 : 0xE000;
      const GameFn load = auxiliary ? GameFn::sos_load_aux_driver : GameFn::sos_load_driver;
      EXPECT_EQ(game_call_address(guest_address_of(load), device_id, 1u, kSosOutFirst,
                                  std::uint32_t{kSosTestDataSelector}, kSosOutSecond,
                                  std::uint32_t{kSosTestDataSelector}, kSosOutThird),
                15u);
      EXPECT_EQ(recorder_.calls_of(GameFn::open).size(), 1u);
      EXPECT_EQ(recorder_.calls_of(GameFn::close).size(), 1u);
      // The header, the two entries a file holds at most, a short read at its end.
      EXPECT_LE(recorder_.calls_of(GameFn::read).size(), 4u);
      EXPECT_TRUE(recorder_.calls_of(GameFn::dpmi_alloc_block).empty());
      EXPECT_TRUE(recorder_.calls_of(GameFn::dos_read).empty());
      for (std::uint32_t out : {kSosOutFirst, kSosOutSecond, kSosOutThird})
        EXPECT_EQ(rd32(out), kSosUnwritten);
      EXPECT_EQ(rd32(kSosDeviceLoaded + 4), 0u);
      EXPECT_EQ(rd32(kSosAuxiliaryBlockSizes + 4), 0u);
    }
  }
}

// The device asked for is in the second entry, so the search must seek over the first image, and
// the faked seek returns -1. Without a check the search would read on from the wrong position.
TEST_F(DriverFiles, AFailingSeekOverAnImageEndsTheSearchWith15) {
  file_ = driver_file(1, {{0xE001, kSosDeviceImage, image_bytes(8, 1)},
                          {0xE000, kSosDeviceImage, image_bytes(8, 2)}});
  seek_fails_ = true;
  EXPECT_EQ(load_device(0xE000, 0), 15u);
  EXPECT_EQ(recorder_.calls_of(GameFn::read).size(), 2u);  // the header and the first entry
  EXPECT_TRUE(recorder_.calls_of(GameFn::dpmi_alloc_block).empty());
  EXPECT_EQ(recorder_.calls_of(GameFn::close).size(), 1u);
  EXPECT_EQ(rd32(kSosDeviceLoaded), 0u);
}

TEST_F(DriverFiles, ALoadedSlotAnswers9AndKeepsItsImage) {
  file_ = driver_file(1, {{0xE000, kSosDeviceImage, image_bytes(8, 1)},
                          {0xE001, kSosDeviceImage, image_bytes(8, 2)}});
  ASSERT_EQ(load_device(0xE000, 3), 0u);
  recorder_.clear();
  EXPECT_EQ(load_device(0xE001, 3), 9u);
  EXPECT_TRUE(recorder_.calls_of(GameFn::open).empty());
  EXPECT_EQ(rd32(kSosDeviceIds + 12), 0xE000u);
  EXPECT_EQ(block_bytes(slot_pointer(kSosDeviceDataPointers, 3), 8), image_bytes(8, 1));
}

TEST_F(DriverFiles, AuxiliaryLoadReadsTheImageAndUpTo16384FurtherBytes) {
  struct Case {
    std::size_t after;
    std::uint32_t moved;
  };
  // The load asks for the 16 image bytes and 16384 more, 16400 in all, and takes what the file
  // has: 116 bytes with 100 behind the image, the full 16400 with 20000 behind it.
  for (const Case c : {Case{100, 16 + 100}, Case{20000, 16 + 16384}}) {
    SCOPED_TRACE(c.after);
    recorder_.clear();
    file_ = driver_file(0, {{0x1010, kSosAuxiliaryImage, image_bytes(16, 7)}});
    const std::vector<std::uint8_t> after = image_bytes(c.after, 0x40);
    file_.insert(file_.end(), after.begin(), after.end());
    // Slot 4 is loaded in both rounds without an unload between them; an auxiliary slot does not
    // answer 9 as a device slot does.
    ASSERT_EQ(load_auxiliary(0x1010, 4), 0u);
    EXPECT_EQ(dos_read_counts(), std::vector<std::uint32_t>{16 + 16384});
    // In the second round the image ends at 44 + 48 + 16 = 108, so the position must be 108 +
    // 16384 = 16492.
    EXPECT_EQ(position_, file_.size() - c.after + (c.moved - 16));
    std::vector<std::uint8_t> expected = image_bytes(16, 7);
    expected.insert(expected.end(), after.begin(), after.begin() + (c.moved - 16));
    EXPECT_EQ(block_bytes(slot_pointer(kSosAuxiliaryDataPointers, 4), c.moved), expected);
    EXPECT_EQ(rd32(kSosAuxiliaryBlockSizes + 16), 16u + 16384u);
  }
}

TEST_F(DriverFiles, TheImageReadStopsAtTheBlockTheHostGave) {
  // 65460 + 80 counts to 4 in the 16 bits of the block size.
  file_ = driver_file(0, {{0xE000, kSosDeviceImage, image_bytes(65460, 0)}});
  ASSERT_EQ(load_device(0xE000, 0), 0u);
  EXPECT_EQ(dos_read_counts(), std::vector<std::uint32_t>{4});
  EXPECT_EQ(rd32(kSosDeviceImageSizes), 65460u);
}

TEST_F(DriverFiles, UnloadingUnlocksAndFreesTheBlockAndBothSelectors) {
  file_ = driver_file(1, {{0xE000, kSosDeviceImage, image_bytes(8, 1)},
                          {0x1000, kSosAuxiliaryImage, image_bytes(8, 2)}});
  ASSERT_EQ(load_device(0xE000, 1), 0u);
  ASSERT_EQ(load_auxiliary(0x1000, 1), 0u);
  // The releases are faked after the loads, so they are recorded but the host's blocks are not
  // really given back.
  for (GameFn fn : {GameFn::dpmi_unlock_far, GameFn::dpmi_free_block})
    recorder_.fake(fn, 3, [](const RecordedCall&) { return 0u; });
  recorder_.fake(GameFn::dpmi_free_selector, 1, [](const RecordedCall&) { return 0u; });
  struct Case {
    bool auxiliary;
    std::uint32_t data_table, code_table, handle_table, size;
  };
  for (const Case c :
       {Case{false, kSosDeviceDataPointers, kSosDeviceCodePointers, kSosDeviceHandles, 8},
        Case{true, kSosAuxiliaryDataPointers, kSosAuxiliaryCodePointers, kSosAuxiliaryHandles,
             8 + 16384}}) {
    recorder_.clear();
    const AnsweredFarPointer data = slot_pointer(c.data_table, 1);
    EXPECT_EQ(c.auxiliary ? game_call<GameFn::sos_unload_aux_driver>(1u)
                          : game_call<GameFn::sos_unload_driver>(1u),
              0u);
    // The order matters: the block is unlocked while its pointer still holds, then freed by its
    // handle, and the second selector goes last. The unlock covers 8 bytes for the device and 8 +
    // 16384 for the auxiliary driver, whose block is larger than its image.
    EXPECT_EQ(recorder_.calls(),
              (std::vector<RecordedCall>{
                  {GameFn::dpmi_unlock_far, {data.offset, data.selector, c.size}},
                  {GameFn::dpmi_free_block, {data.offset, data.selector, rd32(c.handle_table + 4)}},
                  {GameFn::dpmi_free_selector, {slot_pointer(c.code_table, 1).selector}}}));
  }
  EXPECT_EQ(rd32(kSosDeviceLoaded + 4), 0u);
  recorder_.clear();
  // Slot 1 is no longer loaded and slot 5 does not exist, so these answer 10 without a call into
  // the host.
  EXPECT_EQ(game_call<GameFn::sos_unload_driver>(1u), 10u);
  EXPECT_EQ(game_call<GameFn::sos_unload_driver>(5u), 10u);
  EXPECT_EQ(game_call<GameFn::sos_unload_aux_driver>(5u), 10u);
  EXPECT_TRUE(recorder_.calls().empty());
}

TEST_F(DriverFiles, TheNameIsCutToItsBuffer) {
  const std::string prefix(250, 'P');
  write_guest_text(kSosDriverPathPrefix, prefix);
  // A guard byte right behind the buffer. The 250 characters of the prefix leave room for four
  // more, so the path ends in "DRIV" and the guard must stay.
  wr8(kSosDriverNameBuffer + kSosDriverNameBytes, 0x5A);
  file_present_ = false;
  EXPECT_EQ(load_device(0xE000, 0), 15u);
  EXPECT_EQ(opened_path_, prefix + "DRIV");
  EXPECT_EQ(rd8(kSosDriverNameBuffer + kSosDriverNameBytes), 0x5A);
}

TEST_F(DriverFiles, ValuesAndCountsOfDriverSlots) {
  constexpr std::uint32_t kRecords = 0x510000;
  // Rows 1 and 2 of the sample table point at the same 32 records, so one change of the records
  // serves both slots.
  for (std::uint32_t sample = 0; sample < 32; ++sample) {
    poke_far_pointer(kSosSampleTable + kSosSampleRowBytes + sample * 6,
                     kRecords + sample * kSosSampleSlotBytes, kSosTestDataSelector);
    poke_far_pointer(kSosSampleTable + 2 * kSosSampleRowBytes + sample * 6,
                     kRecords + sample * kSosSampleSlotBytes, kSosTestDataSelector);
    // The top bit of the word at +48 marks a sample as active: 0x8001 and 0x8000 count, 0x7FFF
    // does not.
    wr16(kRecords + sample * kSosSampleSlotBytes + 48, 0x8001);
  }
  EXPECT_EQ(game_call<GameFn::sos_count_active_samples>(1u), 32u);
  // Only the last sample has the bit, so a loop that stops early would answer 0.
  for (std::uint32_t sample = 0; sample < 32; ++sample)
    wr16(kRecords + sample * kSosSampleSlotBytes + 48, sample == 31 ? 0x8000 : 0x7FFF);
  EXPECT_EQ(game_call<GameFn::sos_count_active_samples>(2u), 1u);
  for (std::uint32_t sample = 0; sample < 32; ++sample)
    wr16(kRecords + sample * kSosSampleSlotBytes + 48, 0x7FFF);
  EXPECT_EQ(game_call<GameFn::sos_count_active_samples>(1u), 0u);
  EXPECT_EQ(game_call<GameFn::sos_count_active_samples>(5u), 0u);

  wr32(kSosDeviceValues + 8, kSosUnwritten);
  // Slot 2 is not loaded yet: the answer is 1 and the value stays as marked. Setting the loaded
  // word by hand is enough to make the next call store.
  EXPECT_EQ(game_call<GameFn::sos_set_driver_value>(2u, 77u), 1u);
  EXPECT_EQ(rd32(kSosDeviceValues + 8), kSosUnwritten);
  wr32(kSosDeviceLoaded + 8, 1);
  EXPECT_EQ(game_call<GameFn::sos_set_driver_value>(2u, 77u), 0u);
  EXPECT_EQ(rd32(kSosDeviceValues + 8), 77u);
  wr32(kSosDeviceValues + 20, kSosUnwritten);
  EXPECT_EQ(game_call<GameFn::sos_set_driver_value>(5u, 77u), 1u);
  EXPECT_EQ(rd32(kSosDeviceValues + 20), kSosUnwritten);
  EXPECT_EQ(game_call<GameFn::sos_return_zero>(), 0u);
}

using DriverFilesDeathTest = DriverFiles;

// A loaded image is bytes in guest memory and no function is bound at its address, so a call into
// it ends the process with code 1.
TEST_F(DriverFilesDeathTest, ACallIntoALoadedImageEndsAtTheMapNamingItsAddress) {
  file_ = driver_file(0, {{0xE000, kSosDeviceImage, image_bytes(64, 0x90)}});
  ASSERT_EQ(load_device(0xE000, 0), 0u);
  const AnsweredFarPointer code = slot_pointer(kSosDeviceCodePointers, 0);
  const AnsweredFarPointer data = slot_pointer(kSosDeviceDataPointers, 0);
  char expected[64];
  std::snprintf(expected, sizeof expected, "call to unknown code %08x",
                rt_selector_base(static_cast<std::uint16_t>(code.selector)) + code.offset);
  // The statement runs in a child process, so the exit does not end the test run.
  EXPECT_EXIT(
      game_call<GameFn::sos_driver_detect>(code.offset, code.selector, data.offset, data.selector),
      ::testing::ExitedWithCode(1), expected);
}

// Detection images stand in as fakes of the driver calls: an image is known
// by its first byte, and its detect answer comes from `detect_answers_`.
class HardwareDetection : public DriverFiles {
 protected:
  void SetUp() override {
    DriverFiles::SetUp();
    write_guest_text(kSosDetectFileName, "DETECT.BIN");
    // Writes a caps record as a driver would: zeros, the two bytes a test can set, and at +72 the
    // far pointer to the channel list. The destination comes as the offset in argument 4 and the
    // selector in argument 5.
    recorder_.fake(GameFn::sos_driver_get_caps, 6, [this](const RecordedCall& call) {
      const std::uint32_t to =
          rt_selector_base(static_cast<std::uint16_t>(call.arguments[5])) + call.arguments[4];
      for (std::uint32_t i = 0; i < kSosDeviceCapsBytes; ++i) wr8(to + i, 0);
      wr8(to + 60, caps_byte_60_);
      wr8(to + 61, caps_byte_61_);
      poke_far_pointer(to + 72, kChannels, kSosTestDataSelector);
      return 0u;
    });
    // Reads the first byte of the block behind the data pointer, so it answers for the image that
    // was really loaded there.
    recorder_.fake(GameFn::sos_driver_detect, 4, [this](const RecordedCall& call) {
      const std::uint8_t image =
          rd8(rt_selector_base(static_cast<std::uint16_t>(call.arguments[3])) + call.arguments[2]);
      return detect_answers_[image];
    });
    for (GameFn fn : {GameFn::vds_disable_dma_remap, GameFn::vds_enable_dma_remap})
      recorder_.fake(fn, 1, [](const RecordedCall&) { return 0u; });
    // The DMA channels 1 and 5, with 0xFFFF closing the list.
    wr16(kChannels, 1);
    wr16(kChannels + 2, 5);
    wr16(kChannels + 4, 0xFFFF);
  }

  void open_detection() {
    ASSERT_EQ(game_call<GameFn::sos_detect_open>(0u, 0u), 0u);
    recorder_.clear();
  }
  std::uint32_t find(GameFn function) {
    return game_call_address(guest_address_of(function), kSosOutFirst,
                             std::uint32_t{kSosTestDataSelector}, kSosOutSecond,
                             std::uint32_t{kSosTestDataSelector});
  }

  static constexpr std::uint32_t kChannels = 0x518000;
  std::uint8_t caps_byte_60_ = 0;
  std::uint8_t caps_byte_61_ = 0;
  // Zero, the default, stands for an image that finds no hardware.
  std::uint32_t detect_answers_[256] = {};
};

TEST_F(HardwareDetection, OpenBuildsTheNameOnceAndCloseReleasesTheBlock) {
  file_ = driver_file(0, {{0xE000, kSosDeviceImage, image_bytes(8, 1)}});
  // A failed open has to leave the open mark at 0, or the retry below would answer 3.
  file_present_ = false;
  EXPECT_EQ(game_call<GameFn::sos_detect_open>(0u, 0u), 15u);
  EXPECT_EQ(opened_path_, "DETECT.BIN");
  EXPECT_EQ(kSosDetectOpen.get(), 0u);
  file_present_ = true;
  write_guest_text(0x517000, "D:\\SND\\");
  EXPECT_EQ(game_call<GameFn::sos_detect_open>(0x517000u, std::uint32_t{kSosTestDataSelector}), 0u);
  EXPECT_EQ(opened_path_, "D:\\SND\\DETECT.BIN");
  EXPECT_EQ(kSosDetectOpen.get(), 1u);
  const std::uint32_t data_selector = rd16(kSosDetectDataPointer + 4);
  const std::uint32_t code_selector = rd16(kSosDetectCodePointer + 4);
  EXPECT_NE(data_selector, 0u);
  EXPECT_NE(code_selector, 0u);
  recorder_.clear();
  // A second open answers 3 before it touches the file or allocates, so the selectors of the first
  // one are not lost.
  EXPECT_EQ(game_call<GameFn::sos_detect_open>(0u, 0u), 3u);
  EXPECT_TRUE(recorder_.calls().empty());
  EXPECT_EQ(rd16(kSosDetectDataPointer + 4), data_selector);

  recorder_.fake(GameFn::dpmi_free_block, 3, [](const RecordedCall&) { return 0u; });
  recorder_.fake(GameFn::dpmi_free_selector, 1, [](const RecordedCall&) { return 0u; });
  EXPECT_EQ(game_call<GameFn::sos_detect_close>(), 0u);
  // The file handle goes first, then the block with its data selector, then the separate code
  // selector.
  EXPECT_EQ(recorder_.calls(),
            (std::vector<RecordedCall>{
                {GameFn::close, {kDriverFileHandle}},
                {GameFn::dpmi_free_block, {0, data_selector, rd32(kSosDetectHandle)}},
                {GameFn::dpmi_free_selector, {code_selector}}}));
  EXPECT_EQ(kSosDetectOpen.get(), 0u);
}

TEST_F(HardwareDetection, FindHardwareLoadsTheDevicesImageAndAsksItToDetect) {
  file_ = driver_file(2, {{0xE001, kSosAuxiliaryImage, image_bytes(8, 1)},
                          {0xE001, kSosDeviceImage, image_bytes(8, 2)},
                          {0xE002, kSosAuxiliaryImage, image_bytes(8, 3)}});
  open_detection();
  const auto find_hardware = [](std::uint32_t device_id) {
    return game_call<GameFn::sos_detect_find_hardware>(
        device_id, kSosOutFirst, std::uint32_t{kSosTestDataSelector}, kSosOutSecond,
        std::uint32_t{kSosTestDataSelector});
  };
  // 0xE002 is there, but just as an auxiliary image, so the search ends with 7 and no driver is
  // called.
  EXPECT_EQ(find_hardware(0xE002), 7u);
  EXPECT_TRUE(
      recorder_.calls_among({GameFn::sos_driver_get_caps, GameFn::sos_driver_detect}).empty());
  // The image is found, but its detect call answers 0. That gives 8 and leaves the output
  // unwritten.
  EXPECT_EQ(find_hardware(0xE001), 8u);
  EXPECT_EQ(rd32(kSosOutSecond), kSosUnwritten);
  EXPECT_EQ(game_call<GameFn::sos_detect_find_hardware>(0xE001u, 0u, 0u, kSosOutSecond, 0u), 2u);
  EXPECT_EQ(find_hardware(0xE201), 6u);

  detect_answers_[2] = 0x44;
  caps_byte_61_ = 1;
  recorder_.fake(GameFn::sos_driver_get_env_tables, 4, [](const RecordedCall&) { return 0u; });
  recorder_.fake(GameFn::sos_driver_env_name, 1, [](const RecordedCall& call) {
    const std::uint32_t names[] = {0x519000, 0x519100, 0};
    return names[call.arguments[0]];
  });
  // The second name has no value; it is still handed on, as 0, so the driver's entry for it is set
  // too.
  recorder_.fake(GameFn::getenv, 1, [](const RecordedCall& call) {
    return call.arguments[0] == 0x519000 ? 0x519200u : 0u;
  });
  recorder_.fake(GameFn::sos_driver_set_env_value, 2, [](const RecordedCall&) { return 0u; });
  recorder_.clear();
  EXPECT_EQ(find_hardware(0xE001), 0u);
  EXPECT_EQ(rd32(kSosOutSecond), 0x44u);
  EXPECT_EQ(recorder_.calls_of(GameFn::sos_driver_set_env_value),
            (std::vector<RecordedCall>{{GameFn::sos_driver_set_env_value, {0, 0x519200}},
                                       {GameFn::sos_driver_set_env_value, {1, 0}}}));
  EXPECT_EQ(recorder_.calls_of(GameFn::sos_driver_get_caps).back().arguments[4], kSosOutFirst);
  EXPECT_EQ(rd32(kSosDetectCallerCaps), kSosOutFirst);
  // 44 + 48 + 8 = 100, the second entry, behind the first one and its 8 bytes.
  EXPECT_EQ(kSosDetectEntryPosition.get(), kSosDriverHeaderBytes + kSosDriverEntryBytes + 8);
}

TEST_F(HardwareDetection, TheSearchGoesOnPastImagesThatFindNothing) {
  file_ = driver_file(3, {{0xE000, kSosDeviceImage, image_bytes(8, 1)},
                          {0x1000, kSosAuxiliaryImage, image_bytes(8, 2)},
                          {0xE001, kSosDeviceImage, image_bytes(8, 3)},
                          {0xE002, kSosDeviceImage, image_bytes(8, 4)}});
  detect_answers_[3] = 0x33;
  detect_answers_[4] = 0x34;
  open_detection();
  // Image 1 is asked and answers 0, the auxiliary image at index 1 is passed over without being
  // asked, and image 3 answers 0x33. That makes two detect calls and index 2.
  EXPECT_EQ(find(GameFn::sos_detect_find_first), 0u);
  EXPECT_EQ(rd32(kSosOutSecond), 0x33u);
  EXPECT_EQ(kSosDetectSearchIndex.get(), 2u);
  EXPECT_EQ(recorder_.calls_of(GameFn::sos_driver_detect).size(), 2u);
  EXPECT_EQ(find(GameFn::sos_detect_find_next), 0u);
  EXPECT_EQ(rd32(kSosOutSecond), 0x34u);
  EXPECT_EQ(find(GameFn::sos_detect_find_next), 7u);
  // Starting over goes back to the first entry, even after a search that ran off the end.
  EXPECT_EQ(find(GameFn::sos_detect_find_first), 0u);
  EXPECT_EQ(rd32(kSosOutSecond), 0x33u);
}

TEST_F(HardwareDetection, DamagedFilesEndEverySearchWith7) {
  for (const DamagedDriverFile& damaged : damaged_driver_files()) {
    SCOPED_TRACE(damaged.what);
    file_ = damaged.bytes;
    open_detection();
    EXPECT_EQ(find(GameFn::sos_detect_find_first), 7u);
    EXPECT_EQ(find(GameFn::sos_detect_find_next), 7u);
    EXPECT_EQ(game_call<GameFn::sos_detect_get_caps>(0xE000u, kSosOutFirst,
                                                     std::uint32_t{kSosTestDataSelector}),
              7u);
    // Per search at most the header, two entries and a short read.
    EXPECT_LE(recorder_.calls_of(GameFn::read).size(), 12u);
    // The next round's open would answer 3 if this one stayed open.
    EXPECT_EQ(game_call<GameFn::sos_detect_close>(), 0u);
  }
}

TEST_F(HardwareDetection, AnImageLargerThanTheBlockIsCutAndTheRestPassedOver) {
  file_ = driver_file(1, {{0xE000, kSosDeviceImage, image_bytes(5000, 1)},
                          {0xE001, kSosDeviceImage, image_bytes(8, 3)}});
  detect_answers_[3] = 0x33;
  open_detection();
  EXPECT_EQ(find(GameFn::sos_detect_find_first), 0u);
  EXPECT_EQ(rd32(kSosOutSecond), 0x33u);
  // The block takes 4096 bytes, so the other 904 of the 5000 must be skipped; otherwise the next
  // entry would be read out of the middle of the image.
  EXPECT_EQ(dos_read_counts(), (std::vector<std::uint32_t>{4096, 8}));
}

TEST_F(HardwareDetection, SettingsAreReadAroundTheDmaChannelsAndTheirIrqChecked) {
  file_ = driver_file(0, {{0xE000, kSosDeviceImage, image_bytes(8, 1)}});
  open_detection();
  // Captured by reference, so the loop can change the IRQ after the fake is in place.
  std::uint32_t irq = 1;
  recorder_.fake(GameFn::sos_driver_query_settings, 4, [&irq](const RecordedCall&) {
    wr32(0x5877F8, 0x220);
    wr32(0x5877FC, 3);
    wr32(0x587800, irq);
    wr32(0x587804, 0x99);
    return 0u;
  });
  recorder_.fake(GameFn::sos_driver_verify_settings, 7, [](const RecordedCall&) { return 0x5Au; });
  struct Case {
    std::uint8_t caps_byte_60;
    std::uint32_t irq;
    std::uint32_t answer;
  };
  // With byte 60 at 0 the IRQ must be from 2 to 15, and 1 and 16 answer 17. With byte 60 at 1 the
  // same two numbers pass.
  for (const Case c : {Case{0, 1, 17}, Case{0, 2, 0}, Case{0, 15, 0}, Case{0, 16, 17},
                       Case{1, 1, 0}, Case{1, 16, 0}}) {
    SCOPED_TRACE(c.irq);
    caps_byte_60_ = c.caps_byte_60;
    ASSERT_EQ(game_call<GameFn::sos_detect_get_caps>(0xE000u, 0x518100u,
                                                     std::uint32_t{kSosTestDataSelector}),
              0u);
    // The library's own copy of the record holds the IRQ rule.
    wr8(kSosDetectCaps + 60, c.caps_byte_60);
    irq = c.irq;
    recorder_.clear();
    EXPECT_EQ(game_call<GameFn::sos_detect_get_settings>(kSosOutFirst,
                                                         std::uint32_t{kSosTestDataSelector}),
              c.answer);
    const SosDeviceSettings settings(kSosOutFirst);
    // The settings are written out even when the IRQ is refused with 17.
    EXPECT_EQ(settings.port().get(), 0x220u);
    EXPECT_EQ(settings.irq().get(), c.irq);
    EXPECT_EQ(settings.dma().get(), 3u);
    EXPECT_EQ(settings.parameter().get(), 0x99u);
    // Two channels disabled, one query, the two enabled again: five calls.
    EXPECT_EQ(recorder_
                  .calls_among({GameFn::vds_disable_dma_remap, GameFn::vds_enable_dma_remap,
                                GameFn::sos_driver_query_settings})
                  .size(),
              5u);
    EXPECT_EQ(recorder_.calls_of(GameFn::vds_disable_dma_remap)[1].arguments[0], 5u);

    recorder_.clear();
    EXPECT_EQ(game_call<GameFn::sos_detect_verify_settings>(kSosOutFirst,
                                                            std::uint32_t{kSosTestDataSelector}),
              c.answer == 0 ? 0x5Au : 17u);
    EXPECT_EQ(recorder_.calls_of(GameFn::sos_driver_verify_settings).size(),
              c.answer == 0 ? 1u : 0u);
  }
  EXPECT_EQ(game_call<GameFn::sos_detect_get_settings>(0u, 0u), 2u);
  EXPECT_EQ(game_call<GameFn::sos_detect_verify_settings>(0u, 0u), 2u);
}

}  // namespace
