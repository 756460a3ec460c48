/*
 * Checks the CD music player by writing a track list and marked WAV files below a temporary game
 * root, starting plays and calling the audio callback directly, so the sound at each point is
 * exact and needs no device or clock. A marked sector repeats one value in all its samples, which
 * tells where rendered sound came from. The player's state is global, so the fixture shuts it down
 * around each test. The last two tests bring in SDL's audio, and the list parser is tested on
 * plain strings.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/host/cd_audio.h"
#include "runtime/host/mixer.h"
#include "runtime/machine/cd_track_table.h"
#include "runtime/machine/dos_file_state.h"
#include "tests/host/cd_track_files.h"
#include "tests/support/guest_machine_test.h"
#include "tests/support/temporary_folder.h"

namespace {

constexpr std::size_t kSectorBytes = 2352;
constexpr std::size_t kSectorSamples = kSectorBytes / 2;

class CdAudio : public GuestMachineTest {
 protected:
  void SetUp() override {
    GuestMachineTest::SetUp();
    g_game_root = root_.path().string();
    std::filesystem::create_directories(root_ / "cdaudio");
    // The test programs run hidden, which silences the music.
    unset_env("MX_HIDDEN");
    // A track list loaded by an earlier test would otherwise stay in use; after a shutdown the
    // next play reads toc.txt again, now from this test's folder.
    rt_cd_audio_shutdown();
  }
  void TearDown() override {
    rt_cd_audio_shutdown();
    GuestMachineTest::TearDown();
  }

  void write_file(const std::string& relative, const std::string& text) const {
    std::ofstream(root_ / relative, std::ios::binary) << text;
  }
  // A track file of `sectors` marked sectors after a header of `rate` Hz.
  void write_track(unsigned track, unsigned sectors, std::uint32_t rate = 44100,
                   bool upper_case = false) const {
    write_cd_track(root_.path(), track, sectors, rate, upper_case);
  }

  // Renders `bytes` bytes in callbacks of `chunk` bytes; gives the samples.
  static std::vector<std::int16_t> render(std::size_t bytes, std::size_t chunk = 3000) {
    // The filler makes bytes that the callback leaves untouched show up as 0xEEEE samples, which
    // match neither silence nor a mark used here.
    std::vector<std::uint8_t> buffer(bytes, 0xEE);
    // The default chunk is no multiple of 2352, so callbacks end inside sectors and the next one
    // has to go on there: 4096 bytes are asked for as 3000 and then 1096.
    for (std::size_t at = 0; at < bytes; at += chunk)
      rt_cd_audio_callback(nullptr, buffer.data() + at,
                           static_cast<int>(std::min(chunk, bytes - at)));
    std::vector<std::int16_t> samples(bytes / 2);
    std::memcpy(samples.data(), buffer.data(), bytes);
    return samples;
  }
  // The samples of whole sectors: one mark per sector, or 0 for silence.
  static std::vector<std::int16_t> sector_marks(const std::vector<std::int16_t>& samples) {
    std::vector<std::int16_t> marks;
    for (std::size_t at = 0; at + kSectorSamples <= samples.size(); at += kSectorSamples) {
      const std::vector<std::int16_t> sector(
          samples.begin() + static_cast<std::ptrdiff_t>(at),
          samples.begin() + static_cast<std::ptrdiff_t>(at + kSectorSamples));
      EXPECT_EQ(sector, std::vector<std::int16_t>(kSectorSamples, sector[0]))
          << "sector " << at / kSectorSamples;
      marks.push_back(sector[0]);
    }
    return marks;
  }

  TemporaryFolder root_{"cd_audio"};
};

using Marks = std::vector<std::int16_t>;

}  // namespace

TEST(CdTrackList, ParsesTracksCommentsAndTheLeadOut) {
  struct Case {
    std::string text;
    unsigned lowest, highest;
    std::uint32_t lead_out;
    unsigned track;  // one entry to look at
    CdTrackEntry entry;
  };
  // Without a leadout line the lead-out is where the highest track ends: 35000 + 10000 = 45000 in
  // the first case, 100 + 10 = 110 in the fourth, whose tracks are out of order. In the last case
  // nothing behind the 199 spaces counts as a track, so track 1 stays {0, 0}.
  const std::vector<Case> cases = {
      {"1 0 15000\n2 15000 20000\n3 35000 10000\n", 1, 3, 45000, 2, {15000, 20000}},
      {"# made by hand\n  2 15000 20000\r\nleadout 50000\n3 35000 10000 intro\n",
       2,
       3,
       50000,
       3,
       {35000, 10000}},
      // Lines that are no track: too few numbers, a sign, a number too large,
      // a track above 99, a word glued to its number, a comment.
      {"1 2\n-1 0 5\n4 4294967296 1\n100 0 5\nleadout7\n#5 5 5\n6 10 20\n", 6, 6, 30, 6, {10, 20}},
      {"5 100 10\n2 0 50\n", 2, 5, 110, 4, {0, 0}},
      {std::string(199, ' ') + "1 2 3\n7 1 1\n", 7, 7, 2, 1, {0, 0}}};  // past 199 characters
  for (const Case& c : cases) {
    std::istringstream text(c.text);
    const CdTrackTable table = parse_cd_toc(text);
    EXPECT_EQ(table.lowest, c.lowest) << c.text;
    EXPECT_EQ(table.highest, c.highest) << c.text;
    EXPECT_EQ(table.lead_out, c.lead_out) << c.text;
    EXPECT_EQ(table.tracks[c.track].first_sector, c.entry.first_sector) << c.text;
    EXPECT_EQ(table.tracks[c.track].length, c.entry.length) << c.text;
  }
}

// An unlisted track between the lowest and the highest keeps first sector 0, so track 4 wins over
// tracks 2 and 3 for sectors 0 to 299. Track 5 takes over at 300 with no upper end. The next start
// is the nearest one above the given sector, or 0xFFFFFFFF when there is none.
TEST(CdTrackList, SectorBelongsToTheHighestTrackStartingAtOrBeforeIt) {
  std::istringstream text("2 100 50\n3 150 50\n5 300 50\n");  // 4 is not listed: {0, 0}
  const CdTrackTable table = parse_cd_toc(text);
  const std::vector<std::pair<std::uint32_t, unsigned>> cases = {{0, 4},   {99, 4},  {100, 4},
                                                                 {299, 4}, {300, 5}, {5000, 5}};
  for (const auto& [sector, track] : cases) EXPECT_EQ(table.track_holding(sector), track) << sector;
  EXPECT_EQ(table.next_track_start(100), 150u);
  EXPECT_EQ(table.next_track_start(300), 0xFFFFFFFFu);
}

TEST_F(CdAudio, TrackListIsReadOnceWhateverTheCaseOfItsName) {
  write_file("cdaudio/TOC.TXT", "1 0 15000\n2 15000 20000\n3 35000 10000\n");
  rt_cd_load_toc();
  rt_cd_load_toc();
  EXPECT_EQ(log_count("cdaudio: tracks 1-3, leadout 45000\n"), 1u);
  EXPECT_EQ(rt_cd_tracks().tracks[3].first_sector, 35000u);
}

TEST_F(CdAudio, WithoutTrackListTheDiscIsOneSilentDataTrack) {
  rt_cd_audio_play(0, 2000);
  EXPECT_EQ(log_count("cdaudio: no " + (root_ / "cdaudio/toc.txt").string() + " - CD music off\n"),
            1u);
  EXPECT_EQ(rt_cd_tracks().lead_out, 1150u);
  EXPECT_EQ(rt_cd_audio_status().end_sector, 1150u);
  EXPECT_EQ(render(4096), std::vector<std::int16_t>(2048, 0));
  EXPECT_EQ(rt_cd_audio_playing(), 0) << "the play runs through the data track at once";
}

TEST_F(CdAudio, PlayingARangeRendersItsSectorsFromTheTrackFilesAndEnds) {
  write_file("cdaudio/toc.txt", "1 0 10\n2 10 4\n3 14 3\n");
  write_track(2, 4);
  write_track(3, 3, 44100, true);
  struct Case {
    std::uint32_t first, count;
    Marks marks;  // then silence
    std::uint32_t end;
  };
  const std::vector<Case> cases = {
      {10, 4, {200, 201, 202, 203, 0}, 14},
      {0, 12, {200, 201, 0}, 12},                    // the data track is skipped at once
      {12, 100, {202, 203, 300, 301, 302, 0}, 17}};  // cut at the lead-out
  // Each case renders one sector more than has sound, so the final 0 shows that the play ended
  // there. A play of 0 to 12 starts with sector 10 because the data track takes no time; 100
  // sectors from 12 are cut at 14 + 3 = 17.
  for (const Case& c : cases) {
    rt_cd_audio_play(c.first, c.count);
    EXPECT_EQ(rt_cd_audio_status().end_sector, c.end);
    EXPECT_EQ(sector_marks(render(c.marks.size() * kSectorBytes)), c.marks) << c.first;
    EXPECT_EQ(rt_cd_audio_playing(), 0) << c.first;
    EXPECT_EQ(rt_cd_audio_status().current_sector, c.end) << c.first;
  }
  EXPECT_EQ(log_count("cdaudio: play lba 0..12 (track 1)\n"), 1u);
  EXPECT_EQ(log_count("cdaudio: play lba 12..17 (track 2)\n"), 1u);
}

TEST_F(CdAudio, SectorsWithoutSoundAreSkippedWithoutTakingPlayingTime) {
  // Track 3's file is short and track 5 has none; track 4 is not listed, so
  // it holds every sector from track 2 to track 5 and has no sound.
  write_file("cdaudio/toc.txt", "2 10 3\n3 13 3\n5 16 3\n6 19 2\n");
  write_track(2, 3);
  write_track(3, 1);
  write_track(6, 2);
  // Sectors 10 to 15 fall to unlisted track 4 and 16 to 18 to track 5, so the first sound is
  // sector 19 with track 6's mark 600, although track 2's file is whole.
  rt_cd_audio_play(10, 11);
  EXPECT_EQ(sector_marks(render(3 * kSectorBytes)), (Marks{600, 601, 0}));

  write_file("cdaudio/toc.txt", "1 100 3\n2 103 3\n3 106 3\n");
  rt_cd_audio_shutdown();
  std::filesystem::remove(root_ / "cdaudio/track02.wav");
  write_track(1, 3);
  write_track(3, 3);
  // This leaves the header, one sector and 1000 bytes, which are 500 samples of the second sector.
  // Sample 499 of that sector is the last from track 1, and track 3 follows at once since the rest
  // of track 1 and all of track 2 have no sound.
  std::filesystem::resize_file(root_ / "cdaudio/track01.wav", 44 + kSectorBytes + 1000);
  rt_cd_audio_play(100, 9);
  const std::vector<std::int16_t> samples = render(5 * kSectorBytes);
  EXPECT_EQ(samples[kSectorSamples + 499], cd_sector_mark(1, 1));
  EXPECT_EQ(samples[kSectorSamples + 500], cd_sector_mark(3, 0))
      << "the short file's sound ends early";
  EXPECT_EQ(rt_cd_audio_playing(), 0);
}

TEST_F(CdAudio, FileEndingInHalfASampleEndsItsSoundOnTheLastWholeSample) {
  write_file("cdaudio/toc.txt", "2 0 3\n");
  write_track(2, 2);
  // 1001 bytes make 500 samples and one byte over, so the sound has to stop after sample 499
  // instead of building a sample from a lone byte.
  std::filesystem::resize_file(root_ / "cdaudio/track02.wav", 44 + kSectorBytes + 1001);
  rt_cd_audio_play(0, 3);
  const std::vector<std::int16_t> samples = render(3 * kSectorBytes);
  EXPECT_EQ(samples[kSectorSamples + 499], cd_sector_mark(2, 1));
  EXPECT_EQ(samples[kSectorSamples + 500], 0) << "half a sample is not played";
  EXPECT_EQ(rt_cd_audio_playing(), 0);
}

TEST_F(CdAudio, VolumeScalesEverySampleAndSilencePlaysOn) {
  write_file("cdaudio/toc.txt", "2 0 2\n3 2 2\n");
  write_track(2, 2);
  std::ofstream file(root_ / "cdaudio/track03.wav", std::ios::binary);
  const std::vector<std::uint8_t> header = cd_wav_header(44100);
  file.write(reinterpret_cast<const char*>(header.data()), 44);
  const std::vector<std::int16_t> loud(kSectorSamples * 2, -32768);
  file.write(reinterpret_cast<const char*>(loud.data()), 2 * kSectorBytes);
  file.close();
  struct Case {
    int set, volume;
    bool hidden;
    std::int16_t first, loud;  // the first sample of track 2 and of track 3
  };
  // The volume is held to 0 to 255 and each sample is scaled by volume / 255: at 128, 200 gives
  // 100.39 and becomes 100, while -32768 gives -16448.25 and becomes -16448.
  const std::vector<Case> cases = {{255, 255, false, 200, -32768},
                                   {300, 255, false, 200, -32768},
                                   {128, 128, false, 100, -16448},  // truncated toward zero
                                   {-5, 0, false, 0, 0},
                                   {255, 255, true, 0, 0}};
  for (const Case& c : cases) {
    rt_cd_set_volume(c.set);
    EXPECT_EQ(rt_cd_volume(), c.volume);
    // The variable stays set for the rest of the loop, so a hidden case has to come last. It
    // silences the output but leaves the volume at 255.
    if (c.hidden) set_env("MX_HIDDEN", "1");
    rt_cd_audio_play(0, 4);
    const std::vector<std::int16_t> samples = render(4 * kSectorBytes);
    EXPECT_EQ(samples[0], c.first) << c.set;
    EXPECT_EQ(samples[2 * kSectorSamples], c.loud) << c.set;
    EXPECT_EQ(rt_cd_audio_status().current_sector, 4u) << "the position advances";
  }
}

TEST_F(CdAudio, StopPausesThenEndsAndResumeGoesOnWhereThePauseBegan) {
  write_file("cdaudio/toc.txt", "2 0 4\n");
  write_track(2, 4);
  rt_cd_audio_play(0, 4);
  // The play stops 100 bytes into sector 1, so the pause falls inside a sector. The 2252 bytes
  // rendered after resuming finish exactly that sector and bring the position to 2, which shows
  // that the paused callback used up none of the sound.
  const std::vector<std::int16_t> first = render(kSectorBytes + 100);
  EXPECT_EQ(first.back(), cd_sector_mark(2, 1));

  rt_cd_audio_stop();
  EXPECT_EQ(rt_cd_audio_playing(), 0);
  EXPECT_TRUE(rt_cd_audio_status().paused);
  EXPECT_EQ(render(1000), std::vector<std::int16_t>(500, 0)) << "a pause renders silence";
  EXPECT_EQ(rt_cd_audio_status().current_sector, 1u);

  rt_cd_audio_resume();
  EXPECT_EQ(rt_cd_audio_playing(), 1);
  const std::vector<std::int16_t> rest = render(kSectorBytes - 100);
  EXPECT_EQ(rest.front(), cd_sector_mark(2, 1));
  EXPECT_EQ(rest.back(), cd_sector_mark(2, 1));
  EXPECT_EQ(rt_cd_audio_status().current_sector, 2u);

  // The first stop pauses the running play, and the second, coming while it is paused, ends it for
  // good.
  rt_cd_audio_stop();
  rt_cd_audio_stop();
  const CdPlayStatus ended = rt_cd_audio_status();
  EXPECT_FALSE(ended.playing);
  EXPECT_FALSE(ended.paused);
  rt_cd_audio_resume();
  EXPECT_EQ(rt_cd_audio_playing(), 0) << "an ended play does not resume";
}

TEST_F(CdAudio, TrackFileThatIsNotCdSoundIsReportedOnceAndPlayedAsSuch) {
  write_file("cdaudio/toc.txt", "2 0 2\n3 2 2\n");
  write_track(2, 2, 22050);
  write_track(3, 2);
  // Track 2's samples are played unchanged whatever rate its header gives, so each mark still
  // fills one sector. The second pass repeats the play and must add no further report.
  for (int pass = 0; pass < 2; ++pass) {
    rt_cd_audio_play(0, 4);
    EXPECT_EQ(sector_marks(render(4 * kSectorBytes)), (Marks{200, 201, 300, 301}));
  }
  EXPECT_EQ(log_count("is not PCM 44100 Hz 16-bit stereo"), 1u) << log_text();
  EXPECT_EQ(log_count("track02.wav is not PCM"), 1u);
  EXPECT_EQ(rt_cd_open_track(2), 1);
  EXPECT_EQ(rt_cd_open_track(4), 0);
}

TEST_F(CdAudio, PlayOpensItsOwnAudioDeviceAndPlaysWithoutOne) {
  write_file("cdaudio/toc.txt", "2 0 100000\n");
  // No SDL audio is running yet, so the open fails and nothing calls the callback; the position
  // stands still and the play does not end.
  rt_cd_audio_play(0, 10);
  EXPECT_EQ(log_count("cdaudio: cannot open audio: "), 1u);
  EXPECT_EQ(rt_cd_audio_playing(), 1) << "without a device the play stays busy";

  set_env("SDL_AUDIODRIVER", "dummy");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
  rt_cd_audio_play(0, 100000);
  rt_cd_audio_play(0, 100000);
  EXPECT_EQ(log_count("cdaudio: cannot open audio: "), 1u) << "opened once";
  rt_cd_audio_stop();
  EXPECT_EQ(rt_cd_audio_playing(), 0);
  rt_cd_audio_resume();
  rt_cd_audio_shutdown();
  EXPECT_FALSE(rt_cd_audio_status().playing);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

TEST_F(CdAudio, InTheProgramWithoutADeviceAPlayMovesOnSilentlyAndEnds) {
  write_file("cdaudio/toc.txt", "2 0 100000\n");
  // The file is longer than the play, since sectors without sound would be skipped at once and the
  // play would take no time.
  write_track(2, 40);
  set_env("SDL_AUDIODRIVER", "no_such_audio_driver");
  rt_start_audio();
  // 20 sectors last 0.27 s.
  for (int play = 0; play < 2; ++play) {
    rt_cd_audio_play(0, 20);
    EXPECT_EQ(rt_cd_audio_playing(), 1);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (rt_cd_audio_playing() != 0 && std::chrono::steady_clock::now() < give_up)
      SDL_Delay(10);
    EXPECT_EQ(rt_cd_audio_playing(), 0) << "the play ends in time";
    EXPECT_EQ(rt_cd_audio_status().current_sector, 20u);
  }
  EXPECT_EQ(log_count("cdaudio: cannot open audio: "), 1u) << "tried once: " << log_text();
  EXPECT_EQ(log_count("(playing silently at 44100 Hz)\n"), 1u);
  rt_cd_audio_shutdown();
  rt_close_audio();
  if (SDL_WasInit(SDL_INIT_AUDIO) != 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
