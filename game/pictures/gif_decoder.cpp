#include "game/pictures/gif_decoder.h"

#include "game/binding/game_function.h"
#include "game/pictures/decoded_image.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::int32_t kScreenBytes = 13;  // header and logical screen descriptor
constexpr std::int32_t kDescriptorBytes = 9;
constexpr std::uint32_t kSignatureBytes = 3;
constexpr std::uint8_t kHasColourTable = 0x80;
constexpr std::uint8_t kTableBitsMask = 7;

constexpr std::int32_t kImageDescriptor = ',';
constexpr std::int32_t kExtension = '!';

constexpr std::int32_t kGraphicControl = 0xF9;
constexpr std::int32_t kComment = 0xFE;
constexpr std::int32_t kPlainText = 0x01;
constexpr std::int32_t kApplication = 0xFF;
constexpr std::int32_t kGraphicControlBytes = 6;  // block size, four data bytes, terminator
constexpr std::int32_t kPlainTextBytes = 13;      // block size and its 12 bytes
constexpr std::int32_t kApplicationBytes = 12;    // block size and 11 identifier bytes
constexpr std::uint32_t kScratchBytes = 16;

// What one decode allocated into the record, given back when it fails.
class DecodeBlocks {
 public:
  explicit DecodeBlocks(std::uint32_t image) : image_(image) {}

  // Allocates and reads a colour table of 1 << bits entries into the record:
  // kGifDecoded, or what failed.
  std::uint16_t read_colour_table(std::uint32_t bits) {
    const std::uint32_t bytes = 3u << bits;
    const std::uint32_t table = game_call<GameFn::picture_alloc>(bytes);
    if (table == 0) return kGifNoMemory;
    wr32(image_ + kImagePalette, table);
    return picture_read_bytes(table, static_cast<std::int32_t>(bytes)) < static_cast<std::int32_t>(bytes)
               ? kGifShortBlock
               : kGifDecoded;
  }
  void free_colour_table() { free_image_field(image_, kImagePalette); }

  // Allocates the pixels into the record; those of an earlier image of the
  // file are freed first. False when they cannot be allocated.
  bool allocate_pixels(std::uint32_t bytes) {
    if (own_pixels_) free_image_field(image_, kImagePixels);
    const std::uint32_t pixels = game_call<GameFn::picture_alloc>(bytes);
    if (pixels == 0) return false;
    wr32(image_ + kImagePixels, pixels);
    own_pixels_ = true;
    return true;
  }

  std::uint32_t fail(std::uint16_t status) {
    free_colour_table();
    if (own_pixels_) free_image_field(image_, kImagePixels);
    return status;
  }

 private:
  std::uint32_t image_;
  bool own_pixels_ = false;
};

std::uint16_t decode_image(std::uint32_t image, DecodeBlocks& blocks) {
  GuestFrame frame(kScratchBytes);
  const std::uint32_t descriptor = frame.address();
  if (picture_read_bytes(descriptor, kDescriptorBytes) < kDescriptorBytes) return kGifShortBlock;
  // The image's left and top offsets are dropped.
  const std::uint16_t width = rd16(descriptor + 4);
  const std::uint16_t height = rd16(descriptor + 6);
  const std::uint8_t packed = rd8(descriptor + 8);
  wr16(image + kImageWidth, width);
  wr16(image + kImageHeight, height);
  const std::uint64_t pixel_bytes = std::uint64_t{width} * height;
  if (!pixel_block_allowed(pixel_bytes) ||
      !blocks.allocate_pixels(static_cast<std::uint32_t>(pixel_bytes)))
    return kGifNoMemory;
  if ((packed & kHasColourTable) != 0) {
    // A local table takes the global one's place.
    blocks.free_colour_table();
    const std::uint32_t bits = (packed & kTableBitsMask) + 1u;
    if (const std::uint16_t status = blocks.read_colour_table(bits); status != kGifDecoded)
      return status;
    wr16(image + kImageBits, static_cast<std::uint16_t>(bits));
  }
  const std::int32_t code_size = picture_next_byte();
  if (code_size < 0) return kGifNotGif;
  wr16(image + kImageFlags, packed);
  return static_cast<std::uint16_t>(game_call<GameFn::gif_decode_lzw>(code_size, image));
}

void skip_bytes(std::int32_t count) {
  for (std::int32_t i = 0; i < count; ++i)
    if (picture_next_byte() < 0) return;
}

void skip_sub_blocks() {
  for (std::int32_t length = picture_next_byte(); length > 0; length = picture_next_byte()) skip_bytes(length);
}

}  // namespace

std::uint32_t picture_decode_gif(std::uint32_t image) {
  std::uint8_t screen_packed = 0;
  {
    GuestFrame frame(kScratchBytes);
    const std::uint32_t screen = frame.address();
    if (picture_read_bytes(screen, kScreenBytes) < kScreenBytes) return kGifNotGif;
    for (std::uint32_t i = 0; i < kSignatureBytes; ++i)
      if (rd8(screen + i) != rd8(kGifSignature + i)) return kGifNotGif;
    // The version, colour resolution, sort flag and aspect are not looked at.
    screen_packed = rd8(screen + 10);
    wr16(image + kImageWidth, rd16(screen + 6));
    wr16(image + kImageHeight, rd16(screen + 8));
    wr16(image + kImageBits, static_cast<std::uint16_t>((screen_packed & kTableBitsMask) + 1));
    wr32(image + kImagePalette, 0);
    wr16(image + kImageBackground, rd8(screen + 11));
  }
  DecodeBlocks blocks(image);
  if ((screen_packed & kHasColourTable) != 0) {
    const std::uint16_t status = blocks.read_colour_table((screen_packed & kTableBitsMask) + 1u);
    if (status != kGifDecoded) return blocks.fail(status);
  }
  // The block loop ends at the trailer, at the stream's end and at anything
  // it does not know.
  for (;;) {
    const std::int32_t introducer = picture_next_byte();
    if (introducer == kImageDescriptor) {
      const std::uint16_t status = decode_image(image, blocks);
      if (status != kGifDecoded) return blocks.fail(status);
    } else if (introducer == kExtension) {
      game_call<GameFn::gif_skip_extension>();
    } else if (introducer != 0) {
      return kGifDecoded;
    }
  }
}

void gif_skip_extension() {
  GuestFrame frame(kScratchBytes);
  const std::uint32_t scratch = frame.address();
  switch (picture_next_byte()) {
    case kGraphicControl:  // the transparent index is not used
      picture_read_bytes(scratch, kGraphicControlBytes);
      return;
    case kComment:
      skip_sub_blocks();
      return;
    case kPlainText:
      if (picture_read_bytes(scratch, kPlainTextBytes) == kPlainTextBytes) skip_sub_blocks();
      return;
    case kApplication:
      if (picture_read_bytes(scratch, kApplicationBytes) == kApplicationBytes) skip_sub_blocks();
      return;
    default:
      // One sub-block; a further one is left to the block loop.
      skip_bytes(picture_next_byte());
      return;
  }
}
