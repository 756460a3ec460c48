/*
 * Decodes a palette picture by walking the chunks of an IFF file, noting size, palette and body,
 * and filling the pixels only after the walk, so those chunks may come in any order. Chunk lengths
 * are cut to the bytes that are there before they are used. Pixels that the body does not reach
 * stay at palette index 0.
 */
#include "setup/core/iff_pbm.h"

#include <algorithm>
#include <cstring>

#include "setup/core/byte_order.h"

namespace {

// ByteRun1: a control byte n below 128 copies n + 1 bytes, 128 does nothing,
// above 128 repeats the next byte 257 - n times. Stops at the end of either buffer.
void unpack_byterun1(std::span<const std::uint8_t> body, std::vector<std::uint8_t>& out) {
  std::size_t in = 0;
  std::size_t at = 0;
  while (in < body.size() && at < out.size()) {
    const std::uint8_t control = body[in++];
    if (control < 128) {
      const std::size_t count =
          std::min<std::size_t>({control + 1u, body.size() - in, out.size() - at});
      std::memcpy(&out[at], &body[in], count);
      in += control + 1u;
      at += count;
    } else if (control > 128) {
      if (in >= body.size()) return;
      // A control byte of 254, for example, repeats the next byte 257 - 254 = 3 times.
      const std::size_t count = std::min<std::size_t>(257u - control, out.size() - at);
      std::memset(&out[at], body[in++], count);
      at += count;
    }
  }
}

}  // namespace

std::optional<PbmPicture> decode_pbm(std::span<const std::uint8_t> data) {
  if (data.size() <= 11 || std::memcmp(data.data(), "FORM", 4) != 0 ||
      std::memcmp(&data[8], "PBM ", 4) != 0) {
    return std::nullopt;
  }
  // The FORM length leaves out the 8 bytes of its own id and length; adding them in 64 bits keeps
  // a length near the 32-bit maximum from wrapping.
  const std::size_t limit =
      static_cast<std::size_t>(std::min<std::uint64_t>(data.size(), load_be32(&data[4]) + 8ull));
  // Twelve bytes of FORM header and eight of a first chunk header; this also keeps limit - at from
  // wrapping when the loop starts.
  if (limit < 20) return std::nullopt;

  PbmPicture picture;
  int compression = 0;
  std::span<const std::uint8_t> body;
  bool have_palette = false;
  bool have_body = false;
  for (std::size_t at = 12; limit - at >= 8;) {
    const std::uint8_t* id = &data[at];
    const std::size_t length = std::min<std::size_t>(load_be32(&data[at + 4]), limit - at - 8);
    const std::span<const std::uint8_t> chunk = data.subspan(at + 8, length);
    if (std::memcmp(id, "BMHD", 4) == 0 && length >= 11) {
      picture.width = load_be16(&chunk[0]);
      picture.height = load_be16(&chunk[2]);
      compression = chunk[10];
    } else if (std::memcmp(id, "CMAP", 4) == 0) {
      picture.palette.resize(length / 3);
      for (std::size_t i = 0; i < picture.palette.size(); ++i) {
        picture.palette[i] = {chunk[3 * i], chunk[3 * i + 1], chunk[3 * i + 2]};
      }
      have_palette = true;
    } else if (std::memcmp(id, "BODY", 4) == 0) {
      body = chunk;
      have_body = true;
    }
    at += 8 + length + (length & 1);
    // The pad byte after an odd chunk can carry at one past the limit, where the unsigned limit -
    // at would wrap to a huge value.
    if (at > limit) break;
  }
  if (picture.width <= 0 || picture.height <= 0 || picture.width > kMaxPbmSide ||
      picture.height > kMaxPbmSide || !have_palette || !have_body) {
    return std::nullopt;
  }

  picture.row_bytes = (picture.width + 1) & ~1;
  picture.pixels.assign(
      static_cast<std::size_t>(picture.row_bytes) * static_cast<std::size_t>(picture.height), 0);
  // Any compression value other than 1 is taken to mean plain bytes.
  if (compression == 1) {
    unpack_byterun1(body, picture.pixels);
  } else {
    std::copy_n(body.begin(), std::min(body.size(), picture.pixels.size()), picture.pixels.begin());
  }
  return picture;
}
