/*
 * Loads a sprite resource, notes where each packed frame lies in it, and later releases data and
 * record. The loader writes the data's bounds into a new record, the parser walks the chunks
 * between those bounds, and the tag is set only after the walk succeeds, so the tag marks a record
 * whose slots are filled. The slots hold addresses inside the loaded data, not copies, so they are
 * of use only as long as that data stays.
 */
#include "game/space/sprites/space_sprite_files.h"

#include <algorithm>
#include <limits>

#include "game/binding/game_function.h"
#include "game/pictures/sprite_file.h"
#include "game/shell/fatal_end.h"
#include "game/shell/malformed_resource.h"
#include "runtime/machine/interrupts.h"

namespace {

// Texts of the game's data: the messages of the game's end and the trace of
// data without the tag.
constexpr std::uint32_t kNoRecordMessage = 0x4F905E;
constexpr std::uint32_t kNoResourceMessage = 0x4F90C3;
constexpr std::uint32_t kNotSpriteFileMessage = 0x4F912E;
constexpr std::uint32_t kWrongTagFormat = 0x4F916D;
constexpr std::uint32_t kTooManyFramesMessage = 0x4F91DD;
constexpr std::uint32_t kFreeNoFileMessage = 0x4F9255;
constexpr std::uint32_t kFreeNoDataMessage = 0x4F92D5;

constexpr std::uint32_t kChunkHeaderBytes = 8;
// A frame chunk's header, width and height before its picture.
constexpr std::uint32_t kFrameChunkHeadBytes = 16;
// Where the walk goes on inside an entered "LIST" chunk.
constexpr std::uint32_t kListEntryBytes = 16;
constexpr std::uint32_t kSpriteFileEndExitCode = 0;

[[noreturn]] void fail_chunk(std::uint32_t address) {
  fail_malformed_resource(GameFn::space_parse_sprite_file, 0, address);
}

// The frame of the chunk at `chunk` into the next slot. A 24th frame ends
// the game before anything is stored.
void take_frame(const SpaceSpriteFile& file, std::uint32_t chunk, std::uint32_t end,
                std::uint32_t& count) {
  // Width and height are read at +8 and +12, so a chunk with fewer than 16 bytes left would be
  // read past the data.
  if (end - chunk < kFrameChunkHeadBytes) fail_chunk(chunk);
  if (count == SpaceSpriteFile::kMostFrames)
    call_fatal_error(GameFn::space_parse_sprite_file, kSpriteFileEndExitCode,
                     kTooManyFramesMessage);
  // The record has one size for all its frames: each frame chunk writes it again and the last one
  // stands.
  file.width().set(static_cast<std::int32_t>(rd32(chunk + 8)));
  file.height().set(static_cast<std::int32_t>(rd32(chunk + 12)));
  file.frame(count++).set(chunk + kFrameChunkHeadBytes);
}

}  // namespace

std::uint32_t space_load_sprite_file(std::uint32_t name) {
  const SpaceSpriteFile file(game_call<GameFn::mem_alloc>(SpaceSpriteFile::kBytes, 0u, 0u, 0u));
  if (file.address() == 0)
    call_fatal_error(GameFn::space_load_sprite_file, kSpriteFileEndExitCode, kNoRecordMessage);
  GuestFrame frame(4);
  const GuestField<std::uint32_t> size(frame.address());
  size.set(0);
  const std::uint32_t data = game_call<GameFn::load_resource>(name, size.address());
  if (data == 0)
    call_fatal_error(GameFn::space_load_sprite_file, kSpriteFileEndExitCode, kNoResourceMessage);
  // The end address must not wrap: data at 0xFFFFF000 with size 0x2000 would end at 0x1000, below
  // its own start, and break the walk's subtractions.
  if (std::uint64_t{data} + size.get() > std::numeric_limits<std::uint32_t>::max())
    fail_malformed_resource(GameFn::space_load_sprite_file, name, data);
  // The parser takes its bounds from the record, so both must be stored before it is called.
  file.data().set(data);
  file.data_end().set(data + size.get());
  file.current_frame().set(0);
  file.last_step().set(0);
  file.period().set(SpaceSpriteFile::kLoadedPeriod);
  // The parser's result is one byte; the bits above it are not part of the answer.
  if ((game_call<GameFn::space_parse_sprite_file>(file.address()) & 0xFF) == 0)
    call_fatal_error(GameFn::space_load_sprite_file, kSpriteFileEndExitCode, kNotSpriteFileMessage);
  file.compressed().set(1);
  file.tag().set(kSpriteFileTag);
  return file.address();
}

std::uint8_t space_parse_sprite_file(std::uint32_t file_address) {
  const SpaceSpriteFile file(file_address);
  const std::uint32_t data = file.data().get();
  const std::uint32_t end = file.data_end().get();
  // The length is tested first, so the tag is read only from data that holds a whole header.
  if (end - data < kSpriteFileBodyOffset || rd32(data) != kSpriteFileTag) {
    game_call<GameFn::debug_printf>(kWrongTagFormat);
    return 0;
  }
  std::uint32_t count = 0;
  std::uint32_t chunk = data + kSpriteFileBodyOffset;
  while (chunk < end) {
    rt_poll_if_requested();
    if (end - chunk < kChunkHeaderBytes) fail_chunk(chunk);
    const std::uint32_t tag = rd32(chunk);
    const std::uint32_t length = rd32(chunk + 4);
    // With 20 bytes left, lengths 8 to 20 pass while 7 and 21 fail. The lower bound also keeps the
    // walk moving forward; 0 passes because it ends the walk below.
    if (length != 0 && (length < kChunkHeaderBytes || length > end - chunk)) fail_chunk(chunk);
    // Only the list's head is stepped over, so the chunks inside it are met by this same loop.
    if (tag == kSequenceListTag) {
      chunk += kListEntryBytes;
      continue;
    }
    if (tag == kSpaceSpriteFrameTag) take_frame(file, chunk, end, count);
    // Tested after the frame is taken, so a last frame chunk of length 0 still counts.
    if (length == 0) break;
    chunk += length;
  }
  // The decoded block holds every frame (and an instance's buffer one).
  if (std::max<std::uint64_t>(count, 1) * space_sprite_frame_bytes(file) >
      std::numeric_limits<std::uint32_t>::max())
    fail_chunk(data);
  // A header without frame chunks also gets here and returns 1 with a count of 0.
  file.frame_count().set(static_cast<std::int32_t>(count));
  return 1;
}

std::uint32_t space_free_sprite_file(std::uint32_t file_address) {
  const SpaceSpriteFile file(file_address);
  if (file_address == 0 || file.tag().get() != kSpriteFileTag)
    call_fatal_error(GameFn::space_free_sprite_file, kSpriteFileEndExitCode, kFreeNoFileMessage);
  // Cleared first, so the record no longer passes as loaded while it is taken apart.
  file.tag().set(0);
  if (file.data().get() == 0)
    call_fatal_error(GameFn::space_free_sprite_file, kSpriteFileEndExitCode, kFreeNoDataMessage);
  game_call<GameFn::release_resource>(file.data().get());
  file.data().set(0);
  game_call<GameFn::mem_free>(file_address, 0u, 0u);
  return 1;
}

std::uint32_t space_load_sprite_resource(std::uint32_t name, std::uint32_t size_out) {
  return game_call<GameFn::load_resource>(name, size_out);
}
