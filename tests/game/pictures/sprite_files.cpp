/*
 * Builds sprite files and name lists as plain bytes, with no check of what it is given. The pieces
 * stack: numbers are appended as little-endian words, the sprite file puts its header and optional
 * sequence list before a script, and the one-frame file feeds it a script from the script builder.
 * Sequence offsets are worked out apart from the file and passed in by the caller.
 */
#include "tests/game/pictures/sprite_files.h"

#include "tests/game/pictures/sprite_scripts.h"

namespace {

// Lowest byte first, so the tag 0x4C495354 goes out as 54 53 49 4C.
void put_sprite_word(Bytes& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

constexpr std::uint32_t kSpriteTagWord = 0x53505254;
constexpr std::uint32_t kListTagWord = 0x4C495354;
// From the "LIST" tag to the first offset.
constexpr std::uint32_t kListHeaderBytes = 12;
// A frame of raw pixels keyed on colour 13, which the sprite drawing decodes
// into its copy.
constexpr std::uint8_t kFrameKeyColour = 13;
constexpr std::uint8_t kKeyedRaw = 4;

}  // namespace

Bytes sprite_file(const std::optional<std::vector<std::uint32_t>>& sequence_offsets,
                  const Bytes& script) {
  Bytes out;
  put_sprite_word(out, kSpriteTagWord);
  put_sprite_word(out, 0);
  put_sprite_word(out, 0);
  if (sequence_offsets) {
    put_sprite_word(out, kListTagWord);
    // The length covers the count and the offsets but not the tag or itself: three offsets give
    // 16. A list that is given but empty still writes the block, with length 4 and count 0.
    put_sprite_word(out, static_cast<std::uint32_t>(4 * sequence_offsets->size() + 4));
    put_sprite_word(out, static_cast<std::uint32_t>(sequence_offsets->size()));
    for (const std::uint32_t offset : *sequence_offsets) put_sprite_word(out, offset);
  }
  out.insert(out.end(), script.begin(), script.end());
  return out;
}

Bytes one_frame_sprite_file(std::int32_t width, std::int32_t height, std::uint8_t pixel) {
  ScriptBytes picture = {kFrameKeyColour, 0, kKeyedRaw, 0};
  // The product is formed in 32 bits before the cast, so the sizes must be positive and their
  // product must fit.
  picture.resize(picture.size() + static_cast<std::size_t>(width * height), pixel);
  SpriteScriptBuilder script;
  script.command("COMP", {width, height}, picture).command("EXAT", {});
  return sprite_file(std::nullopt, Bytes(script.bytes().begin(), script.bytes().end()));
}

std::vector<std::uint32_t> packed_sequence_offsets(std::uint32_t count, std::uint32_t step,
                                                   std::optional<std::uint32_t> empty) {
  std::vector<std::uint32_t> offsets;
  // Offsets count from the "LIST" tag. With count 3 and step 16 the leading script is at 24 and
  // the sequences at 40, 56 and 72; an empty sequence still takes up its step.
  const std::uint32_t first_script = kListHeaderBytes + 4 * count;
  for (std::uint32_t k = 0; k < count; ++k)
    offsets.push_back(k == empty ? 0 : first_script + step * (k + 1));
  return offsets;
}

Bytes sprite_name_list(const std::vector<std::string>& names) {
  Bytes out;
  put_sprite_word(out, static_cast<std::uint32_t>(names.size()));
  for (const std::string& name : names) {
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
  }
  return out;
}
