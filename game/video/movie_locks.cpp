#include "game/video/movie_locks.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/video/register_blocks.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kLockRegion = 0x0600;
constexpr std::uint32_t kUnlockRegion = 0x0601;

struct LockedRegion {
  std::uint32_t start;
  std::uint32_t size;
};

// The code of the per-frame output, the DAC upload, the inverse colour map
// builder, the bank-switched screen output and the frame decoder, then four
// blocks of movie tables.
constexpr std::array<LockedRegion, 9> kMovieRegions = {{
    {0x4B4CF0, 0x400},
    {0x4E3870, 0x400},
    {0x4E38A0, 0xC00},
    {0x4E4130, 0x1800},
    {0x4E5740, 0x2C00},
    {0x56D25C, 0x400},
    {0x57139D, 0x400},
    {0x577180, 0x400},
    {0x57CF40, 0x400},
}};

std::uint32_t region_request(std::uint32_t function, std::uint32_t address, std::uint32_t size) {
  const GuestFrame block(Regs32::kBytes);
  Regs32 request;
  request.eax = function;
  request.ebx = address >> 16;
  request.ecx = address & 0xFFFF;
  request.esi = size >> 16;
  request.edi = size & 0xFFFF;
  request.write(block.address());
  game_call<GameFn::dpmi_int386>(kDpmiCallInterrupt, block.address(), block.address());
  return Regs32::read(block.address()).cflag == 0 ? 1 : 0;
}

// Runs `request` over the regions in order; false at the first that fails.
template <GameFn Request>
bool every_region() {
  for (const LockedRegion& region : kMovieRegions)
    if ((game_call<Request>(region.start, region.size) & 0xFFFF) == 0) return false;
  return true;
}

}  // namespace

std::uint32_t lock_linear_region(std::uint32_t address, std::uint32_t size) {
  return region_request(kLockRegion, address, size);
}

std::uint32_t unlock_linear_region(std::uint32_t address, std::uint32_t size) {
  return region_request(kUnlockRegion, address, size);
}

std::uint32_t lock_movie_code() {
  if (rd16(kMovieCodeLocked) != 0) return 1;
  if (!every_region<GameFn::lock_linear_region>()) return 0;
  wr16(kMovieCodeLocked, 1);
  return 1;
}

std::uint32_t unlock_movie_code() {
  if (rd16(kMovieCodeLocked) == 0) return 0;
  wr16(kMovieCodeLocked, 0);
  return every_region<GameFn::unlock_linear_region>() ? 1 : 0;
}
