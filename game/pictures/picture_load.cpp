#include "game/pictures/picture_load.h"

#include <array>
#include <optional>

#include "game/binding/game_function.h"
#include "game/pictures/cache_records.h"
#include "game/pictures/decoded_image.h"
#include "game/pictures/library_files.h"
#include "game/pictures/picture_decoders.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The directory prefix of texture pictures, a text of the game's data.
constexpr std::uint32_t kPicturePrefix = 0x56CAD4;

// The three-letter texts of the game's data that select a decoder.
constexpr DecoderTexts kDecoderTexts{0x501D3C, 0x501D40, 0x501D44};

// Decodes the open stream into the record at `image` with the decoder that
// the path's extension selects. True when that gave pixels: a file of no
// known kind, a decoder's failure (only the low 16 bits of its result count)
// and a GIF without an image give none.
bool decode_by_extension(std::uint32_t path, std::uint32_t extension, std::uint32_t image) {
  game_call<GameFn::picture_get_extension>(path, extension);
  const std::optional<std::uint16_t> status =
      decode_picture_by_text(extension, kDecoderTexts, image);
  return status == 0 && rd32(image + kImagePixels) != 0;
}

// The decoder's palette goes to an empty slot, whose owner then frees it;
// a slot that holds one already keeps it and the new one is freed.
void hand_over_palette(std::uint32_t image, std::uint32_t palette_slot) {
  const std::uint32_t palette = rd32(image + kImagePalette);
  if (rd32(palette_slot) == 0) {
    wr32(palette_slot, palette);
  } else {
    game_call<GameFn::picture_free>(palette);
  }
}

}  // namespace

void picture_load(std::uint32_t name, std::uint32_t entry_address, std::uint32_t palette_slot) {
  GuestFrame frame(2 * kLibraryNameBytes + kDecodedImageBytes);
  const std::uint32_t path = frame.address();
  const std::uint32_t extension = path + kLibraryNameBytes;
  const std::uint32_t image = extension + kLibraryNameBytes;
  if (!open_library_file(kPicturePrefix, name, path)) return;

  const TextureEntry entry(entry_address);
  const CacheEntry cached(game_call<GameFn::picture_cache_find>(path));
  if (cached.address() != 0) {
    cached.extra_users().set(cached.extra_users().get() + 1);
    entry.picture().set(cached.item().get());
    game_call<GameFn::picture_stream_close>();
    return;
  }

  // The decoders leave fields they have no value for as they find them.
  constexpr std::array<std::uint8_t, kDecodedImageBytes> kEmptyImage{};
  guest_copy_in(image, kEmptyImage.data(), kEmptyImage.size());
  const bool decoded = decode_by_extension(path, extension, image);
  game_call<GameFn::picture_stream_close>();
  const Picture picture(decoded ? game_call<GameFn::picture_alloc>(Picture::kBytes) : 0);
  if (picture.address() == 0) {
    free_image_field(image, kImagePixels);
    free_image_field(image, kImagePalette);
    return;
  }
  hand_over_palette(image, palette_slot);
  picture.width().set(rds16(image + kImageWidth));
  picture.height().set(rds16(image + kImageHeight));
  picture.pixels().set(rd32(image + kImagePixels));
  picture.second_buffer().set(0);
  entry.picture().set(picture.address());
  game_call<GameFn::picture_cache_add>(picture.address(), path);
}
