/*
 * Maps location codes to path formats and builds the paths of loose files. An entry in the
 * resource set carries its code negated as the data offset, so loose_file_path turns the sign
 * back, looks the code up in the fixed table and picks the directory text by the installation bit.
 */
#include "game/resources/loose_files.h"

#include <algorithm>
#include <array>

#include "game/resources/archive_paths.h"
#include "game/records/resource_layout.h"

namespace {

// The order matters: a file found later replaces an earlier one of the same name, so the
// directories themselves, last in the table, win over the subfolders.
constexpr std::array<LooseFileLocation, 32> kLocations{{
    {0x21, 0x4F13E4, 0x4F0CB3}, {0x22, 0x4F13EC, 0x4F0CBD}, {0x25, 0x4F13F5, 0x4F0CC8},
    {0x26, 0x4F13FC, 0x4F0CD1}, {0x28, 0x4F1403, 0x4F0CDA}, {0x29, 0x4F140E, 0x4F0CE7},
    {0x2A, 0x4F1419, 0x4F0CF4}, {0x2B, 0x4F1424, 0x4F0D01}, {0x2C, 0x4F142F, 0x4F0D0E},
    {0x2D, 0x4F143A, 0x4F0D1B}, {0x2E, 0x4F1445, 0x4F0D28}, {0x2F, 0x4F1450, 0x4F0D35},
    {0x30, 0x4F145B, 0x4F0D42}, {0x31, 0x4F1466, 0x4F0D4F}, {0x32, 0x4F1471, 0x4F0D5C},
    {0x41, 0x4F147C, 0x4F0D6E}, {0x42, 0x4F1484, 0x4F0D78}, {0x45, 0x4F148D, 0x4F0D83},
    {0x46, 0x4F1494, 0x4F0D8C}, {0x50, 0x4F149B, 0x4F0D95}, {0x51, 0x4F14A6, 0x4F0DA2},
    {0x52, 0x4F14B1, 0x4F0DAF}, {0x53, 0x4F14BC, 0x4F0DBC}, {0x54, 0x4F14C7, 0x4F0DC9},
    {0x55, 0x4F14D2, 0x4F0DD6}, {0x56, 0x4F14DD, 0x4F0DE3}, {0x57, 0x4F14E8, 0x4F0DF0},
    {0x58, 0x4F14F3, 0x4F0DFD}, {0x59, 0x4F14FE, 0x4F0E0A}, {0x5A, 0x4F1509, 0x4F0E17},
    {0x20, 0, 0x4F0CAE},        {0x40, 0, 0x4F0D69},
}};

}  // namespace

std::span<const LooseFileLocation> loose_file_locations() { return kLocations; }

std::optional<LooseFileLocation> loose_file_location(std::int64_t code) {
  const auto* found = std::find_if(kLocations.begin(), kLocations.end(),
                                   [code](const LooseFileLocation& l) { return l.code == code; });
  if (found == kLocations.end()) return std::nullopt;
  return *found;
}

void loose_file_path(std::uint32_t directory, std::uint32_t buffer, std::uint32_t name,
                     std::int32_t data_offset) {
  // Widened before negating so that the smallest 32-bit offset cannot overflow. An offset of -0x41
  // gives code 0x41; a positive offset gives a negative code, which matches no location.
  const std::optional<LooseFileLocation> location = loose_file_location(-std::int64_t{data_offset});
  if (!location) return;
  const std::uint32_t folder =
      (location->code & kInstallationLocation) != 0 ? directory : kCdDirectoryText;
  format_path(buffer, location->path_format, folder, name);
}
