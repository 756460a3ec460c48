// The video driver file: the library's own real-mode VESA driver, read from
// a file, checked, copied into DOS memory with its segment references
// patched, and made the real-mode int 10h handler; and its release.
#pragma once

#include <cstdint>

// The image's fields (offsets from the start of the file).
struct VideoDriverField {
  static constexpr std::uint32_t signature = 0;       // 18 bytes
  static constexpr std::uint32_t first_text = 72;     // shown by the listing
  static constexpr std::uint32_t second_text = 152;   // shown by the listing
  static constexpr std::uint32_t loaded_flags = 291;  // three words set to 1
  static constexpr std::uint32_t version_major = 297;
  static constexpr std::uint32_t version_minor = 298;
  static constexpr std::uint32_t segment_a = 344;
  static constexpr std::uint32_t dac_flags = 346;  // bit 0: 6-bit DAC
  static constexpr std::uint32_t segment_b = 352;
  static constexpr std::uint32_t shifted = 354;  // word +374 >> 6
  static constexpr std::uint32_t mode = 370;
  static constexpr std::uint32_t shift_source = 374;
  static constexpr std::uint32_t needs_vesa = 382;
  static constexpr std::uint32_t segment_c = 396;
  static constexpr std::uint32_t handler = 398;
  static constexpr std::uint32_t previous_vector = 400;
  static constexpr std::uint32_t mode_list = 404;  // words up to 0xFFFF
  // The list's room ends where the patched segment words begin.
  static constexpr std::uint32_t mode_list_end = 2148;
  static constexpr std::uint32_t segment_table_a = 2148;  // 13 words, 4 apart
  static constexpr std::uint32_t segment_table_b = 2228;  // 5 words, 4 apart
  static constexpr std::uint32_t segment_d = 2248;
  // The smallest image that holds every field.
  static constexpr std::uint32_t kMinimumBytes = 2250;
};

inline constexpr std::uint16_t kRejectedMode = 0xFFFF;
inline constexpr std::uint16_t kNotLoadedMode = 28;
inline constexpr std::uint16_t kDriverModeListEnd = 0xFFFF;

// Where the loaded image lies and the int 10h vector found before it.
inline constexpr std::uint32_t kLoadedImageSelector = 0x568A18;
inline constexpr std::uint32_t kLoadedImageOffset = 0x568A1C;
inline constexpr std::uint32_t kLoadedImageSegment = 0x611600;
inline constexpr std::uint32_t kLoadedImageRealOffset = 0x6115FC;
inline constexpr std::uint32_t kPreviousVideoVector = 0x568A20;
// 0x4321 here keeps the driver listing quiet.
inline constexpr std::uint32_t kQuietMarker = 0x568A24;
inline constexpr std::uint32_t kQuiet = 0x4321;

// The file named by `name` and the suffix of the data image, loaded: 1; 0
// when skip_check is 0 and the VESA BIOS is 2.0 or newer, when the file
// cannot be opened (or its name does not fit its buffer), when its mode is
// 28 or when a resident driver is at least as new. Every other failure
// prints its message and ends the program with exit code 1.
std::uint32_t video_config_load(std::uint32_t name, std::uint32_t skip_check);
// Puts the int 10h vector found by the load back; the DOS block stays.
void video_config_release();

// The length of the stream's file; its position stays where it was.
std::uint32_t stream_length(std::uint32_t stream);
[[noreturn]] void print_requirements_and_exit();
// Deletes every mode of the image's list that the library cannot use.
void filter_mode_list(std::uint32_t image);

std::uint32_t video_lib_info();
std::uint32_t video_lib_version_major();
std::uint32_t video_lib_version_minor();
std::uint32_t video_lib_version_extra();
