#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "game/binding/game_function.h"
#include "game/crt/character_classes.h"
#include "game/crt/guest_text.h"
#include "game/records/ui_control.h"
#include "game/shell/menu_control_parts.h"
#include "game/shell/menu_controls.h"
#include "game/shell/saved_games.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint8_t kEscapeKey = 27;
constexpr std::uint8_t kBackspaceKey = 8;
constexpr std::uint8_t kMenuEnterKey = 13;
// A description holds at most 30 characters and, before a character is
// added, measures at most 256 pixels.
constexpr std::uint32_t kDescriptionLimit = kSaveDescriptionBytes - 1;
constexpr std::int32_t kDescriptionWidthLimit = 256;
// Characters the game's fonts do not draw in a description.
constexpr std::uint8_t kRefusedCharacters[] = {'@', '[', '\\', ']', '^', '`', '{', '|', '}', '~'};

// The status line after a save that failed; the game's data has no text for
// it.
constexpr std::string_view kNotSavedText = "The game was not saved";
static_assert(kNotSavedText.size() < kMenuOwnStatusBytes);

bool accepts(std::uint32_t description, std::uint32_t length, std::uint8_t c) {
  return length < kDescriptionLimit &&
         static_cast<std::int32_t>(game_call<GameFn::measure_text>(description, length)) <=
             kDescriptionWidthLimit &&
         in_class_table(c, kPrintableClass) &&
         std::ranges::find(kRefusedCharacters, c) == std::end(kRefusedCharacters);
}

// A save that failed leaves the menu open, back to idle with the slot
// directory's descriptions, and says so on the status line; the whole menu
// is drawn again, and the player goes on from there.
void tell_not_saved() {
  const std::uint32_t text = rd32(kSaveDescriptionTable) + kSaveHeaderBytes;
  write_guest_text(text, kNotSavedText);
  game_call<GameFn::read_save_header>();
  set_menu_sequence(0);
  wr8(kMenuState, kMenuIdle);
  wr32(kMenuStatusText, text);
  const UiControl sprite(rd32(kMenuSprite));
  sprite.add_flags(kControlRedraw);
  game_call<GameFn::invalidate_control>(sprite.address(), kControlRedraw,
                                        sprite.absolute_rectangle(), 1u);
}

}  // namespace

std::int32_t menu_key_input(std::uint32_t, std::uint32_t, std::uint32_t event) {
  const std::uint8_t c = UiEvent(event).key().get();
  if (c == kEscapeKey) return 0;
  if (rd8(kMenuState) != kMenuSaving) return kEventConsumed;

  const std::uint32_t slot = rd32(kMenuSelectedSlot);
  if (c == kMenuEnterKey) {
    if (game_call<GameFn::save_game>(slot) != 0) return 0;
    tell_not_saved();
    return kEventConsumed;
  }
  const std::uint32_t description = rd32(kSaveDescriptionTable + 4 * slot);
  const std::uint32_t length = guest_text_length(description, kSaveDescriptionBytes);
  if (c == kBackspaceKey) {
    if (length > 0) wr8(description + length - 1, 0);
  } else if (accepts(description, length, c)) {
    wr8(description + length, c);
    wr8(description + length + 1, 0);
  }
  redraw_menu_control(kMenuPanel);
  return kEventConsumed;
}
