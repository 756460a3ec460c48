/*
 * Exercises the sound driver's entries from the game's side: a record in guest memory describes
 * the sample, the entries are called through the function table, and the results are read from
 * return values, log lines and mixed frames. The handle a start returns is the index of one of 32
 * voices, and it ties that start to the later volume, position, done and stop calls. Loops that
 * mix one case after another free their voices in between, since a voice left playing would add to
 * the next case's frames.
 */
#include <gtest/gtest.h>

#include "game/binding/game_function.h"
#include "runtime/host/mixer.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/dispatch.h"
#include "runtime/machine/guest_memory.h"
#include "tests/host/sound_test.h"

namespace {

using SosDriver = SoundTest;

// Two 8-bit mono frames near the top of the range: 0xFF mixes to (255 - 128) * 256 = 32512 at full
// volume, the level the volume tests below work from.
TestSample short_sample() {
  TestSample sample;
  sample.bytes = {0xFF, 0xFF};
  return sample;
}

}  // namespace

TEST_F(SosDriver, TheThirtyThirdStartIsRefusedAndLogged) {
  // Nothing is mixed or stopped meanwhile, so the voices fill in order up to handle 31. The
  // assertion ends the test early because the refusal below needs a full table.
  for (std::uint32_t i = 0; i < 32; ++i) ASSERT_EQ(start(short_sample()), i);
  EXPECT_EQ(start(short_sample()), 0xFFFFFFFFu);
  EXPECT_EQ(rt_count_active_voices(), 32);
  EXPECT_EQ(log_count("sos start: h=-1 size=2 chan=2 vol=7fff flags=20 cb=00000000\n"), 1u);
  game_call<GameFn::rt_sos_stop_sample>(0u, 7u);
  EXPECT_EQ(start(short_sample()), 7u);  // the lowest free voice
}

TEST_F(SosDriver, StartsAreLoggedFortyTimesOrAlwaysWithTheSoundLog) {
  // Each voice is stopped right after its start, so 45 starts never meet the limit of 32 voices.
  for (int i = 0; i < 45; ++i) game_call<GameFn::rt_sos_stop_sample>(0u, start(short_sample()));
  EXPECT_EQ(log_count("sos start:"), 40u);
  set_env("MX_SOSLOG", "1");
  const std::uint32_t handle = start(short_sample());
  game_call<GameFn::rt_sos_stop_sample>(0u, handle);
  EXPECT_EQ(log_count("sos start:"), 41u);
  // The 45 earlier stops had handle 0 too, so a count of one shows that stops are logged only once
  // the variable is set.
  EXPECT_EQ(log_count("sos stop: h=0\n"), 1u);
}

// A sample is 8-bit when bit 0x20 is set and bit 0x80 is clear; the other three combinations read
// 16-bit little-endian samples.
TEST_F(SosDriver, FlagsChooseTheSampleWidth) {
  struct WidthCase {
    std::uint32_t flags;
    std::int16_t left;
  };
  // Bytes 0x40 0x01: 8-bit gives (0x40 - 128) << 8, 16-bit gives 0x0140.
  const WidthCase cases[] = {{0x20, -0x4000}, {0xA0, 0x140}, {0x00, 0x140}, {0x80, 0x140}};
  for (const WidthCase& c : cases) {
    TestSample sample;
    sample.bytes = {0x40, 0x01};
    sample.flags = c.flags;
    const std::uint32_t handle = start(sample);
    EXPECT_EQ(mix(1)[0].left, c.left) << std::hex << c.flags;
    game_call<GameFn::rt_sos_stop_sample>(0u, handle);
  }
}

TEST_F(SosDriver, TheRecordVolumeIsCappedOrTheAverageOfItsHalves) {
  struct VolumeCase {
    std::uint32_t field;
    std::uint32_t volume;
  };
  // A zero upper half leaves the field as one volume, capped at 0x7FFF. Otherwise the halves are
  // averaged: (0x4000 + 0x2000) / 2 = 0x3000, while two halves of 0xFFFF average to 0xFFFF and are
  // capped.
  const VolumeCase cases[] = {{0x1234, 0x1234}, {0x9000, 0x7FFF}, {0x40002000, 0x3000},
                              {0xFFFFFFFF, 0x7FFF}};
  for (const VolumeCase& c : cases) {
    TestSample sample = short_sample();
    sample.volume = c.field;
    const std::uint32_t handle = start(sample);
    // Setting a volume answers the one before it.
    EXPECT_EQ(game_call<GameFn::rt_sos_set_sample_volume>(0u, handle, 0x100u), c.volume)
        << std::hex << c.field;
    game_call<GameFn::rt_sos_stop_sample>(0u, handle);
  }
}

TEST_F(SosDriver, AVolumeWithBit15SetIsFullVolume) {
  const std::uint32_t handle = start(short_sample());
  // Each call answers what the call before it stored, so the effect of a value shows one call
  // later: 0x8000 comes back as 0x7FFF, and 0x12345 as 0x2345, because bits above the low 16 are
  // dropped.
  EXPECT_EQ(game_call<GameFn::rt_sos_set_sample_volume>(0u, handle, 0x8000u), 0x7FFFu);
  EXPECT_EQ(game_call<GameFn::rt_sos_set_sample_volume>(0u, handle, 0x12345u), 0x7FFFu);
  EXPECT_EQ(game_call<GameFn::rt_sos_set_sample_volume>(0u, handle, 0u), 0x2345u);
  // The master setter answers 0 and not the earlier volume, which the fixture had set to 0x7FFF.
  EXPECT_EQ(game_call<GameFn::rt_sos_set_master_volume>(0u, 0xFFFFu), 0u);
  game_call<GameFn::rt_sos_set_sample_volume>(0u, handle, 0x4000u);
  EXPECT_EQ(mix(1)[0].left, 16256);  // 32512 at half volume, full master
}

TEST_F(SosDriver, BadHandlesAndFreeVoicesChangeNothing) {
  const std::uint32_t live = start(short_sample());
  const std::uint32_t free_voice = 5;
  struct HandleCase {
    std::uint32_t handle;
    std::uint32_t continued, done, position, volume, stopped;
  };
  // Handle 32 is the first one past the voices and 0xFFFFFFFF is what a refused start returns;
  // both make the done query answer 10. A free voice counts as done, 1, yet continuing it is
  // refused with 10, so a continue cannot take a voice.
  const HandleCase cases[] = {
      {32, 10, 10, 0, 0, 0},
      {0xFFFFFFFF, 10, 10, 0, 0, 0},
      {free_voice, 10, 1, 0, 0, 0},
  };
  for (const HandleCase& c : cases) {
    EXPECT_EQ(continue_with(c.handle, short_sample()), c.continued) << c.handle;
    EXPECT_EQ(game_call<GameFn::rt_sos_sample_done>(0u, c.handle), c.done) << c.handle;
    EXPECT_EQ(game_call<GameFn::rt_sos_get_sample_position>(0u, c.handle), c.position);
    EXPECT_EQ(game_call<GameFn::rt_sos_set_sample_volume>(0u, c.handle, 5u), c.volume);
    EXPECT_EQ(game_call<GameFn::rt_sos_stop_sample>(0u, c.handle), c.stopped);
  }
  EXPECT_EQ(game_call<GameFn::rt_sos_sample_done>(0u, live), 0u);
  EXPECT_EQ(rt_count_active_voices(), 1);
}

TEST_F(SosDriver, SampleRangesOutsideGuestMemoryGiveAnEmptyBuffer) {
  // Base 0xFFFFFF00 plus offset 0xF0 is 0xFFFFFFF0, so 0x20 bytes from there end 0x10 past 4 GB
  // although the offset itself is small.
  const std::uint16_t high = allocate_descriptor(0xFFFFFF00, 0xFF);
  struct RangeCase {
    std::uint32_t offset;
    std::uint16_t selector;
    std::uint32_t length;
  };
  const RangeCase cases[] = {
      {0xFFFFFFF0, kFlatSelector, 0x20},  // runs past 4 GB
      {0xF0, high, 0x20},                 // past 4 GB through the selector's base
      {kSampleData, kFlatSelector, 0x4000001},  // above 64 MB
  };
  for (const RangeCase& c : cases) {
    // A plain record is written first and then only its address and length are replaced. The entry
    // is called directly below, as start() would write the plain values back.
    write_sample(short_sample());
    wr32(kRecord + 0, c.offset);
    wr16(kRecord + 4, c.selector);
    wr32(kRecord + 8, c.length);
    const std::uint32_t handle = game_call<GameFn::rt_sos_start_sample>(0u, kRecord, kFlatSelector);
    EXPECT_EQ(mix(2), (std::vector<StereoFrame>{{0, 0}, {0, 0}})) << std::hex << c.offset;
    EXPECT_EQ(game_call<GameFn::rt_sos_get_sample_position>(0u, handle), 0u);
    game_call<GameFn::rt_sos_stop_sample>(0u, handle);
  }
}

TEST_F(SosDriver, InitialisationHandsOutTheTimerRoutineEvenWithoutAnAudioDevice) {
  wr32(0x21000, 0x4000);      // buffer size
  wr32(0x21010, 22050);       // sample rate
  wr32(0x21100, 0xDEADBEEF);  // driver handle
  EXPECT_EQ(game_call<GameFn::rt_sos_noop_a>(), 0u);
  // Lowered so that the full-level frame below proves that initialisation restores the master
  // volume.
  game_call<GameFn::rt_sos_set_master_volume>(0u, 0x100u);
  open_driver();
  EXPECT_EQ(g_cpu.eax, 0u);
  start(short_sample());
  EXPECT_EQ(mix(1)[0].left, 32512) << "full master volume again";
  // The routine is handed out as a far pointer: its offset at +28 and its code selector at +32.
  EXPECT_EQ(rd32(0x21000 + 28), kMagicSosTimerCallback);
  EXPECT_EQ(rd16(0x21000 + 32), 0x10);
  EXPECT_EQ(rd32(0x21100), 0u);
  EXPECT_EQ(log_count("sound: cannot open audio: "), 1u);
  // The id and the buffer size are logged in hexadecimal without a prefix, the rate in decimal.
  EXPECT_EQ(log_count("sound: native SOS driver (id 14, buffer 4000, rate 22050)\n"), 1u);
  EXPECT_EQ(game_call<GameFn::rt_sos_noop_b>(), 0u);
}

TEST_F(SosDriver, CapabilitiesFillTheWholeRecord) {
  // Filling beyond the record shows both that each of its 96 bytes is written and that byte 96 is
  // left alone.
  for (std::uint32_t i = 0; i < 100; ++i) wr8(0x22000 + i, 0xEE);
  EXPECT_EQ(game_call<GameFn::rt_sos_get_capabilities>(0u, 0x22000u, kFlatSelector), 0u);
  EXPECT_EQ(peek_text(0x22000), "Korvel mixer");
  for (std::uint32_t i = 12; i < 32; ++i) ASSERT_EQ(rd8(0x22000 + i), 0) << i;
  // Five 32-bit fields follow the 32-byte name, at offsets 32 to 51; the rest up to 95 is zero.
  const std::uint32_t fields[] = {1024, 16, 2, 4000, 44100};
  for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(rd32(0x22000 + 32 + 4 * i), fields[i]);
  for (std::uint32_t i = 52; i < 96; ++i) ASSERT_EQ(rd8(0x22000 + i), 0) << i;
  EXPECT_EQ(rd8(0x22000 + 96), 0xEE);
}

TEST_F(SosDriver, ClosingTheDriverOrResettingSoundFreesEveryVoice) {
  for (const bool by_reset : {false, true}) {
    open_driver();
    start(short_sample());
    start(short_sample());
    EXPECT_EQ(rt_count_active_voices(), 2);
    if (by_reset)
      rt_sound_reset("MERIX");
    else
      EXPECT_EQ(game_call<GameFn::rt_sos_uninit_driver>(), 0u);
    EXPECT_EQ(rt_count_active_voices(), 0);
    EXPECT_EQ(game_call<GameFn::rt_sos_sample_done>(0u, 0u), 1u);
    EXPECT_EQ(mix(1)[0], (StereoFrame{0, 0}));
  }
}
