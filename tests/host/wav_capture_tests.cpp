/*
 * Checks the WAV writer alone and then as the audio device's capture of the mix. The header
 * carries placeholder sizes while the file is being written, and closing replaces them with sizes
 * taken from the real length, so the validity check applies to closed files. The capture test runs
 * the device on SDL's dummy driver and compares what is heard, silence, with what is recorded, the
 * tone.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <SDL.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "runtime/host/mixer.h"
#include "runtime/host/mixer_state.h"
#include "runtime/host/wav_writer.h"
#include "tests/host/sound_test.h"
#include "tests/support/temporary_working_folder.h"

namespace {

using WavCapture = SoundTest;

std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t u32_at(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  // Copied because the offset need not be aligned; the caller makes sure that four bytes are
  // there.
  std::uint32_t value;
  std::memcpy(&value, &bytes[at], sizeof value);
  return value;
}

// A valid WAV file of 16-bit stereo at 44100 Hz whose sizes match its length.
void expect_valid_wav(const std::vector<std::uint8_t>& file) {
  ASSERT_GE(file.size(), 44u);
  // The rate bytes are 0xAC44 = 44100 and the byte rate is 0x2B110 = 176400, which is 44100 * 4.
  const std::uint8_t header[] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E',
                                 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 2, 0,
                                 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0, 4, 0, 16, 0,
                                 'd', 'a', 't', 'a'};
  for (std::size_t i = 0; i < sizeof header; ++i) {
    // The RIFF size depends on the length and is checked below, like the data size at byte 40,
    // where this array ends.
    if (i >= 4 && i < 8) continue;
    ASSERT_EQ(file[i], header[i]) << i;
  }
  EXPECT_EQ(u32_at(file, 4), file.size() - 8);
  EXPECT_EQ(u32_at(file, 40), file.size() - 44);
  EXPECT_EQ(file.size() % 4, 0u);
}

}  // namespace

TEST(WavWriter, SizesAreOpenEndedWhileWritingAndExactAfterClosing) {
  const std::string path = ::testing::TempDir() + "merix_wav_writer_" + std::to_string(getpid());
  WavWriter writer;
  ASSERT_TRUE(writer.open(path));
  const std::int16_t frames[6] = {1, -1, 2, -2, 3, -3};
  writer.write(frames, sizeof frames);
  // Read while the writer is still open, so the header must already have reached the file.
  std::vector<std::uint8_t> file = read_file(path);
  EXPECT_EQ(u32_at(file, 4), 0x7FFFFFFFu);
  EXPECT_EQ(u32_at(file, 40), 0x7FFFFFFFu);
  writer.close();
  file = read_file(path);
  expect_valid_wav(file);
  // Six 16-bit values are 12 bytes, so the file has 56 bytes and its sizes are 48 and 12.
  EXPECT_EQ(file.size(), 44u + sizeof frames);
  EXPECT_EQ(std::memcmp(&file[44], frames, sizeof frames), 0);
  std::remove(path.c_str());
}

TEST(WavWriter, AFileThatCannotBeCreatedIsNotOpen) {
  WavWriter writer;
  EXPECT_FALSE(writer.open("/nonexistent-folder/sound_out.wav"));
  EXPECT_FALSE(writer.is_open());
}

TEST_F(WavCapture, TheDeviceCapturesTheMixWhileMutedAndLeavesAValidFile) {
  // SDL picks its driver during initialisation, so this has to come first.
  set_env("SDL_AUDIODRIVER", "dummy");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
  const TemporaryWorkingFolder folder("merix_wav_capture");
  set_env("MX_WAVOUT", "1");
  set_env("MX_HIDDEN", "1");
  TestSample tone;
  tone.bytes = {0xC0};
  tone.flags = 0x4020;  // loops: the device's own callbacks capture the same frames
  // Started before the device opens, so that even its first callback captures the tone and no
  // silence precedes it in the file.
  start(tone);
  open_driver();
  EXPECT_EQ(log_count("sound: SDL audio 44100 Hz\n"), 1u);
  std::vector<StereoFrame> heard;
  {
    const MixerLock lock;  // the device's own callbacks wait
    heard = mix(64);
  }
  EXPECT_EQ(heard, std::vector<StereoFrame>(64, StereoFrame{0, 0})) << "muted";
  rt_close_audio();
  const std::vector<std::uint8_t> file = read_file(folder.path() / "sound_out.wav");
  expect_valid_wav(file);
  // The 64 frames mixed here are the minimum; the device's own callbacks may have added more.
  ASSERT_GE(file.size(), 44u + 64 * 4);
  for (std::size_t at = 44; at < file.size(); at += 2) {
    std::int16_t sample;
    std::memcpy(&sample, &file[at], 2);
    // 0xC0 gives (192 - 128) * 256 = 16384 in both channels, untouched by the muting.
    ASSERT_EQ(sample, 16384) << at;
  }
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
