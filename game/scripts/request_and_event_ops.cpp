/*
 * Carries out script instructions that write the location's request words, switch timed events,
 * play a movie or just print. A handler lays a typed view over the instruction's address, prints
 * its line, acts, and ends with the stop check, whose answer goes back to script_run; anything but
 * 0 ends that instruction list. Note 3 is the exception and skips the check.
 */
#include "game/scripts/request_and_event_ops.h"

#include "game/binding/game_function.h"
#include "game/locations/location_screen_redraw.h"
#include "game/records/event_records.h"
#include "game/records/script_context.h"
#include "game/scripts/script_op_lines.h"
#include "game/shell/own_debug_line.h"
#include "game/records/location_record.h"

namespace {

// These two values of the signed 16-bit field are commands, so neither can be stored as a request
// number by this opcode.
constexpr std::int16_t kKeepRequest = -1;
constexpr std::int16_t kCancelRequest = 0;
// The request words of the location record, as the game-mode screens read
// them: the request, its parameter and its state (0: new, -1: none).
constexpr std::uint32_t kRequestNumber = kLocationDestination;
constexpr std::uint32_t kRequestParameter = kLocationDestinationScene;
constexpr std::uint32_t kRequestState = kLocationDestinationVariant;
constexpr std::uint32_t kNoRequest = 0xFFFFFFFF;
constexpr std::uint32_t kNewRequest = 0;

constexpr std::int32_t kMoviePlays = 0;
constexpr std::int32_t kMovieNoted = 1;

// A note's line, then the stop check.
std::uint32_t print_note(std::string_view handler, std::uint32_t instruction) {
  print_handler_line(handler, instruction);
  return handler_stop_check(handler, instruction);
}

}  // namespace

std::uint32_t script_op_set_location_request(std::uint32_t, std::uint32_t instruction) {
  constexpr std::string_view kHandler = "location request";
  const LocationRequestInstruction op(instruction);
  print_handler_line(kHandler, instruction);
  const std::int16_t request = op.request().get();
  const std::uint32_t location = current_location();
  if (request == kCancelRequest) {
    // Cancelling overwrites all three words with -1, so no old parameter or state outlives the
    // request.
    for (const std::uint32_t word : {kRequestParameter, kRequestNumber, kRequestState})
      wr32(location + word, kNoRequest);
  } else if (request != kKeepRequest) {
    // The 16-bit values are widened with their sign before the unsigned store: a parameter of -2
    // (0xFFFE) is written as 0xFFFFFFFE, not 0x0000FFFE.
    wr32(location + kRequestNumber, static_cast<std::uint32_t>(std::int32_t{request}));
    wr32(location + kRequestParameter,
         static_cast<std::uint32_t>(std::int32_t{op.parameter().get()}));
    // Written even when the number is the same as before, so a repeated request counts as new
    // again.
    wr32(location + kRequestState, kNewRequest);
  }
  return handler_stop_check(kHandler, instruction);
}

std::uint32_t script_op_event_switch(std::uint32_t, std::uint32_t instruction) {
  constexpr std::string_view kHandler = "event switch";
  const EventSwitchInstruction op(instruction);
  print_handler_line(kHandler, instruction);
  const std::uint32_t found = game_call<GameFn::event_find>(op.event().get());
  if (found == 0) {
    debug_line_of_own_format("event switch: no event %d\n", op.event().get());
  } else {
    const EventRecord event(found);
    if (op.on().get() != 0) {
      event.active().set(1);
      // Switching on an event that is already active restarts its period too; switching off leaves
      // the period alone.
      event.restart_period();
    } else {
      event.active().set(0);
    }
    // Set for both directions, even if the active value was already the one asked for.
    event.changed().set(1);
  }
  return handler_stop_check(kHandler, instruction);
}

std::uint32_t script_op_play_movie(std::uint32_t, std::uint32_t instruction) {
  constexpr std::string_view kHandler = "play movie";
  const PlayMovieInstruction op(instruction);
  print_handler_line(kHandler, instruction);
  const std::int32_t mode = op.mode().get();
  if (mode == kMoviePlays) {
    game_call<GameFn::movie_play_by_number>(op.movie().get());
    game_call<GameFn::apply_palette>();
    // The whole frame is marked after the movie and palette calls but ahead of the flush, so the
    // mark is in place when the flush runs.
    mark_whole_frame_dirty();
    game_call_named_entry<GameFn::N_hr_flush>();
  } else if (mode == kMovieNoted) {
    debug_line_of_own_format("play movie: mode 1, movie %d\n", op.movie().get());
  }
  return handler_stop_check(kHandler, instruction);
}

std::uint32_t script_op_note_1(std::uint32_t, std::uint32_t instruction) {
  return print_note("note 1", instruction);
}

std::uint32_t script_op_note_2(std::uint32_t, std::uint32_t instruction) {
  return print_note("note 2", instruction);
}

// Answers 0 in all cases, so this note cannot end the instruction list by itself.
std::uint32_t script_op_note_3(std::uint32_t context, std::uint32_t instruction) {
  print_handler_line("note 3", instruction);
  debug_line_of_own_format("note 3: object %d\n", context_object_id(context));
  return 0;
}
