/*
 * Pokes texts into guest memory in order, leaving at the first that would run into its successor
 * or past `end`; later texts stay unpoked.
 */
#include "tests/game/support/image_texts.h"

#include <gtest/gtest.h>

#include "tests/support/guest_machine_test.h"

void poke_image_texts(std::span<const ImageText> texts, std::uint32_t end) {
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const ImageText& text = texts[i];
    const std::uint32_t next = i + 1 < texts.size() ? texts[i + 1].address : end;
    ASSERT_LE(text.address + text.text.size() + 1, next) << text.text;
    poke_text(text.address, text.text);
  }
}
