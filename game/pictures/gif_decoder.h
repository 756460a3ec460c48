// The GIF decoder: a GIF file from the open picture stream into a
// DecodedImage (dimensions, the colour table as stored, one byte a pixel).
#pragma once

#include <cstdint>

// Results of `picture_decode_gif` and `gif_decode_lzw`.
enum GifStatus : std::uint16_t {
  kGifDecoded = 0,       // or no image met before the block loop ended
  kGifNotGif = 1,        // short header, another signature, no code size byte
  kGifShortBlock = 2,    // short colour table or image descriptor
  kGifDataEnded = 3,     // the data sub-blocks ended before the end code; width above 4096
  kGifCodeTooLarge = 4,  // a code beyond the next free dictionary slot
  kGifBadFirstCode = 5,  // the next free slot's code right after a clear
  kGifNoMemory = 6,      // a block not allocated; no pixels or more than 16 MB
  kGifBadCodeSize = 7,   // a minimum code size outside 2..8
};

// Tables of the game's data that the decoder reads.
inline constexpr std::uint32_t kGifSignature = 0x5022A0;       // 3 bytes
inline constexpr std::uint32_t kGifCodeMasks = 0x56CC04;       // u16 by code width 0..12
inline constexpr std::uint32_t kGifPassIncrements = 0x56CC24;  // u16 by interlace pass
inline constexpr std::uint32_t kGifPassFirstRows = 0x56CC2E;   // u16 by interlace pass

// The LZW dictionary and the stack that one code's string unwinds onto.
inline constexpr std::uint32_t kGifPrefixes = 0x638178;  // 4096 x u16
inline constexpr std::uint32_t kGifSuffixes = 0x63A178;  // 4096 bytes
inline constexpr std::uint32_t kGifStack = 0x63B178;     // 4096 bytes
inline constexpr std::uint32_t kGifDictionarySize = 4096;

// Decodes the stream's GIF into the record at `image`; a GifStatus. Every
// failure frees the blocks that the decode allocated.
std::uint32_t picture_decode_gif(std::uint32_t image);
// Decodes one image's LZW data sub-blocks into the record's pixels, with the
// record's width, height and packed byte (bit 6: interlaced rows).
std::uint16_t gif_decode_lzw(std::int32_t code_size, std::uint32_t image);
// Skips an extension block; called after its '!' introducer was read.
void gif_skip_extension();
