/*
 * Swaps blocks of nine model parts in and out of view, one block per stage. Setup hides the whole
 * range and then reveals the first block; a step hides the block it leaves, reveals its neighbour
 * and stores the new stage in the ship. Steps are gated by the ship's fade level and by a clock
 * time in its record.
 */
#include "game/space/destruction/part_group_stages.h"

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/sprites/picture_slots.h"
#include "runtime/machine/interrupts.h"

namespace {

constexpr std::int32_t kFirstGroupPart = 12;
constexpr std::int32_t kGroupParts = 9;
constexpr std::int32_t kLastStage = 6;
// Inclusive bound, 12 + 9 * 7 - 1 = 74, so loops over the range compare with <=.
constexpr std::int32_t kLastGroupPart = kFirstGroupPart + kGroupParts * (kLastStage + 1) - 1;

constexpr std::uint32_t kChangeByte = 3;
constexpr std::uint8_t kChangeInProgress = 0x10;
constexpr std::int32_t kStageShot = 12;
// The next step's time as the game stores it: far behind the clock, so that
// every call during a change takes a step.
constexpr std::int32_t kStepTimeAddend = 145;

std::uint32_t model_of(const ShipRecord& ship) {
  return model_of_owner(ship.object_pointer().get()).address();
}

template <GameFn SetFlag>
void set_group_flags(std::uint32_t model, std::int32_t stage) {
  // Stage 2, for example, starts at 12 + 9 * 2 = 30 and covers parts 30 to 38.
  const std::int32_t first = kFirstGroupPart + kGroupParts * stage;
  for (std::int32_t part = first; part < first + kGroupParts; ++part) {
    game_call<SetFlag>(model, part);
    rt_poll_if_requested();
  }
}

void mark_change(const ShipRecord& ship, bool in_progress) {
  const GuestField<std::uint8_t> byte = ship.flag_byte(kChangeByte);
  byte.set(static_cast<std::uint8_t>(in_progress ? byte.get() | kChangeInProgress
                                                 : byte.get() & ~kChangeInProgress));
}

}  // namespace

void ship_init_part_visibility(std::uint32_t ship_address) {
  const std::uint32_t model = model_of(ShipRecord(ship_address));
  for (std::int32_t part = kFirstGroupPart; part <= kLastGroupPart; ++part) {
    game_call<GameFn::model_mark_part_hidden>(model, part);
    rt_poll_if_requested();
  }
  set_group_flags<GameFn::model_clear_part_hidden>(model, 0);
}

void ship_update_part_visibility(std::uint32_t ship_address, std::uint32_t direction) {
  const ShipRecord ship(ship_address);
  if (ship.fade_level().get() != 0) return;
  const std::int32_t stage = ship.part_stage().get();
  if (stage < 0 || stage > kLastStage) ship.part_stage().set(0);
  if (!game_clock_reached(ship.next_stage_time().get())) return;
  game_call<GameFn::camera_force_shot>(ship_address, kStageShot);
  ship.next_stage_time().set(game_clock_after(kStepTimeAddend) >> 1);
  // Read again, because `stage` still holds the value from before the range reset above.
  const std::int32_t from = ship.part_stage().get();
  const bool back = static_cast<std::uint8_t>(direction) != 0;
  // At an end the parts stay as they are and the in-progress bit goes. A full run from 0 to 6 thus
  // takes six moving calls and a seventh that clears the bit.
  if (from == (back ? 0 : kLastStage)) {
    mark_change(ship, false);
    return;
  }
  const std::int32_t to = back ? from - 1 : from + 1;
  ship.part_stage().set(to);
  const std::uint32_t model = model_of(ship);
  set_group_flags<GameFn::model_mark_part_hidden>(model, from);
  set_group_flags<GameFn::model_clear_part_hidden>(model, to);
  mark_change(ship, true);
}
