/*
 * Builds a data file's bytes from small pieces, words into chunks and chunks into a file, and
 * pokes the matching chunk table into guest memory. Both take their tags from save_chunk_tag, so
 * the file and the table agree by chunk index.
 */
#include "tests/game/shell/saved_game_bytes.h"

#include <cstddef>

#include "game/registry/registry.h"
#include "runtime/machine/guest_memory.h"

namespace {

std::string saved_game_word(std::uint32_t word) {
  std::string bytes(kSaveWordBytes, '\0');
  // Low byte first, whatever the host's byte order: 0x4B4E0030 becomes 30 00 4E 4B.
  for (std::size_t i = 0; i < kSaveWordBytes; ++i) bytes[i] = static_cast<char>(word >> (8 * i));
  return bytes;
}

}  // namespace

void poke_save_chunk_table() {
  for (std::uint32_t i = 0; i < kSaveChunkCount; ++i) {
    const std::uint32_t entry = kSaveChunkTable + i * kSaveChunkEntryBytes;
    wr32(entry + kSaveChunkTag, save_chunk_tag(i));
    wr32(entry + kSaveChunkSerializer, game_function_info(kSaveChunkSerializers[i]).guest_address);
  }
}

std::string saved_game_chunk(std::uint32_t tag, std::uint32_t length, const std::string& data) {
  return saved_game_word(tag) + saved_game_word(length) + data;
}

std::string saved_game_file(const std::vector<std::string>& chunk_data) {
  // sizeof counts the closing zero, 10 characters and 1, so the zero is part of the signature in
  // the file.
  static_assert(sizeof(kSignatureText) == kSaveSignatureBytes);
  std::string bytes(kSignatureText, kSaveSignatureBytes);
  // An empty element still makes a chunk, with a tag and a length of kSaveWordBytes.
  for (std::uint32_t i = 0; i < chunk_data.size(); ++i)
    bytes += saved_game_chunk(save_chunk_tag(i),
                              kSaveWordBytes + static_cast<std::uint32_t>(chunk_data[i].size()),
                              chunk_data[i]);
  return bytes;
}
