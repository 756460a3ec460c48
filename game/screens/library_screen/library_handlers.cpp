// The handlers of the library screen's controls: the three buttons that
// leave the screen (the second takes the page record's place along), the
// list and page scroll buttons, the index rows, and the root's draw and
// per-pass handlers. At its first pass the screen speaks the status of the
// ship's library systems.
#include <cstdint>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/locations/location_screen_redraw.h"
#include "game/planets/world_locations.h"
#include "game/screens/entry_library.h"
#include "game/screens/interface_sounds.h"
#include "game/records/library_records.h"
#include "game/screens/library_screen/library_buttons.h"
#include "game/screens/library_screen/library_place_text.h"
#include "game/screens/library_screen/library_screen.h"
#include "game/space/scene/space_scene_records.h"
#include "game/starmap/database/world_database.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The dialog results of the three buttons that leave the screen.
constexpr std::int32_t kLeaveToHub = 1;
constexpr std::int32_t kLeaveWithPlace = 2;
constexpr std::int32_t kLeaveToSpace = 3;

// 1 while the per-pass handler runs: the status messages run dialog passes
// of their own, which send the per-pass event again.
constexpr GuestField<std::uint32_t> kLibraryPassBusy{0x6107B8};

// The names of the spoken status messages: the opening, then one for
// systems at full strength, one for any other status and one for none.
constexpr GuestField<std::uint32_t> kOpeningMessage{0x55A42C};
constexpr GuestField<std::uint32_t> kFullStatusMessage{0x55A430};
constexpr GuestField<std::uint32_t> kPartStatusMessage{0x55A434};
constexpr GuestField<std::uint32_t> kNoStatusMessage{0x55A438};
constexpr std::int32_t kFullStatus = 100;
constexpr std::int32_t kStatusMessagePause = 60;
constexpr std::uint32_t kMessageToItsEnd = 1;

// The screen's music track.
constexpr std::uint32_t kLibraryTrack = 0x4F6455;
constexpr std::uint8_t kLibraryTrackLoops = 1;
constexpr std::int32_t kLibraryTrackStart = 104256;
constexpr std::int32_t kLibraryTrackVolume = 0x3FFF;

constexpr std::uint32_t kServiceSound = 1;

LibraryState library() { return LibraryState(kLibraryState.get()); }

void redraw_library_screen() { UiControl(kLibraryRootControl.get()).add_flags(kControlRedraw); }

// The list after a scroll: its rows listed again, the scroll click heard and
// the whole screen drawn again.
std::int32_t scroll_list(const LibraryState& state) {
  // The callers set list_scroll first, since the refill lists the open folder's children from that
  // index on. It also drops the selection when the selected row is a child row, because those rows
  // change.
  game_call<GameFn::library_list_refill>(state.address());
  play_interface_sound(InterfaceSound::scroll);
  redraw_library_screen();
  return kEventRepeatPress;
}

// Passing the record that page_record already holds keeps library_page_draw from wrapping the text
// again, which would set page_scroll back to 0 and undo the scroll.
void redraw_page(const LibraryState& state) {
  game_call<GameFn::library_page_draw>(state.address(), state.page_record().get());
}

std::int32_t leave(std::int32_t result) {
  play_screen_sound(library().exit_sound().get());
  return result;
}

}  // namespace

std::int32_t library_on_exit_button_1(std::uint32_t, std::uint32_t, std::uint32_t) {
  return leave(kLeaveToHub);
}

std::int32_t library_on_exit_button_3(std::uint32_t, std::uint32_t, std::uint32_t) {
  return leave(kLeaveToSpace);
}

std::int32_t library_on_place_button(std::uint32_t, std::uint32_t, std::uint32_t) {
  const LibraryRecord page(library().page_record().get());
  play_screen_sound(library().exit_sound().get());
  // Only with this flag is the attachment read as a place text; without it the current location
  // and the pending mark stay as they are.
  if ((page.flags().get() & LibraryRecord::kHasPlace) != 0) {
    const auto numbers = read_place_text(page.attachment().get());
    for (std::uint32_t i = 0; i < kLibraryPlaceNumbers; ++i)
      kCurrentWorldLocation.place_word(i).set(static_cast<std::int16_t>(numbers[i]));
    kPlaceChangePending.set(1);
  }
  // The result is the same whether or not a place was stored; kPlaceChangePending is what records
  // that one was.
  return kLeaveWithPlace;
}

std::int32_t library_on_list_up(std::uint32_t, std::uint32_t, std::uint32_t) {
  const LibraryState state = library();
  // At the top the position stays, but the rows are still refilled and the click is still heard.
  if (state.list_scroll().get() > 0)
    state.list_scroll().set(static_cast<std::int16_t>(state.list_scroll().get() - 1));
  return scroll_list(state);
}

std::int32_t library_on_list_down(std::uint32_t, std::uint32_t, std::uint32_t) {
  const LibraryState state = library();
  // The limit is set when a folder is opened: with the folder in row 0 and 20 shown children it is
  // 1 + 20 - 15 = 6, so the list scrolls from 0 to 6.
  if (state.list_scroll().get() < state.largest_list_scroll().get())
    state.list_scroll().set(static_cast<std::int16_t>(state.list_scroll().get() + 1));
  return scroll_list(state);
}

std::int32_t library_on_page_up(std::uint32_t, std::uint32_t, std::uint32_t) {
  const LibraryState state = library();
  play_interface_sound(InterfaceSound::scroll);
  if (library_page_scrolls_up(state)) {
    // The position changes before the page is drawn and the buttons are set, since both read
    // page_scroll. A step from 1 to 0 thus disables the up button at once.
    state.page_scroll().set(static_cast<std::int16_t>(state.page_scroll().get() - 1));
    redraw_page(state);
    set_library_button(kLibraryPageUpButton, library_page_scrolls_up(state));
    set_library_button(kLibraryPageDownButton, true);
  } else {
    set_library_button(kLibraryPageUpButton, false);
  }
  return kEventRepeatPress;
}

std::int32_t library_on_page_down(std::uint32_t, std::uint32_t, std::uint32_t) {
  const LibraryState state = library();
  play_interface_sound(InterfaceSound::scroll);
  // With 20 body lines and 16 to a page the test holds up to position 4, so the last step reaches
  // 5; a body of 10 lines gives 0 <= -6 and does not move.
  if (library_page_scrolls_down(state)) {
    state.page_scroll().set(static_cast<std::int16_t>(state.page_scroll().get() + 1));
    redraw_page(state);
    // Tested after the drawing, which sets body_lines_per_page anew.
    set_library_button(kLibraryPageDownButton, library_page_scrolls_down(state));
    set_library_button(kLibraryPageUpButton, true);
  } else {
    set_library_button(kLibraryPageDownButton, false);
  }
  return kEventRepeatPress;
}

std::int32_t library_on_row_click(std::uint32_t control_address, std::uint32_t entry,
                                  std::uint32_t) {
  const LibraryState state = library();
  const UiControl control(control_address);
  play_screen_sound(state.row_sound().get());
  const std::int32_t x0 = control.left().get(), y0 = control.top().get();
  const std::int32_t x1 = control.right().get(), y1 = control.bottom().get();
  // The first picture is the plain bar, the one library_row_draw_bar uses for a row that is not
  // highlighted. It is drawn centred on the control before the selection changes.
  game_call<GameFn::draw_picture_clipped>(x0 + (x1 - x0) / 2, y0 + (y1 - y0) / 2,
                                          rd32(state.pictures().get()));
  game_call<GameFn::mark_rect_dirty>(x0, y0, x1, y1);
  // The row number comes from the handler entry's caller value, so one handler can serve several
  // rows. An unused row selects nothing, yet the screen is still drawn again.
  game_call<GameFn::library_row_select>(state.address(), UiHandler(entry).caller_value().get());
  redraw_library_screen();
  return kEventConsumed;
}

std::int32_t library_on_draw(std::uint32_t, std::uint32_t, std::uint32_t) {
  const LibraryState state = library();
  game_call<GameFn::library_list_draw>(state.address());
  // Zero means there is no page to draw. Selecting a record without a title leaves page_record
  // alone, so the earlier page is drawn again here.
  if (state.page_record().get() != 0) redraw_page(state);
  mark_whole_frame_dirty();
  return kEventPassesOn;
}

std::int32_t library_on_pass(std::uint32_t, std::uint32_t, std::uint32_t) {
  if (kLibraryPassBusy.get() != 0) return kEventPassesOn;
  // Cleared only after the last call below, with no return in between; left set, it would make
  // later passes stop at the test above.
  kLibraryPassBusy.set(1);
  game_call<GameFn::library_play_status_messages>(kLibraryState.get());
  game_call<GameFn::service_sound_and_ui>(kServiceSound);
  if (const std::uint32_t systems = kPlayerShipSystemsPointer.get(); systems != 0)
    game_call<GameFn::ship_systems_step>(systems);
  kLibraryPassBusy.set(0);
  return kEventPassesOn;
}

void library_play_status_messages(std::uint32_t address) {
  const LibraryState state(address);
  if (state.messages_played().get() != 0) return;
  // Marked before the first message, not after the last, so a nested call returns at once. The
  // same mark keeps the music below from being started again.
  state.messages_played().set(1);
  const std::int32_t status = state.status_percentage().get();
  // A status of 0 skips the opening message but not the pause.
  if (status != 0) game_call<GameFn::play_sound_and_wait>(kOpeningMessage.get(), kMessageToItsEnd);
  game_call<GameFn::wait_ticks>(kStatusMessagePause);
  // Only exactly 100 counts as full: 99 and 1 both get the part message, and 0 gets its own.
  const GuestField<std::uint32_t> message = status == kFullStatus ? kFullStatusMessage
                                            : status == 0         ? kNoStatusMessage
                                                                  : kPartStatusMessage;
  game_call<GameFn::play_sound_and_wait>(message.get(), kMessageToItsEnd);
  game_call<GameFn::music_play>(kLibraryTrack, std::uint32_t{kLibraryTrackLoops},
                                kLibraryTrackStart, kLibraryTrackVolume);
}
