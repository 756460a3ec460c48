// What the game's data holds for the settings file, as the tests model it:
// its plain name "MERIX.INI", the key table of the 18 keys with their kinds
// and the variables they set, and the two choice lists.
#pragma once

#include <cstdint>

// The variables the keys set.
inline constexpr std::uint32_t kAudio = 0x589554;
inline constexpr std::uint32_t kPort = 0x502AAC;
inline constexpr std::uint32_t kIrq = 0x502AB0;
inline constexpr std::uint32_t kDma = 0x502AB4;
inline constexpr std::uint32_t kVideo = 0x502AB8;
inline constexpr std::uint32_t kSound = 0x589558;
inline constexpr std::uint32_t kMusic = 0x589559;
inline constexpr std::uint32_t kVoices = 0x58955A;
inline constexpr std::uint32_t kMovies = 0xA00000;
inline constexpr std::uint32_t kAdvice = 0xA00004;
inline constexpr std::uint32_t kVolMusic = 0x502AC0;
inline constexpr std::uint32_t kVolSound = 0x502AC4;
inline constexpr std::uint32_t kDialogs = 0xA00008;
inline constexpr std::uint32_t kScale = 0x558398;
inline constexpr std::uint32_t kDPixel = 0xA0000C;
inline constexpr std::uint32_t kPath = 0x589560;
inline constexpr std::uint32_t kCd = 0x5895F0;
inline constexpr std::uint32_t kUniVesa = 0x589681;

// Values of the choices: `Audio` NONE, SB16 and WAVE; `Video` LO8, HI8, HI16.
inline constexpr std::uint32_t kAudioNone = 0;
inline constexpr std::uint32_t kAudioSb16 = 6;
inline constexpr std::uint32_t kAudioWave = 3;
inline constexpr std::uint32_t kVideoLo8 = 0;
inline constexpr std::uint32_t kVideoHi8 = 2;
inline constexpr std::uint32_t kVideoHi16 = 3;

// Table indices of keys the tests name.
inline constexpr std::uint32_t kDPixelEntry = 14;
inline constexpr std::uint32_t kPathEntry = 15;
inline constexpr std::uint32_t kCdEntry = 16;

// Pokes the file's name, the key table, its key names and the choice lists
// into the image.
void poke_settings_key_table();

// The guest address of a key's name text in the table.
std::uint32_t settings_key_name_text(std::uint32_t index);
