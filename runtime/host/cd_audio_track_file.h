// The sound of one CD audio track: <root>/cdaudio/trackNN.wav, found whatever
// its case. After the 44-byte WAV header the file holds the track's sectors
// back to back, 2352 bytes each (588 frames of 16-bit stereo at 44100 Hz).
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "runtime/machine/cd_host_file.h"
#include "runtime/machine/cd_track_table.h"

inline constexpr std::uint32_t kCdAudioSectorSize = 2352;
inline constexpr std::uint32_t kWavHeaderSize = 44;

class CdAudioTrackFile {
 public:
  // Keeps the file open when it is the track's already, else opens the
  // track's file in place of the one open before. A track whose file could
  // not be opened is not tried again until another track is asked for.
  bool open(unsigned track);
  void close();

  // Reads up to `count` bytes at a byte offset within the open track's sound
  // (after the header); gives the count read, 0 past the end of the file.
  std::size_t read(std::uint64_t offset, std::uint8_t* destination, std::size_t count) const;

 private:
  void warn_when_not_cd_sound(unsigned track);

  std::optional<unsigned> track_;  // the track last asked for
  bool open_ = false;
  CdHostFile file_;
  std::bitset<kCdTrackCount> warned_;  // tracks whose header was reported
};
