/*
 * Runs the sound code against in-memory resources, a fake heap and a driver that only records, so
 * a test can compare what was read, allocated and started. A test serves a member of known bytes,
 * opens or plays it through the guest entry points and then reads the resulting entry back from
 * guest memory. The music tests follow one shared record, the current entry with the name, loop,
 * start and volume last asked for, since silencing and resuming work from it. Most tests end by
 * checking that blocks and streams were given back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/shell/small_routines.h"
#include "game/sound/music.h"
#include "game/records/sound_entry.h"
#include "game/sound/voice_slots.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/sound/sound_layer_test.h"
#include "tests/game/support/memory_resources.h"
#include "tests/game/support/shell_heap_fakes.h"

// Streamed sounds and the background music over the recording driver: the
// stream buffers, the choice between a track loaded whole and one streamed,
// the current track across plays, silencing and resuming, and failures.

namespace {

constexpr std::uint32_t kMusicSetting = 0x2000;
constexpr std::int32_t kVolumeArgument = 0x4000;
// 0x4000 x 0x2000 / 0x7FFF.
constexpr std::int32_t kEffectiveVolume = 4096;

class Music : public SoundLayerTest {
 protected:
  void SetUp() override {
    SoundLayerTest::SetUp();
    wr8(kMusicSwitch, 1);
    // The setting scales every volume argument; the default of kVolumeArgument comes out as
    // kEffectiveVolume.
    wr32(kMusicVolumeSetting, kMusicSetting);
    recorder_.fake(GameFn::lock_data_region, 2);
    // This fake also serves as the counter behind service_passes().
    recorder_.fake(GameFn::set_busy_cursor, 1);
  }

  std::uint32_t open_stream(const std::string& name, std::size_t size, std::uint8_t loop = 0,
                            std::int32_t start = 0, std::int32_t volume = 0x7000) {
    // The member holds a known byte pattern, so a wrong read offset shows up in the buffer
    // comparison.
    g_memory_resources.members[name] = counting_sound(size);
    return game_call<GameFn::sound_open_stream>(77u, guest_text(name), std::uint32_t{loop},
                                                start, volume);
  }
  // Goes through the shared music record, whereas open_stream creates an independent sound and
  // returns its entry.
  void play_music(const std::string& name, std::uint8_t loop = 0, std::int32_t start = 0) {
    game_call<GameFn::music_play>(guest_text(name), std::uint32_t{loop}, start, kVolumeArgument);
  }
  void serve_track(const std::string& name, std::size_t size) {
    g_memory_resources.members[name] = counting_sound(size);
  }
  // Address 0 means that there is no current track, so callers check the address before they read
  // fields.
  static SoundEntry current() { return SoundEntry(rd32(kMusicEntry)); }
  std::size_t service_passes() const { return recorder_.calls_of(GameFn::set_busy_cursor).size(); }
  std::size_t opens() const { return g_memory_resources.opens.size(); }
};

// Whether the heap block at `address` was handed out and freed again.
bool block_freed(std::uint32_t address) {
  // Freed blocks stay in the fake heap's list with a mark, which makes a release visible
  // afterwards.
  return std::any_of(g_shell_fakes.blocks.begin(), g_shell_fakes.blocks.end(),
                     [address](const HeapBlock& block) {
                       return block.address == address && block.freed;
                     });
}

bool listed(const std::vector<std::uint32_t>& list, SoundEntry entry) {
  return std::find(list.begin(), list.end(), entry.address()) != list.end();
}

}  // namespace

// The buffer is as large as the member but at most 0x8000 bytes: 0x7FFF stays 0x7FFF, and 0x30000
// is cut to 0x8000 and read piece by piece.
TEST_F(Music, AStreamHoldsASmallMemberWholeAndALargerOneInPieces) {
  struct Case {
    std::size_t size;
    std::uint32_t capacity;
  };
  for (const Case c : {Case{0x100, 0x100}, Case{0x7FFF, 0x7FFF}, Case{0x8000, 0x8000},
                       Case{0x30000, 0x8000}}) {
    SCOPED_TRACE(c.size);
    // The cases look at the first block and count the passes, so both records must start empty
    // each time.
    reset_shell_heap_fakes(true);
    recorder_.clear();
    const SoundEntry entry(open_stream("SPEECH.S2R", c.size, 0, 0x2C, 0x7000));
    ASSERT_NE(entry.address(), 0u);
    EXPECT_EQ(g_shell_fakes.blocks.front().size, c.capacity + SoundEntry::kHeaderBytes);
    EXPECT_EQ(entry.capacity().get(), static_cast<std::int32_t>(c.capacity));
    EXPECT_EQ(entry.length().get(), static_cast<std::int32_t>(c.size));
    // The start offset is only stored at this point; the first piece read below still begins at
    // byte 0.
    EXPECT_EQ(entry.data_start().get(), 0x2C);
    EXPECT_EQ(entry.volume().get(), 0x7000);
    EXPECT_EQ(entry.flags().get(), 0u);
    EXPECT_EQ(entry.data_area().get(), entry.header_end());
    EXPECT_EQ(peek_text(entry.name()), "SPEECH.S2R");
    EXPECT_GE(entry.stream_slot().get(), 0);
    EXPECT_EQ(service_passes(), 2u);
    EXPECT_EQ(entry.state().get(), SoundState::sounding) << "the first pass started it";
    EXPECT_TRUE(has_voice_slot(entry));
    EXPECT_TRUE(listed(active_sounds(), entry));
    // The data is read from the member's start.
    const Bytes sound = counting_sound(c.size);
    const std::uint32_t half = slot_half(voice_slot_of(entry), 1);
    EXPECT_EQ(peek_bytes(half, c.capacity), Bytes(sound.begin(), sound.begin() + c.capacity));
    game_call<GameFn::sound_release>(entry.address());
    EXPECT_TRUE(every_stream_closed());
  }
}

TEST_F(Music, ALoopingStreamGoesBackToItsDataStart) {
  const std::size_t size = 0x9000;
  // 0x9000 bytes exceed the buffer of 0x8000, so looping has to be done by reading from the member
  // again.
  const SoundEntry entry(open_stream("RAIN.S2R", size, 1, 0x40));
  ASSERT_NE(entry.address(), 0u);
  EXPECT_EQ(entry.state().get(), SoundState::looping);
  // The driver is done with both records; the stream is read to its end.
  const SoundVoiceSlot slot = voice_slot(voice_slot_of(entry));
  // Puts the stream at its end: all bytes consumed, none waiting, and both driver records free to
  // take new data.
  entry.consumed().set(static_cast<std::int32_t>(size));
  entry.unplayed().set(0);
  slot.first().release();
  slot.second().release();
  game_call<GameFn::sound_stream_refill>(entry.address());
  const Bytes sound = counting_sound(size);
  // The position restarts at the data start, 0x40, not at 0, and a full buffer of 0x8000 bytes
  // from there is waiting.
  EXPECT_EQ(entry.consumed().get(), 0x40);
  EXPECT_EQ(entry.unplayed().get(), 0x8000);
  EXPECT_EQ(peek_bytes(entry.data_area().get(), 0x8000),
            Bytes(sound.begin() + 0x40, sound.begin() + 0x8040));
  game_call<GameFn::sound_release>(entry.address());
}

TEST_F(Music, StreamsOpenNothingWithEffectsOffAndLeaveNothingOnFailure) {
  wr8(kSoundEffectsOn, 0);
  EXPECT_EQ(open_stream("SPEECH.S2R", 0x100), 0u);
  // The switch is tested before the member is opened, so there is nothing to clean up.
  EXPECT_TRUE(g_memory_resources.opens.empty());
  wr8(kSoundEffectsOn, 1);

  EXPECT_EQ(game_call<GameFn::sound_open_stream>(1u, guest_text("NONE.S2R"), 0u, 0u, 0u), 0u);
  // Here the member is opened before the allocation fails, so the routine has to close it again.
  g_shell_fakes.alloc_fails = true;
  EXPECT_EQ(open_stream("SPEECH.S2R", 0x100), 0u);
  EXPECT_TRUE(every_stream_closed());
  EXPECT_TRUE(active_sounds().empty());
  EXPECT_TRUE(live_heap_blocks().empty());
}

TEST_F(Music, ATrackUpToTheLimitIsLoadedWholeAndALongerOneStreamed) {
  struct Case {
    const char* name;
    std::size_t size;
    std::uint32_t bytes;  // of samples
    bool whole;
  };
  // The limit of 332000 applies to the samples, not the file size. An S2C member grows fourfold
  // when decoded, so 83000 bytes give exactly 332000 and still fit, while 83001 give 332004 and
  // are streamed.
  for (const Case c : {Case{"TRACK.S2C", 83000, 332000, true},
                       Case{"TRACK.S2C", 83001, 332004, false},
                       Case{"TRACK.M2R", 332000, 332000, true},
                       Case{"TRACK.S2R", 332001, 332001, false}}) {
    SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(c.size));
    reset_shell_heap_fakes(true);
    recorder_.clear();
    // The checks below read the first started record and the first decoder call, which must come
    // from this case.
    driver_.started.clear();
    decoder_calls_.clear();
    serve_track(c.name, c.size);
    play_music(c.name, 0, 0x10);
    const SoundEntry track = current();
    ASSERT_NE(track.address(), 0u);
    EXPECT_EQ(peek_text(kMusicTrackName), c.name);
    EXPECT_EQ(track.volume().get(), kEffectiveVolume);
    EXPECT_EQ(track.data_start().get(), 0x10);
    ASSERT_EQ(driver_.started.size(), 1u);
    if (c.whole) {
      // A whole track is one block: a header of 252 bytes with the samples right behind it.
      EXPECT_EQ(g_shell_fakes.blocks.front().size, c.bytes + 252);
      EXPECT_EQ(track.state().get(), SoundState::music);
      EXPECT_FALSE(listed(active_sounds(), track)) << "never on the active list";
      // The handle counter has already moved on, so the handle just given out is one less.
      EXPECT_EQ(track.voice().get(), static_cast<std::int32_t>(driver_.next_handle - 1))
          << "the driver's handle";
      EXPECT_EQ(track.length().get(), static_cast<std::int32_t>(c.bytes));
      // The letter after the dot decides: M names get channel value 2 in the driver's record, the
      // others 3.
      const bool one_channel = std::string(c.name).find(".M") != std::string::npos;
      SampleRecordCopy record;
      record.data_offset = track.address() + 252;
      record.data_selector = kGameDataSegment;
      record.length = c.bytes;
      record.channels = one_channel ? 2 : 3;
      record.volume = kEffectiveVolume;
      record.in_use = 20;
      record.flags = 0x100;
      EXPECT_EQ(driver_.started[0], record);
      // The locked region covers the header as well as the samples.
      EXPECT_EQ(recorder_.calls_of(GameFn::lock_data_region),
                (std::vector<RecordedCall>{
                    {GameFn::lock_data_region, {track.address(), c.bytes + 252}}}));
      const Bytes sound = counting_sound(c.size);
      // Data that went through the decoder is compared with the fake decoder's output, other data
      // with the member's own bytes.
      const Bytes samples = decoder_calls_.empty() ? sound : fake_decoded(sound);
      EXPECT_EQ(peek_bytes(track.address() + 252, c.bytes), samples);
      EXPECT_EQ(decoder_calls_.size(), decoder_calls_.empty() ? 0u : 1u);
      EXPECT_EQ(service_passes(), 0u);
    } else {
      // Music streams get a buffer of 0x10000 bytes, twice the limit for other streamed sounds.
      EXPECT_EQ(g_shell_fakes.blocks.front().size, 0x10000u + SoundEntry::kHeaderBytes);
      EXPECT_EQ(track.capacity().get(), 0x10000);
      EXPECT_EQ(track.length().get(), static_cast<std::int32_t>(c.size));
      EXPECT_EQ(track.state().get(), SoundState::sounding);
      EXPECT_TRUE(listed(active_sounds(), track));
      // If the data needs decoding, the first call may produce no more than fits the buffer; the
      // rest follows during playback.
      EXPECT_TRUE(decoder_calls_.empty() || decoder_calls_[0].output_bytes <= 0x10000u)
          << "decoded while it plays";
      EXPECT_EQ(service_passes(), 1u);
    }
    // Playing the empty name releases the track, so the next case starts without one.
    game_call<GameFn::music_play>(guest_text(""), 0u, 0u, 0u);
    EXPECT_EQ(current().address(), 0u);
    EXPECT_TRUE(block_freed(track.address()));
    EXPECT_TRUE(every_stream_closed());
  }
}

// A track that lies in memory as a whole can be repeated by the driver alone: loop count -1, with
// 0x40 added to the usual flags 0x100. No refill is needed, so the callback pointer is null.
TEST_F(Music, AWholeLoopingTrackLoopsInTheMixerWithoutACallback) {
  serve_track("LOOP.S2R", 0x1000);
  play_music("LOOP.S2R", 1);
  ASSERT_EQ(driver_.started.size(), 1u);
  EXPECT_EQ(driver_.started[0].loop_count, -1);
  EXPECT_EQ(driver_.started[0].flags, 0x140u);
  EXPECT_EQ(driver_.started[0].callback_offset, 0u);
  EXPECT_EQ(driver_.started[0].callback_selector, 0u);
}

TEST_F(Music, TheSoundingTrackPlaysOnAndAFinishedOneIsLoadedAgain) {
  serve_track("TRACK.S2R", 0x1000);
  play_music("TRACK.S2R");
  const std::uint32_t first = current().address();
  // Asking for the track that already sounds must not restart it; neither the resource nor the
  // driver is touched.
  play_music("TRACK.S2R");
  EXPECT_EQ(current().address(), first);
  EXPECT_EQ(opens(), 1u);
  EXPECT_EQ(driver_.started.size(), 1u);

  // 0x20 is the first handle the driver gave out; marking it done makes the same request count as
  // a new start.
  driver_.done.insert(0x20);
  play_music("TRACK.S2R");
  EXPECT_EQ(opens(), 2u);
  EXPECT_EQ(driver_.started.size(), 2u);
  ASSERT_NE(current().address(), 0u);
  EXPECT_EQ(current().voice().get(), 0x21);
  // One live block means the old entry was freed when the new one was loaded.
  EXPECT_EQ(live_heap_blocks().size(), 1u) << "the finished track was released";
  game_call<GameFn::sound_release>(current().address());
}

TEST_F(Music, TheEmptyNameStopsTheMusic) {
  serve_track("TRACK.S2R", 0x1000);
  play_music("TRACK.S2R");
  recorder_.clear();
  play_music("");
  EXPECT_EQ(current().address(), 0u);
  EXPECT_EQ(peek_text(kMusicTrackName), "");
  // Exactly one stop, counted from the clear above, shows that the voice was ended before its
  // memory was freed.
  EXPECT_EQ(recorder_.calls_of(GameFn::rt_sos_stop_sample).size(), 1u);
  EXPECT_TRUE(live_heap_blocks().empty());
  EXPECT_EQ(game_call<GameFn::music_is_playing>(), 0u);
}

TEST_F(Music, WithMusicOffTheTrackIsRecordedAndStartsWhenMusicResumes) {
  wr8(kMusicSwitch, 0);
  serve_track("TRACK.S2R", 0x1000);
  play_music("TRACK.S2R", 1, 0x20);
  // The request is stored before the switch is tested, so the name, loop, start and volume are all
  // there for a later resume.
  EXPECT_EQ(current().address(), 0u);
  EXPECT_TRUE(g_memory_resources.opens.empty());
  EXPECT_EQ(peek_text(kMusicTrackName), "TRACK.S2R");
  EXPECT_EQ(rd8(kMusicLoop), 1u);
  EXPECT_EQ(rd32(kMusicDataStart), 0x20u);
  EXPECT_EQ(rd32(kMusicVolumeArgument), static_cast<std::uint32_t>(kVolumeArgument));

  game_call<GameFn::music_set_active>(1u);
  EXPECT_EQ(current().address(), 0u) << "nothing while music is off";
  wr8(kMusicSwitch, 1);
  game_call<GameFn::music_set_active>(1u);
  const SoundEntry track = current();
  ASSERT_NE(track.address(), 0u);
  // At 0x1000 bytes music_play would have loaded this track whole, but resuming without a loaded
  // entry goes through the stream path whatever the size.
  EXPECT_TRUE(track.streamed()) << "resumed as a stream";
  EXPECT_EQ(track.state().get(), SoundState::looping);
  EXPECT_EQ(track.data_start().get(), 0x20);
  EXPECT_EQ(track.volume().get(), kEffectiveVolume);
  EXPECT_NE(game_call<GameFn::music_is_playing>(), 0u);
  game_call<GameFn::sound_release>(track.address());
}

TEST_F(Music, SilencingAndResumingAWholeTrackRestartsItWithoutReloading) {
  serve_track("TRACK.S2R", 0x1000);
  play_music("TRACK.S2R");
  const SoundEntry track = current();
  // A whole track keeps its samples when silenced; only its voice is stopped and set to -1.
  game_call<GameFn::music_set_active>(0u);
  // The fake driver must report this handle as done, or the silenced track would still count as
  // playing.
  driver_.done.insert(0xFFFFFFFF);  // the driver knows no voice -1
  EXPECT_EQ(current().address(), track.address()) << "stays loaded";
  EXPECT_EQ(track.voice().get(), -1);
  EXPECT_EQ(recorder_.calls_of(GameFn::rt_sos_stop_sample).back().arguments[1], 0x20u);
  EXPECT_EQ(game_call<GameFn::music_is_playing>(), 0u);

  // Changing the stored argument shows that the volume is worked out anew on resuming: 0x7FFF x
  // 0x2000 / 0x7FFF is 0x2000, the setting itself.
  wr32(kMusicVolumeArgument, 0x7FFF);
  game_call<GameFn::music_set_active>(2u);
  EXPECT_EQ(driver_.started.size(), 1u) << "other values do nothing";
  game_call<GameFn::music_set_active>(1u);
  EXPECT_EQ(opens(), 1u);
  ASSERT_EQ(driver_.started.size(), 2u);
  // The second start uses the same sample address, just behind the header of the block loaded
  // first.
  EXPECT_EQ(driver_.started[1].data_offset, track.address() + 252);
  EXPECT_EQ(driver_.started[1].volume, kMusicSetting);
  EXPECT_EQ(track.voice().get(), 0x21);
  game_call<GameFn::sound_release>(track.address());
}

TEST_F(Music, SilencingAndResumingAStreamedTrackReopensItAtItsStart) {
  serve_track("LONG.S2R", 400000);
  play_music("LONG.S2R", 0, 0x80);
  const std::uint32_t first = current().address();
  ASSERT_TRUE(current().streamed());
  // A stream is not kept when silenced: its entry, buffer and open member all go, and only the
  // stored request remains.
  game_call<GameFn::music_set_active>(0u);
  EXPECT_EQ(current().address(), 0u);
  EXPECT_TRUE(block_freed(first));
  EXPECT_TRUE(every_stream_closed());

  game_call<GameFn::music_set_active>(1u);
  ASSERT_NE(current().address(), 0u);
  // The track starts over from the stored data start, not from where it was silenced.
  EXPECT_EQ(current().data_start().get(), 0x80);
  EXPECT_EQ(g_memory_resources.opens, (std::vector<std::string>{"LONG.S2R", "LONG.S2R"}));
  // Resumed while it streams: released and opened again.
  const std::uint32_t second = current().address();
  // Activating twice must not leave two streams, so the one in use is freed before the third open.
  game_call<GameFn::music_set_active>(1u);
  EXPECT_TRUE(block_freed(second));
  EXPECT_EQ(g_memory_resources.opens.size(), 3u);
  game_call<GameFn::sound_release>(current().address());
}

TEST_F(Music, AFailedLoadLeavesNoTrack) {
  struct Case {
    const char* what;
    const char* name;
    std::size_t size;
    // A plain function pointer is enough, because the lambdas capture nothing and work on the
    // global fakes.
    void (*arrange)();
  };
  // The 4-bit case fails only requests of exactly 0x1000 bytes. That is the buffer for the packed
  // data; the block for the decoded track, 0x4000 bytes and a header, can still be had, so the
  // failure path has something to free.
  const Case cases[] = {
      {"missing", "NONE.S2R", 0, [] {}},
      {"no block for a whole track", "TRACK.S2R", 0x1000,
       [] { g_shell_fakes.alloc_fails = true; }},
      {"no buffer for its 4-bit data", "TRACK.S2C", 0x1000,
       [] { g_shell_fakes.alloc_fails_for = [](std::uint32_t size) { return size == 0x1000; }; }},
      {"a failed read", "TRACK.S2R", 0x1000, [] { g_memory_resources.fail_reads_at = 0x800; }},
      {"a failed read of 4-bit data", "TRACK.S2C", 0x1000,
       [] { g_memory_resources.fail_reads_at = 0x10; }},
      {"no block for a stream", "LONG.S2R", 400000, [] { g_shell_fakes.alloc_fails = true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_shell_heap_fakes(true);
    g_memory_resources.fail_reads_at.reset();
    if (c.size != 0) serve_track(c.name, c.size);
    // The fault is set up after the resets, which prepare a working heap and clear a read failure
    // left by the previous case.
    c.arrange();
    play_music(c.name);
    EXPECT_EQ(current().address(), 0u);
    EXPECT_EQ(peek_text(kMusicTrackName), c.name) << "the track stays recorded";
    EXPECT_TRUE(live_heap_blocks().empty());
    EXPECT_TRUE(every_stream_closed());
    // A stream that failed must not stay on the active list, where a service pass would find an
    // entry whose memory is gone.
    EXPECT_TRUE(active_sounds().empty());
  }
}

TEST_F(Music, TheTrackNameIsCutToItsField) {
  // With music off the request is only recorded, so the name needs no matching member.
  wr8(kMusicSwitch, 0);
  play_music("AVERYLONGTRACKNAME.S2R", 1, 0x30);
  // Thirteen characters are kept; the rest, including the extension, is dropped.
  EXPECT_EQ(peek_text(kMusicTrackName), "AVERYLONGTRAC");
  EXPECT_EQ(rd8(kMusicLoop), 1u) << "the fields behind the name are its own";
  EXPECT_EQ(rd32(kMusicDataStart), 0x30u);
}
