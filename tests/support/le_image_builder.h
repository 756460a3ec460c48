// Small LE executables for tests: objects with pages and fixup records behind
// an MZ stub, optionally with further MZ images and bound-extender ("BW")
// headers in front of that stub, written to a file for rt_load_le_image.
//
//   LeExecutable exe;
//   exe.objects.push_back({.virtual_size = 0x2000, .relocation_base = 0x10000,
//                          .flags = kLeObjectExecutable, .pages = {{.bytes = code}}});
//   exe.eip = 0x10;
//   build_le_image(exe).write(path);
//
// Pages are numbered in file order, object 1's first; the page map index of
// a page equals its page number. The module's last page is stored short: the
// header's last-page byte count is the length of its bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::uint32_t kLeObjectReadable = 0x1;
inline constexpr std::uint32_t kLeObjectWritable = 0x2;
inline constexpr std::uint32_t kLeObjectExecutable = 0x4;

// One fixup record (an internal reference).
struct LeFixup {
  std::uint8_t type = 7;  // source type: 2, 3, 5, 6, 7, 8, or another that is ignored
  // Offsets from the start of the page; exactly one unless `source_list`.
  std::vector<std::int16_t> sources{};
  bool source_list = false;    // the list form: a count, then the offsets
  std::uint16_t object = 1;    // target object, 1-based
  std::uint32_t target_offset = 0;  // not stored for type 2
  bool object16 = false;       // 16-bit object number (else 8-bit)
  bool offset32 = false;       // 32-bit target offset (else 16-bit)
};

struct LePage {
  // The page's data, at most a page; shorter data is padded with zeros in the
  // file, except on the module's last page.
  std::vector<std::uint8_t> bytes{};
  std::vector<LeFixup> fixups{};
};

struct LeObject {
  std::uint32_t virtual_size = 0;
  std::uint32_t relocation_base = 0;
  std::uint32_t flags = kLeObjectReadable;
  std::vector<LePage> pages{};
};

// A header in front of the MZ stub that leads to the LE header. `size` is
// the distance to the next header. An MZ image there has its new-header
// offset pointing at that next header (not an LE header), so the loader
// skips it by its own size; a bound-extender header holds the next header's
// absolute offset.
struct LeLeadingHeader {
  enum class Kind { mz_image, bound_extender };
  Kind kind = Kind::mz_image;
  std::uint32_t size = 0x200;  // at least 64
};

struct LeExecutable {
  std::uint32_t page_size = 0x1000;
  std::vector<LeObject> objects;
  std::uint32_t eip_object = 1;
  std::uint32_t eip = 0;
  std::uint32_t esp_object = 1;
  std::uint32_t esp = 0;
  std::vector<LeLeadingHeader> leading_headers;  // in file order
};

// The built file, with the absolute offsets of its parts for tests that
// damage them.
struct LeImage {
  std::vector<std::uint8_t> bytes;
  std::uint32_t mz_header = 0;  // the MZ stub whose new-header offset leads to the LE header
  std::uint32_t le_header = 0;
  std::uint32_t object_table = 0;
  std::uint32_t page_map = 0;
  std::uint32_t fixup_page_table = 0;
  std::uint32_t fixup_records = 0;
  std::uint32_t data_pages = 0;

  void put8(std::uint32_t offset, std::uint8_t value);
  void put16(std::uint32_t offset, std::uint16_t value);
  void put32(std::uint32_t offset, std::uint32_t value);
  // Writes the bytes to a host file; throws std::runtime_error on failure.
  void write(const std::string& path) const;
};

// Throws std::invalid_argument for a description it cannot encode (a page
// larger than the page size, a single-source record without exactly one
// source, a leading header shorter than 64 bytes).
LeImage build_le_image(const LeExecutable& executable);

// The smallest executable that is the game's: a code object at guest
// 0x410000 that holds every function of the registry, with the entry
// `entry_offset` bytes into it, and a data object from 0x4F0000 that holds
// the game's data and, above it, the stack, whose top (0x700000) is the
// initial stack.
inline constexpr std::uint32_t kMinimalGameCodeBase = 0x410000;
inline constexpr std::uint32_t kMinimalGameDataBase = 0x4F0000;
inline constexpr std::uint32_t kMinimalGameStackTop = 0x700000;
LeExecutable minimal_game_executable(std::uint32_t entry_offset = 3);
