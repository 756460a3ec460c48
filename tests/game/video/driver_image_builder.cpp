/*
 * Builds in memory the bytes of a synthetic driver file and the data-image contents the library
 * needs to load it. A plan's fields go to fixed offsets in a zero-filled buffer of the planned
 * size, and the mode list follows from offset 404. Writes past the end are dropped, so a plan can
 * describe a file that is too short. The texts and words are returned as address lists, and some
 * words point at texts of the same set.
 */
#include "tests/game/video/driver_image_builder.h"

#include <algorithm>

namespace {

// A word that would cross the end is left out whole, so no half-written value appears in a short
// image.
void put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
  if (at + 2 > bytes.size()) return;
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void put_text_at(std::vector<std::uint8_t>& bytes, std::size_t at, const std::string& text) {
  for (std::size_t i = 0; i < text.size() && at + i < bytes.size(); ++i)
    bytes[at + i] = static_cast<std::uint8_t>(text[i]);
}

// Where the test's library keeps its version characters and its info text.
constexpr std::uint32_t kVersionMajorText = 0x568B00;
constexpr std::uint32_t kVersionMinorText = 0x568B04;
constexpr std::uint32_t kInfoText = 0x568B08;

}  // namespace

std::vector<std::uint8_t> driver_image(const DriverImagePlan& plan) {
  std::vector<std::uint8_t> bytes(plan.size, 0);
  put_text_at(bytes, 0, plan.signature);
  put_text_at(bytes, 72, plan.first_text);
  put_text_at(bytes, 152, plan.second_text);
  // Both version bytes go in together or not at all: offset 298 needs at least 299 bytes.
  if (bytes.size() > 298) {
    bytes[297] = plan.major;
    bytes[298] = plan.minor;
  }
  put16(bytes, 346, plan.dac_flags);
  put16(bytes, 370, plan.mode);
  put16(bytes, 374, plan.shift_source);
  put16(bytes, 382, plan.needs_vesa);
  put16(bytes, 398, plan.handler);
  std::size_t at = 404;
  for (const std::uint16_t mode : plan.modes) {
    put16(bytes, at, mode);
    at += 2;
  }
  // `at` is now just past the last mode. With the seven default modes that is 404 + 14 = 418.
  if (plan.terminated) put16(bytes, at, 0xFFFF);
  return bytes;
}

std::vector<DataImageText> driver_file_texts() {
  return {
      {0x4F091A, kTestDriverBaseName},
      {0x501768, "VBE2"},
      {0x501770, "VESA"},
      {0x501778, kTestDriverSignature},
      {0x50178C, "needs 1\n"},
      {0x5017D8, "needs 2\n"},
      {0x501824, "needs 3\n"},
      {0x501870, "needs 4\n"},
      {0x501898, "needs 5\n"},
      {0x5018E4, "needs 6\n"},
      {0x501934, "needs 7\n"},
      {0x501980, "needs 8\n"},
      {0x5019CC, "needs 9\n"},
      {0x501A18, ".VID"},
      {0x501A24, "rb"},
      {0x501A28, "No memory for the video driver\n"},
      {0x501A5C, "%s is no video driver\n"},
      {0x501A8C, "%s.%s"},
      {0x501A94, "Video driver too old\n"},
      {0x501AC8, "Video driver refused\n"},
      {0x501B08, "No DOS memory for the driver\n"},
      {0x501B38, "Video library\n"},
      {0x501B7C, "Version %s.%s/%u\n"},
      {0x501BA8, "%s\n"},
      {0x501BAC, "-\n"},
      {0x501BB0, "Driver %s\n"},
      {0x501BC0, "About %s\n"},
      {kVersionMajorText, std::string(1, static_cast<char>(kTestLibraryMajor))},
      {kVersionMinorText, std::string(1, static_cast<char>(kTestLibraryMinor))},
      {kInfoText, "Test library"},
  };
}

// The quiet marker comes first. The next three words hold addresses of texts from
// driver_file_texts, while the last one is the value 7 itself.
std::vector<DataImageWord> driver_file_words() {
  return {{0x568A24, 0x4321},
          {0x568A2C, kInfoText},
          {0x568A30, kVersionMajorText},
          {0x568A34, kVersionMinorText},
          {0x568A38, 7}};
}
