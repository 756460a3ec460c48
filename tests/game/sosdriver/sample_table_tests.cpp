// The sample control table: accessors over slot records that the test puts
// behind a selector with a base of its own, the in-use rule, the id search,
// the activity query, the row fill, and numbers outside the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "game/binding/game_function.h"
#include "game/sosdriver/sample_table.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/sosdriver/sosdriver_test.h"

namespace {

// The base is not zero, so a record's offset in the far pointer differs from its address: record 5
// has offset 540 but lies at 0x300000 + 540. A routine that used the offset without the selector
// would miss the record.
constexpr std::uint32_t kSlotSegmentBase = 0x300000;
constexpr std::uint32_t kSlotAreaBytes = 64 * kSosSampleSlotBytes;

class SampleTable : public SosDriverTest {
 protected:
  void SetUp() override {
    SosDriverTest::SetUp();
    // The descriptor takes a limit, the last valid offset, hence the size less one.
    slot_selector_ = allocate_descriptor(kSlotSegmentBase, kSlotAreaBytes - 1);
  }

  // Points the entry (driver, sample) at the n-th record of the slot segment
  // and gives it flags and an id.
  SosSampleSlot place_slot(std::uint32_t driver, std::uint32_t sample, std::uint32_t n,
                           std::uint16_t flags, std::int16_t id = 0) const {
    // Driver and sample are not checked against the table's size. The test for numbers outside the
    // table relies on this to plant entries past the valid range.
    poke_far_pointer(kSosSampleTable + driver * kSosSampleRowBytes + sample * kSosFarPointerBytes,
                     n * kSosSampleSlotBytes, slot_selector_);
    // The host writes the record by its linear address, while the routines reach the same bytes
    // through the selector. Only flags and id are set here; other fields keep what they held.
    const SosSampleSlot slot(kSlotSegmentBase + n * kSosSampleSlotBytes);
    slot.flags().set(flags);
    slot.sample_id().set(id);
    return slot;
  }

  static std::vector<std::uint8_t> slot_area() {
    return peek_bytes(kSlotSegmentBase, kSlotAreaBytes);
  }

  std::uint16_t slot_selector_ = 0;
};

// One setting: its getter, its setter if it has one, its offset in the
// record and its width.
struct Setting {
  const char* name;
  GameFn get;
  // Empty for C and E, whose setter checks are skipped.
  std::optional<GameFn> set;
  std::uint32_t offset;
  // True for a four-byte field, false for a two-byte field that the getter sign-extends into eax.
  bool wide;
};
constexpr Setting kSettings[] = {
    {"A", GameFn::sos_get_setting_a, GameFn::sos_set_setting_a, 50, false},
    {"B", GameFn::sos_get_setting_b, GameFn::sos_set_setting_b, 54, false},
    {"C", GameFn::sos_get_setting_c, std::nullopt, 56, false},
    {"D", GameFn::sos_get_setting_d, GameFn::sos_set_setting_d, 68, true},
    {"E", GameFn::sos_get_setting_e, std::nullopt, 84, false},
    {"F", GameFn::sos_get_setting_f, GameFn::sos_set_setting_f, 86, false},
};

// The function comes from the table at run time, so it is called by guest address; the game_call
// template needs it as a template argument.
std::uint32_t call_get(GameFn getter, std::uint32_t driver, std::uint32_t sample) {
  game_call_address(guest_address_of(getter), driver, sample);
  return g_cpu.eax;
}
std::uint32_t call_set(GameFn setter, std::uint32_t driver, std::uint32_t sample,
                       std::uint32_t value) {
  game_call_address(guest_address_of(setter), driver, sample, value);
  return g_cpu.eax;
}

TEST_F(SampleTable, SettingsOfASlotInUseReadSignExtendedAndSettersAnswerTheOldValue) {
  for (const Setting& s : kSettings) {
    SCOPED_TRACE(s.name);
    // Driver, handle and record number all differ, so mixing them up reaches the wrong record.
    const SosSampleSlot slot = place_slot(2, 7, 5, kSosSampleInUse);
    const std::uint32_t field = slot.address() + s.offset;
    // The wide field holds -2 and the narrow one -1. Zero extension of the narrow one would answer
    // 0x0000FFFF instead of 0xFFFFFFFF.
    if (s.wide)
      wr32(field, 0xFFFFFFFE);
    else
      wr16(field, 0xFFFF);
    EXPECT_EQ(call_get(s.get, 2, 7), s.wide ? 0xFFFFFFFEu : 0xFFFFFFFFu);
    if (!s.set) continue;

    const std::vector<std::uint8_t> before = slot_area();
    // A narrow setter stores only the low word, 0x8001. Its top bit is set, so the getter then
    // reads 0xFFFF8001.
    EXPECT_EQ(call_set(*s.set, 2, 7, 0x12348001), s.wide ? 0xFFFFFFFEu : 0xFFFFFFFFu);
    EXPECT_EQ(call_get(s.get, 2, 7), s.wide ? 0x12348001u : 0xFFFF8001u);
    std::vector<std::uint8_t> expected = before;
    // For setting A this is 5 * 108 + 50 = 590, an offset into the copied area rather than a guest
    // address.
    const std::uint32_t at = 5 * kSosSampleSlotBytes + s.offset;
    const std::vector<std::uint8_t> written =
        s.wide ? std::vector<std::uint8_t>{0x01, 0x80, 0x34, 0x12}
               : std::vector<std::uint8_t>{0x01, 0x80};
    std::copy(written.begin(), written.end(), expected.begin() + at);
    // Comparing the whole area also shows that the upper half, 0x1234, did not spill into the
    // field after a narrow one.
    EXPECT_EQ(slot_area(), expected);
  }
}

TEST_F(SampleTable, ASlotNotInUseAnswersZeroAndStaysUnchangedButKeepsItsId) {
  // 0x7FFF sets every flag bit except bit 15, and the slot must still count as not in use.
  const SosSampleSlot slot = place_slot(1, 31, 3, 0x7FFF, -300);
  // The filler covers all six settings, so an answer of zero has to come from the in-use rule and
  // not from empty fields.
  for (std::uint32_t offset = 50; offset < 100; offset += 2)
    if (offset != 52) wr16(slot.address() + offset, 0x4444);
  const std::vector<std::uint8_t> before = slot_area();
  for (const Setting& s : kSettings) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(call_get(s.get, 1, 31), 0u);
    if (s.set) {
      EXPECT_EQ(call_set(*s.set, 1, 31, 0x1111), 0u);
    }
  }
  EXPECT_EQ(slot_area(), before);
  // The id read ignores the flags and sign-extends: -300 comes back as 0xFFFFFED4.
  EXPECT_EQ(game_call<GameFn::sos_get_sample_id>(1, 31), static_cast<std::uint32_t>(-300));
}

TEST_F(SampleTable, NumbersOutsideTheTableReadAsSlotsNotInUse) {
  // Where row 5 and handle 32 of row 0 would lie, entries that point at
  // records in use.
  place_slot(5, 0, 1, kSosSampleInUse, 9);
  // Following this entry or the one above would answer id 9 instead of 0, and a setter would
  // change the record.
  place_slot(0, 32, 2, kSosSampleInUse, 9);
  // The driver word gets the same treatment: driver 5's entry leads to 0xCAFEF00D, which must not
  // be answered.
  poke_far_pointer(kSosDriverRecordTable + 5 * kSosFarPointerBytes, 0, slot_selector_);
  wr32(kSlotSegmentBase, 0xCAFEF00D);
  const std::vector<std::uint8_t> before = slot_area();
  struct Numbers {
    std::uint32_t driver, sample;
  };
  // 0xFFFFFFFF is -1 when signed, so a signed test against the upper limit alone would let it
  // through.
  for (const Numbers n :
       {Numbers{5, 0}, Numbers{0xFFFFFFFF, 0}, Numbers{0, 32}, Numbers{0, 0xFFFFFFFF}}) {
    SCOPED_TRACE(testing::Message() << n.driver << "," << n.sample);
    for (const Setting& s : kSettings) {
      EXPECT_EQ(call_get(s.get, n.driver, n.sample), 0u);
      if (s.set) {
        EXPECT_EQ(call_set(*s.set, n.driver, n.sample, 0x2222), 0u);
      }
    }
    EXPECT_EQ(game_call<GameFn::sos_get_sample_id>(n.driver, n.sample), 0u);
  }
  EXPECT_EQ(slot_area(), before);
  EXPECT_EQ(game_call<GameFn::sos_find_sample_by_id>(5, 9), 0xFFFFFFFFu);
  EXPECT_EQ(game_call<GameFn::sos_get_driver_word>(5), 0u);
  EXPECT_EQ(game_call<GameFn::sos_get_driver_word>(0xFFFFFFFF), 0u);
  EXPECT_EQ(game_call<GameFn::sos_sample_is_active>(5, 0), 0u);
}

TEST_F(SampleTable, FindSampleByIdAnswersTheLowerHandleAndSearchesSlotsNotInUse) {
  // Every handle first gets id 100; the calls below then overwrite handles 9, 4 and 30.
  for (std::uint32_t sample = 0; sample < kSosSamplesPerDriver; ++sample)
    place_slot(3, sample, sample, kSosSampleInUse, 100);
  place_slot(3, 9, 9, kSosSampleInUse, 7);
  // Handle 4 is not in use and shares id 7 with handle 9, which is. The search must still answer
  // 4.
  place_slot(3, 4, 4, 0, 7);
  place_slot(3, 30, 30, kSosSampleInUse, -1);
  struct Case {
    std::uint32_t id, handle;
  };
  // The whole 32-bit id is compared with the sign-extended field: 0xFFFFFFFF finds the -1 at
  // handle 30, but 0x0000FFFF does not, and 0x10007 is not cut down to 7.
  for (const Case c : {Case{7, 4}, Case{100, 0}, Case{0xFFFFFFFF, 30}, Case{8, 0xFFFFFFFF},
                       Case{0x0000FFFF, 0xFFFFFFFF}, Case{0x10007, 0xFFFFFFFF}}) {
    EXPECT_EQ(game_call<GameFn::sos_find_sample_by_id>(3, c.id), c.handle) << c.id;
  }
}

TEST_F(SampleTable, SampleIsActiveFollowsTheInUseAndHeldFlagsAndRejectsLargeHandles) {
  struct Case {
    std::uint16_t flags;
    std::uint32_t sample, answer;
  };
  // Held overrides in use, and 0x6FFF has every bit but 15 and 12. The last two cases leave handle
  // 6 active but ask for handles outside the row, which answer kSosBadHandle.
  for (const Case c : {Case{kSosSampleInUse, 6, 1}, Case{kSosSampleInUse | kSosSampleHeld, 6, 0},
                       Case{kSosSampleHeld, 6, 0}, Case{0x6FFF, 6, 0},
                       Case{kSosSampleInUse, 0xFFFFFFFF, kSosBadHandle},
                       Case{kSosSampleInUse, 32, kSosBadHandle}}) {
    place_slot(4, 6, 6, c.flags);
    EXPECT_EQ(game_call<GameFn::sos_sample_is_active>(4, c.sample), c.answer)
        << std::hex << c.flags << " " << c.sample;
  }
}

TEST_F(SampleTable, DriverWordIsReadThroughTheDriversFarPointer) {
  poke_far_pointer(kSosDriverRecordTable + 3 * kSosFarPointerBytes, 0x40, slot_selector_);
  wr32(kSlotSegmentBase + 0x40, 0x89ABCDEF);
  EXPECT_EQ(game_call<GameFn::sos_get_driver_word>(3), 0x89ABCDEFu);
  // The routine leaves the driver's selector in gs, and the test holds it to that.
  EXPECT_EQ(g_cpu.gs, slot_selector_);
}

TEST_F(SampleTable, FillSampleRowPointsAtRecordsOneSlotApartInTheDataSegment) {
  constexpr std::uint32_t kRow = kSosSampleTable + kSosSampleRowBytes;
  constexpr std::uint32_t kFirst = 0x401000;
  // A marker directly after the row shows whether the fill writes one entry too many.
  wr32(kRow + kSosSampleRowBytes, 0x5A5A5A5A);
  poison_general_registers();
  const GuestCpuState before = g_cpu;
  // The selector passed here differs from the data selector, which shows that the entries do not
  // take it: each must hold kSosTestDataSelector.
  game_call<GameFn::sos_fill_sample_row>(kRow, kFirst, std::uint32_t{slot_selector_});
  for (std::uint32_t k = 0; k < kSosSamplesPerDriver; ++k) {
    EXPECT_EQ(rd32(kRow + k * kSosFarPointerBytes), kFirst + k * kSosSampleSlotBytes) << k;
    EXPECT_EQ(rd16(kRow + k * kSosFarPointerBytes + 4), kSosTestDataSelector) << k;
  }
  // The literal 3348 is 31 * 108, so this fixes the record size independently of
  // kSosSampleSlotBytes.
  EXPECT_EQ(rd32(kRow + 31 * kSosFarPointerBytes), kFirst + 3348);
  EXPECT_EQ(rd32(kRow + kSosSampleRowBytes), 0x5A5A5A5Au);
  expect_general_registers(g_cpu, before);
  EXPECT_EQ(g_cpu.es, kSosTestDataSelector);
}

}  // namespace
