/*
 * Assembles sprite and part-picture files as byte vectors, from the inside out: a picture goes
 * into a frame chunk, and chunks go into a list or straight into a file. The functions share no
 * state, and numbers are written low byte first.
 */
#include "tests/game/support/space_sprite_builder.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kPartRecordBytes = 36;
constexpr std::uint32_t kPartNameOffset = 16;
constexpr std::uint32_t kPartNameLetters = 19;
constexpr std::uint32_t kPartHeaderBytes = 30;
constexpr std::uint16_t kKeyedRawKind = 4;

}  // namespace

Bytes sprite_chunk(std::uint32_t tag, const Bytes& body, std::optional<std::uint32_t> length) {
  Bytes chunk;
  put_le(chunk, tag, 4);
  // The length counts the tag and itself, so a body of 4 bytes gives 12. A length passed in
  // changes only this number, not the body.
  put_le(chunk, length.value_or(static_cast<std::uint32_t>(8 + body.size())), 4);
  append(chunk, body);
  return chunk;
}

Bytes frame_chunk(std::uint32_t width, std::uint32_t height, const Bytes& picture) {
  Bytes body;
  put_le(body, width, 4);
  put_le(body, height, 4);
  append(body, picture);
  return sprite_chunk(kSpaceSpriteFrameTag, body);
}

Bytes list_chunk(const std::vector<Bytes>& chunks) {
  // These 8 bytes are part of the body, so a list with one 20-byte chunk has the length 8 + 8 + 20
  // = 36.
  Bytes body(8, 0);
  for (const Bytes& chunk : chunks) append(body, chunk);
  return sprite_chunk(kSequenceListTag, body);
}

Bytes space_sprite_file(const std::vector<Bytes>& chunks) {
  Bytes file;
  put_le(file, kSpriteFileTag, 4);
  put_le(file, 0, 4);
  put_le(file, 0, 4);
  for (const Bytes& chunk : chunks) append(file, chunk);
  return file;
}

std::vector<Bytes> frame_chunks(std::uint32_t count, std::uint32_t width, std::uint32_t height) {
  std::vector<Bytes> chunks;
  for (std::uint32_t i = 0; i < count; ++i)
    chunks.push_back(
        frame_chunk(width, height,
                    keyed_raw_picture(Bytes(width * height, static_cast<std::uint8_t>(i)), 0xFF)));
  return chunks;
}

Bytes keyed_raw_picture(const Bytes& pixels, std::uint8_t key) {
  Bytes picture{key, 0};
  put_le(picture, kKeyedRawKind, 2);
  append(picture, pixels);
  return picture;
}

Bytes part_picture_file(const std::vector<std::string>& names,
                        std::optional<std::uint32_t> data_size,
                        std::optional<std::uint32_t> count) {
  const auto records = static_cast<std::uint32_t>(names.size());
  const std::uint32_t size = data_size.value_or(kPartRecordBytes * records);
  Bytes file;
  put_le(file, size, 4);
  put_le(file, count.value_or(records), 4);
  put_le(file, 110, 2);
  // The three fields above take 10 bytes; this adds 20 zeros.
  file.resize(kPartHeaderBytes, 0);
  // Made large enough for all records first, so the names can be copied even when data_size is
  // smaller, and cut afterwards. Two names with a data_size of 40 fill 72 bytes, of which 40 are
  // kept.
  Bytes block(std::max(size, kPartRecordBytes * records), 0);
  for (std::uint32_t i = 0; i < records; ++i) {
    // 16 + 19 = 35, so the last byte of the 36-byte record stays zero after the longest name.
    const std::string name = names[i].substr(0, kPartNameLetters);
    std::copy(name.begin(), name.end(), block.begin() + kPartRecordBytes * i + kPartNameOffset);
  }
  block.resize(size);
  append(file, block);
  return file;
}
