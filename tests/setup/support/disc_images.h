// The image layouts a disc reaches setup in: raw sectors, BIN+CUE with an
// audio track, and Nero images with either footer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/setup/support/temp_folder.h"

// A cooked image (2048-byte sectors) as raw 2352-byte Mode 1 sectors (16-byte
// header) or Mode 2 Form 1 sectors (24-byte header).
Bytes raw_mode1(const Bytes& cooked);
Bytes raw_mode2_form1(const Bytes& cooked);

// Audio sectors of 2352 bytes, each filled with its own pattern.
Bytes audio_sectors(std::uint32_t count);

enum class RawLayout { mode1, mode2_form1 };

// Writes "<stem>.bin" (the data track in the layout, then `audio` sectors of
// audio) and "<stem>.cue" describing both tracks; returns the sheet's path.
std::filesystem::path write_bin_cue(const std::filesystem::path& folder, const std::string& stem,
                                    const Bytes& cooked, RawLayout layout, std::uint32_t audio);

enum class NeroFooter { v1_daoi, v2_daox };

// A Nero image: a pregap of 150 sectors, the data track (cooked or raw Mode 1),
// `audio` sectors of audio, the chunk list and the footer.
Bytes nero_image(const Bytes& cooked, bool raw, std::uint32_t audio, NeroFooter footer);
