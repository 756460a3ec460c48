#include "runtime/host/cd_audio.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <string>

#include "runtime/host/audio_device_lock.h"
#include "runtime/host/cd_audio_track_file.h"
#include "runtime/host/mixer.h"
#include "runtime/host/silent_audio_device.h"
#include "runtime/machine/dos_file_state.h"
#include "runtime/machine/log.h"
#include "runtime/platform/case_blind_path.h"
#include "runtime/platform/environment.h"

namespace {

constexpr int kMaxVolume = 255;

struct CdAudioState {
  std::atomic<bool> playing{false};
  std::atomic<bool> paused{false};
  std::atomic<std::uint32_t> current_sector{0};
  std::atomic<std::uint32_t> start_sector{0};
  std::atomic<std::uint32_t> end_sector{0};
  std::atomic<int> volume{kMaxVolume};
  std::uint32_t byte_offset = 0;  // within the current sector; audio thread only
  SDL_AudioDeviceID device = 0;
  CdAudioTrackFile track_file;  // audio thread only, while the device lives
  // Plays in a device's stead when none opens in the program (see
  // rt_start_audio), so that plays move on and end in time.
  SilentAudioDevice silent_device;
};

// The track list before the play state, so that at the end of the process
// the silent device's thread (in the play state) stops before the list goes.
CdTrackTable g_tracks;
bool g_toc_loaded = false;
CdAudioState g_cd;

constexpr auto kRelaxed = std::memory_order_relaxed;

// Keeps the audio thread, SDL's or the silent device's, waiting while the
// main thread changes the play.
class CdAudioLock : public AudioDeviceLock {
 public:
  CdAudioLock() : AudioDeviceLock(g_cd.device, g_cd.silent_device) {}
};

void open_device() {
  SDL_AudioSpec wanted{};
  wanted.freq = 44100;
  wanted.format = AUDIO_S16LSB;
  wanted.channels = 2;
  wanted.samples = 2048;
  wanted.callback = &rt_cd_audio_callback;
  g_cd.device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (g_cd.device == 0) {
    if (!rt_audio_silent_without_device()) {
      rt_log_printf("cdaudio: cannot open audio: %s\n", SDL_GetError());
      return;
    }
    rt_log_printf("cdaudio: cannot open audio: %s (playing silently at %d Hz)\n", SDL_GetError(),
                  wanted.freq);
    g_cd.silent_device.open(wanted);
    return;
  }
  SDL_PauseAudioDevice(g_cd.device, 0);
}

// Moves the play on to `sector`, at its first byte.
void move_to(std::uint32_t sector) {
  g_cd.current_sector.store(sector, kRelaxed);
  g_cd.byte_offset = 0;
}

// Skipped sectors take no playing time. Every sector up to the next track
// start (and, in the data track, up to its end) belongs to the same track and
// is skipped for the same reason, so the play jumps there at once; each bound
// lies after `sector`.
void skip_track_part(unsigned track, std::uint32_t sector, std::uint32_t end) {
  std::uint32_t next = std::min(g_tracks.next_track_start(sector), end);
  if (g_tracks.in_data_track(track, sector)) next = std::min(next, g_tracks.tracks[1].length);
  move_to(next);
}

void scale_samples(std::uint8_t* bytes, std::size_t count, int volume) {
  if (volume == kMaxVolume) return;
  for (std::size_t at = 0; at + 1 < count; at += 2) {
    std::int16_t sample;
    std::memcpy(&sample, bytes + at, sizeof sample);
    sample = static_cast<std::int16_t>(sample * volume / kMaxVolume);
    std::memcpy(bytes + at, &sample, sizeof sample);
  }
}

}  // namespace

void rt_cd_load_toc() {
  if (g_toc_loaded) return;
  g_toc_loaded = true;
  const std::string path = resolve_case_blind(g_game_root, "cdaudio/toc.txt").string();
  std::ifstream text(path);
  if (!text) {
    rt_log_printf("cdaudio: no %s - CD music off\n", path.c_str());
    g_tracks = cd_toc_without_file();
    return;
  }
  g_tracks = parse_cd_toc(text);
  rt_log_printf("cdaudio: tracks %d-%d, leadout %u\n", static_cast<int>(g_tracks.lowest),
                static_cast<int>(g_tracks.highest), g_tracks.lead_out);
}

const CdTrackTable& rt_cd_tracks() { return g_tracks; }

void rt_cd_audio_play(std::uint32_t first_sector, std::uint32_t sector_count) {
  rt_cd_load_toc();
  if (g_cd.device == 0 && !g_cd.silent_device.is_open()) open_device();
  const std::uint32_t end = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(g_tracks.lead_out, std::uint64_t{first_sector} + sector_count));
  {
    const CdAudioLock lock;
    move_to(first_sector);
    g_cd.start_sector.store(first_sector, kRelaxed);
    g_cd.end_sector.store(end, kRelaxed);
    g_cd.paused.store(false, kRelaxed);
    g_cd.playing.store(true, kRelaxed);
  }
  rt_log_printf("cdaudio: play lba %u..%u (track %d)\n", first_sector, end,
                static_cast<int>(g_tracks.track_holding(first_sector)));
}

void rt_cd_audio_stop() {
  const CdAudioLock lock;
  if (g_cd.playing.load(kRelaxed) && !g_cd.paused.load(kRelaxed)) {
    g_cd.paused.store(true, kRelaxed);
  } else {
    g_cd.playing.store(false, kRelaxed);
    g_cd.paused.store(false, kRelaxed);
  }
}

void rt_cd_audio_resume() {
  const CdAudioLock lock;
  if (g_cd.playing.load(kRelaxed)) g_cd.paused.store(false, kRelaxed);
}

int rt_cd_audio_playing() {
  return g_cd.playing.load(kRelaxed) && !g_cd.paused.load(kRelaxed) ? 1 : 0;
}

void rt_cd_set_volume(int value) { g_cd.volume.store(std::clamp(value, 0, kMaxVolume), kRelaxed); }

int rt_cd_volume() { return g_cd.volume.load(kRelaxed); }

CdPlayStatus rt_cd_audio_status() {
  return {g_cd.playing.load(kRelaxed), g_cd.paused.load(kRelaxed),
          g_cd.current_sector.load(kRelaxed), g_cd.start_sector.load(kRelaxed),
          g_cd.end_sector.load(kRelaxed)};
}

int rt_cd_open_track(unsigned track) { return g_cd.track_file.open(track) ? 1 : 0; }

void rt_cd_audio_callback(void* /*userdata*/, std::uint8_t* buffer, int byte_count) {
  const std::size_t size = byte_count > 0 ? static_cast<std::size_t>(byte_count) : 0;
  std::memset(buffer, 0, size);
  if (!g_cd.playing.load(kRelaxed) || g_cd.paused.load(kRelaxed)) return;
  // Hidden runs advance the music in silence.
  const int volume = env_is_set("MX_HIDDEN") ? 0 : g_cd.volume.load(kRelaxed);

  std::size_t filled = 0;
  while (filled < size && g_cd.playing.load(kRelaxed)) {
    const std::uint32_t sector = g_cd.current_sector.load(kRelaxed);
    const std::uint32_t end = g_cd.end_sector.load(kRelaxed);
    if (sector >= end) {
      g_cd.playing.store(false, kRelaxed);
      return;
    }
    const unsigned track = g_tracks.track_holding(sector);
    const CdTrackEntry& entry = g_tracks.tracks[track];
    if (entry.length == 0 || g_tracks.in_data_track(track, sector) ||
        rt_cd_open_track(track) == 0) {
      skip_track_part(track, sector, end);
      continue;
    }
    const std::uint64_t offset =
        std::uint64_t{sector - entry.first_sector} * kCdAudioSectorSize + g_cd.byte_offset;
    // Whole samples only, so a file of odd length cannot shift the ones after.
    const std::size_t wanted =
        std::min<std::size_t>(size - filled, kCdAudioSectorSize - g_cd.byte_offset);
    const std::size_t read_count = g_cd.track_file.read(offset, buffer + filled, wanted);
    const std::size_t got = read_count & ~std::size_t{1};
    if (got != read_count) buffer[filled + got] = 0;  // half a sample is no sound
    if (got == 0) {
      // The file ends before the track does: the rest of the track is silent too.
      skip_track_part(track, sector, end);
      continue;
    }
    scale_samples(buffer + filled, got, volume);
    filled += got;
    g_cd.byte_offset += static_cast<std::uint32_t>(got);
    if (g_cd.byte_offset == kCdAudioSectorSize) move_to(sector + 1);
  }
}

void rt_cd_audio_shutdown() {
  if (g_cd.device != 0) SDL_CloseAudioDevice(g_cd.device);
  g_cd.device = 0;
  g_cd.silent_device.close();
  g_cd.track_file = CdAudioTrackFile{};
  g_cd.playing.store(false, kRelaxed);
  g_cd.paused.store(false, kRelaxed);
  g_cd.current_sector.store(0, kRelaxed);
  g_cd.start_sector.store(0, kRelaxed);
  g_cd.end_sector.store(0, kRelaxed);
  g_cd.volume.store(kMaxVolume, kRelaxed);
  g_cd.byte_offset = 0;
  g_tracks = CdTrackTable{};
  g_toc_loaded = false;
}
