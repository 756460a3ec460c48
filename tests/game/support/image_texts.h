// Texts that a test pokes into the image at the guest addresses where game
// code reads them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

struct ImageText {
  std::uint32_t address;
  std::string_view text;
};

// Pokes each text with its NUL; the texts come in address order and each must
// end before the next begins, the last before `end` (a failed check fails the
// test).
void poke_image_texts(std::span<const ImageText> texts, std::uint32_t end);
