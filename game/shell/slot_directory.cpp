// The slot directory file: the 279-byte description block as it is, replaced
// whole when it is written; a first write cut short before its new file took
// the name is finished at the next start, and the new files of writes cut
// short beside a whole directory are deleted then.

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/crt/files.h"
#include "game/shell/replaced_file.h"
#include "game/shell/saved_game_files.h"
#include "game/shell/saved_games.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Formats and open modes of the game's data.
constexpr std::uint32_t kReaderNameFormat = 0x4F0004;
constexpr std::uint32_t kReaderMode = 0x4F001C;
constexpr std::uint32_t kWriterMode = 0x4F01A2;

// The game menu's block, reached through the first description's pointer.
std::uint32_t description_block() { return rd32(kSaveDescriptionTable); }

// The stream of the slot directory file opened for reading, or 0.
std::uint32_t open_slot_directory() {
  GuestFrame name(kSaveNameBufferBytes);
  if (!format_save_file_name(name.address(), kReaderNameFormat)) return 0;
  return game_call<GameFn::fopen>(name.address(), kReaderMode);
}

// The size of the file named at `name`, or -1 when it cannot be told.
std::int32_t named_file_size(std::uint32_t name) {
  const std::uint32_t stream = game_call<GameFn::fopen>(name, kReaderMode);
  if (stream == 0) return -1;
  const std::int32_t size = game_call<GameFn::fseek>(stream, 0, kSeekEnd) == 0
                                ? static_cast<std::int32_t>(game_call<GameFn::ftell>(stream))
                                : -1;
  game_call<GameFn::fclose>(stream);
  return size;
}

// Whether the file named at `name` holds a whole description block and no
// more, as every write of the directory leaves it.
bool holds_whole_directory(std::uint32_t name) {
  return named_file_size(name) == static_cast<std::int32_t>(kSaveHeaderBytes);
}

// Whether the file named at `name` is what a directory write that merix ended
// leaves: the block, written at the close, or nothing yet.
bool holds_directory_write(std::uint32_t name) {
  const std::int32_t size = named_file_size(name);
  return size == 0 || size == static_cast<std::int32_t>(kSaveHeaderBytes);
}

// A damaged file may leave a description without its end; each keeps one in
// its last byte.
void end_every_description(std::uint32_t block) {
  for (std::uint32_t slot = 0; slot < kSaveSlotCount; ++slot)
    wr8(block + slot * kSaveDescriptionBytes + kSaveDescriptionBytes - 1, 0);
}

}  // namespace

// A missing file leaves the block as it is; a short one replaces the bytes it
// holds.
void read_save_header() {
  const std::uint32_t stream = open_slot_directory();
  if (stream == 0) return;
  const std::uint32_t block = description_block();
  game_call<GameFn::fread>(block, kSaveHeaderBytes, 1u, stream);
  game_call<GameFn::fclose>(stream);
  end_every_description(block);
}

// Silent to the player: a directory that cannot be written keeps its earlier
// file whole.
void write_slot_directory() {
  GuestFrame name(kSaveNameBufferBytes);
  if (!format_save_file_name(name.address(), kSlotDirectoryNameFormat)) return;
  replace_file(name.address(), kWriterMode, [](std::uint32_t stream) {
    return game_call<GameFn::fwrite>(description_block(), kSaveHeaderBytes, 1u, stream) == 1;
  });
}

void finish_cut_short_slot_directory(const KeptFileNames& kept) {
  GuestFrame name(kSaveNameBufferBytes);
  if (format_save_file_name(name.address(), kSlotDirectoryNameFormat))
    finish_cut_short_replacement(name.address(), kept, &holds_whole_directory);
}

void remove_left_over_slot_directories(const KeptFileNames& kept) {
  GuestFrame name(kSaveNameBufferBytes);
  if (format_save_file_name(name.address(), kSlotDirectoryNameFormat))
    remove_left_over_temporaries(name.address(), kept, &holds_whole_directory,
                                 &holds_directory_write);
}
