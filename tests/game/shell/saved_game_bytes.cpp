#include "tests/game/shell/saved_game_bytes.h"

#include <cstddef>

#include "game/shell/saved_games.h"

namespace {

std::string saved_game_word(std::uint32_t word) {
  std::string bytes(kSaveWordBytes, '\0');
  for (std::size_t i = 0; i < kSaveWordBytes; ++i) bytes[i] = static_cast<char>(word >> (8 * i));
  return bytes;
}

}  // namespace

std::string saved_game_chunk(std::uint32_t tag, std::uint32_t length, const std::string& data) {
  return saved_game_word(tag) + saved_game_word(length) + data;
}

std::string saved_game_file(const std::vector<std::string>& chunk_data) {
  static_assert(sizeof(kSignatureText) == kSaveSignatureBytes);
  std::string bytes(kSignatureText, kSaveSignatureBytes);
  for (std::uint32_t i = 0; i < chunk_data.size(); ++i)
    bytes += saved_game_chunk(save_chunk_tag(i),
                              kSaveWordBytes + static_cast<std::uint32_t>(chunk_data[i].size()),
                              chunk_data[i]);
  return bytes;
}
