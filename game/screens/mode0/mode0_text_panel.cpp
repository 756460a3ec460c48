// The text panel of the mode-0 screen, its game-menu button and its keys.
#include <bit>
#include <string>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/records/ui_control.h"
#include "game/screens/mode0/mode0_panel.h"
#include "game/screens/mode0/mode0_state.h"
#include "game/shell/guest_format.h"
#include "game/starmap/database/world_database.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kHubPanelColour = 128;
constexpr std::uint32_t kHubPanelFont = 2;
// The panel's texts are made in a buffer of this size.
constexpr std::uint32_t kHubPanelTextBytes = 64;

// The three fields: their rectangles and where their texts start.
struct PanelField {
  std::int32_t x0, y0, x1, y1, text_x;
};
constexpr PanelField kPlaceField{5, 391, 161, 410, 9};
constexpr PanelField kFigureField{164, 391, 248, 410, 168};
constexpr PanelField kDestinationField{251, 391, 466, 410, 255};
constexpr std::int32_t kHubPanelTextY = 395;
constexpr std::int32_t kDestinationWidth = 208;

// The game's texts: the place line's start, the destination line's start
// at rest and under way, and the journey figure's formats and divisors.
constexpr std::uint32_t kPlacePrefix = 0x4F6A24;
constexpr std::uint32_t kDestinationPrefixAtRest = 0x4F6A63;
constexpr std::uint32_t kDestinationPrefixUnderWay = 0x4F6A5C;
constexpr std::uint32_t kRemainingFormat = 0x4F6A2D;
struct SpeedFigure {
  std::uint32_t format, divisor;
};
constexpr SpeedFigure kFirstDriveFigure{0x4F6A36, 0x4F6A41};
constexpr SpeedFigure kSecondDriveFigure{0x4F6A49, 0x4F6A54};

constexpr std::int32_t kMenuKept = 0;
constexpr std::uint32_t kReplayVoicesKey = 8;
constexpr std::uint32_t kGameMenuKey = 27;

// The game menu over the screen; its result, with 0 (the screen goes on)
// as -2.
std::int32_t run_screen_game_menu() {
  const auto result =
      static_cast<std::int32_t>(game_call<GameFn::run_game_menu>(kMode0GameMenuValue));
  return result == kMenuKept ? kEventConsumed : result;
}

void clear_field(const PanelField& field) {
  game_call<GameFn::fill_screen_rect>(field.x0, field.y0, field.x1, field.y1, kHubPanelColour);
}

// `first` followed by `second` in the panel buffer, cut to fit it.
void join_texts(std::uint32_t buffer, std::uint32_t first, std::uint32_t second) {
  std::string text = read_guest_text(first, kHubPanelTextBytes);
  text += read_guest_text(second, kHubPanelTextBytes);
  if (text.size() >= kHubPanelTextBytes) text.resize(kHubPanelTextBytes - 1);
  write_guest_text(buffer, text);
}

void draw_place(std::uint32_t buffer) {
  join_texts(buffer, kPlacePrefix, game_call<GameFn::world_text_line>(kMode0Cell.get()));
  game_call<GameFn::draw_text>(kPlaceField.text_x, kHubPanelTextY, buffer);
}

// The journey figure: while it blinks, what is left of the journey's total;
// else the world's figure over the divisor of the drive.
void draw_journey_figure(const WorldDatabase& world, std::uint32_t buffer) {
  long double value;
  std::uint32_t format;
  if (kMode0Blink.get() == 0) {
    const SpeedFigure figure =
        world.saved_drive().get() == 0 ? kFirstDriveFigure : kSecondDriveFigure;
    value = static_cast<long double>(world.journey_speed().get()) / rdf64(figure.divisor);
    format = figure.format;
  } else {
    value = (1.0L - world.journey_progress().get()) * world.journey_distance().get();
    format = kRemainingFormat;
  }
  const auto bits = std::bit_cast<std::uint64_t>(static_cast<double>(value));
  format_guest_words_into(buffer, kHubPanelTextBytes, format, static_cast<std::uint32_t>(bits),
                          static_cast<std::uint32_t>(bits >> 32));
  game_call<GameFn::draw_text>(kFigureField.text_x, kHubPanelTextY, buffer);
}

void draw_destination(const WorldDatabase& world, std::uint32_t buffer) {
  const bool travelling = world.travelling().get() != 0;
  join_texts(buffer, travelling ? kDestinationPrefixUnderWay : kDestinationPrefixAtRest,
             world.target_name());
  game_call<GameFn::truncate_text_to_width>(buffer, kDestinationWidth);
  if (rd8(world.target_name()) != 0)
    game_call<GameFn::draw_text>(kDestinationField.text_x, kHubPanelTextY, buffer);
}

}  // namespace

std::int32_t mode0_text_panel_draw(std::uint32_t panel, std::uint32_t, std::uint32_t) {
  const WorldDatabase world = world_database();
  if (kMode0JourneyShown.get() == 0 && world.travelling().get() != 0) kMode0JourneyShown.set(1);
  game_call<GameFn::save_text_state>();
  game_call<GameFn::select_font>(kHubPanelFont);
  for (const PanelField& field : {kPlaceField, kFigureField, kDestinationField})
    clear_field(field);
  const GuestFrame buffer(kHubPanelTextBytes);
  draw_place(buffer.address());
  draw_journey_figure(world, buffer.address());
  if (kMode0JourneyShown.get() == 1) draw_destination(world, buffer.address());
  const UiControl control(panel);
  game_call<GameFn::mark_rect_dirty>(std::int32_t{control.left().get()},
                                     std::int32_t{control.top().get()},
                                     std::int32_t{control.right().get()},
                                     std::int32_t{control.bottom().get()});
  game_call<GameFn::restore_text_state>();
  return kEventPassesOn;
}

std::int32_t mode0_game_menu_button(std::uint32_t, std::uint32_t, std::uint32_t) {
  if (kPlaceChangePending.get() != 0) return kEventPassesOn;
  return run_screen_game_menu();
}

std::int32_t mode0_key_handler(std::uint32_t, std::uint32_t entry, std::uint32_t event) {
  if (UiHandler(entry).kind().get() != kKeyHandler) return kEventConsumed;
  switch (rd32(event)) {
    case kReplayVoicesKey:
      game_call<GameFn::dialogue_play_voice>();
      return kEventConsumed;
    case kGameMenuKey:
      return run_screen_game_menu();
    default:
      return kEventConsumed;
  }
}
