// Red Book addresses of the CD-ROM extension: minute, second and frame of the
// disc's play time (75 frames a second), packed as frame | second << 8 |
// minute << 16. The first data sector sits two seconds (150 frames) into the
// disc.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kCdFramesPerSecond = 75;
inline constexpr std::uint32_t kCdFramesPerMinute = 60 * kCdFramesPerSecond;
inline constexpr std::uint32_t kCdLeadInFrames = 2 * kCdFramesPerSecond;

struct CdTime {
  std::uint8_t minute;
  std::uint8_t second;
  std::uint8_t frame;
};

// A count of frames as minutes (kept to 8 bits), seconds and frames.
constexpr CdTime cd_time_of_frames(std::uint32_t frames) {
  return {static_cast<std::uint8_t>(frames / kCdFramesPerMinute),
          static_cast<std::uint8_t>(frames / kCdFramesPerSecond % 60),
          static_cast<std::uint8_t>(frames % kCdFramesPerSecond)};
}

constexpr std::uint32_t red_book_of_sector(std::uint32_t sector) {
  const CdTime time = cd_time_of_frames(sector + kCdLeadInFrames);
  return std::uint32_t{time.frame} | std::uint32_t{time.second} << 8 |
         std::uint32_t{time.minute} << 16;
}

// Sectors before the lead-in's end wrap around to the top of the 32-bit range.
constexpr std::uint32_t sector_of_red_book(std::uint32_t address) {
  const std::uint32_t frame = address & 0xFF;
  const std::uint32_t second = (address >> 8) & 0xFF;
  const std::uint32_t minute = (address >> 16) & 0xFF;
  return minute * kCdFramesPerMinute + second * kCdFramesPerSecond + frame - kCdLeadInFrames;
}
