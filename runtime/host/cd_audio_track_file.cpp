/*
 * Gives the bytes of one track's WAV file at a time to whoever plays them. The track number and
 * the result of its last open are kept together, and that result decides whether a read touches
 * the file. A header that is not CD sound leads to a log line, never to a refusal.
 */
#include "runtime/host/cd_audio_track_file.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/machine/dos_file_state.h"
#include "runtime/machine/log.h"
#include "runtime/platform/case_blind_path.h"

namespace {

std::uint16_t u16_at(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}
// Lowest byte first: 44 AC 00 00 gives 0xAC44, which is 44100.
std::uint32_t u32_at(const std::uint8_t* bytes) {
  return std::uint32_t{u16_at(bytes)} | std::uint32_t{u16_at(bytes + 2)} << 16;
}

// Whether a canonical WAV header says PCM, 2 channels, 44100 Hz, 16 bits.
bool is_cd_sound_header(const std::array<std::uint8_t, kWavHeaderSize>& header) {
  constexpr std::uint16_t kPcm = 1;
  // The format chunk must follow WAVE directly; a file with another chunk in between fails the
  // test.
  return std::memcmp(header.data(), "RIFF", 4) == 0 &&
         std::memcmp(header.data() + 8, "WAVEfmt ", 8) == 0 && u16_at(&header[20]) == kPcm &&
         u16_at(&header[22]) == 2 && u32_at(&header[24]) == 44100 && u16_at(&header[34]) == 16;
}

std::string track_path(unsigned track) {
  char name[32];
  std::snprintf(name, sizeof name, "cdaudio/track%02u.wav", track);
  return resolve_case_blind(g_game_root, name).string();
}

}  // namespace

bool CdAudioTrackFile::open(unsigned track) {
  if (track_ == track) return open_;
  track_ = track;
  open_ = file_.open(track_path(track));
  if (open_) warn_when_not_cd_sound(track);
  return open_;
}

void CdAudioTrackFile::close() {
  file_.close();
  // Without this, the next open of the same track would return the stored result and leave the
  // file closed.
  track_.reset();
  open_ = false;
}

std::size_t CdAudioTrackFile::read(std::uint64_t offset, std::uint8_t* destination,
                                   std::size_t count) const {
  return open_ ? file_.read_at(kWavHeaderSize + offset, destination, count) : 0;
}

void CdAudioTrackFile::warn_when_not_cd_sound(unsigned track) {
  // The range test comes first because warned_ has only kCdTrackCount bits.
  if (track >= kCdTrackCount || warned_[track]) return;
  std::array<std::uint8_t, kWavHeaderSize> header{};
  // A file too short to hold a whole header is reported as well.
  if (file_.read_at(0, header.data(), header.size()) == header.size() && is_cd_sound_header(header))
    return;
  warned_[track] = true;
  rt_log_printf("cdaudio: %s is not PCM 44100 Hz 16-bit stereo - played as such\n",
                track_path(track).c_str());
}
