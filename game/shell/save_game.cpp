// Writing a saved game. The data file is written under a temporary name and
// takes the place of the slot's earlier one only when it is complete, so that
// a full disk, a failing serializer or merix ended in the middle never costs
// the player a saved game; a save ended before its new file took the slot's
// place is finished at the next start.

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/crt/files.h"
#include "game/shell/replaced_file.h"
#include "game/shell/saved_game_files.h"
#include "game/shell/saved_games.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Texts of the game's data: the data file's open mode, the signature, and the
// debug messages of the failing steps.
constexpr std::uint32_t kWriteMode = 0x4F00EA;
constexpr std::uint32_t kSaveSignature = 0x4F00ED;
constexpr std::uint32_t kTagFailedMessage = 0x4F00F8;
constexpr std::uint32_t kPlaceholderFailedMessage = 0x4F0111;
constexpr std::uint32_t kSerializerFailedMessage = 0x4F0129;
constexpr std::uint32_t kLengthFailedMessage = 0x4F0144;
constexpr std::uint32_t kSaveFailedMessage = 0x4F015A;

constexpr std::int32_t kSaved = 1;
constexpr std::int32_t kNotSaved = 0;

bool write_word(std::uint32_t stream, std::uint32_t word_address) {
  return game_call<GameFn::fwrite>(word_address, kSaveWordBytes, 1u, stream) == 1;
}

bool seek_to(std::uint32_t stream, std::int32_t position) {
  return game_call<GameFn::fseek>(stream, position, kSeekSet) == 0;
}

void print_save_line(std::uint32_t message) { game_call<GameFn::debug_printf>(message); }

// The tag, a placeholder length, the serializer's data, then the length over
// the placeholder. `word` is a guest word for the length.
bool write_chunk(std::uint32_t stream, std::uint32_t entry, std::uint32_t word) {
  if (!write_word(stream, entry + kSaveChunkTag)) {
    print_save_line(kTagFailedMessage);
    return false;
  }
  const auto start = static_cast<std::int32_t>(game_call<GameFn::ftell>(stream));
  wr32(word, static_cast<std::uint32_t>(start));
  if (start < 0 || !write_word(stream, word)) {
    print_save_line(kPlaceholderFailedMessage);
    return false;
  }
  const std::uint32_t serializer = rd32(entry + kSaveChunkSerializer);
  if (static_cast<std::int32_t>(game_call_address(serializer, stream, 0u)) < 0) {
    print_save_line(kSerializerFailedMessage);
    return false;
  }
  const auto end = static_cast<std::int32_t>(game_call<GameFn::ftell>(stream));
  wr32(word, static_cast<std::uint32_t>(end - start));
  if (end < start || !seek_to(stream, start) || !write_word(stream, word) ||
      !seek_to(stream, end)) {
    print_save_line(kLengthFailedMessage);
    return false;
  }
  return true;
}

bool write_signature_and_chunks(std::uint32_t stream, std::uint32_t word) {
  if (game_call<GameFn::fwrite>(kSaveSignature, kSaveSignatureBytes, 1u, stream) != 1) return false;
  for (std::uint32_t i = 0; i < kSaveChunkCount; ++i)
    if (!write_chunk(stream, kSaveChunkTable + i * kSaveChunkEntryBytes, word)) return false;
  return true;
}

}  // namespace

std::int32_t save_game(std::int32_t slot) {
  GuestFrame frame(kSaveNameBufferBytes + kSaveWordBytes);
  const std::uint32_t name = frame.address();
  const std::uint32_t word = name + kSaveNameBufferBytes;
  if (!format_save_file_name(name, kSaveDataNameFormat, slot + 1) ||
      replace_file(name, kWriteMode, [word](std::uint32_t stream) {
        return write_signature_and_chunks(stream, word);
      }) != FileReplacement::done) {
    print_save_line(kSaveFailedMessage);
    return kNotSaved;
  }
  if (slot != kInitialSaveSlot) write_slot_directory();
  return kSaved;
}

void finish_cut_short_saves() {
  const KeptFileNames kept = files_the_game_keeps();
  GuestFrame name(kSaveNameBufferBytes);
  const auto each_slot = [&name](const auto& step) {
    for (std::int32_t slot = kInitialSaveSlot; slot < static_cast<std::int32_t>(kSaveSlotCount);
         ++slot)
      if (format_save_file_name(name.address(), kSaveDataNameFormat, slot + 1)) step(name.address());
  };
  each_slot([&kept](std::uint32_t slot_file) {
    finish_cut_short_replacement(slot_file, kept, &saved_game_passes_check);
  });
  finish_cut_short_slot_directory(kept);
  // Only once every slot had its chance to take a new file back.
  each_slot([&kept](std::uint32_t slot_file) {
    remove_left_over_temporaries(slot_file, kept, &saved_game_passes_check, &begins_as_saved_game);
  });
  remove_left_over_slot_directories(kept);
}
