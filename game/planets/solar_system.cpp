/*
 * Finds the solar system at an exact position and has its bodies built. The coordinates are
 * checked first, because they select the sector whose block is read from the resource. That block
 * is validated, loaded into guest memory and searched for a record with the same x, y and z. The
 * match goes to `build_system_bodies` while the block is still allocated; afterwards the block is
 * freed and the body list, or 0, is returned.
 */
#include "game/planets/solar_system.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/crt/files.h"
#include "game/shell/fatal_end.h"
#include "game/shell/malformed_resource.h"
#include "game/shell/memory.h"
#include "game/shell/out_of_memory.h"
#include "game/shell/required_resource.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kSolarSystemResourceName = 0x4F5F58;
// The messages for x, y and z out of the world.
constexpr std::array<std::uint32_t, 3> kCoordinateMessages = {0x4F5F28, 0x4F5F38, 0x4F5F48};
constexpr std::uint32_t kCoordinateExitCode = 1;
constexpr std::uint32_t kSectorOffsetBytes = 4;

// The stream of the resource while a sector's block is read from it.
class SolarSystemStream {
 public:
  // The 12 bytes hold three words: the member's size, which is read back after the open, and the
  // sector's start and end offsets.
  SolarSystemStream() : locals_(12) {
    slot_ = static_cast<std::int32_t>(
        game_call<GameFn::resource_open>(kSolarSystemResourceName, size_word()));
    if (slot_ < 0) fail_required_resource(GameFn::load_solar_system, kSolarSystemResourceName);
  }
  // One object stands for one open slot. `read_block` closes that slot on success, so a stream
  // serves a single block.
  SolarSystemStream(const SolarSystemStream&) = delete;
  SolarSystemStream& operator=(const SolarSystemStream&) = delete;

  std::uint32_t member_size() const { return rd32(size_word()); }

  // The sector's block as the offset table gives it, checked against the
  // member before anything is allocated for it.
  std::uint32_t read_block(std::uint32_t sector) {
    // The two reads run on from each other: sector 9 seeks to 36, takes its start there and its
    // end from the entry at 40.
    seek(kSectorOffsetBytes * sector);
    if (!read(start_word(), kSectorOffsetBytes) || !read(end_word(), kSectorOffsetBytes))
      reject(0, start_word());
    const std::uint32_t start = rd32(start_word());
    const std::uint32_t end = rd32(end_word());
    // The start is compared with the end first, so the unsigned difference in the last test cannot
    // wrap.
    if (start > end || end > member_size() || end - start < kSectorHeaderBytes)
      reject(0, end_word());
    const std::uint32_t bytes = end - start;
    const std::uint32_t block =
        game_call<GameFn::mem_alloc>(bytes, kNoAllocationKind, kNoSourceFile, kNoSourceLine);
    if (block == 0) fail_out_of_memory(GameFn::load_solar_system, bytes);
    seek(start);
    if (!read(block, bytes)) {
      // The slot and the block are given up before the failure is reported.
      close();
      free_block(block);
      fail_required_resource(GameFn::load_solar_system, kSolarSystemResourceName);
    }
    // A zero or negative count passes, as the search loop then makes no turns. The limit is found
    // by division because multiplying a huge count by the record size could wrap.
    const std::int32_t count = rds32(block + kSectorCountOffset);
    if (count > 0 && static_cast<std::uint32_t>(count) >
                         (bytes - kSectorHeaderBytes) / SolarSystemRecord::kBytes)
      reject(block, block + kSectorCountOffset);
    close();
    // The caller now owns the block and must release it with `free_block`.
    return block;
  }

  static void free_block(std::uint32_t block) {
    game_call<GameFn::mem_free>(block, kNoSourceFile, kNoSourceLine);
  }

 private:
  std::uint32_t size_word() const { return locals_.address(); }
  std::uint32_t start_word() const { return locals_.address() + 4; }
  std::uint32_t end_word() const { return locals_.address() + 8; }

  void seek(std::uint32_t offset) const {
    game_call<GameFn::resource_seek>(slot_, offset, kSeekSet);
  }
  bool read(std::uint32_t destination, std::uint32_t bytes) const {
    return game_call<GameFn::resource_read>(slot_, destination, bytes) == bytes;
  }
  void close() const { game_call<GameFn::resource_close>(slot_); }

  // A block that does not fit the member: nothing of it stays allocated.
  [[noreturn]] void reject(std::uint32_t block, std::uint32_t read_at) const {
    close();
    if (block != 0) free_block(block);
    fail_malformed_resource(GameFn::load_solar_system, kSolarSystemResourceName, read_at);
  }

  // Lives in guest memory because the resource calls write their results to guest addresses.
  GuestFrame locals_;
  std::int32_t slot_ = -1;
};

void check_coordinates(const std::array<std::int32_t, 3>& position) {
  for (std::size_t i = 0; i < position.size(); ++i) {
    if (position[i] < 0 || position[i] >= kWorldUnits)
      call_fatal_error(GameFn::load_solar_system, kCoordinateExitCode, kCoordinateMessages[i]);
  }
}

std::uint32_t sector_of(std::int32_t x, std::int32_t y, std::int32_t z) {
  const auto cell = [](std::int32_t units) {
    return static_cast<std::uint32_t>(units / kSectorUnits);
  };
  // x varies fastest, then y, then z. Position (45, 0, 100) lies in cells 2, 0 and 5, giving (5 *
  // 8 + 0) * 8 + 2 = 322.
  return (cell(z) * kSectorsPerSide + cell(y)) * kSectorsPerSide + cell(x);
}

}  // namespace

std::uint32_t load_solar_system(std::int32_t x, std::int32_t y, std::int32_t z) {
  check_coordinates({x, y, z});
  SolarSystemStream stream;
  const std::uint32_t block = stream.read_block(sector_of(x, y, z));
  const std::int32_t count = rds32(block + kSectorCountOffset);
  std::uint32_t bodies = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    const SolarSystemRecord system(block + kSectorHeaderBytes +
                                   SolarSystemRecord::kBytes * static_cast<std::uint32_t>(i));
    // A sector can hold several systems, so all three coordinates must match; the first match ends
    // the search.
    if (system.x().get() == x && system.y().get() == y && system.z().get() == z) {
      bodies = game_call<GameFn::build_system_bodies>(system.address());
      break;
    }
  }
  // Freed only now, since the record passed to the builder lies inside this block.
  SolarSystemStream::free_block(block);
  return bodies;
}
