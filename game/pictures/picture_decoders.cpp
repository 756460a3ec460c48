/*
 * Compares the extension with each text in turn and runs the first decoder that matches on the
 * already open stream.
 */
#include "game/pictures/picture_decoders.h"

#include "game/binding/game_function.h"

std::optional<std::uint16_t> decode_picture_by_text(std::uint32_t extension,
                                                    const DecoderTexts& texts,
                                                    std::uint32_t image) {
  const auto matches = [extension](std::uint32_t text) {
    return game_call<GameFn::strnicmp>(extension, text, kExtensionLetters) == 0;
  };
  if (matches(texts.gif))
    return static_cast<std::uint16_t>(game_call<GameFn::picture_decode_gif>(image));
  if (matches(texts.ilbm))
    return static_cast<std::uint16_t>(game_call<GameFn::picture_decode_ilbm>(image));
  if (matches(texts.pcx))
    return static_cast<std::uint16_t>(game_call<GameFn::picture_decode_pcx>(image));
  // An optional without a value does not equal 0, so the `status == 0` test in `picture_load.cpp`
  // rejects an unknown extension too.
  return std::nullopt;
}
