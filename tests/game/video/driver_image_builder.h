// Synthetic video driver files, and the texts and constants of the data
// image that the video library reads while it loads one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// 18 characters, the signature of the test's library and driver.
inline constexpr char kTestDriverSignature[] = "TEST VIDEO DRIVER!";
// The base name the tests pass, and the file it names on drive C:.
inline constexpr char kTestDriverBaseName[] = "VD";
inline constexpr char kTestDriverFileName[] = "VD.VID";
// The library's version, 2.1.
inline constexpr std::uint8_t kTestLibraryMajor = '2';
inline constexpr std::uint8_t kTestLibraryMinor = '1';

struct DriverImagePlan {
  std::string signature = kTestDriverSignature;
  std::uint8_t major = kTestLibraryMajor;
  std::uint8_t minor = kTestLibraryMinor;
  std::uint16_t mode = 0x101;
  std::uint16_t needs_vesa = 0;
  std::uint16_t handler = 0x0040;
  std::uint16_t shift_source = 0x01C0;
  std::uint16_t dac_flags = 0x0010;
  std::vector<std::uint16_t> modes = {0x101, 0x10D, 0x10E, 0x110, 0x130, 0x155, 0x111};
  bool terminated = true;  // the mode list ends with FFFFh
  std::string first_text = "Synthetic driver";
  std::string second_text = "for the tests";
  std::size_t size = 2400;  // the file's bytes (at least what the fields take)
};

std::vector<std::uint8_t> driver_image(const DriverImagePlan& plan);

// A text or a u32 of the data image, at its guest address.
struct DataImageText {
  std::uint32_t address;
  std::string text;
};
struct DataImageWord {
  std::uint32_t address;
  std::uint32_t value;
};
// In address order.
std::vector<DataImageText> driver_file_texts();
// The library's constants (info, version characters, extra) and the quiet
// marker set, so that no listing holds the load.
std::vector<DataImageWord> driver_file_words();
