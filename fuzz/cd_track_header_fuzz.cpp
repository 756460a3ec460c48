// A CD music track file (cdaudio/track02.wav): opened with its header
// checked, and read at the offsets of its first sectors and past its end.
// Input: the track file.
#include <array>
#include <cstdint>

#include "fuzz/fuzz_target.h"
#include "fuzz/scratch_files.h"
#include "runtime/host/cd_audio_track_file.h"
#include "runtime/machine/dos_file_state.h"

FUZZ_TARGET(cd_track_header_fuzz)(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path root = scratch_folder() / "game";
  g_game_root = root.string();
  write_scratch_file(root / "cdaudio" / "track02.wav", data, size);
  CdAudioTrackFile track;
  if (!track.open(2)) return 0;
  static std::array<std::uint8_t, kCdAudioSectorSize> sector;
  for (const std::uint64_t offset : {std::uint64_t{0}, std::uint64_t{1000},
                                     std::uint64_t{kCdAudioSectorSize}, std::uint64_t{size}})
    track.read(offset, sector.data(), sector.size());
  return 0;
}
