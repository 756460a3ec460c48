#include <gtest/gtest.h>

#include <cstdint>

#include "game/crt/bounded_text.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/crt/crt_text_test.h"

namespace {

using BoundedTexts = CrtTextTest;

}  // namespace

TEST_F(BoundedTexts, AppendsKeepToTheBufferAndASlotOfZeroAppendsNothing) {
  // The machine's address 0 holds a text here, so a slot of 0 that were read
  // as a pointer would show in the buffer.
  poke_text(0, "ZERO");
  const std::uint32_t slots = guest_buffer(8);
  wr32(slots, guest_text("verb "));
  wr32(slots + 4, 0);

  const BoundedText text(guest_buffer(12), 12);
  text.copy(guest_text("take "));
  text.append_slot(slots + 4);
  EXPECT_EQ(peek_text(text.address()), "take ");
  text.append_slot(slots);
  EXPECT_EQ(peek_text(text.address()), "take verb ");
  text.append_slot(slots);  // cut to the buffer, which keeps its terminator
  EXPECT_EQ(peek_text(text.address()), "take verb v");
  text.append_slot(slots + 4);
  EXPECT_EQ(peek_text(text.address()), "take verb v");
}
