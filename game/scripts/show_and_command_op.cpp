/*
 * Carries out one script instruction in a fixed order: movie, sound, then packed command. A field
 * of -1 skips its own step and leaves the others to run. The command word is split into a number
 * and an argument, and run_script_command turns these into a game call or a flag. The stop check
 * comes last, so an instruction with its stop flag set still does its work first.
 */
#include "game/scripts/show_and_command_op.h"

#include "game/binding/game_function.h"
#include "game/locations/location_screen_redraw.h"
#include "game/locations/text_list_window.h"
#include "game/scripts/script_op_lines.h"
#include "game/shell/message_end.h"
#include "game/shell/own_debug_line.h"
#include "game/space/scene/space_scene_records.h"
#include "game/records/location_record.h"
#include "game/records/movies_option.h"
#include "game/starmap/database/world_database.h"

namespace {

constexpr std::string_view kHandler = "show and command";

constexpr std::int16_t kNoneGiven = -1;
// The colour the screen is cleared to while a change of location is pending.
constexpr std::uint8_t kPendingClearColour = 128;

// Command 7: the player's system set, all of its categories, levelled.
constexpr std::uint32_t kPlayerSystems = 0;
constexpr std::uint32_t kLevelMode = 1;

enum class Command : std::int32_t {
  set_travel_flag = 1,
  mark_place = 2,
  wait_seconds = 3,
  restart_periodic_events = 4,
  reset_player_systems = 7,
  load_library_entry = 8,
  set_library_entry = 9,
  clear_library_entry = 10,
};

// The location is read only after the movie call. With a rebuild pending on a location that has a
// screen, the screen is just cleared; otherwise the whole frame is marked dirty.
void play_movie(std::int16_t movie) {
  game_call<GameFn::movie_play_by_number>(std::int32_t{movie});
  const std::uint32_t location = current_location();
  const std::int32_t number = rds32(location + kLocationNumber);
  game_call<GameFn::apply_palette>();
  if (location_has_screen(number) && rd8(location + kLocationRebuildPending) != 0) {
    game_call<GameFn::clear_screen>(kPendingClearColour);
  } else {
    mark_whole_frame_dirty();
  }
}

[[noreturn]] void end_on_invalid_command(std::int32_t command) {
  fail_with_message(GameFn::script_op_show_and_command, "Invalid script command", "%s: %d\n",
                    static_cast<std::uint32_t>(command));
}

// Commands 1, 4 and 7 ignore the argument.
void run_script_command(std::int32_t command, std::int32_t argument) {
  switch (static_cast<Command>(command)) {
    case Command::set_travel_flag:
      kNewDepartureMovie.set(1);
      return;
    case Command::mark_place:
      game_call<GameFn::world_mark_place>(argument);
      return;
    case Command::wait_seconds:
      game_call<GameFn::ui_wait_seconds>(argument);
      return;
    case Command::restart_periodic_events:
      game_call<GameFn::events_restart_periodic>();
      return;
    case Command::reset_player_systems:
      game_call<GameFn::ship_set_system_levels>(kPlayerSystems, kAllSystemCategories, kLevelMode);
      game_call<GameFn::ship_reset_player_systems>();
      return;
    case Command::load_library_entry:
      game_call<GameFn::library_entry_load_by_id>(kLibraryState.get(), argument);
      return;
    case Command::set_library_entry:
      game_call<GameFn::library_entry_set_by_id>(kLibraryState.get(), argument);
      return;
    case Command::clear_library_entry:
      game_call<GameFn::library_entry_clear_by_id>(kLibraryState.get(), argument);
      return;
  }
  // Each case above returns, so only a number without a case gets here: 0, 5, 6, a negative one or
  // one above 10.
  end_on_invalid_command(command);
}

}  // namespace

std::uint32_t script_op_show_and_command(std::uint32_t, std::uint32_t instruction) {
  const ShowAndCommandInstruction op(instruction);
  print_handler_line(kHandler, instruction);
  // A movies option of 0 skips the movie alone; the sound and the command still run.
  if (const std::int16_t movie = op.movie().get();
      movie != kNoneGiven && kMoviesOption.get() != 0)
    play_movie(movie);
  if (const std::int16_t sound = op.sound().get(); sound != kNoneGiven)
    game_call<GameFn::sound_play_blocking>(std::int32_t{sound});
  if (const std::int16_t packed = op.packed_command().get(); packed != kNoneGiven) {
    // A word of 2015 gives command 2 with argument 15. Division truncates toward zero, so -2 gives
    // command 0 with argument -2, which ends the game as invalid.
    const std::int32_t command = packed / kCommandScale;
    const std::int32_t argument = packed % kCommandScale;
    debug_line_of_own_format("script command %d, argument %d\n", command, argument);
    run_script_command(command, argument);
  }
  return handler_stop_check(kHandler, instruction);
}
