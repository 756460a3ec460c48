/*
 * Checks the guest's mono and stereo ADPCM decoders against a decoder that runs on the host. A
 * test places packed bytes and one record per channel in guest memory, fills the output area with
 * guard bytes, runs the decoder and compares samples, guard bytes and the records left behind. The
 * records carry the decoding state from call to call, which is what lets a stream be decoded in
 * pieces, so they must be written again before a new stream or another output width. In stereo the
 * second channel's record lies 16 bytes after the first.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/screen/adpcm_streams.h"
#include "tests/support/guest_access_guard.h"
#include "tests/support/guest_machine_test.h"

namespace {

using adpcm_test::Bytes;
using adpcm_test::Channel;

constexpr std::uint32_t kAdpcmSource = 0x00600000;
constexpr std::uint32_t kAdpcmOutput = 0x00700000;
constexpr std::uint32_t kAdpcmRecords = 0x00680000;
constexpr std::uint8_t kAdpcmGuard = 0xEE;
constexpr std::uint32_t kAdpcmGuardBytes = 32;

// A channel's record: predictor, pending byte, step, step index, output
// width, nibble phase.
struct AdpcmRecordValues {
  std::int32_t predictor;
  // After a stereo call this still holds the last byte read, even when both its nibbles are used;
  // `phase` tells whether one is left.
  std::uint16_t pending;
  std::int16_t step, step_index;
  std::uint16_t width;
  // 1 means that the pending byte's high nibble is the next code; 0 means that a new byte is due.
  std::uint8_t phase;
};

// Bytes 6, 7 and 15 of the 16-byte record are not written, so they keep whatever the memory held.
void poke_adpcm_record(std::uint32_t address, const AdpcmRecordValues& r) {
  wr32(address, static_cast<std::uint32_t>(r.predictor));
  wr16(address + 4, r.pending);
  wr16(address + 8, static_cast<std::uint16_t>(r.step));
  wr16(address + 10, static_cast<std::uint16_t>(r.step_index));
  wr16(address + 12, r.width);
  wr8(address + 14, r.phase);
}

AdpcmRecordValues peek_adpcm_record(std::uint32_t address) {
  return {rds32(address),      rd16(address + 4),  rds16(address + 8),
          rds16(address + 10), rd16(address + 12), rd8(address + 14)};
}

// Predictor 0, step 7 and index 0, with no nibble pending, which the tests pair with a default
// Channel.
AdpcmRecordValues starting_adpcm_record(std::uint16_t width) { return {0, 0, 7, 0, width, 0}; }

Channel channel_of_record(const AdpcmRecordValues& r) {
  return {r.predictor, r.step, r.step_index};
}

// Samples are little-endian, and the cast restores the sign: F3 FF becomes 0xFFF3, which is -13. A
// single byte at the end is ignored.
std::vector<std::int32_t> sixteen_bit_samples(const Bytes& bytes) {
  std::vector<std::int32_t> samples;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    samples.push_back(static_cast<std::int16_t>(bytes[i] | bytes[i + 1] << 8));
  return samples;
}

class AdpcmDecoders : public GuestMachineTest {
 protected:
  void SetUp() override {
    GuestMachineTest::SetUp();
    adpcm_test::poke_adpcm_tables();
  }

  // Must run before the decoder. With 0 bytes it still lays down the guard, so a call that should
  // write nothing can be checked as well.
  static void guard_output(std::size_t bytes) {
    poke_bytes(kAdpcmOutput, Bytes(bytes + kAdpcmGuardBytes, kAdpcmGuard));
  }
  static void expect_output(const Bytes& bytes) {
    EXPECT_EQ(peek_bytes(kAdpcmOutput, bytes.size()), bytes);
    EXPECT_EQ(peek_bytes(kAdpcmOutput + static_cast<std::uint32_t>(bytes.size()), kAdpcmGuardBytes),
              Bytes(kAdpcmGuardBytes, kAdpcmGuard))
        << "written past the samples";
  }
  // `n` counts output bytes as they would be at 16 bits: a source byte gives two samples and so
  // takes 4 of `n`. The count stays the same at 8 bits, although half as many bytes are written.
  static void mono(std::int32_t n) {
    game_call<GameFn::decode_adpcm_mono>(kAdpcmSource, kAdpcmOutput, n, kAdpcmRecords);
  }
  // Here 4 of `n` stand for one pair, a sample for each channel, at either width.
  static void stereo(std::uint32_t source, std::uint32_t destination, std::uint32_t n) {
    game_call<GameFn::decode_adpcm_stereo>(source, destination, n, kAdpcmRecords);
  }
};

TEST_F(AdpcmDecoders, FirstCodesSaturationAndEightBitOutputFollowTheFormulas) {
  struct Case {
    const char* what;
    std::int32_t predictor;
    std::int16_t step;
    std::uint8_t code;
    std::int16_t sample;
    std::uint8_t eight_bit;
  };
  // The change is (2 * code + 1) * step >> 3 over the low three bits of the code, and bit 3 makes
  // it negative: code 7 at step 7 gives 15 * 7 >> 3 = 13. The 8-bit value is the sample's high
  // byte plus 0x80, rounded down, so -1 gives 0x7F and 255 gives 0x80. The two far predictors lie
  // about 256 from the ends of the 32-bit range while the change is 61438, so a sum that wrapped
  // would saturate at the wrong end.
  const Case cases[] = {
      {"code 7 from 0, step 7", 0, 7, 0x7, 13, 0x80},
      {"code F from 0, step 7", 0, 7, 0xF, -13, 0x7F},
      {"code 0: 7 >> 3 is 0", 0, 7, 0x0, 0, 0x80},
      {"code 8", 0, 7, 0x8, 0, 0x80},
      {"saturates at the top", 32760, 100, 0x7, 32767, 0xFF},
      {"saturates at the bottom", -32760, 100, 0xF, -32768, 0x00},
      {"a predictor far outside the range", -2147483392, 32767, 0xF, -32768, 0x00},
      {"far outside above", 2147483392, 32767, 0x7, 32767, 0xFF},
      {"8-bit of -1", -1, 0, 0x0, -1, 0x7F},
      {"8-bit of 255", 255, 0, 0x0, 255, 0x80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::uint16_t width : {16, 8}) {
      // Decoding changes the record, so it is written anew for each width.
      poke_adpcm_record(kAdpcmRecords, {c.predictor, 0, c.step, 0, width, 0});
      wr8(kAdpcmSource, c.code);  // the second sample, code 0, is not looked at
      guard_output(4);
      // One source byte, hence two samples, of which the first is compared.
      mono(4);
      if (width == 16)
        EXPECT_EQ(static_cast<std::int16_t>(rd16(kAdpcmOutput)), c.sample);
      else
        EXPECT_EQ(rd8(kAdpcmOutput), c.eight_bit);
    }
  }
}

TEST_F(AdpcmDecoders, MonoReadsBytesWhileTwiceTheBytesReadStayBelowHalfOfN) {
  const Bytes data{0x17, 0x9F, 0x33, 0x44};
  poke_bytes(kAdpcmSource, data);
  struct Case {
    std::int32_t n;
    std::size_t bytes_read;
  };
  // For n = 10 half is 5, and reading goes on at 0, 2 and 4, which makes 3 bytes. For n = 8 half
  // is 4, so it stops after 2 bytes. n = 3 halves to 1 and still reads one byte, while 1, 0 and
  // negative values read none.
  for (const Case c : {Case{6, 2}, Case{8, 2}, Case{10, 3}, Case{4, 1}, Case{3, 1}, Case{1, 0},
                       Case{0, 0}, Case{-8, 0}}) {
    SCOPED_TRACE("n = " + std::to_string(c.n));
    for (const std::uint16_t width : {16, 8}) {
      poke_adpcm_record(kAdpcmRecords, starting_adpcm_record(width));
      Channel channel;
      Bytes expected = adpcm_test::sample_room(2 * c.bytes_read, width == 16);
      adpcm_test::reference_decode_mono(
          Bytes(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(c.bytes_read)), channel,
          width == 16, expected.data());
      guard_output(expected.size());
      mono(c.n);
      expect_output(expected);
      // The reference decoder does not advance the caller's Channel, so the same codes are
      // replayed here, low nibble first, to get the state that the record should hold.
      for (std::size_t i = 0; i < c.bytes_read; ++i)
        channel.decode(data[i] & 15u), channel.decode(data[i] >> 4);
      const AdpcmRecordValues after = peek_adpcm_record(kAdpcmRecords);
      EXPECT_EQ(after.predictor, channel.predictor);
      EXPECT_EQ(after.step, channel.step);
      EXPECT_EQ(after.step_index, channel.step_index);
    }
  }
}

TEST_F(AdpcmDecoders, StereoTakesEachChannelsBytesInTurnLowNibbleFirst) {
  poke_bytes(kAdpcmSource, {0x21, 0x43});
  poke_adpcm_record(kAdpcmRecords, starting_adpcm_record(16));
  poke_adpcm_record(kAdpcmRecords + 16, starting_adpcm_record(16));
  guard_output(8);
  // 8 is two pairs, which use up both nibbles of the one byte each channel has.
  stereo(kAdpcmSource, kAdpcmOutput, 8);
  Channel first;
  Channel second;
  // Channel 0 has byte 0x21 and so codes 1 and 2; channel 1 has 0x43 and so codes 3 and 4. A
  // braced list is evaluated from left to right, so each channel decodes its codes in stream
  // order.
  const std::vector<std::int32_t> pairs{first.decode(1), second.decode(3), first.decode(2),
                                        second.decode(4)};
  EXPECT_EQ(sixteen_bit_samples(peek_bytes(kAdpcmOutput, 8)), pairs);
  EXPECT_EQ(peek_bytes(kAdpcmOutput + 8, kAdpcmGuardBytes), Bytes(kAdpcmGuardBytes, kAdpcmGuard));
  const AdpcmRecordValues channel0 = peek_adpcm_record(kAdpcmRecords);
  const AdpcmRecordValues channel1 = peek_adpcm_record(kAdpcmRecords + 16);
  EXPECT_EQ(channel0.pending, 0x21);
  EXPECT_EQ(channel1.pending, 0x43);
  EXPECT_EQ(channel0.phase, 0);
  EXPECT_EQ(channel0.predictor, first.predictor);
  EXPECT_EQ(channel1.step_index, second.step_index);
}

TEST_F(AdpcmDecoders, AStereoPieceThatBeginsInMidByteTakesThePendingHighNibblesFirst) {
  poke_bytes(kAdpcmSource, {0x65, 0x87, 0xA9});
  // With phase 1 the low nibbles count as used already: channel 0 goes on with code 2 and channel
  // 1 with code 4.
  const AdpcmRecordValues pending0{0, 0x21, 7, 0, 16, 1};
  const AdpcmRecordValues pending1{0, 0x43, 7, 0, 16, 1};
  poke_adpcm_record(kAdpcmRecords, pending0);
  poke_adpcm_record(kAdpcmRecords + 16, pending1);
  guard_output(0);
  // The records are not written again after this call, so the next check also depends on its
  // leaving them as they were.
  stereo(kAdpcmSource, kAdpcmOutput, 3);  // below one pair: nothing
  expect_output({});
  // Three pairs from three bytes: the pending high nibbles, then one new
  // byte for each channel, whose low nibbles make the third pair.
  guard_output(12);
  stereo(kAdpcmSource, kAdpcmOutput, 12);
  Channel first;
  Channel second;
  // The pending codes 2 and 4 come first, then the low nibbles 5 and 7 of the new bytes 0x65 and
  // 0x87, then their high nibbles 6 and 8. The third source byte, 0xA9, is not needed.
  const std::vector<std::int32_t> samples{first.decode(2), second.decode(4), first.decode(5),
                                          second.decode(7), first.decode(6), second.decode(8)};
  EXPECT_EQ(sixteen_bit_samples(peek_bytes(kAdpcmOutput, 12)), samples);
  const AdpcmRecordValues channel0 = peek_adpcm_record(kAdpcmRecords);
  EXPECT_EQ(channel0.phase, 0);
  EXPECT_EQ(channel0.pending, 0x65);
  EXPECT_EQ(peek_adpcm_record(kAdpcmRecords + 16).pending, 0x87);
  EXPECT_EQ(channel0.predictor, first.predictor);
}

// A stream whose last pair has a byte for channel 0 only, as an encoder of
// an odd number of bytes leaves it: the bytes end right before memory that
// no one may read, and the stream ends with the last whole pair.
TEST_F(AdpcmDecoders, AnOddStereoStreamEndsWithItsLastWholePairAndReadsNothingPastIt) {
  constexpr std::uint32_t kStreamBytes = 3307;
  constexpr std::uint32_t kGuardedFrom = 0x00602000;
  static_assert(kGuardedFrom % GuestAccessGuard::kAlignment == 0);
  // Puts the last stream byte directly below the guarded address, so reading one byte too many
  // touches guarded memory.
  constexpr std::uint32_t kSource = kGuardedFrom - kStreamBytes;
  Bytes data = adpcm_test::stereo_stream(adpcm_test::test_signal(7, kStreamBytes + 1));
  data.resize(kStreamBytes);  // channel 1's last byte is not there
  poke_bytes(kSource, data);
  for (const std::uint16_t width : {16, 8}) {
    SCOPED_TRACE("width " + std::to_string(width));
    const bool sixteen = width == 16;
    poke_adpcm_record(kAdpcmRecords, starting_adpcm_record(width));
    poke_adpcm_record(kAdpcmRecords + 16, starting_adpcm_record(width));
    // The whole pairs: all bytes but the last.
    Bytes expected = adpcm_test::sample_room(2 * (kStreamBytes - 1), sixteen);
    Channel first;
    Channel second;
    adpcm_test::reference_decode_stereo(Bytes(data.begin(), data.end() - 1), first, second,
                                        sixteen, expected.data());
    guard_output(expected.size());
    {
      // The guard is meant for the decoder call alone and ends with this block, before the results
      // are read back.
      const GuestAccessGuard nothing_past(kGuardedFrom, 64);
      // Asks for 3307 pairs, one more than the 3306 that the whole pairs of bytes contain. The
      // extra pair would need a new byte for each channel, and channel 1 has none.
      stereo(kSource, kAdpcmOutput, 4 * kStreamBytes);
    }
    expect_output(expected);
    // Replays the 3306 paired bytes and stops before the single last one, so the checks below also
    // show that channel 0 did not decode a code from it.
    for (std::size_t i = 0; i + 1 < kStreamBytes; i += 2) {
      first.decode(data[i] & 15u), first.decode(data[i] >> 4);
      second.decode(data[i + 1] & 15u), second.decode(data[i + 1] >> 4);
    }
    const AdpcmRecordValues channel0 = peek_adpcm_record(kAdpcmRecords);
    const AdpcmRecordValues channel1 = peek_adpcm_record(kAdpcmRecords + 16);
    EXPECT_EQ(channel0.phase, 0);
    EXPECT_EQ(channel1.phase, 0);
    EXPECT_EQ(channel0.predictor, first.predictor);
    EXPECT_EQ(channel1.predictor, second.predictor);
    EXPECT_EQ(channel1.step_index, second.step_index);
  }
}

TEST_F(AdpcmDecoders, ALongStreamDecodedInRandomPiecesEqualsOnePiece) {
  const std::vector<std::int32_t> signal = adpcm_test::test_signal(3, 6000);
  Channel encoder0;
  Channel encoder1;
  std::vector<unsigned> codes0, codes1;
  for (std::size_t i = 0; i < signal.size(); ++i) {
    codes0.push_back(adpcm_test::encode_sample(encoder0, signal[i]));
    // Channel 1 gets an inverted signal at half the level, so swapped or mixed channels would show
    // in the output.
    codes1.push_back(adpcm_test::encode_sample(encoder1, -signal[i] / 2));
  }
  const Bytes mono_data = adpcm_test::pack_codes(codes0);
  const Bytes stereo_data =
      adpcm_test::interleave_channels(mono_data, adpcm_test::pack_codes(codes1));
  // The fixed seed gives the same piece sizes on every run, so a failure can be repeated.
  std::mt19937 random(5);
  for (const std::uint16_t width : {16, 8}) {
    SCOPED_TRACE("width " + std::to_string(width));
    const bool sixteen = width == 16;
    const std::uint32_t sample_bytes = sixteen ? 2 : 1;

    Bytes mono_expected = adpcm_test::sample_room(2 * mono_data.size(), sixteen);
    adpcm_test::reference_decode_mono(mono_data, {}, sixteen, mono_expected.data());
    poke_bytes(kAdpcmSource, mono_data);
    poke_adpcm_record(kAdpcmRecords, starting_adpcm_record(width));
    guard_output(mono_expected.size());
    // The record is written once before the loop, so each piece starts from the state that the one
    // before left. The output moves on by two samples for each source byte.
    for (std::uint32_t at = 0; at < mono_data.size();) {
      const std::uint32_t bytes = std::min<std::uint32_t>(
          1 + random() % 700, static_cast<std::uint32_t>(mono_data.size()) - at);
      game_call<GameFn::decode_adpcm_mono>(kAdpcmSource + at, kAdpcmOutput + at * 2 * sample_bytes,
                                           static_cast<std::int32_t>(4 * bytes), kAdpcmRecords);
      at += bytes;
    }
    expect_output(mono_expected);

    Bytes stereo_expected = adpcm_test::sample_room(2 * stereo_data.size(), sixteen);
    adpcm_test::reference_decode_stereo(stereo_data, {}, {}, sixteen, stereo_expected.data());
    poke_bytes(kAdpcmSource, stereo_data);
    poke_adpcm_record(kAdpcmRecords, starting_adpcm_record(width));
    poke_adpcm_record(kAdpcmRecords + 16, starting_adpcm_record(width));
    guard_output(stereo_expected.size());
    // Pieces of any number of pairs; each goes on where the last one left.
    // A piece that starts on new bytes and asks for an odd number of pairs
    // has no byte for channel 1 of its last pair: that pair is left to the
    // next piece.
    std::uint32_t source = kAdpcmSource;
    // A byte holds two codes and a pair takes one from each channel, so there are as many pairs as
    // bytes.
    const std::uint32_t pairs = static_cast<std::uint32_t>(stereo_data.size());
    for (std::uint32_t pair = 0; pair < pairs;) {
      const std::uint32_t count = std::min<std::uint32_t>(1 + random() % 900, pairs - pair);
      // The decoder is still asked for the full count and has to leave out the last pair by
      // itself. From pair 0, a count of 3 writes 2 pairs, which take one byte per channel, so the
      // source moves on by 2 bytes. A count of 1 writes nothing there, and the loop draws another
      // count.
      const std::uint32_t written = pair % 2 == 0 && count % 2 == 1 ? count - 1 : count;
      stereo(source, kAdpcmOutput + pair * 2 * sample_bytes, 4 * count);
      // A channel reads a byte at every other pair, channel 0 first.
      source += 2 * ((pair + written + 1) / 2 - (pair + 1) / 2);
      pair += written;
    }
    expect_output(stereo_expected);
  }
}

TEST_F(AdpcmDecoders, AnEncodedSignalDecodesAsTheHostTranscriptionAtBothWidths) {
  const std::vector<std::int32_t> signal = adpcm_test::test_signal(9, 2048);
  Channel encoder;
  std::vector<unsigned> codes;
  for (const std::int32_t sample : signal)
    codes.push_back(adpcm_test::encode_sample(encoder, sample));
  const Bytes data = adpcm_test::pack_codes(codes);
  poke_bytes(kAdpcmSource, data);
  for (const std::uint16_t width : {16, 8}) {
    // Starts in the middle of the range instead of at the encoder's own start. The output is thus
    // not the original signal, and what is checked is that guest and host agree from any such
    // state they share.
    poke_adpcm_record(kAdpcmRecords, {1000, 0, 50, 20, width, 0});
    Bytes expected = adpcm_test::sample_room(2 * data.size(), width == 16);
    // The record is read back before the decoder runs, since the call would advance it and the
    // reference needs the starting state.
    adpcm_test::reference_decode_mono(data, channel_of_record(peek_adpcm_record(kAdpcmRecords)),
                                      width == 16, expected.data());
    guard_output(expected.size());
    mono(static_cast<std::int32_t>(4 * data.size()));
    expect_output(expected);
  }
}

}  // namespace
