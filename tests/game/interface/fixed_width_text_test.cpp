/*
 * Prepares a guest machine with a fixed-width font, white-space classes and a guarded heap for
 * text tests, and checks that heap when a test ends. Strings are laid one after another from a
 * fixed address that SetUp rewinds.
 */
#include "tests/game/interface/fixed_width_text_test.h"

#include "game/screen/text_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/character_class_table.h"
#include "tests/game/support/font_builder.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

constexpr std::uint32_t kFont = 0x00200000;
constexpr std::uint32_t kStrings = 0x00210000;

std::uint32_t g_next_string = kStrings;

}  // namespace

void FixedWidthTextTest::SetUp() {
  GuestMachineTest::SetUp();
  install_shell_fakes(fakes_);
  reset_shell_heap_fakes(/*guarded=*/true);
  poke_white_space_classes();
  poke_bytes(kFont, fixed_width_font(kGlyphWidth));
  TextState::font.set(kFont);
  g_next_string = kStrings;
}

void FixedWidthTextTest::TearDown() {
  // The heap is checked before the fakes are cleared and the machine goes down.
  EXPECT_TRUE(overrun_heap_blocks().empty());
  EXPECT_TRUE(g_shell_fakes.bad_frees.empty());
  fakes_.clear();
  GuestMachineTest::TearDown();
}

std::uint32_t FixedWidthTextTest::guest_string(const std::string& text) {
  const std::uint32_t address = g_next_string;
  poke_text(address, text);
  // The extra byte is the terminator, so \"AB\" moves the next string on by 3.
  g_next_string += static_cast<std::uint32_t>(text.size()) + 1;
  return address;
}

std::vector<std::string> FixedWidthTextTest::lines_of(std::uint32_t lines) {
  std::vector<std::string> texts;
  // The array must end with a 0 entry, since nothing else stops the walk.
  for (std::uint32_t entry = lines; rd32(entry) != 0; entry += 4)
    texts.push_back(peek_text(rd32(entry)));
  return texts;
}
