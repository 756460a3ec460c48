/*
 * Plays sounds through the game's own calls against a fake driver and checks a slot and its two
 * records after each step. A start fills the halves of a slot and hands record 1 to the driver.
 * report() then tells the game that a piece ran out, which queues the other record if it is filled
 * and frees the played one; service() refills the freed record or retires a voice the driver lists
 * as done. The streaming tests depend on that order. driver_ keeps the records started and
 * continued, recorder_ the calls, and holding() and released() build the expected records.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/binding/game_function.h"
#include "game/records/sound_entry.h"
#include "game/sound/voice_slots.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/sound/sound_layer_test.h"

namespace {

using VoiceSlots = SoundLayerTest;

constexpr std::uint32_t kCallback = 0x4235BC;
constexpr std::uint32_t kFirstHandle = 0x20;
constexpr std::uint32_t kTopSlot = 3;  // the first slot the free stack gives

// Copies the half-open range from `from` to `from + count`. Nothing is checked, so the range must
// lie inside `bytes`: part(sound, 0x20000, 0x8000) ends exactly at the end of a 0x28000-byte
// sound.
Bytes part(const Bytes& bytes, std::size_t from, std::size_t count) {
  return {bytes.begin() + static_cast<std::ptrdiff_t>(from),
          bytes.begin() + static_cast<std::ptrdiff_t>(from + count)};
}

// A record of slot 3 holding a half of `length` bytes of a plain two-channel
// sound at full volume.
SampleRecordCopy holding(std::uint32_t half, std::uint32_t length, bool handed_over) {
  // The address is written only for a record that the driver has been given. A half that is filled
  // but still waiting, such as record 2 right after a start, has its length set and no address
  // yet.
  SampleRecordCopy record;
  if (handed_over) {
    record.data_offset = slot_half(kTopSlot, half);
    record.data_selector = kGameDataSegment;
  }
  record.length = length;
  record.channels = 3;
  record.volume = 0x7FFF;
  // in_use carries the slot's number, 3 here, and not a yes or no; -1 marks a free record, since 0
  // would be a slot.
  record.in_use = static_cast<std::int32_t>(kTopSlot);
  record.callback_offset = kCallback;
  record.callback_selector = kGameCodeSegment;
  record.flags = 0x100;
  record.release_mark = 1;
  return record;
}

// Only the address and the slot number are taken back when a piece is played out. Length, flags,
// callback and release mark keep their old values, so a free record is told by in_use and not by
// its length.
SampleRecordCopy released(SampleRecordCopy record) {
  record.data_offset = 0;
  record.data_selector = 0;
  record.in_use = -1;
  return record;
}

// Both helpers return a copy taken at the moment of the call, so they must be called again after
// each report or service to see the change.
SampleRecordCopy record_1() { return read_sample_record(voice_slot(kTopSlot).first()); }
SampleRecordCopy record_2() { return read_sample_record(voice_slot(kTopSlot).second()); }

}  // namespace

// The 0x28000 bytes split into pieces of 0x10000, 0x10000 and 0x8000, so the third piece has to
// reuse record 1.
TEST_F(VoiceSlots, ASoundOfSeveralHalvesAlternatesItsRecordsAndEndsOnlyOnceTheVoiceIsDone) {
  const Bytes sound = counting_sound(0x28000);
  const SoundEntry entry(load("LONG.S2R", sound));
  play(entry.address());

  // Started on the slot at the top of the free stack, both halves filled,
  // record 1 handed to the driver.
  ASSERT_EQ(entry.state().get(), SoundState::sounding);
  ASSERT_EQ(voice_slot_of(entry), kTopSlot);
  EXPECT_EQ(handle_of(entry), kFirstHandle);
  EXPECT_EQ(free_slots(), 3u);
  EXPECT_EQ(driver_.started, (std::vector<SampleRecordCopy>{holding(0, 0x10000, true)}));
  EXPECT_EQ(recorder_.calls_of(GameFn::rt_sos_start_sample),
            (std::vector<RecordedCall>{{GameFn::rt_sos_start_sample,
                                        {0, voice_slot(kTopSlot).first().address(), 0x18}}}));
  EXPECT_EQ(record_2(), holding(1, 0x10000, false));
  EXPECT_EQ(peek_bytes(slot_half(kTopSlot, 0), 0x10000), part(sound, 0, 0x10000));
  EXPECT_EQ(peek_bytes(slot_half(kTopSlot, 1), 0x10000), part(sound, 0x10000, 0x10000));

  // Half 1 runs out: record 2 follows and record 1 is free for the rest.
  report(0, kFirstHandle);
  EXPECT_EQ(driver_.continued, (std::vector<SampleRecordCopy>{holding(1, 0x10000, true)}));
  EXPECT_EQ(record_1(), released(holding(0, 0x10000, true)));
  service();
  EXPECT_EQ(record_1(), holding(0, 0x8000, false));
  EXPECT_EQ(peek_bytes(slot_half(kTopSlot, 0), 0x8000), part(sound, 0x20000, 0x8000));
  // Both counters follow what was copied into the halves, not what was heard: nothing is left to
  // copy although the second piece has only just been queued.
  EXPECT_EQ(entry.unplayed().get(), 0);
  EXPECT_EQ(entry.consumed().get(), 0x28000);

  // Half 2 runs out: record 1 follows with the last piece.
  report(0, kFirstHandle);
  ASSERT_EQ(driver_.continued.size(), 2u);
  EXPECT_EQ(driver_.continued[1], holding(0, 0x8000, true));
  EXPECT_EQ(record_2(), released(holding(1, 0x10000, true)));
  service();
  EXPECT_EQ(entry.state().get(), SoundState::sounding) << "the last piece still plays";

  // The last piece runs out with nothing behind it: the voice ends on the
  // played record's release mark, and the entry only once the driver says
  // the voice is done.
  report(0, kFirstHandle);
  EXPECT_EQ(driver_.continued.size(), 2u);
  EXPECT_EQ(record_1(), released(holding(0, 0x8000, true)));
  // The driver has not listed the handle as done, so the slot must stay taken; given back now, it
  // could go to another sound while the driver still holds the voice.
  service();
  EXPECT_EQ(entry.state().get(), SoundState::sounding);
  EXPECT_EQ(free_slots(), 3u);
  EXPECT_TRUE(recorder_.calls_of(GameFn::rt_sos_stop_sample).empty());

  // With the handle listed, the same call retires the voice: one stop for it, the slot back on the
  // stack (3 free become 4), and both the slot's handle and the entry's voice at -1.
  driver_.done.insert(kFirstHandle);
  service();
  EXPECT_EQ(entry.state().get(), SoundState::loaded);
  EXPECT_EQ(entry.voice().get(), -1);
  EXPECT_TRUE(active_sounds().empty());
  EXPECT_EQ(free_slots(), 4u);
  EXPECT_EQ(slot_handle(kTopSlot).get(), -1);
  EXPECT_EQ(recorder_.calls_of(GameFn::rt_sos_stop_sample),
            (std::vector<RecordedCall>{{GameFn::rt_sos_stop_sample, {0, kFirstHandle}}}));
}

// 0x3000 bytes fit into the first half, so the first report already finds no second record to
// continue with.
TEST_F(VoiceSlots, ASoundShorterThanAHalfPlaysFromRecordOneAloneAndEndsOnItsReleaseMark) {
  const Bytes sound = counting_sound(0x3000);
  const SoundEntry entry(load("SHORT.S2R", sound));
  play(entry.address());
  EXPECT_EQ(driver_.started, (std::vector<SampleRecordCopy>{holding(0, 0x3000, true)}));
  EXPECT_EQ(record_2().in_use, -1) << "record 2 stays free";

  report(0, kFirstHandle);
  EXPECT_TRUE(driver_.continued.empty());
  EXPECT_EQ(record_1(), released(holding(0, 0x3000, true)));
  EXPECT_EQ(record_2().in_use, -1);

  report(2, kFirstHandle);  // finished: nothing to do
  driver_.done.insert(kFirstHandle);
  service();
  EXPECT_EQ(entry.state().get(), SoundState::loaded);
  EXPECT_EQ(free_slots(), 4u);
}

TEST_F(VoiceSlots, WithoutTheReleaseMarkAVoiceWithNothingQueuedIsKeptGoingWithSilence) {
  for (const std::uint32_t bits : {16u, 8u}) {
    SCOPED_TRACE(bits);
    poke_sound_layer_ready();
    kDriverCapabilities.bits_per_sample().set(bits);
    driver_ = {};
    const SoundEntry entry(load("SHORT.S2R", counting_sound(0x3000)));
    play(entry.address());
    // The start leaves the mark at 1, which would let the voice end. It has to be cleared before
    // the report, where the choice between ending and silence is made.
    voice_slot(kTopSlot).first().release_mark().set(0);

    report(0, kFirstHandle);
    ASSERT_EQ(driver_.continued.size(), 1u);
    // 256 bytes of 16-bit samples and 128 bytes of 8-bit ones are both 128 sample values. The
    // half's own address is left out because the record points at the shared silence buffer
    // instead.
    SampleRecordCopy silence = holding(0, bits == 8 ? 128 : 256, false);
    silence.data_offset = kSilenceBuffer;
    silence.data_selector = kGameDataSegment;
    silence.release_mark = 0;
    EXPECT_EQ(driver_.continued[0], silence);
    game_call<GameFn::sound_stop>(entry.address());
  }
}

// One packed byte decodes to 4 bytes, so a 0x10000 half takes 0x4000 packed bytes. Of the 0x5000
// here, 0x1000 remain for half 2 and give 0x4000 bytes; the other 0xC000 come from the first
// 0x3000 packed bytes.
TEST_F(VoiceSlots, ALoopingFourBitSoundWrapsToItsStartWithTheDecoderStateSavedAtItsStart) {
  const Bytes packed = counting_sound(0x5000);
  const SoundEntry entry(load("LOOP.M2C", packed, 0, 1));
  play(entry.address());
  ASSERT_EQ(entry.state().get(), SoundState::looping);
  ASSERT_EQ(driver_.started.size(), 1u);
  EXPECT_EQ(driver_.started[0].loop_count, -1);
  EXPECT_EQ(driver_.started[0].flags, 0x140u);
  EXPECT_EQ(driver_.started[0].channels, 2u);

  // Half 1 is a whole piece; half 2 the rest up to the end, decoded from the
  // running state, then the sound's start from the state of its first
  // sample, back to back.
  const std::uint32_t data = entry.data_area().get();
  const std::uint32_t half_1 = slot_half(kTopSlot, 0);
  const std::uint32_t half_2 = slot_half(kTopSlot, 1);
  const GameFn mono = GameFn::decode_adpcm_mono;
  EXPECT_EQ(decoder_calls_, (std::vector<DecoderCall>{
                                {mono, data, half_1, 0x10000, 0, 7, 0, 16},
                                {mono, data + 0x4000, half_2, 0x4000, 0x4000, 7, 0, 16},
                                {mono, data, half_2 + 0x4000, 0xC000, 0, 7, 0, 16},
                            }));
  Bytes expected = fake_decoded(part(packed, 0x4000, 0x1000));
  const Bytes from_start = fake_decoded(part(packed, 0, 0x3000));
  expected.insert(expected.end(), from_start.begin(), from_start.end());
  EXPECT_EQ(peek_bytes(half_2, 0x10000), expected);
  EXPECT_EQ(record_2().length, 0x10000u);
  // After the wrap the counters speak of the new round: 0x3000 packed bytes are consumed and
  // 0x5000 - 0x3000 = 0x2000 are left.
  EXPECT_EQ(entry.read_position().get(), data + 0x3000);
  EXPECT_EQ(entry.unplayed().get(), 0x2000);
  EXPECT_EQ(entry.consumed().get(), 0x3000);
  EXPECT_EQ(entry.saved_decoder_state().predictor().get(), 0);

  // The next half wraps again, from the state that the last piece left.
  report(0, kFirstHandle);
  // Emptied so that the list holds the refill alone: the 0x2000 packed bytes left give 0x8000
  // bytes, and the start of the sound gives the other 0x8000.
  decoder_calls_.clear();
  service();
  EXPECT_EQ(decoder_calls_, (std::vector<DecoderCall>{
                                {mono, data + 0x3000, half_1, 0x8000, 0x3000, 7, 0, 16},
                                {mono, data, half_1 + 0x8000, 0x8000, 0, 7, 0, 16},
                            }));
  EXPECT_EQ(entry.state().get(), SoundState::looping);
}

TEST_F(VoiceSlots, ASoundPastItsLengthIsReportedPlayingOnceAndStopped) {
  const struct {
    const char* name;
    std::uint8_t loop;
    // The play position is counted in decoded bytes: 0x300 bytes of 4-bit data last until 0x300 *
    // 4 = 0xC00.
    std::uint32_t position;
    bool stopped;
  } cases[] = {
      {"DOOR.S2R", 0, 0x2FF, false},
      {"DOOR.S2R", 0, 0x300, true},
      {"DOOR.S2C", 0, 0xBFF, false},  // 4 bytes played for each byte of 4-bit data
      {"DOOR.S2C", 0, 0xC00, true},
      {"DOOR.S2R", 1, 0x5000, false},  // a looping sound plays on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " at " << std::hex << c.position);
    poke_sound_layer_ready();
    // A fresh driver for each row, as the done handle and the position of the row before would
    // otherwise apply to this row's voice, which has the same handle.
    driver_ = {};
    const SoundEntry entry(load(c.name, counting_sound(0x300), 0, c.loop));
    play(entry.address());
    driver_.positions[kFirstHandle] = c.position;
    // The call that finds the position past the end still answers 1 and stops the voice as a side
    // effect; only the next call answers 0. The voice is therefore looked at between the two.
    EXPECT_EQ(game_call<GameFn::sound_is_playing>(entry.address()), 1u);
    EXPECT_EQ(entry.voice().get() == -1, c.stopped);
    EXPECT_EQ(game_call<GameFn::sound_is_playing>(entry.address()), c.stopped ? 0u : 1u);
    driver_.done.insert(kFirstHandle);
    EXPECT_EQ(game_call<GameFn::sound_is_playing>(entry.address()), 0u);
    game_call<GameFn::sound_stop>(entry.address());
  }
}

// With entry 0 the volume call sets no volume but the pan of the next one-channel start, which
// uses it up and puts the default back.
TEST_F(VoiceSlots, TheNextOneChannelStartTakesThePanSetForItOnce) {
  wr32(kPanEnabled, 1);
  const SoundEntry one(load("BEEP.M2R", counting_sound(0x100)));
  const SoundEntry two(load("BEEP.S2R", counting_sound(0x100)));
  const auto start = [this](SoundEntry entry) {
    play(entry.address());
    const SampleRecordCopy started = driver_.started.back();
    game_call<GameFn::sound_stop>(entry.address());
    return std::pair{started.flags, started.pan};
  };
  EXPECT_EQ(game_call<GameFn::sound_set_volume>(0u, 0x1234u), 0u);
  EXPECT_EQ(start(one), std::pair(0x300u, 0x1234u));
  EXPECT_EQ(rd32(kNextVoicePan), kDefaultVoicePan);
  EXPECT_EQ(start(one), std::pair(0x300u, 0x7FFFu));

  // 0x12345 is clamped to 0xFFFF; cutting off the high bits would have given 0x2345.
  game_call<GameFn::sound_set_volume>(0u, 0x12345u);
  EXPECT_EQ(rd32(kNextVoicePan), 0xFFFFu) << "limited to 16 bits";
  EXPECT_EQ(start(two), std::pair(0x100u, 0u)) << "two channels take no pan";
  EXPECT_EQ(rd32(kNextVoicePan), 0xFFFFu);
  // With pan switched off, a one-channel start neither takes the waiting pan nor uses it up.
  wr32(kPanEnabled, 0);
  EXPECT_EQ(start(one), std::pair(0x100u, 0u));
  EXPECT_EQ(rd32(kNextVoicePan), 0xFFFFu);
  kDriverCapabilities.channels().set(0);
  EXPECT_EQ(start(two), std::pair(0x110u, 0u)) << "a driver that reports no channels";
}

TEST_F(VoiceSlots, TheVolumeOfASoundingEntryGoesToItsVoiceAndNotIntoTheEntry) {
  const SoundEntry entry(load("DOOR.S2R", counting_sound(0x100)));
  EXPECT_EQ(game_call<GameFn::sound_set_volume>(entry.address(), 0x5000u), 0u) << "no voice";
  play(entry.address(), 0x6000);
  // Drops the calls made by the start, so that the comparison with the whole list shows the volume
  // call to be the only one.
  recorder_.clear();
  EXPECT_EQ(game_call<GameFn::sound_set_volume>(entry.address(), 0x5000u), 0x7FFFu);
  EXPECT_EQ(recorder_.calls(), (std::vector<RecordedCall>{{GameFn::rt_sos_set_sample_volume,
                                                           {0, kFirstHandle, 0x5000}}}));
  EXPECT_EQ(entry.volume().get(), 0x6000);
}
