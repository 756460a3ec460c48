/*
 * Redraws the map area of the world screen from the current place and the world settings. It
 * clears the area, writes the title, the place name and the two view angles through one shared
 * text line, then hands over to the view for the chosen map kind. The texts come first because the
 * system and feature views clear the bottom strip, rows 344 to 364, where the angles stand.
 */
#include "game/starmap/views/map_screen.h"

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/shell/guest_format.h"
#include "game/starmap/database/place_entries.h"
#include "game/starmap/database/world_database.h"
#include "game/starmap/views/view_basics.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kMapLineBytes = 200;
constexpr std::uint32_t kTitleFormat = 0x4F50CF;
constexpr std::uint32_t kSecondAngleFormat = 0x4F50DB;
constexpr std::uint32_t kFirstAngleFormat = 0x4F50E4;
// The pointer to the text shown when the system view has nothing to show.
constexpr std::uint32_t kNothingToShowText = 0x559DB4;
constexpr std::uint32_t kTitleFont = 4;
constexpr std::uint32_t kNameFont = 2;

// These values are compared with the stored map kind of the world settings, so they have to keep
// their numbers.
enum MapKind : std::uint8_t { kGridMap = 0, kCellView = 1, kSystemView = 2 };

void draw_map_title(std::uint32_t line) {
  clear_map_rect(97, 0, 387, 18);
  const std::uint32_t place_text =
      game_call<GameFn::world_text_line>(std::int32_t{kCurrentPlace.top_index().get()});
  // Place text and cursor cell come from separate settings: the text follows the current place,
  // the three numbers follow the cursor.
  format_guest_words_into(line, kMapLineBytes, kTitleFormat, place_text,
                          kWorldSettings.cursor_cell(0).get(), kWorldSettings.cursor_cell(1).get(),
                          kWorldSettings.cursor_cell(2).get());
  game_call<GameFn::string_to_upper>(line);
  game_call<GameFn::draw_text>(101, 1, line);
}

// The name centred on x 199 in whole steps of two characters of the font.
void draw_place_name(std::uint32_t line) {
  game_call<GameFn::world_place_name>(kCurrentPlace.address(), line);
  clear_map_rect(10, 30, 387, 39);
  const std::uint32_t length = game_call<GameFn::strlen>(line);
  // Half the length, rounded down, is multiplied by 4 pixels. A name of 11 characters gives 5 * 4
  // = 20 and starts at x 179, the same as one of 10.
  game_call<GameFn::draw_text>(static_cast<std::int32_t>(199u - (length / 2) * 4), 30, line);
}

void draw_angles(std::uint32_t line) {
  clear_map_rect(41, 344, 67, 363);
  // The left number is view angle 1 and the right one is view angle 0, so the order on the screen
  // is the reverse of the index order.
  format_guest_words_into(line, kMapLineBytes, kSecondAngleFormat,
                          std::int32_t{kWorldSettings.view_angle(1).get()});
  game_call<GameFn::draw_text>(16, 344, line);
  clear_map_rect(357, 344, 383, 363);
  format_guest_words_into(line, kMapLineBytes, kFirstAngleFormat,
                          std::int32_t{kWorldSettings.view_angle(0).get()});
  game_call<GameFn::draw_text>(325, 344, line);
}

// The place of the system view: its system, else its feature's picture,
// else the text that says there is none.
void draw_system_or_feature() {
  game_call<GameFn::save_text_state>();
  game_call<GameFn::select_font>(kTitleFont);
  // The system is tested first, so a place that names both a system and a feature shows the
  // system.
  if (kCurrentPlace.sub_index(kSystemIndex).get() != kUnsetPlaceWord) {
    game_call<GameFn::world_draw_system_view>();
  } else if (kCurrentPlace.sub_index(kFeatureIndex).get() != kUnsetPlaceWord) {
    game_call<GameFn::world_draw_place_picture>();
  } else {
    game_call<GameFn::draw_text_centred>(195, 185, rd32(kNothingToShowText));
    game_call<GameFn::mark_rect_dirty>(100, 185, 300, 205);
    game_call<GameFn::restore_text_state>();
  }
}

}  // namespace

void world_draw_map_screen() {
  clear_map_rect(10, 19, 387, 341);
  game_call<GameFn::save_text_state>();
  game_call<GameFn::select_font>(kTitleFont);
  // One 200-byte line serves the title, the name and both angles in turn. Each text is drawn
  // before the next overwrites it.
  GuestFrame line(kMapLineBytes);
  draw_map_title(line.address());
  game_call<GameFn::select_font>(kNameFont);
  const std::uint8_t kind = kWorldSettings.map_kind().get();
  // The name is left out in the system view and when the current place has no top entry.
  if (kCurrentPlace.top_index().get() != kUnsetPlaceWord && kind != kSystemView)
    draw_place_name(line.address());
  game_call<GameFn::select_font>(kTitleFont);
  draw_angles(line.address());
  game_call<GameFn::restore_text_state>();
  switch (kind) {
    case kGridMap:
      game_call<GameFn::world_draw_grid_map>();
      break;
    case kCellView:
      game_call<GameFn::world_draw_cell_view>();
      break;
    case kSystemView:
      draw_system_or_feature();
      break;
    // An unknown kind leaves the area cleared, with just the texts drawn above.
    default:
      break;
  }
}
