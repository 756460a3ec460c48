/*
 * Moves objects along by the game clock. Each update walks the list at kObjectMoves, resolves the
 * object of each move it reaches, and writes either interpolated values or, once the time is over,
 * the end values. Finishing a move changes the list, so it also ends that update.
 */
#include "game/location_objects/object_moves.h"

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/shell/fatal_end.h"
#include "game/shell/node_pool.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/x87_convert.h"

namespace {

// The order matches the start and end values of ObjectMove and kMovedValueMessages, so one index
// serves them all.
constexpr std::uint32_t kMovedFields[ObjectMove::kValues] = {kObjectPlaceX, kObjectPlaceY,
                                                              kObjectPlace36};
constexpr std::uint32_t kMovedValueExitCode = 1;

[[noreturn]] void end_move_update(std::uint32_t message) {
  call_fatal_error(GameFn::object_moves_update, kMovedValueExitCode, message);
}

void finish_move(const ObjectMove move, std::uint32_t object) {
  for (std::uint32_t value = 0; value < ObjectMove::kValues; ++value)
    wr32(object + kMovedFields[value], static_cast<std::uint32_t>(move.end(value).get()));
  wr32(kObjectMoves, game_call<GameFn::list_remove>(rd32(kObjectMoves), move.address()));
  game_call<GameFn::mem_release>(move.address());
}

// The x87's interpolation: the fraction divided in extended precision and
// stored as a double, each product likewise, truncated toward zero; the
// additions wrap in 32 bits. The values are written before they are tested.
void advance_move(const ObjectMove move, std::uint32_t object, std::int32_t elapsed) {
  const auto fraction = static_cast<double>(static_cast<long double>(elapsed) /
                                            static_cast<long double>(move.duration().get()));
  // From 10 to 20 with 1 of 4 ticks gone, 2.5 is cut to 2 and gives 12; from 20 to 10, -2.5
  // becomes -2 and gives 18.
  for (std::uint32_t value = 0; value < ObjectMove::kValues; ++value) {
    const std::uint32_t start = static_cast<std::uint32_t>(move.start(value).get());
    const auto delta =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(move.end(value).get()) - start);
    const auto product = static_cast<double>(static_cast<long double>(delta) * fraction);
    wr32(object + kMovedFields[value],
         static_cast<std::uint32_t>(x87_truncate<std::int32_t>(product)) + start);
  }
  for (std::uint32_t value = 0; value < ObjectMove::kValues; ++value) {
    const std::int32_t moved = rds32(object + kMovedFields[value]);
    if (moved < 0 || moved > kLastMovedValue) end_move_update(kMovedValueMessages[value]);
  }
}

}  // namespace

void object_moves_update() {
  if (rd32(kObjectMoves) == 0) return;
  for (std::int32_t i = 0;; ++i) {
    const std::uint32_t node = game_call<GameFn::list_nth>(rd32(kObjectMoves), i);
    if (node == 0) return;
    const ObjectMove move(rd32(node + kListNodeData));
    const std::uint32_t object =
        game_call<GameFn::object_resolve>(static_cast<std::uint32_t>(move.object().get()));
    if (object == 0) end_move_update(kMoveObjectLostMessage);
    // The unsigned difference survives a clock wrap: start 0xFFFFFFF0 and clock 0x10 give 32.
    const auto elapsed = static_cast<std::int32_t>(game_clock() - move.start_time().get());
    if (elapsed >= move.duration().get()) {
      finish_move(move, object);
      // Removal shifts the indexes behind this move, so the walk stops. With three moves and the
      // second one over, the third waits for the next update.
      return;
    }
    advance_move(move, object, elapsed);
    rt_poll_if_requested();
  }
}
