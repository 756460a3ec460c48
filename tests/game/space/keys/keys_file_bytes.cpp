/*
 * Builds keys file contents in two steps: a list of 22 words, then their bytes, lowest byte first,
 * so that 0x3000 becomes 00 30 00 00.
 */
#include "tests/game/space/keys/keys_file_bytes.h"

#include "game/space/keys/space_keys_file.h"
#include "game/space/scene/space_scene_records.h"

std::string file_words(const std::vector<std::uint32_t>& words) {
  std::string bytes;
  for (const std::uint32_t word : words)
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(word >> shift);
  return bytes;
}

std::vector<std::uint32_t> complete_file_words() {
  std::vector<std::uint32_t> words{kSpaceKeysMagic, 1, 2, 0x3000, 1};
  for (std::uint32_t c = 0; c < kCommandKeyCount; ++c) words.push_back(0x2000 + 0x100 * c);
  words.push_back(kSpaceKeysMagic);
  return words;
}
