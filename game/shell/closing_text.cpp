#include "game/shell/closing_text.h"

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/shell/palette.h"
#include "game/shell/required_resource.h"
#include "game/records/sound_entry.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"

namespace {

// Texts of the game's data: the empty track name, which stops the music,
// and the three markers, each matched against whole lines.
constexpr std::uint32_t kNoTrack = 0x4F0BB4;
constexpr std::uint32_t kWideSpaceMarker = 0x4F0BB5;
constexpr std::uint32_t kLineSpaceMarker = 0x4F0BBB;
constexpr std::uint32_t kPageMarker = 0x4F0BBE;

// Eight palette entries from 120 on come from a table of the game's data.
constexpr std::uint32_t kTextPalette = 0x502C8C;
constexpr std::uint32_t kTextPaletteFirst = 120;
constexpr std::uint32_t kTextPaletteBytes = 8 * 3;


constexpr std::uint32_t kClosingMasterVolume = 0x7FFF;
constexpr std::uint32_t kBackgroundColour = 128;
constexpr std::uint32_t kTextFont = 8;
constexpr std::uint32_t kWrapValue = 8;
constexpr std::uint32_t kWrapWidth = 710;
constexpr std::uint32_t kClosingFadeIn = 1;
constexpr std::uint32_t kClosingFadeOut = 2;
constexpr std::uint32_t kClosingFadePalette = 2;

// The page area (inclusive), the pen's advance per line and after each
// marker, the indented and the second column, and how long a page stays.
constexpr std::int32_t kPageLeft = 10;
constexpr std::int32_t kPageTop = 25;
constexpr std::int32_t kPageRight = 620;
constexpr std::int32_t kPageBottom = 455;
constexpr std::int32_t kLineRows = 21;
constexpr std::int32_t kWideSpaceRows = 31;
constexpr std::int32_t kIndentedColumn = 40;
constexpr std::int32_t kSecondColumn = 300;
constexpr std::uint8_t kIndentMark = '>';
constexpr std::uint32_t kColumnSeparator = '\t';
constexpr std::uint32_t kPageUnits = 1105;

bool is_marker(std::uint32_t line, std::uint32_t marker) {
  return game_call<GameFn::strcmp>(line, marker) == 0;
}

bool key_pressed() { return game_call<GameFn::key_poll_char>() != 0; }

class ClosingTextScreen {
 public:
  explicit ClosingTextScreen(std::uint32_t stream) : stream_(stream) { start_page(); }

  // Shows the lines; false when a key ended the screen.
  bool show(std::uint32_t lines);
  // Lets the sound play to its end.
  void play_out() const;
  // Stops the sound when one was opened.
  void release_sound() const;

 private:
  void start_page();
  bool show_page();
  void draw_line(std::uint32_t line);

  std::uint32_t stream_;
  std::uint32_t deadline_ = 0;
  // 64 bits, so that no number of lines makes it wrap.
  std::int64_t pen_y_ = kPageTop;
};

void ClosingTextScreen::start_page() {
  deadline_ = rd32(kGameClock) + kPageUnits;
  pen_y_ = kPageTop;
}

bool ClosingTextScreen::show(std::uint32_t lines) {
  if (lines == 0) return true;
  for (std::uint32_t entry = lines;; entry += 4) {
    const std::uint32_t line = rd32(entry);
    if (line == 0) return true;
    if (key_pressed()) return false;
    if (rd8(line) == 0) {
      // An empty line takes no room.
    } else if (is_marker(line, kWideSpaceMarker)) {
      pen_y_ += kWideSpaceRows;
    } else if (is_marker(line, kLineSpaceMarker)) {
      pen_y_ += kLineRows;
    } else if (is_marker(line, kPageMarker)) {
      if (!show_page()) return false;
    } else {
      draw_line(line);
    }
    rt_poll_if_requested();
  }
  return true;
}

// The page, drawn while the palette was dark, fades in and stays until its
// deadline; a key then ends the screen with the page left on it.
bool ClosingTextScreen::show_page() {
  game_call<GameFn::mark_rect_dirty>(kPageLeft, kPageTop, kPageRight, kPageBottom);
  game_call_named_entry<GameFn::N_hr_flush>();
  game_call<GameFn::fade_sound_and_palette>(kClosingFadeIn, kClosingFadePalette);
  while (static_cast<std::int32_t>(rd32(kGameClock) - deadline_) < 0) {
    game_call<GameFn::sound_service>();
    if (key_pressed()) return false;
    rt_poll_while_waiting();
  }
  game_call<GameFn::fade_sound_and_palette>(kClosingFadeOut, kClosingFadePalette);
  game_call<GameFn::clear_screen>(kBackgroundColour);
  start_page();
  return true;
}

// A line is drawn only where all its rows lie in the page area; below that
// it only moves the pen.
void ClosingTextScreen::draw_line(std::uint32_t line) {
  const std::int64_t y = pen_y_;
  pen_y_ += kLineRows;
  if (y + kLineRows - 1 > kPageBottom) return;
  std::int32_t x = kPageLeft;
  if (rd8(line) == kIndentMark) {
    x = kIndentedColumn;
    ++line;
  }
  const std::uint32_t separator = game_call<GameFn::strchr>(line, kColumnSeparator);
  if (separator != 0) wr8(separator, 0);
  game_call<GameFn::draw_text>(x, static_cast<std::int32_t>(y), line);
  if (separator != 0)
    game_call<GameFn::draw_text>(kSecondColumn, static_cast<std::int32_t>(y), separator + 1);
}

void ClosingTextScreen::play_out() const {
  if (stream_ == 0) return;
  while ((game_call<GameFn::sound_is_playing>(stream_) & 0xFF) != 0) {
    game_call<GameFn::sound_service>();
    rt_poll_while_waiting();
  }
}

void ClosingTextScreen::release_sound() const {
  if (stream_ != 0) game_call<GameFn::sound_release>(stream_);
}

void darken_screen() {
  game_call<GameFn::clear_screen>(kBackgroundColour);
  game_call<GameFn::memcpy>(kGamePalette + 3 * kTextPaletteFirst, kTextPalette, kTextPaletteBytes);
  game_call<GameFn::apply_palette>();
  game_call<GameFn::fade_sound_and_palette>(kClosingFadeOut, kClosingFadePalette);
}

}  // namespace

void show_closing_text(std::uint32_t text_name, std::uint32_t sound_name) {
  GuestFrame locals(8);
  const std::uint32_t size_slot = locals.address();
  const std::uint32_t empty_text = locals.address() + 4;
  wr32(size_slot, 0);
  wr32(empty_text, 0);
  const std::uint32_t text =
      load_required_resource(GameFn::show_closing_text, text_name, size_slot);
  const std::uint32_t size = rd32(size_slot);

  game_call<GameFn::music_play>(kNoTrack, 0u, 0u, 0u);
  game_call<GameFn::sound_set_master_volume>(kClosingMasterVolume);
  game_call<GameFn::hide_mouse_cursor>();
  darken_screen();
  game_call<GameFn::save_text_state>();
  game_call<GameFn::select_font>(kTextFont);

  // The text's last byte becomes its end; a text of no bytes is empty.
  if (size != 0) wr8(text + size - 1, 0);
  const std::uint32_t lines =
      game_call<GameFn::wrap_text_lines>(size != 0 ? text : empty_text, kWrapValue, kWrapWidth);

  ClosingTextScreen screen(
      game_call<GameFn::sound_open_stream>(0u, sound_name, 0u, 0u, rd32(kMusicVolumeSetting)));
  if (screen.show(lines)) screen.play_out();
  screen.release_sound();

  game_call<GameFn::free_text_lines>(lines);
  game_call<GameFn::restore_text_state>();
  game_call<GameFn::show_mouse_cursor>();
  game_call<GameFn::release_resource>(text);
}
