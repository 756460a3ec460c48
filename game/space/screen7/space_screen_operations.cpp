/*
 * Offers four separate services to the space screens, each reading the game's records afresh on
 * every call. The frame code uses the scanner search to turn a click into a ship and the cue for a
 * selected ship that is too far away. The status line draws text without disturbing the caller's
 * text state. The dump writes through replace_file and remembers the names it has written, which
 * is the only state kept between calls.
 */
#include "game/space/screen7/space_screen_operations.h"

#include <set>
#include <string>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/shell/replaced_file.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

// A scanner mark answers a point less than this far on both axes.
constexpr std::int32_t kMarkReach = 8;

struct KindCue {
  std::uint8_t kind;
  std::int32_t effect;
};
constexpr std::uint8_t kCuedOnRequestKind = 0;
constexpr std::int32_t kRequestedCue = 118;
// Kinds that appear neither here nor as kind 0 have no sound.
constexpr KindCue kKindCues[] = {{1, 114}, {3, 116}, {5, 115}, {7, 117}, {9, 116}};

constexpr std::int32_t kStatusLineLeft = 0, kStatusLineTop = 266, kStatusLineRight = 307,
                       kStatusLineBottom = 293;
constexpr std::int32_t kStatusLineTextY = 279;
constexpr std::uint32_t kStatusLineFont = 2;

// Data of the game's executable: the dump file's name before and after the
// number, its open mode and the monitor's message when it cannot be made.
constexpr std::uint32_t kDumpNameStart = 0x4FB919;
constexpr std::uint32_t kDumpNameEnd = 0x4FB91F;
constexpr std::uint32_t kDumpOpenMode = 0x4FB924;
constexpr std::uint32_t kDumpFailedMessage = 0x4FB927;

// A 32-bit number in decimal takes up to 11 characters with its sign, which leaves 32 - 11 - 1 =
// 20 for the two fixed parts of the name beside the terminator.
constexpr std::uint32_t kDumpNameBytes = 32;
constexpr std::uint32_t kDumpRadix = 10;
constexpr char kProbeMode[] = "rb";
constexpr std::uint32_t kSystemValueBytes = 4;

// A file of this name exists that this run has not written.
bool holds_foreign_file(std::uint32_t name, const std::set<std::string>& written) {
  // Names from this run are let through before the disk is touched, so a repeated dump can replace
  // its own file.
  if (written.count(read_guest_text(name)) != 0) return false;
  // The game's fopen takes its mode as a guest address, so the literal is copied there with its
  // terminator, 3 bytes in all.
  GuestFrame mode(sizeof kProbeMode);
  guest_copy_in(mode.address(), kProbeMode, sizeof kProbeMode);
  const std::uint32_t stream = game_call<GameFn::fopen>(name, mode.address());
  // A file that cannot be opened for reading counts as absent.
  if (stream == 0) return false;
  game_call<GameFn::fclose>(stream);
  return true;
}

}  // namespace

std::int32_t scanner_ship_at_point(std::uint32_t point) {
  const std::int32_t x = rds32(point + 12), y = rds32(point + 16);
  const ShipList ships(kShipListPointer.get());
  for (std::uint32_t i = 0; i < ships.count().get(); ++i) {
    const ShipRecord ship(ships.ship(i).get());
    const std::int32_t mark_x = ship.scanner_x().get(), mark_y = ship.scanner_y().get();
    // Both comparisons are strict: a mark at 100 answers 93 to 107. Where marks overlap, the ship
    // earlier in the list wins.
    if (mark_x - kMarkReach < x && x < mark_x + kMarkReach && mark_y - kMarkReach < y &&
        y < mark_y + kMarkReach)
      return static_cast<std::int32_t>(i);
  }
  return -1;
}

void space_selected_ship_cue() {
  // Needs a selected ship, as there is no test for 0 here; cue_distant_selection makes that test
  // before its call.
  const ShipRecord selected(ShipList(kShipListPointer.get()).selected().get());
  const std::uint8_t kind = selected.kind().get();
  // Stays -1 for a kind without a sound, or for kind 0 while its switch is off. The panels are
  // unlocked all the same.
  std::int32_t effect = -1;
  if (kind == kCuedOnRequestKind) {
    if (kSelectionCueSound.get() != 0) effect = kRequestedCue;
  } else {
    for (const KindCue& cue : kKindCues)
      if (cue.kind == kind) effect = cue.effect;
  }
  if (effect >= 0) game_call<GameFn::sound_play_effect>(effect, 0);
  kPanelLockHold.set(0);
  game_call<GameFn::space_unlock_panels>();
}

void space_draw_status_line(std::uint32_t text) {
  if (text == 0) return;
  // Saved before the font is chosen, so that the restore at the end gives the caller its own font
  // back.
  game_call<GameFn::save_text_state>();
  game_call<GameFn::select_font>(kStatusLineFont);
  game_call<GameFn::fill_screen_rect>(kStatusLineLeft, kStatusLineTop, kStatusLineRight,
                                      kStatusLineBottom, 0u);
  game_call<GameFn::draw_text>(kStatusLineLeft, kStatusLineTextY, text);
  game_call<GameFn::mark_rect_dirty>(kStatusLineLeft, kStatusLineTop, kStatusLineRight,
                                     kStatusLineBottom);
  game_call<GameFn::restore_text_state>();
}

void debug_dump_player_systems(std::int32_t profile) {
  // Lives as long as the program, so it knows the dumps of all earlier calls in this run.
  static std::set<std::string> written;
  GuestFrame name(kDumpNameBytes);
  GuestFrame number(kDumpNameBytes);
  game_call<GameFn::itoa>(profile, number.address(), kDumpRadix);
  game_call<GameFn::strcpy>(name.address(), kDumpNameStart);
  game_call<GameFn::strcat>(name.address(), number.address());
  game_call<GameFn::strcat>(name.address(), kDumpNameEnd);
  const ShipSystemSet set(kPlayerShipSystemsPointer.get());
  // Each system adds 4 bytes, so 10 systems make a file of 40. A failed write stops the loop and
  // returns false to replace_file.
  const auto write_values = [&set](std::uint32_t stream) {
    for (std::int32_t i = 0; i < set.count().get(); ++i)
      if (game_call<GameFn::fwrite>(set.system(static_cast<std::uint32_t>(i)).value2().address(),
                                    kSystemValueBytes, 1u, stream) != 1)
        return false;
    return true;
  };
  // A dump this run wrote before is replaced whole, never rewritten in place.
  if (holds_foreign_file(name.address(), written) ||
      replace_file(name.address(), kDumpOpenMode, write_values) != FileReplacement::done) {
    game_call<GameFn::debug_monitor_message_box>(kDumpFailedMessage);
    return;
  }
  // Recorded only after success: a failed attempt must not make a file of this name count as
  // written by this run.
  written.insert(read_guest_text(name.address()));
}
