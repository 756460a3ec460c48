/*
 * Builds track files from a WAV header and a run of sectors, each filled with a single number
 * computed from its track and position.
 */
#include "tests/host/cd_track_files.h"

#include <cstdio>
#include <cstring>
#include <fstream>

#include "runtime/host/cd_audio_track_file.h"

std::int16_t cd_sector_mark(unsigned track, unsigned sector) {
  // Marks are unique only below 100 sectors a track: sector 100 of track 2 would carry 300, like
  // sector 0 of track 3.
  return static_cast<std::int16_t>(track * 100 + sector);
}

std::vector<std::uint8_t> cd_wav_header(std::uint32_t rate) {
  // The size, byte rate and block alignment fields stay zero, so a reader has to go by the length
  // of the file itself.
  std::vector<std::uint8_t> header(kWavHeaderSize, 0);
  std::memcpy(header.data(), "RIFF", 4);
  std::memcpy(header.data() + 8, "WAVEfmt ", 8);
  header[16] = 16;
  header[20] = 1;  // PCM
  header[22] = 2;  // channels
  std::memcpy(header.data() + 24, &rate, 4);
  header[34] = 16;  // bits
  std::memcpy(header.data() + 36, "data", 4);
  return header;
}

void write_cd_track(const std::filesystem::path& root, unsigned track, unsigned sectors,
                    std::uint32_t rate, bool upper_case) {
  char name[64];
  std::snprintf(name, sizeof name, upper_case ? "cdaudio/TRACK%02u.WAV" : "cdaudio/track%02u.wav",
                track);
  std::ofstream file(root / name, std::ios::binary);
  const std::vector<std::uint8_t> header = cd_wav_header(rate);
  file.write(reinterpret_cast<const char*>(header.data()),
             static_cast<std::streamsize>(header.size()));
  for (unsigned k = 0; k < sectors; ++k) {
    const std::vector<std::int16_t> samples(kCdAudioSectorSize / 2, cd_sector_mark(track, k));
    file.write(reinterpret_cast<const char*>(samples.data()), kCdAudioSectorSize);
  }
}
