// The CD music's track list (cdaudio/toc.txt) read and played: every listed
// track and a range over the whole disc rendered as the audio device renders
// them, from the track files 2 and 3 of a few sectors each.
// Input: the text of toc.txt.
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "fuzz/scratch_files.h"
#include "runtime/host/cd_audio.h"
#include "runtime/host/cd_audio_track_file.h"
#include "runtime/machine/dos_file_state.h"
#include "tests/host/cd_track_files.h"

namespace {

constexpr int kRenderedBytes = 3 * kCdAudioSectorSize + 100;

std::filesystem::path game_root_with_tracks() {
  const std::filesystem::path root = scratch_folder() / "game";
  std::filesystem::create_directories(root / "cdaudio");
  write_cd_track(root, 2, 4);
  write_cd_track(root, 3, 2);
  return root;
}

void play(std::uint32_t first, std::uint32_t count) {
  static std::vector<std::uint8_t> buffer(kRenderedBytes);
  rt_cd_audio_play(first, count);
  rt_cd_audio_callback(nullptr, buffer.data(), kRenderedBytes);
  rt_cd_audio_callback(nullptr, buffer.data(), kRenderedBytes);
}

}  // namespace

FUZZ_TARGET(cd_track_list_fuzz)(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path root = game_root_with_tracks();
  g_game_root = root.string();
  write_scratch_file(root / "cdaudio" / "toc.txt", data, size);
  rt_cd_audio_shutdown();
  rt_cd_load_toc();
  const CdTrackTable& table = rt_cd_tracks();
  for (unsigned track = table.lowest; track <= table.highest; ++track)
    play(table.tracks[track].first_sector, table.tracks[track].length);
  play(0, table.lead_out);
  rt_cd_audio_shutdown();
  return 0;
}
