/*
 * Puts the sound tests' inputs into guest memory and takes the mixer's output back as frames. A
 * sample goes through one fixed record and one fixed data area, which write_sample refills before
 * each start or continue, so a later sample overwrites an earlier one's bytes. The timer helper
 * depends on the driver having been opened first, because it calls the address that initialisation
 * stored in the init record.
 */
#include "tests/host/sound_test.h"

#include "game/binding/game_function.h"
#include "runtime/host/mixer.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/dispatch.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kInitRecord = 0x21000;
constexpr std::uint32_t kDriverHandle = 0x21100;
constexpr std::uint32_t kTimerChainSite = 0x4C5AAD;

}  // namespace

void reset_test_sound() {
  rt_sound_reset("MERIX");
  // The master volume outlives a reset; a test before this one may have
  // lowered it.
  game_call<GameFn::rt_sos_set_master_volume>(0u, 0x7FFFu);
}

void stop_test_sound() {
  rt_close_audio();
  rt_stop_all_voices();
}

void open_test_driver() {
  constexpr std::uint32_t kSelector = kFlatDataSelector;
  game_call<GameFn::rt_sos_init_driver>(0x14u, 0u, 0u, kInitRecord, kSelector, kDriverHandle,
                                        kSelector);
}

std::vector<StereoFrame> mix_test_audio(std::size_t frames) {
  std::vector<StereoFrame> out(frames);
  // The mixer takes its length in bytes, four per frame, and writes interleaved 16-bit left and
  // right values straight into the frames.
  rt_mix_audio(nullptr, reinterpret_cast<std::uint8_t*>(out.data()),
               static_cast<int>(frames * sizeof(StereoFrame)));
  return out;
}

void SoundTest::SetUp() {
  // The guest machine comes up first because the reset calls a driver entry through it; TearDown
  // goes the other way round.
  GuestMachineTest::SetUp();
  reset_test_sound();
}

void SoundTest::TearDown() {
  stop_test_sound();
  GuestMachineTest::TearDown();
}

void SoundTest::write_sample(const TestSample& sample) {
  poke_bytes(kSampleData, sample.bytes);
  // Clearing the 72 bytes keeps fields of the previous sample, and those not set below, from
  // leaking into this one.
  for (std::uint32_t i = 0; i < 72; ++i) wr8(kRecord + i, 0);
  wr32(kRecord + 0, kSampleData);
  wr16(kRecord + 4, kFlatSelector);
  wr32(kRecord + 8, static_cast<std::uint32_t>(sample.bytes.size()));
  wr32(kRecord + 16, sample.channels);
  wr32(kRecord + 20, sample.volume);
  wr32(kRecord + 28, sample.callback);
  wr32(kRecord + 40, sample.flags);
  wr32(kRecord + 56, sample.pitch);
  wr16(kRecord + 64, sample.pan);
}

std::uint32_t SoundTest::start(const TestSample& sample) {
  write_sample(sample);
  return game_call<GameFn::rt_sos_start_sample>(0u, kRecord, kFlatSelector);
}

std::uint32_t SoundTest::continue_with(std::uint32_t handle, const TestSample& sample) {
  write_sample(sample);
  return game_call<GameFn::rt_sos_continue_sample>(0u, handle, kRecord, kFlatSelector);
}

void SoundTest::open_driver() { open_test_driver(); }

void run_timer_routine() {
  // A far call: the caller's cs, then its return address.
  g_cpu.esp -= 8;
  wr32(g_cpu.esp + 4, 0x10);
  wr32(g_cpu.esp, kTimerChainSite);
  rt_return_indirect(rd32(kInitRecord + 28), kTimerChainSite);
}

std::vector<StereoFrame> SoundTest::mix(std::size_t frames) { return mix_test_audio(frames); }

std::vector<std::uint8_t> counting_bytes(std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  // The offset of 128 makes index 0 silence. Index 5 becomes byte 133, mixes to (133 - 128) * 256
  // = 1280 and divides back to 5. From index 128 on the byte wraps, so longer ramps no longer read
  // back as their index.
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(i + 128);
  return bytes;
}

std::vector<int> source_indexes(const std::vector<StereoFrame>& frames) {
  std::vector<int> indexes;
  for (const StereoFrame& frame : frames) indexes.push_back(frame.left / 256);
  return indexes;
}
