// The CD music's track files as tests write them below a game root: a WAV
// header, then sectors whose every sample tells where it came from.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

// Every sample of sector k of track t's file is t * 100 + k.
std::int16_t cd_sector_mark(unsigned track, unsigned sector);

// The canonical 44-byte header of 16-bit stereo PCM at `rate` Hz.
std::vector<std::uint8_t> cd_wav_header(std::uint32_t rate);

// <root>/cdaudio/track<NN>.wav (TRACK<NN>.WAV when `upper_case`): a header of
// `rate` Hz and `sectors` marked sectors.
void write_cd_track(const std::filesystem::path& root, unsigned track, unsigned sectors,
                    std::uint32_t rate = 44100, bool upper_case = false);
