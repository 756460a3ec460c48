/*
 * Runs start-up, shutdown, the timer tick and the volume call against fakes, then compares the
 * recorded calls, in order, and the guest memory left behind. SetUp seeds stale values, so what
 * start-up rewrites can be told from what it leaves alone. The fake driver initialisation copies
 * its input blocks before writing its outputs, and takes its result from a queue that a test fills
 * before calling init(). Expected call lists are joined from helpers, with the settings block's
 * address read back from the recording. The last two groups need no driver: one calls the DPMI
 * routines, the other checks an address sum.
 */
#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <vector>

#include "game/binding/game_function.h"
#include "game/sound/driver_library_locks.h"
#include "game/sound/sound_setup.h"
#include "game/sound/voice_slots.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/sound/sound_layer_test.h"
#include "tests/game/support/shell_service_fakes.h"

// Bringing sound up and down over a recording driver: the locks, the two
// initialisation attempts, the capabilities, the voice slots, the timer hook
// and the master volume; the driver library's lock list and its DPMI
// routines.

namespace {

constexpr std::uint32_t kDevice = 0xE016;
constexpr std::uint32_t kDriverHandleValue = 0x5A;
// The driver's timer service as the fake initialisation hands it out.
constexpr std::uint32_t kTimerServiceOffset = 0x4C5AAD;
constexpr std::uint16_t kTimerServiceSelector = 0x10;

constexpr std::uint32_t kTimerCode = 0x423788;
// The tick starts 4 bytes into the 20-byte code range locked at kTimerCode. The far-call test also
// expects this value as the return address in the frame.
constexpr std::uint32_t kTimerTick = 0x42378C;
constexpr std::uint32_t kCallbackCode = 0x4234EC;
constexpr std::uint32_t kSoundData = 0x58EEA3;
// From kSoundData this reaches 0x60F3D7, so the locked range covers both 0x58EF10, where the
// driver writes its handle, and 0x60EF34, where the handle is found after start-up.
constexpr std::uint32_t kSoundDataBytes = 525621;

// Address and byte count pairs, in the order in which both the lock pass and the unlock pass must
// go through them. Call lists are compared element by element, so reordering the rows breaks both
// tests.
const std::vector<std::vector<std::uint32_t>> kLibraryRanges = {
    {0x4C4457, 54},   {0x4B6B8E, 191},  {0x4B6C5E, 225},  {0x4B5A1C, 4449}, {0x4C4D72, 1425},
    {0x4C5314, 110},  {0x4C5393, 109},  {0x4B379B, 2618}, {0x4C5411, 1912}, {0x4B4F5B, 1612},
    {0x4C5B9A, 3269}, {0x4C6870, 678},  {0x4C44A0, 2257}, {0x586978, 3356}, {0x587814, 4148},
};

// Each range serves unchanged as the argument list of one call, so the same table describes
// locking and unlocking.
std::vector<RecordedCall> library_calls(GameFn dpmi_routine) {
  std::vector<RecordedCall> calls;
  for (const std::vector<std::uint32_t>& range : kLibraryRanges)
    calls.push_back({dpmi_routine, range});
  return calls;
}

class SoundSetup : public SoundLayerTest {
 protected:
  void SetUp() override {
    SoundLayerTest::SetUp();
    g_cpu.ss = kGameDataSegment;
    wr32(kSoundDevice, kDevice);
    wr16(0x589558, 0x0101);  // effects and music on
    wr8(0x58955A, 1);
    // Start-up has to pass these three words on in the hardware block; the driver fake reads them
    // back into hardware_at_init_.
    poke_words(0x502AAC, {0x220, 7, 1});
    // The path for the first attempt. The second attempt takes its path from 0x5895F0.
    poke_text(0x589560, "FIRST");
    for (const GameFn region : {GameFn::lock_code_region, GameFn::lock_data_region,
                                GameFn::unlock_code_region})
      recorder_.fake(region, 2);
    for (const GameFn dpmi : {GameFn::dpmi_lock_linear, GameFn::dpmi_unlock_linear})
      recorder_.fake(dpmi, 2);
    recorder_.fake(GameFn::set_timer_callback, 1);
    recorder_.fake(GameFn::rt_sos_noop_a, 3, [](const RecordedCall&) { return 0u; });
    recorder_.fake(GameFn::rt_sos_noop_b, 0, [](const RecordedCall&) { return 0u; });
    // The arguments come as offset and selector pairs after the device: hardware at 1, settings at
    // 3, the handle's destination at 5. The blocks are copied out here because a test can't rely
    // on the frame's contents once sound_init has returned.
    recorder_.fake(GameFn::rt_sos_init_driver, 7, [this](const RecordedCall& call) {
      const std::uint32_t settings = call.arguments[3];
      settings_at_init_ = {rd32(settings),      rd32(settings + 4),  rd16(settings + 8),
                           rd32(settings + 12), rd32(settings + 16), rd32(settings + 28),
                           rd16(settings + 32), rd32(settings + 36), rd16(settings + 40),
                           rd32(settings + 52), rd16(settings + 56), rd32(settings + 68)};
      hardware_at_init_ = {rd32(call.arguments[1]), rd32(call.arguments[1] + 4),
                           rd32(call.arguments[1] + 8)};
      // The outputs are written after the copies above, since +28 and +32 are also among the
      // copied fields. They are written even when the attempt is about to report failure.
      wr32(call.arguments[5], kDriverHandleValue);
      wr32(call.arguments[3] + 28, kTimerServiceOffset);
      wr16(call.arguments[3] + 32, kTimerServiceSelector);
      // Results are used up one per attempt, and an empty queue means success. With {3, 0} the
      // first attempt fails with 3 and the second succeeds.
      const std::uint32_t result = init_results_.empty() ? 0 : init_results_.front();
      if (!init_results_.empty()) init_results_.pop_front();
      return result;
    });
    recorder_.fake(GameFn::rt_sos_get_capabilities, 3, [this](const RecordedCall& call) {
      // Start-up picks the silence byte from this field of the capabilities block.
      wr32(call.arguments[1] + 36, bits_per_sample_);
      return capabilities_result_;
    });
    recorder_.fake(GameFn::rt_sos_uninit_driver, 3,
                   [this](const RecordedCall&) { return uninit_result_; });
    recorder_.fake(GameFn::rt_sos_set_master_volume, 2);
    // Slots and silence as a run before left them.
    for (std::uint32_t n = 0; n < kVoiceSlotCount; ++n) slot_handle(n).set(0x20 + n);
    // A count that differs from the 4 of a fresh start, so a start-up that gives up early can be
    // seen to leave it alone.
    wr32(kFreeSlotCount, 1);
    // 0x55 is neither of the silence values 0x80 and 0, so an unfilled byte shows.
    for (std::uint32_t i = 0; i < kSilenceBytes; ++i) wr8(kSilenceBuffer + i, 0x55);
  }

  // The signed cast lets the tests compare a failed start with -1.
  std::int32_t init() { return static_cast<std::int32_t>(game_call<GameFn::sound_init>()); }

  // Results for the coming driver initialisations, front first.
  std::deque<std::uint32_t> init_results_;
  std::uint32_t capabilities_result_ = 0;
  std::uint32_t uninit_result_ = 0;
  std::uint32_t bits_per_sample_ = 16;
  // The settings' fields at +0, 4, 8, 12, 16, 28, 32, 36, 40, 52, 56, 68.
  std::vector<std::uint32_t> settings_at_init_;
  // The three hardware words as the latest attempt passed them; a second attempt overwrites the
  // first one's.
  std::vector<std::uint32_t> hardware_at_init_;
};

// The calls that lead every start-up.
std::vector<RecordedCall> hook_calls() {
  return {{GameFn::lock_code_region, {kTimerCode, 20}},
          {GameFn::lock_data_region, {0x58EEA0, 2}},
          {GameFn::set_timer_callback, {kTimerTick}}};
}

// Both attempts share one frame and differ in the path alone, so a retry is expected to pass the
// same block addresses again.
std::vector<RecordedCall> driver_attempt(std::uint32_t path, std::uint32_t frame) {
  const std::uint32_t settings = frame;
  // The settings' last field is the 32-bit one at +68, so they take 72 bytes and the hardware
  // words follow directly.
  const std::uint32_t hardware = frame + 72;
  return {{GameFn::rt_sos_noop_a, {path, kGameDataSegment, 0}},
          {GameFn::rt_sos_init_driver,
           {kDevice, hardware, kGameDataSegment, settings, kGameDataSegment, 0x58EF10,
            kGameDataSegment}}};
}

std::vector<RecordedCall> joined(std::initializer_list<std::vector<RecordedCall>> parts) {
  std::vector<RecordedCall> all;
  for (const std::vector<RecordedCall>& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// A far routine in a borrowed registry slot stands for the driver's timer
// service: it records the far frame it was called with.
constexpr GameFn kServiceSlot = GameFn::menu_resume_button;
// Global because the routine that fills it is a plain function without captures. A test must clear
// it before use.
std::vector<std::uint32_t> g_timer_service_frames;
// On entry to a far routine the stack holds the return offset at esp and the code selector above
// it, so each call adds two values.
void record_timer_service_frame() {
  g_timer_service_frames.push_back(rd32(g_cpu.esp));
  g_timer_service_frames.push_back(rd32(g_cpu.esp + 4));
}

// The settings frame's address, from the recorded initialisation.
std::uint32_t settings_frame(const GameCallRecorder& recorder) {
  // There must be a recorded initialisation, so call this after init() and before the recorder is
  // cleared; front() on an empty list is undefined.
  return recorder.calls_of(GameFn::rt_sos_init_driver).front().arguments[3];
}

}  // namespace

// The timer hook goes in before the device is looked at. That is why a start that answers -1 still
// has a hook for shutdown to take out, and why the tick must do nothing by itself.
TEST_F(SoundSetup, WithoutADeviceNoDriverCallIsMadeAndTheHookStaysIdle) {
  wr32(kSoundDevice, 0);
  EXPECT_EQ(init(), -1);
  EXPECT_EQ(recorder_.calls(), hook_calls());
  EXPECT_EQ(rd16(0x589558), 0u) << "effects and music off";
  EXPECT_EQ(rd8(0x58955A), 0u);
  EXPECT_EQ(rd8(kSoundUp), 0u);

  recorder_.clear();
  wr32(kDriverTimerOffset, 0x4C5AAD);  // nothing may call it
  game_call<GameFn::sound_timer_tick>();
  EXPECT_EQ(g_cpu.esp, kTestStackTop);

  // The callback is removed before its code and data are unlocked; in the other order a tick could
  // arrive while its memory may be paged out.
  game_call<GameFn::sound_shutdown>();
  EXPECT_EQ(recorder_.calls(), (std::vector<RecordedCall>{
                                   {GameFn::set_timer_callback, {0}},
                                   {GameFn::unlock_code_region, {kTimerCode, 20}},
                                   {GameFn::unlock_data_region, {0x58EEA0, 2}}}))
      << "no unlock of the library, no driver release";
}

// The call order is part of the check: the layer's own memory is locked before the driver is
// initialised, and the library's ranges are locked once the capabilities are known.
TEST_F(SoundSetup, AGoodStartLocksInitialisesAndEmptiesTheSlots) {
  EXPECT_EQ(init(), 0);
  const std::uint32_t frame = settings_frame(recorder_);
  EXPECT_EQ(recorder_.calls(),
            joined({hook_calls(),
                    {{GameFn::lock_code_region, {kCallbackCode, 0}},
                     {GameFn::lock_data_region, {kSoundData, kSoundDataBytes}}},
                    driver_attempt(0x589560, frame),
                    {{GameFn::rt_sos_get_capabilities,
                      {kDriverHandleValue, kSoundCapabilities, kGameDataSegment}}},
                    library_calls(GameFn::dpmi_lock_linear)}));
  // The driver got the game's settings: a 4096-byte buffer at 22050 Hz.
  EXPECT_EQ(settings_at_init_,
            (std::vector<std::uint32_t>{4096, 0, 0, 1, 22050, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(hardware_at_init_, (std::vector<std::uint32_t>{0x220, 7, 1}));

  EXPECT_EQ(rd8(kSoundUp), 1u);
  EXPECT_EQ(rd32(kDriverTimerOffset), kTimerServiceOffset);
  EXPECT_EQ(rd16(kDriverTimerSelector), kTimerServiceSelector);
  // The fake wrote the handle through the pointer it was given, 0x58EF10, so this looks at a
  // separate copy.
  EXPECT_EQ(rd32(0x60EF34), kDriverHandleValue);
  EXPECT_EQ(rd32(kFreeSlotCount), 4u);
  // The stack holds 0, 1, 2, 3 from the bottom, and the stale handles 0x20 and up are replaced by
  // -1.
  for (std::uint32_t n = 0; n < kVoiceSlotCount; ++n) {
    EXPECT_EQ(rd8(kFreeSlotStack + n), n);
    EXPECT_EQ(slot_handle(n).get(), -1);
  }
  EXPECT_EQ(rd16(0x589558), 0x0101u) << "the switches stay";
  EXPECT_EQ(g_cpu.esp, kTestStackTop);
}

// The three starts run on the same memory. 8 bits turn the 0x55 bytes into 0x80, 16 bits must turn
// those into 0, and the last case shows that 0 bits is not treated like 8.
TEST_F(SoundSetup, TheSilenceFollowsTheBitsTheDriverReports) {
  struct Case {
    std::uint32_t bits;
    std::uint8_t silence;
  };
  for (const Case c : {Case{8, 0x80}, Case{16, 0}, Case{0, 0}}) {
    bits_per_sample_ = c.bits;
    EXPECT_EQ(init(), 0);
    EXPECT_EQ(peek_bytes(kSilenceBuffer, kSilenceBytes), Bytes(kSilenceBytes, c.silence))
        << c.bits << " bits";
    // The 8-bit case gives this check its force, because there a fill running too far would leave
    // 0x80.
    EXPECT_EQ(rd8(kSilenceBuffer + kSilenceBytes), 0u) << "nothing past the buffer";
  }
}

TEST_F(SoundSetup, AFailedFirstInitialisationTriesTheSecondDriverPath) {
  init_results_ = {3, 0};
  EXPECT_EQ(init(), 0);
  const std::uint32_t frame = settings_frame(recorder_);
  const std::vector<RecordedCall> calls = recorder_.calls();
  // Three hook calls and two locks come first, so the attempts begin at index 5. Two calls,
  // rt_sos_noop_b and two more calls make five, ending before index 10.
  const std::vector<RecordedCall> attempts(calls.begin() + 5, calls.begin() + 10);
  EXPECT_EQ(attempts, joined({driver_attempt(0x589560, frame),
                              {{GameFn::rt_sos_noop_b, {}}},
                              driver_attempt(0x5895F0, frame)}));
  EXPECT_EQ(rd8(kSoundUp), 1u);
  EXPECT_EQ(recorder_.calls_of(GameFn::dpmi_lock_linear).size(), 15u);
}

// The fatal call leaves sound_init by an exception, so there is no return value to check, and
// neither the flag nor the library locks are reached.
TEST_F(SoundSetup, TwoFailedInitialisationsEndTheGameWithCodeFour) {
  init_results_ = {3, 5};
  EXPECT_THROW(init(), GuestProgramExit);
  EXPECT_EQ(g_service_fakes.fatals, (std::vector<FatalCall>{{4, 0x4F173C, 0xFFFFFFFF}}));
  EXPECT_EQ(rd8(kSoundUp), 0u);
  EXPECT_TRUE(recorder_.calls_of(GameFn::dpmi_lock_linear).empty());
}

// Unlike a failed initialisation this doesn't end the game. The check comes before the library
// locks and the slot reset, so both are skipped.
TEST_F(SoundSetup, AFailedCapabilityCallAnswersMinusOneWithSoundDown) {
  capabilities_result_ = 1;
  EXPECT_EQ(init(), -1);
  EXPECT_EQ(rd8(kSoundUp), 0u);
  EXPECT_EQ(recorder_.calls_of(GameFn::lock_data_region).back().arguments,
            (std::vector<std::uint32_t>{kSoundData, kSoundDataBytes}))
      << "the layer's memory stays locked";
  EXPECT_TRUE(recorder_.calls_of(GameFn::dpmi_lock_linear).empty());
  EXPECT_EQ(rd32(kFreeSlotCount), 1u) << "the slots are left alone";
  EXPECT_EQ(g_cpu.esp, kTestStackTop);
}

// The recorder is cleared after start-up so that the list holds shutdown's calls alone. The hook
// goes first and the layer's own memory is unlocked last, after the driver's release.
TEST_F(SoundSetup, ShutdownUnlocksTheLibraryReleasesTheDriverAndKeepsTheFlag) {
  ASSERT_EQ(init(), 0);
  recorder_.clear();
  game_call<GameFn::sound_shutdown>();
  EXPECT_EQ(recorder_.calls(),
            joined({{{GameFn::set_timer_callback, {0}},
                     {GameFn::unlock_code_region, {kTimerCode, 20}},
                     {GameFn::unlock_data_region, {0x58EEA0, 2}}},
                    library_calls(GameFn::dpmi_unlock_linear),
                    {{GameFn::rt_sos_uninit_driver, {kDriverHandleValue, 1, 1}},
                     {GameFn::unlock_code_region, {kCallbackCode, 0}},
                     {GameFn::unlock_data_region, {kSoundData, kSoundDataBytes}}}}));
  // Shutdown leaves the flag set, so code that runs afterwards can't take it as a sign that the
  // driver is still there.
  EXPECT_EQ(rd8(kSoundUp), 1u);
}

// The three calls left in both halves are those that take out the timer hook. Device and flag must
// both be set for anything more.
TEST_F(SoundSetup, ShutdownWithoutADeviceOrWithSoundDownReleasesNothing) {
  ASSERT_EQ(init(), 0);
  wr32(kSoundDevice, 0);
  recorder_.clear();
  game_call<GameFn::sound_shutdown>();
  EXPECT_EQ(recorder_.calls().size(), 3u);

  // With the device back, the cleared flag is the sole reason to skip the release.
  wr32(kSoundDevice, kDevice);
  wr8(kSoundUp, 0);
  recorder_.clear();
  game_call<GameFn::sound_shutdown>();
  EXPECT_EQ(recorder_.calls().size(), 3u);
}

TEST_F(SoundSetup, AFailedDriverReleaseEndsTheGameWithCodeFour) {
  ASSERT_EQ(init(), 0);
  uninit_result_ = 2;
  EXPECT_THROW(game_call<GameFn::sound_shutdown>(), GuestProgramExit);
  EXPECT_EQ(g_service_fakes.fatals, (std::vector<FatalCall>{{4, 0x4F174E, 0xFFFFFFFF}}));
  // The one unlock is the timer code's; a complete shutdown makes a second one for kCallbackCode.
  EXPECT_TRUE(recorder_.calls_of(GameFn::unlock_code_region).size() == 1u)
      << "the layer's memory stays locked";
}

// The offset and selector are poked directly instead of running init(), so the tick reaches the
// recording routine and not the fake driver's address.
TEST_F(SoundSetup, TheTickFarCallsTheDriversTimerServiceWhileSoundIsUp) {
  g_timer_service_frames.clear();
  const ScopedGameFunction service(
      kServiceSlot, &game_function<&record_timer_service_frame, ReturnFrame::far_call>);
  wr32(kDriverTimerOffset, guest_address_of(kServiceSlot));
  wr16(kDriverTimerSelector, kTimerServiceSelector);

  wr8(kSoundUp, 0);
  game_call<GameFn::sound_timer_tick>();
  EXPECT_TRUE(g_timer_service_frames.empty());

  wr8(kSoundUp, 1);
  game_call<GameFn::sound_timer_tick>();
  EXPECT_EQ(g_timer_service_frames, (std::vector<std::uint32_t>{kTimerTick, kGameCodeSegment}))
      << "return address and the caller's code selector";
  // A far return pops 8 bytes where a near one pops 4, so a mismatch would leave esp off its
  // start.
  EXPECT_EQ(g_cpu.esp, kTestStackTop);
}

// The low 16 bits are sign-extended: 0x12345 loses its upper part and gives 0x2345, while 0x18000
// leaves 0x8000, which becomes 0xFFFF8000.
TEST_F(SoundSetup, TheMasterVolumeTakesTheLevelsLowHalfSigned) {
  struct Case {
    std::uint32_t level, volume;
  };
  wr32(kSoundDriverHandle, kDriverHandleValue);
  for (const Case c : {Case{0x7FFF, 0x7FFF}, Case{0x12345, 0x2345}, Case{0x18000, 0xFFFF8000},
                       Case{0xFFFFFFFF, 0xFFFFFFFF}}) {
    recorder_.clear();
    g_service_fakes.prints.clear();
    game_call<GameFn::sound_set_master_volume>(c.level);
    EXPECT_EQ(recorder_.calls(), (std::vector<RecordedCall>{{GameFn::rt_sos_set_master_volume,
                                                              {kDriverHandleValue, c.volume}}}));
    ASSERT_EQ(g_service_fakes.prints.size(), 1u);
    EXPECT_EQ(g_service_fakes.prints[0].front(), 0x4F1957u);
  }
  // With effects switched off the driver isn't called.
  wr8(kSoundEffectsOn, 0);
  recorder_.clear();
  game_call<GameFn::sound_set_master_volume>(0x100u);
  EXPECT_TRUE(recorder_.calls().empty());
}

// The library's DPMI routines, on the runtime's DPMI host.
class LibraryDpmi : public GuestMachineTest {};

// The linear routines take an address and a byte count; the far ones take offset, selector and
// count. The DPMI services expect address and size in BX:CX and SI:DI, so the routines have to
// save those registers for their caller.
TEST_F(LibraryDpmi, TheRoutinesAnswerTheServicesEaxAndKeepTheirRegisters) {
  rt_load_segment(SegmentRegister::ds, kGameDataSegment);
  struct Case {
    GameFn routine;
    std::uint32_t function;
    bool far;
  };
  for (const Case c : {Case{GameFn::dpmi_lock_linear, 0x0600, false},
                       Case{GameFn::dpmi_unlock_linear, 0x0601, false},
                       Case{GameFn::dpmi_lock_far, 0x0600, true},
                       Case{GameFn::dpmi_unlock_far, 0x0601, true}}) {
    SCOPED_TRACE(game_function_info(c.routine).name);
    poison_general_registers();
    // Carry reports failure in DPMI. Setting it beforehand proves that the 0 seen later came from
    // the service.
    g_cpu.CF = 1;
    const GeneralRegisters before = general_registers();
    const std::uint32_t answer =
        c.far ? game_call_address(guest_address_of(c.routine), 0x1000u,
                                  std::uint32_t{kGameDataSegment}, 0x20000u)
              : game_call_address(guest_address_of(c.routine), 0x12345678u, 0x20000u);
    const GeneralRegisters after = general_registers();
    // The service number is loaded into the low half of eax alone: an eax of 0xABCD1234 would come
    // back from a lock as 0xABCD0600.
    EXPECT_EQ(answer, (before.eax & 0xFFFF0000) | c.function);
    EXPECT_EQ(g_cpu.CF, 0u) << "the service's carry";
    EXPECT_EQ(after.ebx, before.ebx);
    EXPECT_EQ(after.ecx, before.ecx);
    EXPECT_EQ(after.esi, before.esi);
    EXPECT_EQ(after.edi, before.edi);
    EXPECT_EQ(after.ebp, before.ebp);
    EXPECT_EQ(g_cpu.esp, kTestStackTop);
  }
}

// The base comes as two 16-bit halves. In the second case 0x0012FFF0 + 0x20 gives 0x00130010, so
// the low half's carry must reach the high half; the last case wraps past 32 bits to 0.
TEST(FarLinearAddress, TheLowHalvesCarryIntoTheHighHalves) {
  struct Case {
    std::uint16_t base_high, base_low;
    std::uint32_t offset, linear;
  };
  for (const Case c : {Case{0x0012, 0x3400, 0x00010020, 0x00133420},
                       Case{0x0012, 0xFFF0, 0x00000020, 0x00130010},
                       Case{0x0012, 0xFFFF, 0x0001FFFF, 0x0014FFFE},
                       Case{0xFFFF, 0xFFF0, 0x00000010, 0x00000000}}) {
    EXPECT_EQ(far_linear_address(c.base_high, c.base_low, c.offset), c.linear)
        << std::hex << c.base_high << ":" << c.base_low << " + " << c.offset;
  }
}
