#include "game/locations/cursor_stack.h"

#include "game/binding/game_function.h"
#include "game/records/cursor_shape_state.h"
#include "game/records/game_clock.h"
#include "game/shell/fatal_end.h"
#include "runtime/machine/guest_memory.h"

namespace {

using State = CursorShapeState;

constexpr std::uint32_t kStackFullMessage = 0x4F468B;
constexpr std::uint32_t kStackFullExitCode = 1;

enum BusyMode : std::uint8_t { kBusyOff = 0, kBusyArm = 1, kBusyStep = 2 };

// The clock wraps; so does the deadline.
std::int32_t next_deadline(std::uint32_t clock) {
  return static_cast<std::int32_t>(clock + kBusyStepInterval);
}

void push_cursor() {
  const std::int32_t depth = State::stack_depth.get();
  if (depth >= State::kStackLevels) {
    call_fatal_error(GameFn::push_pop_cursor, kStackFullExitCode, kStackFullMessage);
  }
  const auto level = static_cast<std::uint32_t>(depth);
  State::saved_deadline(level).set(State::busy_deadline.get());
  State::busy_deadline.set(0);
  State::stack_depth.set(depth + 1);
  game_call<GameFn::get_cursor_shape>(State::stack_shape(level).address());
  if (State::startup_shape.image().get() != 0) {
    game_call<GameFn::set_cursor_shape>(State::startup_shape.address());
  }
}

// A level whose image was freed meanwhile (a replaced sprite cursor) has no
// image any more and leaves the cursor as it is. Its busy deadline comes
// back only while the busy cursor is shown.
void pop_cursor() {
  const std::int32_t depth = State::stack_depth.get();
  if (depth <= 0) return;
  const auto level = static_cast<std::uint32_t>(depth - 1);
  State::stack_depth.set(depth - 1);
  const CursorShape shape = State::stack_shape(level);
  if (shape.image().get() != 0) game_call<GameFn::set_cursor_shape>(shape.address());
  State::busy_deadline.set(State::busy_shown.get() != 0 ? State::saved_deadline(level).get() : 0);
}

void step_busy_cursor(std::uint32_t clock) {
  if (State::busy_shown.get() == 0) {
    game_call<GameFn::get_cursor_shape>(State::busy_saved_shape.address());
    State::busy_shown.set(1);
  }
  State::busy_deadline.set(next_deadline(clock));
  const std::uint32_t frame = (State::busy_frame.get() + 1) % State::kBusyShapes;
  State::busy_frame.set(frame);
  game_call<GameFn::set_cursor_shape>(State::busy_shape(frame).address());
}

// The shape under the busy cursor may have lost its image like a stack level;
// then the cursor stays as it is.
void take_busy_cursor_away() {
  if (State::busy_shown.get() != 0) {
    if (State::busy_saved_shape.image().get() != 0) {
      game_call<GameFn::set_cursor_shape>(State::busy_saved_shape.address());
    }
    State::busy_shown.set(0);
  }
  State::busy_deadline.set(0);
}

}  // namespace

std::int32_t push_pop_cursor(std::int32_t n) {
  if (n > 0) {
    push_cursor();
  } else if (n == 0) {
    pop_cursor();
  }
  return State::stack_depth.get();
}

void set_busy_cursor(std::uint32_t mode) {
  switch (static_cast<std::uint8_t>(mode)) {
    case kBusyStep: {
      // Runs on every pass of the sound service: while the busy cursor is
      // not armed this is the whole cost.
      const std::int32_t deadline = State::busy_deadline.get();
      if (deadline == 0) return;
      const std::uint32_t clock = rd32(kGameClock);
      if (deadline >= static_cast<std::int32_t>(clock)) return;
      if (game_call<GameFn::mouse_cursor_visible>() == 0) return;
      step_busy_cursor(clock);
      return;
    }
    case kBusyArm:
      if (State::busy_deadline.get() == 0) {
        State::busy_deadline.set(next_deadline(rd32(kGameClock)));
      }
      return;
    case kBusyOff: take_busy_cursor_away(); return;
    default: return;
  }
}
