// The choice among the picture library's three decoders (GIF, IFF ILBM and
// PCX, tried in this order) by three-letter texts of the game's data that a
// file's extension is compared with, case ignored.
#pragma once

#include <cstdint>
#include <optional>

// The letters of an extension that are compared.
inline constexpr std::uint32_t kExtensionLetters = 3;

// The guest addresses of the three texts, one per decoder.
struct DecoderTexts {
  std::uint32_t gif, ilbm, pcx;
};

// Decodes the open picture stream into the DecodedImage at `image` with the
// decoder whose text the three letters at `extension` match: the decoder's
// status (its low 16 bits; 0 when decoded), or none when no text matches.
std::optional<std::uint16_t> decode_picture_by_text(std::uint32_t extension,
                                                    const DecoderTexts& texts, std::uint32_t image);
