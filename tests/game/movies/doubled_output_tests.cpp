// The doubled output of the banked screens: bank tables and first pixels,
// the locks and their failures, and doubled frames in the runtime's frame
// buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "game/binding/game_function.h"
#include "game/movies/doubled_output.h"
#include "game/movies/movie_buffer_locks.h"
#include "runtime/machine/descriptors.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/support/guest_machine_test.h"
#include "tests/support/video_fixture.h"

namespace {

namespace state = doubled_output;

constexpr std::uint32_t kFrameBuffer = 0x00400000;
constexpr std::uint32_t kNone = OutputLockRecord::kNone;

class DoubledOutput : public GuestMachineTest {
 protected:
  void SetUp() override {
    GuestMachineTest::SetUp();
    // The guest routines address code and data through these selectors, and the lock tests derive
    // their expected linear addresses from the same two bases.
    rt_load_segment(SegmentRegister::cs, kFlatCodeSelector);
    rt_load_segment(SegmentRegister::ds, kFlatDataSelector);
    rt_load_segment(SegmentRegister::es, kFlatDataSelector);
  }

  // The answer is 1 when both regions were locked and 0 when either lock failed. A negative bit
  // count selects the pitched routines.
  static std::uint32_t lock(std::int32_t bits, std::int32_t first_row, std::uint32_t step) {
    return game_call<GameFn::lock_movie_buffers>(bits, first_row, step, kFrameBuffer);
  }

  static std::vector<std::uint16_t> bank_table() {
    std::vector<std::uint16_t> words;
    // The 0xFFFF terminator is kept in the result, so a comparison also proves where the table
    // ends. The empty test comes first because back() needs an element.
    for (std::uint32_t at = state::kBankTable; words.empty() || words.back() != 0xFFFF; at += 2)
      words.push_back(rd16(at));
    return words;
  }
};

TEST_F(DoubledOutput, BankTablesAndFirstPixelsOfScreenRowsAndBankSteps) {
  // The table holds pairs: whole movie rows that fit in the bank, then the dwords of the next row
  // that still fit at its end. For 8 bits from row 40, bank 0 has 65536 - 25600 = 39936 bytes
  // left; a doubled row takes 1280, so 31 fit and 256 bytes, 64 dwords, remain. The cut row's
  // other 1024 bytes open the next bank, which then takes 50 rows and 128 dwords. Whole and cut
  // rows add up to 200.
  struct Case {
    std::int32_t bits, first_row;
    std::uint16_t step, first_bank;
    std::uint32_t first_pixel;
    std::vector<std::uint16_t> table;
  };
  // A zero second word inside a table means that the bank ends exactly on a row, as in the 16-bit
  // case. The -8 case counts 1024 bytes a screen line, so a doubled row is 2048 bytes, 32 fill a
  // bank and none is cut.
  const Case cases[] = {
      {8, 40, 1, 0, 0xA6400, {31, 64, 50, 128, 50, 192, 50, 256, 15, 0, 0xFFFF}},
      {16, 40, 1, 0, 0xAC800,
       {5, 384, 25, 128, 24, 512, 25, 256, 25, 0, 25, 384, 25, 128, 24, 512, 15, 0, 0xFFFF}},
      {8, 0, 1, 0, 0xA0000, {51, 64, 50, 128, 50, 192, 46, 0, 0xFFFF}},
      {8, 280, 16, 32, 0xABC00, {13, 192, 50, 256, 51, 0, 51, 64, 32, 0, 0xFFFF}},
      {-8, 40, 1, 0, 0xAA000, {12, 0, 32, 0, 32, 0, 32, 0, 32, 0, 32, 0, 28, 0, 0xFFFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "bits " << c.bits << ", first row " << c.first_row);
    // The step must be in place before the build, which scales the first bank by it: row 280
    // starts at byte 179200, in bank 2, and with step 16 that is stored as 32.
    wr16(state::kBankStep, c.step);
    poison_general_registers();
    // The builder takes its arguments in registers, the first row in EAX and the bits in EBX, and
    // must give both back unchanged.
    g_cpu.eax = static_cast<std::uint32_t>(c.first_row);
    g_cpu.ebx = static_cast<std::uint32_t>(c.bits);
    const GuestCpuState before = g_cpu;
    game_call<GameFn::build_movie_bank_table>();
    expect_general_registers(g_cpu, before);
    EXPECT_EQ(rd16(state::kFirstBank), c.first_bank);
    EXPECT_EQ(rd32(state::kFirstPixel), c.first_pixel);
    EXPECT_EQ(bank_table(), c.table);
  }
}

TEST_F(DoubledOutput, LockingChoosesTheRoutineByBitsAndUnlockingReleasesBothRegions) {
  struct Case {
    std::int32_t bits;
    GameFn routine;
    std::uint32_t staging;  // 0: left as it was
  };
  // The staging row lies behind the frame: 320 x 200 pixels take 64000 bytes at one byte a pixel,
  // below 0x10000, and 128000 at two, below 0x20000. The pitched routines get no staging row.
  const Case cases[] = {{8, GameFn::output_movie_frame_8, kFrameBuffer + 0x10000},
                        {15, GameFn::output_movie_frame_16, kFrameBuffer + 0x20000},
                        {-8, GameFn::output_movie_frame_8_pitched, 0},
                        {-16, GameFn::output_movie_frame_16_pitched, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    // This mark survives only if the lock leaves the field alone, which is what the pitched cases
    // expect.
    wr32(state::kStagingRow, 0x1234);
    ASSERT_EQ(lock(c.bits, 40, 1), 1u);
    EXPECT_EQ(rd32(state::kRoutine), guest_address_of(c.routine));
    EXPECT_EQ(rd32(state::kFrameBuffer), kFrameBuffer);
    EXPECT_EQ(rd32(state::kStagingRow), c.staging != 0 ? c.staging : 0x1234u);
    EXPECT_EQ(rd16(state::kBankStep), 1u);
    EXPECT_EQ(kLockedOutputCode.linear().get(), rt_selector_base(kFlatCodeSelector) + 0x436304);
    EXPECT_EQ(kLockedOutputCode.size().get(), 1212u);
    EXPECT_EQ(kLockedOutputData.linear().get(), rt_selector_base(kFlatDataSelector) + 0x559578);
    EXPECT_EQ(kLockedOutputData.size().get(), 88u);
    EXPECT_EQ(game_call<GameFn::unlock_movie_buffers>(), 0u);
    EXPECT_EQ(kLockedOutputCode.linear().get(), kNone);
    EXPECT_EQ(kLockedOutputData.linear().get(), kNone);
  }
}

TEST_F(DoubledOutput, TheLockRoutinesAnswerInTheCarryAlone) {
  struct Case {
    GameFn routine;
    std::uint32_t carry;
  };
  // The order matters, since the cases share one lock state: the last one unlocks code that the
  // third has already released, and so must report failure.
  for (const Case c : {Case{GameFn::lock_movie_output_code, 0}, Case{GameFn::lock_movie_output_data, 0},
                       Case{GameFn::unlock_movie_output_code, 0},
                       Case{GameFn::unlock_movie_output_data, 0},
                       Case{GameFn::unlock_movie_output_code, 1}}) {
    SCOPED_TRACE(game_function_info(c.routine).name);
    poison_general_registers();
    // The carry starts as the opposite of the expected answer, so a routine that never sets it
    // fails.
    g_cpu.CF = 1 - c.carry;
    const GuestCpuState before = g_cpu;
    game_call_entry(c.routine);
    expect_general_registers(g_cpu, before);
    EXPECT_EQ(g_cpu.CF, c.carry);
  }
}

TEST_F(DoubledOutput, AFailedLockLeavesNothingLockedAndUnlockingThenChangesNothing) {
  // The code region is locked first and the data region second, so 1 fails before anything is held
  // and 2 fails while the code is.
  for (const int failing : {1, 2}) {
    SCOPED_TRACE(failing);
    GameCallRecorder recorder;
    int calls = 0;
    recorder.fake(GameFn::lock_linear_region, 2,
                  [&calls, failing](const RecordedCall&) { return ++calls == failing ? 0u : 1u; });
    recorder.fake(GameFn::unlock_linear_region, 2, [](const RecordedCall&) { return 1u; });
    wr32(state::kRoutine, 0x5555);
    EXPECT_EQ(lock(8, 40, 1), 0u);
    const std::uint32_t code = rt_selector_base(kFlatCodeSelector) + 0x436304;
    std::vector<RecordedCall> unlocked;
    // Only the second failure has something to undo: the code lock already taken must be released
    // again.
    if (failing == 2) unlocked.push_back({GameFn::unlock_linear_region, {code, 1212}});
    EXPECT_EQ(recorder.calls_of(GameFn::unlock_linear_region), unlocked);
    EXPECT_EQ(kLockedOutputCode.linear().get(), kNone);
    EXPECT_EQ(kLockedOutputData.linear().get(), kNone);
    // The routine is chosen only after both locks succeed, so the mark stays.
    EXPECT_EQ(rd32(state::kRoutine), 0x5555u);
    // Earlier calls are dropped so that the final check sees just those made by the unlock.
    recorder.clear();
    const std::vector<std::uint8_t> records = peek_bytes(kLockedOutputCode.address(), 16);
    // With both records at kNone the unlock answers 3 and must not reach the region calls at all.
    EXPECT_EQ(game_call<GameFn::unlock_movie_buffers>(), 3u);
    EXPECT_EQ(peek_bytes(kLockedOutputCode.address(), 16), records);
    EXPECT_TRUE(recorder.calls().empty());
  }
}

// A frame buffer of random pixels, and the screen that shows it doubled
// from `first_row` on.
std::vector<std::uint8_t> doubled_screen(std::uint32_t pixel_bytes, std::uint32_t first_row) {
  // The pixel size is the seed, so a run can be repeated exactly.
  std::mt19937 random(pixel_bytes);
  const std::uint32_t row_bytes = 320 * pixel_bytes;
  for (std::uint32_t i = 0; i < 200 * row_bytes; ++i)
    wr8(kFrameBuffer + i, static_cast<std::uint8_t>(random()));
  const std::uint32_t pitch = 2 * row_bytes;
  // The screen is 480 lines of zeros, so the bands above and below the 400 movie lines are
  // expected to stay black.
  std::vector<std::uint8_t> screen(480 * pitch, 0);
  for (std::uint32_t y = 0; y < 400; ++y)
    for (std::uint32_t x = 0; x < 640; ++x)
      for (std::uint32_t b = 0; b < pixel_bytes; ++b)
        screen[(first_row + y) * pitch + x * pixel_bytes + b] =
            rd8(kFrameBuffer + (y / 2) * row_bytes + (x / 2) * pixel_bytes + b);
  return screen;
}

TEST_F(DoubledOutput, FramesReachTheFrameBufferDoubledBankByBank) {
  struct Case {
    std::int32_t bits;
    // In the VESA numbering 0x101 and 0x111 are 640 x 480 modes with one and two bytes a pixel.
    std::uint16_t mode;
    std::uint32_t pixel_bytes, first_row;
    std::uint16_t last_bank;  // one past the last bank written
  };
  // The bank moves on after the last pair too. For 8 bits from row 40 the picture ends at byte 440
  // * 640 = 281600, inside bank 4, so bank 5 is left visible.
  for (const Case c : {Case{8, 0x101, 1, 40, 5}, Case{16, 0x111, 2, 40, 9},
                       Case{8, 0x101, 1, 0, 4}}) {
    SCOPED_TRACE(testing::Message() << "bits " << c.bits << ", first row " << c.first_row);
    VideoFixture video;
    VideoFixture::set_vesa_mode(c.mode);
    // This also fills the guest's frame buffer, so it has to run before the output routine.
    const std::vector<std::uint8_t> expected = doubled_screen(c.pixel_bytes, c.first_row);
    ASSERT_EQ(lock(c.bits, static_cast<std::int32_t>(c.first_row), 1), 1u);
    poison_general_registers();
    const GuestCpuState before = g_cpu;
    game_call<GameFn::call_frame_output_routine>();
    expect_general_registers(g_cpu, before);
    EXPECT_EQ(VideoFixture::visible_bank(), c.last_bank);
    EXPECT_EQ(VideoFixture::video_bytes(0, static_cast<std::uint32_t>(expected.size())), expected);
    game_call<GameFn::unlock_movie_buffers>();
  }
}

TEST_F(DoubledOutput, AStraddledRowPutsItsHeadAtTheBankEndAndTheRestAtTheNextStart) {
  VideoFixture video;
  VideoFixture::set_vesa_mode(0x101);
  const std::vector<std::uint8_t> expected = doubled_screen(1, 40);
  ASSERT_EQ(lock(8, 40, 1), 1u);
  // Only the first pair's rows and the row it cuts: {31, 64} 0xFFFF.
  wr16(state::kBankTable + 4, 0xFFFF);
  // The routine finishes the cut row before it reads the next pair, so the terminator written
  // above stops it right after that row.
  game_call<GameFn::call_frame_output_routine>();
  // Movie row 31 starts 256 bytes before the end of bank 0.
  const std::uint32_t start = (40 + 2 * 31) * 640;
  ASSERT_EQ(start, 0x10000u - 256);
  EXPECT_EQ(VideoFixture::visible_bank(), 1u);
  // 1280 bytes are both screen lines of the movie row: 256 of them end bank 0 and 1024 start bank
  // 1.
  const std::vector<std::uint8_t> image(expected.begin() + start, expected.begin() + start + 1280);
  EXPECT_EQ(VideoFixture::video_bytes(start, 1280), image);
  // The staging row holds the whole doubled row, from which both parts can be copied.
  EXPECT_EQ(peek_bytes(kFrameBuffer + 0x10000, 1280), image);
  EXPECT_EQ(VideoFixture::video_bytes(start + 1280, 640), std::vector<std::uint8_t>(640, 0));
}

TEST_F(DoubledOutput, APitchedRoutinePassesByAPairWithoutRows) {
  VideoFixture video;
  VideoFixture::set_vesa_mode(0x101);
  const std::vector<std::uint8_t> expected = doubled_screen(1, 0);
  ASSERT_EQ(lock(-8, 0, 1), 1u);
  // Each dword is one pair with the row count in its low word: no rows in bank 0, three rows in
  // bank 1, then the end. The bank still advances past the empty pair.
  poke_words(state::kBankTable, {0x00000000, 0x00000003, 0xFFFF});
  game_call<GameFn::call_frame_output_routine>();
  EXPECT_EQ(VideoFixture::visible_bank(), 2u);
  EXPECT_EQ(VideoFixture::video_bytes(0, 0x10000), std::vector<std::uint8_t>(0x10000, 0));
  // Three movie rows at the start of bank 1, 1280 bytes apart.
  EXPECT_EQ(VideoFixture::video_bytes(0x10000, 3 * 1280),
            std::vector<std::uint8_t>(expected.begin(), expected.begin() + 3 * 1280));
  // The place of a fourth row must stay black, which shows that the count of 3 was kept.
  EXPECT_EQ(VideoFixture::video_bytes(0x10000 + 3 * 1280, 1280), std::vector<std::uint8_t>(1280, 0));
}

}  // namespace
