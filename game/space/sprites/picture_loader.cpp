/*
 * Turns one picture file into a Picture. The load opens the file on the picture library's shared
 * stream, decodes it into a blank DecodedImage in a temporary guest frame and hands the decoded
 * pixel block to a new Picture, while the palette block is freed. The caller then owns record and
 * pixels and gives both back through picture_free_loaded.
 */
#include "game/space/sprites/picture_loader.h"

#include <optional>

#include "game/binding/game_function.h"
#include "game/pictures/cache_records.h"
#include "game/pictures/decoded_image.h"
#include "game/pictures/picture_decoders.h"

namespace {

// Texts of the game's data: the open mode, the decoders' extensions, and
// the source-file texts and lines that label allocations and releases.
constexpr std::uint32_t kSpacePictureReadMode = 0x4FBFAC;
constexpr DecoderTexts kLoaderDecoderTexts{0x4FBFAF, 0x4FBFB3, 0x4FBFB7};
constexpr std::uint32_t kLoaderPictureSource = 0x4FBFBB;
constexpr std::uint32_t kLoaderPictureLine = 148;
// Labels the blocks freed on the paths that yield no picture.
constexpr std::uint32_t kUnusedSource = 0x4FBFD0;
constexpr std::uint32_t kUnusedLine = 152;
constexpr std::uint32_t kPaletteSource = 0x4FBFE5;
constexpr std::uint32_t kPaletteLine = 156;
constexpr std::uint32_t kPixelsSource = 0x4FBFFA;
constexpr std::uint32_t kPixelsLine = 174;
constexpr std::uint32_t kLoaderRecordSource = 0x4FC00F;
constexpr std::uint32_t kLoaderRecordLine = 178;

void free_image_block(std::uint32_t image, std::uint32_t field, std::uint32_t source,
                      std::uint32_t line) {
  // The field keeps its old address after the free, so a path must free each block only once.
  const std::uint32_t block = rd32(image + field);
  if (block != 0) game_call<GameFn::mem_free>(block, source, line);
}

// The decoded picture of the open stream, 0 when there is none: the record
// at `image` is the decoders' DecodedImage, blank before the decode.
std::uint32_t decode_open_picture(std::uint32_t name, std::uint32_t length, std::uint32_t image) {
  GuestFrame frame(kExtensionLetters + 1);
  const std::uint32_t extension = frame.address();
  for (std::uint32_t i = 0; i < kExtensionLetters; ++i) {
    // The caller ensures at least three letters; for a name of length 8 the offsets 5, 6 and 7 are
    // copied.
    const std::uint32_t letter = rd8(name + length - kExtensionLetters + i);
    wr8(extension + i, static_cast<std::uint8_t>(game_call<GameFn::toupper>(letter)));
  }
  wr8(extension + kExtensionLetters, 0);
  const std::optional<std::uint16_t> status =
      decode_picture_by_text(extension, kLoaderDecoderTexts, image);
  // No decoder matched, so nothing was decoded and there is no block to free.
  if (!status) return 0;
  // A decoder that failed may leave its blocks to its caller.
  if (*status != 0) {
    free_image_block(image, kImagePalette, kUnusedSource, kUnusedLine);
    free_image_block(image, kImagePixels, kUnusedSource, kUnusedLine);
    return 0;
  }
  const Picture picture(game_call<GameFn::mem_alloc>(Picture::kBytes, name, kLoaderPictureSource,
                                                     kLoaderPictureLine));
  if (picture.address() == 0) {
    free_image_block(image, kImagePalette, kUnusedSource, kUnusedLine);
    free_image_block(image, kImagePixels, kUnusedSource, kUnusedLine);
    return 0;
  }
  free_image_block(image, kImagePalette, kPaletteSource, kPaletteLine);
  picture.width().set(rds16(image + kImageWidth));
  picture.height().set(rds16(image + kImageHeight));
  // From here the new record owns the pixel block, so it must not be freed with the image.
  picture.pixels().set(rd32(image + kImagePixels));
  picture.second_buffer().set(0);
  return picture.address();
}

}  // namespace

std::uint32_t picture_load_by_extension(std::uint32_t name) {
  const std::uint32_t length = game_call<GameFn::strlen>(name);
  if (length < kExtensionLetters) return 0;
  if (game_call<GameFn::picture_stream_open>(name, kSpacePictureReadMode) == 0) return 0;
  GuestFrame frame(kDecodedImageBytes);
  // Zeroed so that a block the decoder never made reads as 0 and free_image_block skips it.
  guest_zero_range(frame.address(), kDecodedImageBytes);
  const std::uint32_t picture = decode_open_picture(name, length, frame.address());
  game_call<GameFn::picture_stream_close>();
  return picture;
}

void picture_free_loaded(std::uint32_t picture_address) {
  const Picture picture(picture_address);
  // The address must not be 0, since it is read without a test; the pixels go first because their
  // address is in the record.
  if (picture.pixels().get() != 0) {
    game_call<GameFn::mem_free>(picture.pixels().get(), kPixelsSource, kPixelsLine);
    picture.pixels().set(0);
  }
  game_call<GameFn::mem_free>(picture_address, kLoaderRecordSource, kLoaderRecordLine);
}
