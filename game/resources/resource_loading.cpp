/*
 * Loads a resource from the set into one new block. load_resource goes through
 * resource_load_member, which finds the entry and chooses by the sign of its data offset between
 * reading a loose file and extracting an archive member. Extraction takes its input and output
 * state from globals, so a second one must not begin before the first has ended. The block reaches
 * the caller only on success.
 */
#include "game/resources/resource_loading.h"

#include <algorithm>
#include <limits>

#include "game/binding/game_function.h"
#include "game/crt/files.h"
#include "game/resources/archive_paths.h"
#include "game/resources/archive_state.h"
#include "game/records/resource_layout.h"
#include "game/resources/zip_local_header.h"
#include "game/shell/fatal_end.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kReleaseNothingMessage = 0x4F1524;
constexpr std::uint32_t kReleaseNothingExitCode = 1;

// A block for the resource's bytes and its name behind them; 0 when the two
// do not fit one 32-bit size or the allocation fails.
std::uint32_t allocate_named_block(std::uint32_t size, std::uint32_t name_length) {
  // Summed in 64 bits: a size of 0xFFFFFFF8 with a 7-character name makes 0x100000000, which would
  // wrap to 0 in 32 bits.
  const std::uint64_t bytes = std::uint64_t{size} + name_length + 1;
  if (bytes > std::numeric_limits<std::uint32_t>::max()) return 0;
  return game_call<GameFn::mem_alloc>(static_cast<std::uint32_t>(bytes));
}

std::int32_t load_loose_file(std::uint32_t set, std::uint32_t name, std::uint32_t name_length,
                             std::uint32_t entry, std::uint32_t& block) {
  const std::int32_t handle = open_loose_file(set, name, rds32(entry + kEntryDataOffset));
  if (handle < 0) return -1;
  const std::uint32_t size = rd32(entry + kEntrySizeField);
  block = allocate_named_block(size, name_length);
  if (block == 0) {
    // The file was opened before the allocation, so this way out has to close it too.
    game_call<GameFn::close>(handle);
    return -1;
  }
  game_call<GameFn::read>(handle, block, size);
  // The name starts right behind the data, and the extra byte takes its closing zero along. A
  // 100-byte resource called A.TXT fills 100 + 5 + 1 = 106 bytes.
  game_call<GameFn::memcpy>(block + size, name, name_length + 1);
  game_call<GameFn::close>(handle);
  return 0;
}

// Hands the reader what an extraction starts from: an empty input buffer
// refilled in chunks of at most the buffer's size, and an empty output block.
void prepare_extraction(std::uint32_t packed_size, std::uint32_t block, std::uint32_t size) {
  wr32(kInputRefillSize, std::min(packed_size, kInputBufferSize));
  wr32(kInputReadPointer, rd32(kInputBuffer));
  wr32(kInputUnread, 0);
  wr32(kOutputBlock, block);
  wr32(kOutputCount, 0);
  g_output_block_size = size;
}

std::int32_t extract_archive_member(std::uint32_t name, std::uint32_t name_length,
                                    std::uint32_t entry, std::uint32_t& block) {
  // Found before anything is allocated or prepared, so a failure here leaves nothing to undo.
  const std::int32_t data_offset = zip_member_data_offset(entry);
  if (data_offset < 0) return -1;
  const std::uint32_t size = rd32(entry + kEntrySizeField);
  const std::uint32_t packed_size = rd32(entry + kEntryPackedSize);
  block = allocate_named_block(size, name_length);
  if (block == 0) return -1;
  // Must come before zip_extract_member, which is passed only the method and the packed size, not
  // the output block.
  prepare_extraction(packed_size, block, size);
  game_call<GameFn::sound_service>();
  // Members share the one archive handle, so its position has to be set to this member's data
  // before extracting.
  game_call<GameFn::lseek>(rd32(kArchiveHandle), data_offset, kSeekSet);
  const std::uint32_t method = rd16(entry + kEntryMethod);
  if (game_call<GameFn::zip_extract_member>(method, packed_size) != 0) {
    // The caller's block variable keeps the freed address, which resource_load_member ignores
    // because of the -1.
    game_call<GameFn::free>(block);
    return -1;
  }
  game_call<GameFn::memcpy>(block + size, name, name_length + 1);
  game_call<GameFn::sound_service>();
  return 0;
}

}  // namespace

std::int32_t open_loose_file(std::uint32_t set, std::uint32_t name, std::int32_t data_offset) {
  GuestFrame path(kPathBufferSize);
  // Has to precede the call: loose_file_path returns no result and leaves the buffer alone for an
  // unknown code, so without this zero leftover stack bytes could pass for a path.
  wr8(path.address(), 0);
  game_call<GameFn::loose_file_path>(set + kSetDirectory, path.address(), name, data_offset);
  // A code without a folder leaves the buffer empty, and so does a path that
  // does not fit it: neither names a file.
  if (rd8(path.address()) == 0) return -1;
  return static_cast<std::int32_t>(game_call<GameFn::open>(path.address(), kOpenBinary));
}

std::int32_t resource_load_member(std::uint32_t set, std::uint32_t name,
                                  std::uint32_t block_address, std::uint32_t size_address) {
  const std::uint32_t entry = game_call<GameFn::resource_find_entry>(set, name);
  if (entry == 0) return -1;
  const std::uint32_t name_length = game_call<GameFn::strlen>(name);
  std::uint32_t block = 0;
  // Loose files are registered with their location code negated, for example -0x20 for the CD
  // directory, so a negative offset cannot be a place in the archive.
  const std::int32_t result = rds32(entry + kEntryDataOffset) < 0
                                  ? load_loose_file(set, name, name_length, entry, block)
                                  : extract_archive_member(name, name_length, entry, block);
  if (result != 0) return -1;
  // The caller's variables are written only after success; a failed load leaves them as they were.
  wr32(block_address, block);
  if (size_address != 0) wr32(size_address, rd32(entry + kEntrySizeField));
  return 0;
}

std::uint32_t load_resource(std::uint32_t name, std::uint32_t size_address) {
  GuestFrame block(4);
  wr32(block.address(), 0);
  const auto result = static_cast<std::int32_t>(
      game_call<GameFn::resource_load_member>(kResourceSet, name, block.address(), size_address));
  if (result == -1) return 0;
  return rd32(block.address());
}

void release_resource(std::uint32_t block) {
  if (block == 0) {
    call_fatal_error(GameFn::release_resource, kReleaseNothingExitCode, kReleaseNothingMessage);
  }
  game_call<GameFn::mem_free>(block);
}
