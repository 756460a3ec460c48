/*
 * Hands out 12-byte list nodes from large chunks, so that a node does not cost an allocation of
 * its own. Each node follows a 4-byte tag that says whether its block is free or in use. The
 * chunks form a doubly linked chain, reached through one global that names the current chunk, the
 * one allocation scans. When that chunk runs low or its scan reaches the end, a refill gives back
 * empty retired chunks, moves to a much freer chunk or grows the chain. Freeing finds a node's
 * chunk by address range.
 */
#include "game/shell/node_pool.h"

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/shell/assertion_end.h"
#include "runtime/machine/guest_memory.h"

namespace {

// `NodeChunk`: 512 blocks of 16 bytes, then the header.
constexpr std::uint32_t kChunkBytes = 8224;
constexpr std::uint32_t kBlockBytes = 16;
constexpr std::uint32_t kBlocksPerChunk = 512;
// The header starts right behind the blocks: 512 * 16 = 8192, and its eight words bring the chunk
// to 8224 bytes.
constexpr std::uint32_t kScanIndex = 8192;
constexpr std::uint32_t kFreeCount = 8196;  // signed
constexpr std::uint32_t kRetired = 8200;
constexpr std::uint32_t kClockStamp = 8204;
constexpr std::uint32_t kFirstNode = 8208;
constexpr std::uint32_t kEndAddress = 8212;
constexpr std::uint32_t kNextChunk = 8216;
constexpr std::uint32_t kPreviousChunk = 8220;

// Blocks 493 to 511 are never handed out, so a chunk keeps at least 19 free.
constexpr std::uint32_t kLastHandedOutBlock = 492;
// With 20 free, at least one free block lies in 0 to 492, though it may be behind the scan index.
constexpr std::int32_t kRefillBelowFree = 20;
// A chunk is scanned again from block 0 when it has this many free blocks, and
// another chunk is preferred when it has more than this many more.
constexpr std::int32_t kEnoughFree = 64;

// Texts of the game's data: allocation kind, source-file names and messages.
constexpr std::uint32_t kChunkKindText = 0x4F29B6;
constexpr std::uint32_t kGrowSourceFile = 0x4F29A5;
constexpr std::uint32_t kGrowSourceLine = 170;
constexpr AssertionFailure kOutOfMemory{0x4F29D8, 0x4F29BF, 0x4F29ED, 0x4F29DC, 173, 0x4F2A11};
constexpr std::uint32_t kOutOfMemoryExitCode = 0;
constexpr std::uint32_t kNoPoolMessage = 0x4F2AB4;
constexpr std::uint32_t kNotInUseFormat = 0x4F2B17;
constexpr std::uint32_t kNotInUseMessage = 0x4F2AE4;
constexpr std::uint32_t kNotInUseSourceFile = 0x4F2AD3;
constexpr std::uint32_t kNotInUseSourceLine = 298;
constexpr std::uint32_t kOutsidePoolFormat = 0x4F2B6D;
constexpr std::uint32_t kOutsidePoolMessage = 0x4F2B45;
constexpr std::uint32_t kOutsidePoolSourceFile = 0x4F2B34;
constexpr std::uint32_t kOutsidePoolSourceLine = 327;
constexpr std::uint32_t kRefillSourceFile = 0x4F2B8A;
constexpr std::uint32_t kRefillSourceLine = 372;
constexpr std::uint32_t kFreePoolSourceFile = 0x4F2994;
constexpr std::uint32_t kFreePoolSourceLine = 153;
constexpr std::uint32_t kBrokenTagMessage = 0x4F2A2A;
constexpr std::uint32_t kBrokenTagBlockFormat = 0x4F2A4E;
constexpr std::uint32_t kBrokenTagChunkFormat = 0x4F2A6A;
constexpr std::uint32_t kBrokenTagDataFormat = 0x4F2A96;
constexpr std::uint32_t kBrokenTagSecondFormat = 0x4F2AA0;
constexpr std::uint32_t kBrokenTagNextFormat = 0x4F2AAA;

std::int32_t free_count(std::uint32_t chunk) { return rds32(chunk + kFreeCount); }

// The current chunk can stand anywhere in the chain, so walks over the whole pool start by going
// back from it; 0 means there is no pool.
std::uint32_t first_chunk() {
  std::uint32_t chunk = rd32(kCurrentNodeChunk);
  if (chunk == 0) return 0;
  while (rd32(chunk + kPreviousChunk) != 0) chunk = rd32(chunk + kPreviousChunk);
  return chunk;
}

std::uint32_t last_chunk(std::uint32_t chunk) {
  while (rd32(chunk + kNextChunk) != 0) chunk = rd32(chunk + kNextChunk);
  return chunk;
}

// Unlinks a retired chunk whose blocks are all free and frees it; returns the
// chunk at which a walk of the chain goes on.
std::uint32_t give_back_chunk(std::uint32_t chunk) {
  const std::uint32_t previous = rd32(chunk + kPreviousChunk);
  const std::uint32_t next = rd32(chunk + kNextChunk);
  if (previous != 0) wr32(previous + kNextChunk, next);
  if (next != 0) wr32(next + kPreviousChunk, previous);
  // The walk goes back to the previous chunk, which it has already passed and kept, and from there
  // reaches the new next one. Without a previous chunk it goes on at the next, and 0 ends it.
  const std::uint32_t walk_on = previous != 0 ? previous : next;
  if (rd32(kCurrentNodeChunk) == chunk) wr32(kCurrentNodeChunk, walk_on);
  game_call<GameFn::mem_free>(chunk, kRefillSourceFile, kRefillSourceLine);
  return walk_on;
}

void report_broken_tag(std::uint32_t chunk, std::uint32_t block) {
  const std::uint32_t node = block + 4;
  game_call<GameFn::debug_printf>(kBrokenTagMessage);
  game_call<GameFn::debug_printf>(kBrokenTagBlockFormat, block);
  game_call<GameFn::debug_printf>(kBrokenTagChunkFormat, chunk);
  game_call<GameFn::debug_printf>(kBrokenTagDataFormat, rd32(node + kListNodeData));
  game_call<GameFn::debug_printf>(kBrokenTagSecondFormat, rd32(node + kListNodeSecond));
  game_call<GameFn::debug_printf>(kBrokenTagNextFormat, rd32(node + kListNodeNext));
}

}  // namespace

// Appends a chunk at the end of the chain and makes it current. The former last chunk becomes
// retired, which only allows a refill to give it back once it is empty; until then it can become
// current again. The newest chunk is not retired, so a refill keeps it even when all its blocks
// are free.
std::uint32_t grow_node_pool() {
  const std::uint32_t chunk =
      game_call<GameFn::mem_alloc>(kChunkBytes, kChunkKindText, kGrowSourceFile, kGrowSourceLine);
  if (chunk == 0) fail_assertion(GameFn::grow_node_pool, kOutOfMemoryExitCode, kOutOfMemory);

  const std::uint32_t current = rd32(kCurrentNodeChunk);
  std::uint32_t previous = 0;
  if (current != 0) {
    previous = last_chunk(current);
    wr32(previous + kNextChunk, chunk);
    wr32(previous + kRetired, 1);
  }
  wr32(chunk + kNextChunk, 0);
  wr32(chunk + kPreviousChunk, previous);

  wr32(chunk + kScanIndex, 0);
  wr32(chunk + kFreeCount, kBlocksPerChunk);
  wr32(chunk + kRetired, 0);
  wr32(chunk + kClockStamp, rd32(kGameClock));
  // These bounds are node addresses, 4 past the block addresses, with the end exclusive: the last
  // block's node is at chunk + 511 * 16 + 4 = chunk + 8180, below the end at chunk + 8196.
  wr32(chunk + kFirstNode, chunk + 4);
  wr32(chunk + kEndAddress, chunk + kBlocksPerChunk * kBlockBytes + 4);
  for (std::uint32_t i = 0; i < kBlocksPerChunk; ++i)
    wr32(chunk + i * kBlockBytes, kNodeBlockFreeTag);

  wr32(kCurrentNodeChunk, chunk);
  return chunk;
}

std::uint32_t alloc_list_node() {
  if (rd32(kCurrentNodeChunk) == 0) game_call<GameFn::grow_node_pool>();

  std::uint32_t chunk = 0;
  std::uint32_t block = 0;
  // Each round tests one block and moves the scan index past it, whether it is free or not. The
  // limits are checked again every round, since skipping used blocks can take the index to 493.
  do {
    chunk = rd32(kCurrentNodeChunk);
    if (free_count(chunk) < kRefillBelowFree || rd32(chunk + kScanIndex) > kLastHandedOutBlock) {
      game_call<GameFn::refill_node_pool>();
      // The refill may have changed the current chunk or freed the old one, so the address is read
      // again.
      chunk = rd32(kCurrentNodeChunk);
    }
    const std::uint32_t index = rd32(chunk + kScanIndex);
    wr32(chunk + kScanIndex, index + 1);
    block = chunk + index * kBlockBytes;
  } while (rd32(block) != kNodeBlockFreeTag);

  wr32(block, kNodeBlockInUseTag);
  wr32(chunk + kClockStamp, rd32(kGameClock));
  wr32(chunk + kFreeCount, rd32(chunk + kFreeCount) - 1);
  return block + 4;
}

std::uint32_t refill_node_pool() {
  std::uint32_t chunk = first_chunk();
  while (chunk != 0) {
    if (free_count(chunk) == static_cast<std::int32_t>(kBlocksPerChunk) &&
        rd32(chunk + kRetired) != 0) {
      chunk = give_back_chunk(chunk);
      continue;
    }
    // The sum is made in 64 bits, so adding 64 cannot overflow. With 10 free in the current chunk,
    // another needs at least 75 to replace it, and later chunks are then measured against the new
    // one.
    const std::int64_t current_free = free_count(rd32(kCurrentNodeChunk));
    if (free_count(chunk) > current_free + kEnoughFree) wr32(kCurrentNodeChunk, chunk);
    chunk = rd32(chunk + kNextChunk);
  }

  const std::uint32_t current = rd32(kCurrentNodeChunk);
  // Blocks freed behind the scan index are found again only through this reset. A chunk with 63
  // free is not rescanned; the pool grows instead.
  if (current != 0 && free_count(current) >= kEnoughFree)
    wr32(current + kScanIndex, 0);
  else
    game_call<GameFn::grow_node_pool>();
  return rd32(kCurrentNodeChunk);
}

void free_list_node(std::uint32_t node) {
  const std::uint32_t first = first_chunk();
  if (first == 0) {
    game_call<GameFn::debug_printf>(kNoPoolMessage);
    return;
  }
  const std::uint32_t block = node - 4;
  // A second free of a node not handed out again finds the free tag and stops here, so the chunk's
  // free count does not rise twice.
  if (rd32(block) != kNodeBlockInUseTag) {
    game_call<GameFn::debug_printf>(kNotInUseFormat, kNotInUseMessage, kNotInUseSourceFile,
                                    kNotInUseSourceLine);
    return;
  }
  for (std::uint32_t chunk = first; chunk != 0; chunk = rd32(chunk + kNextChunk)) {
    if (rd32(chunk + kFirstNode) <= node && node < rd32(chunk + kEndAddress)) {
      // The scan index stays where it is: a block freed behind it is reused only after a refill
      // sets the index back to 0.
      wr32(chunk + kFreeCount, rd32(chunk + kFreeCount) + 1);
      wr32(block, kNodeBlockFreeTag);
      wr32(node + kListNodeData, 0);
      wr32(node + kListNodeSecond, 0);
      wr32(node + kListNodeNext, 0);
      return;
    }
  }
  game_call<GameFn::debug_printf>(kOutsidePoolFormat, kOutsidePoolMessage, kOutsidePoolSourceFile,
                                  kOutsidePoolSourceLine);
}

void free_node_pool() {
  std::uint32_t chunk = first_chunk();
  while (chunk != 0) {
    // The link lies inside the chunk, so it must be read before the chunk is freed.
    const std::uint32_t next = rd32(chunk + kNextChunk);
    game_call<GameFn::mem_free>(chunk, kFreePoolSourceFile, kFreePoolSourceLine);
    chunk = next;
  }
  // With 0 here, the next allocation grows a new pool instead of using a freed chunk.
  wr32(kCurrentNodeChunk, 0);
}

// Reports each block whose tag is neither of the two known values, including blocks past 492, and
// changes nothing.
void check_node_pool() {
  for (std::uint32_t chunk = first_chunk(); chunk != 0; chunk = rd32(chunk + kNextChunk)) {
    for (std::uint32_t i = 0; i < kBlocksPerChunk; ++i) {
      const std::uint32_t block = chunk + i * kBlockBytes;
      const std::uint32_t tag = rd32(block);
      if (tag != kNodeBlockFreeTag && tag != kNodeBlockInUseTag) report_broken_tag(chunk, block);
    }
  }
}
