/*
 * Loads sound resources held in memory into guest entries and checks what each load leaves behind:
 * the header, the data after it, the heap blocks and the open streams. A load runs from the
 * resource fakes through the heap fakes and, when decoding is asked for, through a fake decoder
 * that records its calls. The fakes are global state, so the loops over cases reset them before
 * each load. Further tests cover refused loads, the operations while effects are switched off, and
 * the report made for a null entry.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/binding/game_function.h"
#include "game/shell/small_routines.h"
#include "game/records/sound_entry.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/sound/sound_layer_test.h"
#include "tests/game/support/memory_resources.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

using SoundEntries = SoundLayerTest;

// A copy of the header fields on the host side, so that a whole header is compared in one check
// through the defaulted operator==. It is filled by position in header_of and in loaded, so a
// field added or moved here has to be added or moved in both.
struct LoadedHeader {
  std::int32_t voice, stream_slot, length, consumed, data_start, volume;
  std::uint32_t flags;
  SoundState state;
  std::int32_t capacity, unplayed;
  std::uint32_t request_word, read_position, data_area;
  std::string name;
  friend bool operator==(const LoadedHeader&, const LoadedHeader&) = default;
};

// Takes the values out of guest memory at the moment of the call; later changes to the entry do
// not show in the result.
LoadedHeader header_of(SoundEntry entry) {
  return {entry.voice().get(),     entry.stream_slot().get(),  entry.length().get(),
          entry.consumed().get(),  entry.data_start().get(),   entry.volume().get(),
          entry.flags().get(),     entry.state().get(),        entry.capacity().get(),
          entry.unplayed().get(),  entry.play_request_word().get(),
          entry.read_position().get(), entry.data_area().get(), peek_text(entry.name())};
}

// A loaded entry of `length` data bytes as it is expected.
LoadedHeader loaded(SoundEntry entry, const std::string& name, std::int32_t length,
                    std::uint32_t flags, SoundState state, std::int32_t volume) {
  // Nothing has been played yet, so the read position and the data area both stand at the first
  // byte after the header, and length, capacity and unplayed are all the same number. The two -1
  // values say that the entry has neither a voice nor a stream slot.
  const std::uint32_t data = entry.header_end();
  return {-1,    -1,     length, 0, 0,    volume, flags, state, length, length, 0, data,
          data, name};
}

}  // namespace

// A last letter C gives 1; a third-last M gives 2 and V gives 6, in either case of letter.
// HELLO.V1C is therefore 6 + 1 = 7, and BOOM.M2C is 2 + 1 = 3.
TEST_F(SoundEntries, FlagsComeFromTheLastAndTheThirdLastLetterOfTheName) {
  const struct {
    const char* name;
    std::uint32_t flags;
  } cases[] = {
      {"BOOM.M2C", 3}, {"HELLO.V1C", 7}, {"RAIN.S2R", 0}, {"boom.m2c", 3}, {"HELLO.V1R", 6},
      {"AMC", 1},  // the letter before the last is not a flag letter
      // Shorter than three letters: the v's before the name are no flag
      // letters.
      {"", 0}, {"c", 1}, {"C", 1}, {"mc", 1}, {"m", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint32_t at = guest_buffer(24);
    // The v's lie directly before the name as bait. For "c" the third-last position falls on one
    // of them, and a lookup that ignored the name's length would return 7 instead of 1.
    poke_text(at, "vvvv");
    poke_text(at + 4, c.name);
    // The upper three bytes of eax are given a known pattern, because the routine may replace only
    // the low byte: BOOM.M2C has to come back as 0xABCDEF03.
    g_cpu.eax = 0xABCDEF00;
    EXPECT_EQ(game_call<GameFn::sample_flags_from_name>(at + 4), 0xABCDEF00 | c.flags)
        << "the flags are the low byte of eax";
  }
}

TEST_F(SoundEntries, ALoadHoldsTheResourceWholeBehindItsHeader) {
  const struct {
    const char* name;
    std::uint8_t loop;
    std::uint32_t flags;
    SoundState state;
    std::int32_t volume;
  } cases[] = {
      {"DOOR.S2R", 0, 0, SoundState::loaded, 0x6000},
      {"DOOR.S2R", 1, 0, SoundState::loaded_looping, 0x6000},
      {"HELLO.V1R", 0, 6, SoundState::loaded, 0x3000},  // a voice at half the volume
      {"BOOM.M2C", 0, 3, SoundState::loaded, 0x6000},   // 4-bit data kept packed
  };
  // Set to a value whose half is easy to see: the V name expects 0x3000, the others the full
  // 0x6000.
  wr32(kSoundVolume, 0x6000);
  const Bytes sound = counting_sound(0x300);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the allocation log, so that allocs[0] below is the entry of this case and not of an
    // earlier one.
    reset_shell_heap_fakes(true);
    const SoundEntry entry(load(c.name, sound, 0, c.loop));
    ASSERT_NE(entry.address(), 0u);
    EXPECT_EQ(header_of(entry), loaded(entry, c.name, 0x300, c.flags, c.state, c.volume));
    EXPECT_EQ(peek_bytes(entry.header_end(), sound.size()), sound);
    ASSERT_EQ(g_shell_fakes.allocs.size(), 1u);
    EXPECT_EQ(g_shell_fakes.allocs[0].size, 0x300u + SoundEntry::kHeaderBytes);
    EXPECT_EQ(peek_text(g_shell_fakes.allocs[0].kind), c.name) << "the kind is the name";
    EXPECT_TRUE(every_stream_closed());
  }
  // No case asked for decoding, so even BOOM.M2C, whose flags mark it as packed, must not have
  // reached the decoder.
  EXPECT_TRUE(decoder_calls_.empty());
}

// Loading with the decode argument set takes two blocks: the entry, sized for the decoded samples,
// and a temporary buffer for the packed bytes, which is freed again. Flag 1 is gone afterwards, so
// 3 becomes 2 for BOOM.M2C and 1 becomes 0 for BOOM.S2C.
TEST_F(SoundEntries, FourBitDataDecodedAtLoadStartsFromTheFirstSamplesStateAtTheDriversWidth) {
  const struct {
    const char* name;
    std::uint32_t bits_per_sample;
    GameFn decoder;
    std::uint32_t flags_after;
  } cases[] = {
      {"BOOM.M2C", 16, GameFn::decode_adpcm_mono, 2},
      {"BOOM.S2C", 16, GameFn::decode_adpcm_stereo, 0},
      {"BOOM.M2C", 8, GameFn::decode_adpcm_mono, 2},
  };
  const Bytes packed = counting_sound(0x180);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.bits_per_sample) + " bits");
    reset_shell_heap_fakes(true);
    decoder_calls_.clear();
    // The decoder takes its output width from the driver's capabilities, so this has to be set
    // before the load.
    kDriverCapabilities.bits_per_sample().set(c.bits_per_sample);
    const SoundEntry entry(load(c.name, packed, 1));
    ASSERT_NE(entry.address(), 0u);

    ASSERT_EQ(g_shell_fakes.blocks.size(), 2u);
    // The entry is allocated first and reserves four bytes for each packed byte at either width: 4
    // * 0x180 = 0x600 bytes besides the header.
    EXPECT_EQ(g_shell_fakes.blocks[0].size, SoundEntry::kHeaderBytes + 4 * 0x180);
    const HeapBlock buffer = g_shell_fakes.blocks[1];
    EXPECT_EQ(buffer.size, 0x180u);
    EXPECT_TRUE(buffer.freed);
    const auto width = static_cast<std::int16_t>(c.bits_per_sample);
    // The source is the temporary buffer and the target is the place right behind the entry's
    // header, so the samples are decoded in place and not copied afterwards.
    DecoderCall expected{c.decoder, buffer.address, entry.header_end(), 4 * 0x180, 0, 7, 0, width};
    if (c.decoder == GameFn::decode_adpcm_stereo) {
      expected.second_step = 7;  // the second channel starts where the first does
    }
    EXPECT_EQ(decoder_calls_, (std::vector<DecoderCall>{expected}));
    // The entry holds plain samples now, and their length.
    EXPECT_EQ(header_of(entry),
              loaded(entry, c.name, 4 * 0x180, c.flags_after, SoundState::loaded, 0x7FFF));
    // A packed byte holds two 4-bit samples, which makes 2 bytes at 8 bits and 4 bytes at 16 bits.
    const Bytes decoded = fake_decoded(packed, c.bits_per_sample == 8 ? 2 : 4);
    EXPECT_EQ(peek_bytes(entry.header_end(), decoded.size()), decoded);
    EXPECT_TRUE(every_stream_closed());
  }
}

TEST_F(SoundEntries, ANameLongerThanFifteenLettersIsCutInTheEntry) {
  // The name has 22 letters, so the cut at 15 leaves AVERYLONGSOUNDN and drops the suffix. The
  // data is compared too, since an uncut name could run on past its field.
  const std::string name = "AVERYLONGSOUNDNAME.S2R";
  const Bytes sound = counting_sound(16, 0x40);
  const SoundEntry entry(load(name, sound));
  ASSERT_NE(entry.address(), 0u);
  EXPECT_EQ(peek_text(entry.name()), name.substr(0, 15));
  EXPECT_EQ(peek_bytes(entry.header_end(), sound.size()), sound);
}

TEST_F(SoundEntries, ALoadThatCannotBeOpenedAllocatedOrReadLeavesNothingOpenOrAllocated) {
  // Each fault hits one stage of the load. Decoding 0x80 packed bytes needs an entry of 4 * 0x80 =
  // 0x200 bytes plus the header, so "size > 0x200" refuses the entry alone, while "size == 0x80"
  // refuses only the packed buffer, when the entry already exists and has to be given back.
  const struct {
    const char* what;
    const char* name;
    std::uint8_t decode;
    std::function<void()> arrange;
  } cases[] = {
      {"no such resource", "OTHER.S2R", 0, [] {}},
      {"no entry", "DOOR.S2R", 0, [] { g_shell_fakes.alloc_fails = true; }},
      {"no entry to decode into", "BOOM.M2C", 1,
       [] { g_shell_fakes.alloc_fails_for = [](std::uint32_t size) { return size > 0x200; }; }},
      {"no buffer for the packed data", "BOOM.M2C", 1,
       [] { g_shell_fakes.alloc_fails_for = [](std::uint32_t size) { return size == 0x80; }; }},
      {"a failed read", "DOOR.S2R", 0, [] { g_memory_resources.fail_reads_at = 0x40; }},
      {"a failed read of packed data", "BOOM.M2C", 1,
       [] { g_memory_resources.fail_reads_at = 0x7F; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    reset_shell_heap_fakes(true);
    g_memory_resources = {};
    g_memory_resources.members["DOOR.S2R"] = counting_sound(0x80);
    g_memory_resources.members["BOOM.M2C"] = counting_sound(0x80);
    // The fault is set after both resets, which would otherwise wipe it out.
    c.arrange();
    EXPECT_EQ(game_call<GameFn::sound_load>(guest_text(c.name), std::uint32_t{c.decode}, 0u), 0u);
    EXPECT_TRUE(live_heap_blocks().empty());
    EXPECT_TRUE(every_stream_closed());
    EXPECT_TRUE(decoder_calls_.empty());
  }
}

// 0x3FFFFFE0 * 4 is 0xFFFFFF80, so both cases need the same data size. Adding the header carries
// it past 2^32, where a 32-bit sum would wrap round to a small block.
TEST_F(SoundEntries, ASizeWhoseEntryWouldPassFourGigabytesIsNotAllocated) {
  const struct {
    const char* name;
    std::uint8_t decode;
    std::uint32_t size;
  } cases[] = {
      {"HUGE.S2R", 0, 0xFFFFFF80},
      {"HUGE.M2C", 1, 0x3FFFFFE0},  // 4 bytes out for each byte in
  };
  // The fake below captures this variable by reference, so one fake serves both cases and reports
  // whatever size the loop has set last.
  std::uint32_t reported_size = 0;
  recorder_.fake(GameFn::resource_open, 2, [&reported_size](const RecordedCall& call) {
    wr32(call.arguments[1], reported_size);
    return 3u;
  });
  recorder_.fake(GameFn::resource_close, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset_shell_heap_fakes(true);
    recorder_.clear();
    reported_size = c.size;
    EXPECT_EQ(game_call<GameFn::sound_load>(guest_text(c.name), std::uint32_t{c.decode}, 0u), 0u);
    EXPECT_TRUE(g_shell_fakes.allocs.empty());
    // The resource was opened before its size was known, so the refusal still has to close handle
    // 3, exactly once.
    EXPECT_EQ(recorder_.calls_of(GameFn::resource_close),
              (std::vector<RecordedCall>{{GameFn::resource_close, {3}}}));
  }
}

TEST_F(SoundEntries, EveryOperationIsInertWhileEffectsAreOff) {
  // The entry is loaded while effects are still on, since a load is refused once they are off and
  // the operations below need a real entry.
  const SoundEntry entry(load("DOOR.S2R", counting_sound(0x80)));
  ASSERT_NE(entry.address(), 0u);
  wr8(kSoundEffectsOn, 0);
  g_memory_resources = {};
  recorder_.clear();
  const auto before = peek_bytes(entry.address(), SoundEntry::kHeaderBytes);

  EXPECT_EQ(load("DOOR.S2R", counting_sound(0x80)), 0u);
  EXPECT_TRUE(g_memory_resources.slots.empty()) << "nothing is opened";
  play(entry.address());
  game_call<GameFn::sound_stop>(entry.address());
  EXPECT_EQ(game_call<GameFn::sound_is_playing>(entry.address()), 0u);
  EXPECT_EQ(game_call<GameFn::sound_set_volume>(0u, 0x1234u), 0u);
  EXPECT_EQ(game_call<GameFn::sound_set_volume>(entry.address(), 0x1234u), 0u);
  // The release must leave the entry allocated: its header is read again below and no free may be
  // logged.
  game_call<GameFn::sound_release>(entry.address());

  EXPECT_EQ(peek_bytes(entry.address(), SoundEntry::kHeaderBytes), before);
  EXPECT_TRUE(active_sounds().empty());
  EXPECT_EQ(rd32(kNextVoicePan), kDefaultVoicePan);
  EXPECT_TRUE(g_shell_fakes.frees.empty());
  EXPECT_TRUE(recorder_.calls().empty());
}

TEST_F(SoundEntries, ANullEntryIsReportedThroughTheDebugOutputWithItsSourceLine) {
  poke_text(0x4F1867, "%s %s %d");
  poke_text(0x4F18B7, "%s %s %d");
  // The order of the calls is the order of the expected reports: play with 709, stop with 782,
  // release with 645. The reports are compared as raw argument words, so the texts count by their
  // guest addresses.
  for (const GameFn operation : {GameFn::sound_play, GameFn::sound_stop, GameFn::sound_release})
    game_call_address(guest_address_of(operation), 0u, 0x7FFFu);
  EXPECT_EQ(g_service_fakes.prints, (std::vector<std::vector<std::uint32_t>>{
                                        {0x4F1867, 0x4F1848, 0x4F1836, 709},
                                        {0x4F18B7, 0x4F1896, 0x4F1884, 782},
                                        {0x4F1867, 0x4F1848, 0x4F1836, 645}}));
  EXPECT_TRUE(recorder_.calls().empty());
}
