#include "game/space/combat/subscreen_requests.h"

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/scripts/dialogue_message_ops.h"
#include "game/shell/main_loop.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/sound/space_sound_channels.h"
#include "game/records/location_record.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"

namespace {

constexpr std::uint8_t kNoSubscreenRequest = 255;
constexpr std::int16_t kNoRequestArgument = -1;
// The codes 7 to 16 name a body each through the table of guest code
// addresses in the game's code image, entry code - 7.
constexpr std::uint8_t kFirstBodyCode = 7;
constexpr std::uint8_t kBodyCodes = 10;
constexpr std::uint32_t kSubscreenBodyTable = 0x476F64;
constexpr std::uint8_t kScreenRequest = 7;
constexpr std::uint8_t kLeaveSpaceRequest = 13;

// The bodies, by their guest addresses.
constexpr std::uint32_t kRunScreenBody = 0x476D27;
constexpr std::uint32_t kLeaveSpaceBody = 0x476DE6;
constexpr std::uint32_t kAlarmBody = 0x476E4B;
constexpr std::uint32_t kClearRequestBody = 0x476E60;
constexpr std::uint32_t kUnlockWithWordBody = 0x476E6A;
constexpr std::uint32_t kUnlockBody = 0x476E94;
constexpr std::uint32_t kPendingBody = 0x476EB1;
constexpr std::uint32_t kLockBody = 0x476EB6;
constexpr std::uint32_t kDestroyAllBody = 0x476EDD;
constexpr std::uint32_t kSecondClearBody = 0x476F5C;

// The screen of game modes 2 to 4 with the request's object.
constexpr std::uint32_t kScreenForRequest = 1;
// A location of this game mode numbered 0 or 95 ends the space mode.
constexpr std::int32_t kLeftLocationMode = 254;
constexpr std::int32_t kModeHighPartShift = 256;
constexpr std::int32_t kAlarmEffect = 90;
constexpr std::uint8_t kAlarmTakesOver = 1;
// `fade_sound_and_palette` flags: the palette only.
constexpr std::uint32_t kPaletteOnly = 2;
// The first ship goes 15 s from now, each further one 5 s earlier.
constexpr std::int32_t kFirstDestructionDelay = 4365;
constexpr std::int32_t kDestructionStagger = 1455;

std::uint8_t request_code() { return static_cast<std::uint8_t>(kScriptRequestCode.get()); }

void leave_space(std::int32_t next_mode) {
  SpaceFrameState::leave.set(1);
  kSpaceNextMode.set(next_mode);
}

// The panel routines change nothing while the hold byte is set: the bodies
// release it around their own call and leave it set.
template <GameFn PanelRoutine>
void call_past_panel_hold() {
  kPanelLockHold.set(0);
  game_call<PanelRoutine>();
  kPanelLockHold.set(1);
}

void leave_space_from_left_location() {
  const std::uint32_t location = current_location();
  if (location == 0) return;
  if (rds32(location + kLocationScene) != kLeftLocationMode ||
      location_has_screen(rds32(location + kLocationNumber)))
    return;
  call_past_panel_hold<GameFn::space_unlock_panels>();
  leave_space(rds32(location + kLocationArrivalVariant) * kModeHighPartShift + kLeftLocationMode);
}

void set_no_request() {
  kScriptRequestCode.set(static_cast<std::int8_t>(kNoSubscreenRequest));
  kScriptRequestObject.set(-1);
  kScriptRequestFirstWord.set(kNoRequestArgument);
  kScriptRequestSecondWord.set(kNoRequestArgument);
}

void leave_space_by_request() {
  call_past_panel_hold<GameFn::space_unlock_panels>();
  set_no_request();
  leave_space(0);
  game_call<GameFn::fade_sound_and_palette>(kFadeOut, kPaletteOnly);
  game_call<GameFn::clear_screen>(0u);
  kPanelLockHold.set(1);
}

// 1 when the screen ran; a request of code 13 that it leaves ends the space
// mode at once, any other is served by the next call.
std::uint8_t run_screen_for_request() {
  if (player_ship_destroyed()) return 0;
  for (;;) {
    game_call<GameFn::mode2_4_screen_run>(kScreenForRequest, kScriptRequestObject.get());
    leave_space_from_left_location();
    if (request_code() != kScreenRequest || SpaceFrameState::leave.get() != 0) break;
    rt_poll_if_requested();
  }
  game_call<GameFn::space_screen_fade_reset>();
  if (request_code() == kLeaveSpaceRequest) leave_space_by_request();
  return 1;
}

void unlock_and_clear() {
  call_past_panel_hold<GameFn::space_unlock_panels>();
  game_call<GameFn::subscreen_request_clear>();
}

void lock_and_clear() {
  call_past_panel_hold<GameFn::space_lock_panels>();
  kSpacePanelsLocked.set(1);
  game_call<GameFn::subscreen_request_clear>();
}

// Ship 0 goes in 15 s, ship 1 in 10 s, ship 2 in 5 s, ship 3 at once and
// later ships at times already past; a ship already due keeps its time.
void stagger_destruction_of_all_ships() {
  unlock_and_clear();
  const std::uint32_t list = kShipListPointer.get();
  if (list == 0) return;
  const ShipList ships(list);
  const std::int32_t now = static_cast<std::int32_t>(game_clock());
  for (std::uint32_t i = 0; i < ships.ships_to_walk(); ++i) {
    const std::uint32_t ship = ships.ship(i).get();
    if (ship == 0) continue;
    const GuestField<std::int32_t> due = ShipRecord(ship).event_time();
    if (due.get() != 0) continue;
    due.set(now + kFirstDestructionDelay - kDestructionStagger * static_cast<std::int32_t>(i));
  }
}

}  // namespace

std::uint8_t space_run_subscreen_request() {
  std::uint8_t result = 0;
  leave_space_from_left_location();
  const std::uint8_t code = request_code();
  if (code == kNoSubscreenRequest) return result;
  const auto body = static_cast<std::uint8_t>(code - kFirstBodyCode);
  if (body >= kBodyCodes) {
    rt_poll_if_requested();
    game_call<GameFn::subscreen_request_clear>();
    return result;
  }
  guest_switch(
      rd32(kSubscreenBodyTable + 4u * body),
      guest_case(kRunScreenBody, [&result] { result = run_screen_for_request(); }),
      guest_case(kLeaveSpaceBody, [] { leave_space_by_request(); }),
      guest_case(kAlarmBody,
                 [] { game_call<GameFn::sound_play_effect>(kAlarmEffect, kAlarmTakesOver); }),
      guest_case(kClearRequestBody, [] { game_call<GameFn::subscreen_request_clear>(); }),
      guest_case(kUnlockWithWordBody,
                 [] {
                   // The word is overwritten by the clear at once; kept as
                   // the game's code does it.
                   call_past_panel_hold<GameFn::space_unlock_panels>();
                   kSpaceSceneToStart.set(kScriptRequestFirstWord.get());
                   game_call<GameFn::subscreen_request_clear>();
                 }),
      guest_case(kUnlockBody, [] { unlock_and_clear(); }), guest_case(kPendingBody, [] {}),
      guest_case(kLockBody, [] { lock_and_clear(); }),
      guest_case(kDestroyAllBody, [] { stagger_destruction_of_all_ships(); }),
      guest_case(kSecondClearBody, [] { game_call<GameFn::subscreen_request_clear>(); }));
  return result;
}

void subscreen_request_clear() {
  set_no_request();
  kSpaceSceneToStart.set(-1);
}
