#include "game/interface/font_table.h"

#include "game/binding/game_function.h"
#include "game/screen/text_state.h"
#include "game/shell/guest_format.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The data image's format of a font's resource name, with the font number.
constexpr std::uint32_t kFontNameFormat = 0x4F0E98;
// The name is made in a buffer of 20 bytes.
constexpr std::uint32_t kFontNameBytes = 20;

std::uint32_t font_entry(std::uint32_t number) { return kFontTable + 4 * number; }

}  // namespace

std::uint32_t load_fonts() {
  for (std::uint32_t number = 0; number < kFontCount; ++number) {
    GuestFrame name(kFontNameBytes);
    format_guest_words_into(name.address(), kFontNameBytes, kFontNameFormat, number);
    const std::uint32_t no_size = game_call<GameFn::stub_return_zero>();
    wr32(font_entry(number), game_call<GameFn::load_resource>(name.address(), no_size));
  }
  TextState::font.set(rd32(font_entry(0)));
  return TextState::font.get();
}

void free_fonts() {
  for (std::uint32_t number = kFontCount; number-- > 0;) {
    const std::uint32_t font = rd32(font_entry(number));
    if (font != 0) game_call<GameFn::release_resource>(font);
  }
}
