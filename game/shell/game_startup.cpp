#include "game/shell/game_startup.h"

#include "game/binding/game_function.h"
#include "game/crt/stream_records.h"
#include "game/records/space_screen_globals.h"
#include "game/screen/frame_globals.h"
#include "game/shell/assertion_end.h"
#include "game/shell/fatal_end.h"
#include "game/shell/loading_animation.h"
#include "runtime/machine/game_fatal_error.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"

namespace {

// Texts of the game's data.
constexpr std::uint32_t kCdCheckFormat = 0x4F08C5;
constexpr std::uint32_t kCdMissingMessage = 0x4F08D1;
constexpr std::uint32_t kVideoConfigurationName = 0x4F091A;
constexpr std::uint32_t kNoVideoConfigurationMessage = 0x4F091D;
constexpr std::uint32_t kTimerFailedText = 0x4F0939;
constexpr std::uint32_t kNoTimerMessage = 0x4F0957;
constexpr std::uint32_t kNoVideoMessage = 0x4F0974;
constexpr std::uint32_t kNoMouseMessage = 0x4F09A8;
constexpr std::uint32_t kResourceFile = 0x4F09D8;
constexpr AssertionFailure kNoMode9Screen{0x4F0A42, 0x4F0A25, 0x4F0A58, 0x4F0A46, 422, 0x4F0A7C};
constexpr AssertionFailure kNoMode7Screen{0x4F0AB7, 0x4F0A99, 0x4F0ACD, 0x4F0ABB, 427, 0x4F0AF1};
constexpr AssertionFailure kNoShipSystems{0x4F0B44, 0x4F0B0F, 0x4F0B5A, 0x4F0B48, 432, 0x4F0B7E};

// Exit codes: a device or driver that failed, and a record not made.
constexpr std::uint32_t kDeviceFailed = 1;
constexpr std::uint32_t kRecordNotMade = 0;

constexpr std::uint32_t kLoadVideoConfiguration = 1;
// Four times the BIOS rate: the game clock's 72.8 interrupts a second.
constexpr std::uint32_t kGameTimerDivisor = 0x4000;
constexpr std::uint32_t kBlitKeyColour = 13;
constexpr std::uint32_t kIndexedResourceHolder = 0x6101C0;
constexpr std::uint32_t kPlayersShip = 0;
constexpr std::uint32_t kStartSystemProfile = 4;

bool negative(std::uint32_t result) { return static_cast<std::int32_t>(result) < 0; }

[[noreturn]] void fail_startup(std::uint32_t exit_code, std::uint32_t message) {
  call_fatal_error(GameFn::game_startup, exit_code, message);
}

// Without the game's CD the program ends with a message on the standard
// error stream; nothing but the debug monitor has started yet.
void check_cd(const StartupLocals& locals) {
  if (cd_path_exists(locals, kCdCheckFormat)) return;
  rt_game_fatal_error(kCdMissingMessage, false);
  game_call<GameFn::fprintf>(kStandardErrorStream, kCdMissingMessage);
  game_call<GameFn::debug_monitor_shutdown>();
  game_call<GameFn::exit>(0u);
  rt_fail_noreturn_returned(guest_address_of(GameFn::game_startup));
}

// The mouse moves over the whole frame; with the mouse switch 0 the
// vertical range is twice the frame's height.
void set_mouse_ranges() {
  const std::int32_t width = rd16(kScreenPitch);
  const std::uint16_t height = rd16(kScreenHeight);
  game_call<GameFn::mouse_set_x_range>(0, width - 1);
  game_call<GameFn::hide_mouse_cursor>();
  const auto bottom =
      static_cast<std::int16_t>(rd32(kMouseSwitch) != 0 ? height - 1 : 2 * height - 1);
  game_call<GameFn::mouse_set_y_range>(0, std::int32_t{bottom});
}

void start_devices() {
  if (rd8(kVideoConfigurationSwitch) != 0 &&
      game_call<GameFn::video_config_load>(kVideoConfigurationName, kLoadVideoConfiguration) == 0)
    fail_startup(kDeviceFailed, kNoVideoConfigurationMessage);
  game_call<GameFn::install_keyboard>();
  if (negative(game_call<GameFn::install_timer>())) {
    game_call<GameFn::puts>(kTimerFailedText);
    fail_startup(kDeviceFailed, kNoTimerMessage);
  }
  if (negative(game_call<GameFn::video_startup>())) fail_startup(kDeviceFailed, kNoVideoMessage);
  if (negative(game_call<GameFn::init_mouse>())) fail_startup(kDeviceFailed, kNoMouseMessage);
  game_call<GameFn::set_timer_rate>(kGameTimerDivisor);
  set_mouse_ranges();
}

// Keeps a record that a space subsystem made; one that was not made ends the
// game.
void keep_record(GuestField<std::uint32_t> pointer, std::uint32_t record,
                 const AssertionFailure& failure) {
  pointer.set(record);
  if (record == 0) fail_assertion(GameFn::game_startup, kRecordNotMade, failure);
}

void start_game_subsystems() {
  game_call<GameFn::cursor_startup>();
  game_call<GameFn::load_fonts>();
  game_call<GameFn::sprite_names_load>();
  game_call<GameFn::movie_catalogue_load>();
  game_call<GameFn::set_blit_key_colour>(kBlitKeyColour);
  game_call<GameFn::world_startup>();
  game_call<GameFn::load_text_table>();
  game_call<GameFn::load_indexed_resource>(kIndexedResourceHolder);
  keep_record(kMode9ScreenPointer, game_call<GameFn::space_mode9_startup>(), kNoMode9Screen);
  keep_record(kMode7ScreenPointer, game_call<GameFn::space_mode7_startup>(), kNoMode7Screen);
  keep_record(kPlayerShipSystemsPointer, game_call<GameFn::ship_systems_startup>(kPlayersShip),
              kNoShipSystems);
  game_call<GameFn::ship_select_system_profile>(kStartSystemProfile);
  game_call<GameFn::objects_startup>();
  game_call<GameFn::events_load_initial>();
  game_call<GameFn::mode0_sounds_load>();
}

}  // namespace

void game_startup() {
  GuestFrame frame(StartupLocals::kBytes);
  const StartupLocals locals(frame.address());
  game_call<GameFn::debug_monitor_init>();
  game_call<GameFn::read_config_file>();
  check_cd(locals);
  start_devices();
  game_call<GameFn::add_resource_file>(kResourceFile);
  // The animation runs while the archive opens (the dialog pass is the
  // archive's callback for each member) and the sound starts.
  LoadingAnimation animation(locals);
  animation.begin();
  game_call<GameFn::open_resource_archive>(guest_address_of(GameFn::run_ui_pass_and_flush));
  game_call<GameFn::sound_init>();
  animation.finish();
  start_game_subsystems();
  game_call<GameFn::show_mouse_cursor>();
  game_call<GameFn::install_critical_error_handler>();
}
