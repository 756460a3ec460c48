/*
 * Reads one resource in timed chunks through a stream slot, keeping its state in guest globals.
 * Opening needs the slot to be -1 and sets up the slot, the counts and the write pointer. Each
 * successful read advances the pointer and moves its byte count from bytes left to bytes read;
 * closing puts -1 back so that another preload can open.
 */
#include "game/resources/preload_stream.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/records/resource_layout.h"
#include "game/shell/assertion_end.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::int32_t kPreloadBlockBytes = 2048;
constexpr std::int32_t kUnmeasured = -1;
constexpr std::int32_t kNoPreload = -1;
constexpr std::uint32_t kPreloadExitCode = 0;

constexpr AssertionFailure kOpenFailed{0x4F155C, 0x4F1546, 0x4F1572, 0x4F1560, 403, 0x4F1596};
constexpr AssertionFailure kPreloadNoBlock{0x4F15E6, 0x4F15C5, 0x4F15FC, 0x4F15EA, 410, 0x4F1620};
constexpr AssertionFailure kFirstReadFailed{0x4F165B, 0x4F1641, 0x4F1671, 0x4F165F, 438,
                                            0x4F1695};
constexpr AssertionFailure kReadFailed{0x4F16C9, 0x4F16AF, 0x4F16DF, 0x4F16CD, 457, 0x4F1703};


}  // namespace

std::uint32_t open_preload_resource(std::uint32_t name) {
  if (rds32(kPreloadSlot) != kNoPreload) return 0;
  const auto slot = static_cast<std::int32_t>(
      game_call<GameFn::stream_open_slot>(kResourceSet, name, kPreloadBytesLeft));
  if (slot < 0) fail_assertion(GameFn::open_preload_resource, kPreloadExitCode, kOpenFailed);
  wr32(kPreloadSlot, static_cast<std::uint32_t>(slot));
  wr32(kPreloadBytesRead, 0);
  wr32(kPreloadBlockTime, static_cast<std::uint32_t>(kUnmeasured));
  // The size comes from the bytes-left global, whose address went to stream_open_slot above, so
  // the allocation has to follow the open.
  const std::uint32_t block = game_call<GameFn::mem_alloc>(rd32(kPreloadBytesLeft));
  if (block == 0) fail_assertion(GameFn::open_preload_resource, kPreloadExitCode, kPreloadNoBlock);
  wr32(kPreloadWritePointer, block);
  return block;
}

std::uint32_t read_preload_chunk(std::int32_t budget, std::uint32_t count_address) {
  const auto started = static_cast<std::int32_t>(game_clock());
  const std::int32_t left = rds32(kPreloadBytesLeft);
  // An empty resource, or a call after the end, makes no read and reports the total again.
  if (left < 1) {
    wr32(count_address, rd32(kPreloadBytesRead));
    return 1;
  }
  const bool first_call = rds32(kPreloadBlockTime) == kUnmeasured;
  // The first call times one block; later calls take as many blocks as the
  // measured time per block lets fit the budget.
  std::int32_t blocks = 1;
  // The inner maximum prevents a division by zero when a block was timed at 0, the outer one
  // guarantees progress on a tiny budget. With 3 units per block and a budget of 20, 6 blocks or
  // 12288 bytes are wanted.
  if (!first_call) blocks = std::max(budget / std::max(rds32(kPreloadBlockTime), 1), 1);
  const std::int64_t wanted = std::int64_t{blocks} * kPreloadBlockBytes;
  // A resource of exactly 2048 bytes is not finished by the first call: it returns 0, and the next
  // call finds nothing left and returns 1.
  const bool finished = first_call ? left < kPreloadBlockBytes : wanted >= left;
  const std::int32_t count = finished ? left : static_cast<std::int32_t>(wanted);

  const auto result = static_cast<std::int32_t>(game_call<GameFn::stream_read_slot>(
      kResourceSet, rds32(kPreloadSlot), rd32(kPreloadWritePointer), count));
  if (result < 0) {
    fail_assertion(GameFn::read_preload_chunk, kPreloadExitCode,
                   first_call ? kFirstReadFailed : kReadFailed);
  }
  // A first call that finishes has read less than a block, so its time is no measure for a whole
  // one.
  if (!first_call || !finished)
    wr32(kPreloadBlockTime, static_cast<std::uint32_t>((static_cast<std::int32_t>(game_clock()) - started) / blocks));

  wr32(kPreloadWritePointer, rd32(kPreloadWritePointer) + static_cast<std::uint32_t>(count));
  wr32(kPreloadBytesLeft, static_cast<std::uint32_t>(left - count));
  const std::uint32_t bytes_read = rd32(kPreloadBytesRead) + static_cast<std::uint32_t>(count);
  wr32(kPreloadBytesRead, bytes_read);
  wr32(count_address, bytes_read);
  return finished ? 1 : 0;
}

void close_preload_resource() {
  game_call<GameFn::stream_close_slot>(kResourceSet, rds32(kPreloadSlot));
  wr32(kPreloadSlot, static_cast<std::uint32_t>(kNoPreload));
}
