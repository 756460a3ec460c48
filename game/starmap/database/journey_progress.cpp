/*
 * Moves a journey along by the game clock, holds it to the speed the ship allows, completes it on
 * arrival, and switches the events tied to cell codes. Each update first runs the speed check,
 * which can restart or end the journey, and then turns elapsed time into a fraction of the
 * duration. Below 1 the position is interpolated; otherwise the stored target becomes the current
 * place. In both cases the ship object then receives the position. Journey state is kept in the
 * world database in guest memory.
 */
#include "game/starmap/database/journey_progress.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/planets/library_chop.h"
#include "game/records/game_clock.h"
#include "game/records/event_records.h"
#include "game/shell/fatal_end.h"
#include "game/space/scene/space_scene_records.h"
#include "game/records/object_records.h"
#include "game/starmap/database/travel_estimates.h"
#include "game/starmap/database/world_database.h"
#include "game/starmap/database/world_screen_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/machine_arithmetic.h"
#include "runtime/machine/x87_convert.h"

namespace {

constexpr std::uint32_t kProgressAxes = 3;
// Outside the world screens the drive is held a step below what it allows.
constexpr std::int32_t kDrive0Allowance = 125;
// Taken off only when the limit is above 125: 150 becomes 125 and 126 becomes 101, while 125 stays
// as it is.
constexpr std::int32_t kDrive0AllowanceStep = 25;
// The two factors that turn game-clock units into journey time.
constexpr std::uint32_t kClockFactor1 = 0x4F5286;
constexpr std::uint32_t kClockFactor2 = 0x4F528E;
constexpr std::uint32_t kFatalExitCode = 1;

// Arrival: at a place of kind 131 its event and a space scene wait; at a
// planet outside the world screens its event.
constexpr std::int16_t kSceneKind = 131;
constexpr std::uint32_t kSceneArrivalEvent = 131;
constexpr std::uint32_t kMissingSceneEventMessage = 0x4F5296;
constexpr std::int32_t kArrivalScene = 80;
constexpr std::uint32_t kPlanetArrivalEvent = 10;
constexpr std::uint32_t kMissingPlanetEventMessage = 0x4F52A6;

constexpr std::int32_t kShipObject = 0x5F0100;
constexpr std::uint8_t kObjectMoved = 0x02;

// Cell codes: the events 208 onward of the cells a code disables, the two
// objects whose byte +8 allows the variants, and the variant event tables.
constexpr std::uint32_t kCellCodes = 0x55A12C;
// The table holds 16 signed 16-bit codes. Entry n belongs to event 208 + n, so the events run from
// 208 to 223.
constexpr std::int32_t kCellCodeCount = 16;
constexpr std::uint32_t kFirstCellEvent = 208;
constexpr std::uint32_t kMissingCellEventMessage = 0x4F52B6;
constexpr std::int32_t kFirstGateObject = 0x5F0605;
constexpr std::int32_t kSecondGateObject = 0x5F0606;
constexpr std::uint32_t kMissingFirstGateMessage = 0x4F52C6;
constexpr std::uint32_t kMissingSecondGateMessage = 0x4F52D6;
constexpr std::uint32_t kGateByte = 8;

// A table of 16-bit event numbers in guest memory. The count must be above 0 and must not exceed
// the entries present, because roll_in takes a remainder by it and reads that entry.
struct VariantTable {
  std::uint32_t address;
  std::uint32_t count;
};
constexpr VariantTable kCode0Variants{0x55A172, 2};
constexpr VariantTable kCode1Variants{0x55A15E, 4};
constexpr VariantTable kCode1UngatedVariants{0x55A156, 4};
constexpr VariantTable kCode2Variants{0x55A14C, 5};
constexpr VariantTable kCode3Variants{0x55A166, 6};

// Clears the speed check's guard on every way out.
class SpeedCheckGuard {
 public:
  // Create a guard only after testing that the word is 0. A nested guard would clear the word on
  // its way out while the outer check is still running.
  SpeedCheckGuard() { kSpeedCheckRunning.set(1); }
  ~SpeedCheckGuard() { kSpeedCheckRunning.set(0); }
  // A copy would clear the word when destroyed, ahead of the original, so copying is ruled out.
  SpeedCheckGuard(const SpeedCheckGuard&) = delete;
  SpeedCheckGuard& operator=(const SpeedCheckGuard&) = delete;
};

std::int32_t refreshed_highest_speed() {
  game_call<GameFn::world_refresh_highest_speed>();
  return kWorldSettings.highest_drive0_speed().get();
}

// Takes the address of the word that refers to the name, not the name itself, hence the extra
// read.
void play_speed_sound(std::uint32_t name_word) {
  game_call<GameFn::play_sound_and_wait>(rd32(name_word), 1u);
}

// The record of event `id`; a missing one ends the game with `message`.
EventRecord required_event(std::uint32_t id, GameFn caller, std::uint32_t message) {
  const std::uint32_t record = game_call<GameFn::event_find>(id);
  if (record == 0) call_fatal_error(caller, kFatalExitCode, message);
  return EventRecord(record);
}

// Both bytes are written together, and the change mark is set even if the active byte already had
// that value.
void set_event_active(const EventRecord& event, std::uint8_t active) {
  event.active().set(active);
  event.changed().set(1);
}

// Copies the target into the current place first, because the arrival events below are chosen from
// the new kind and words.
void arrive(const WorldDatabase& database) {
  database.journey_progress().set(1.0F);
  for (std::uint32_t axis = 0; axis < kProgressAxes; ++axis) {
    // The exact destination is copied, so no rounding from the interpolation remains in the final
    // position.
    database.position(axis).set(database.journey_destination(axis).get());
    database.place_term(axis).set(database.target_term(axis).get());
  }
  database.journey_speed().set(0);
  for (std::uint32_t index = 0; index < kPlaceWordCount; ++index)
    database.place_word(index).set(database.target_place_word(index).get());
  database.place_kind().set(database.target_kind().get());
  // With this cleared, the next world_update_travel returns at once and arrival is not handled
  // twice.
  database.travelling().set(0);
  if (const std::int16_t place = database.target_place_number().get(); is_world_place(place))
    game_call<GameFn::mark_place_scanned>(std::int32_t{place});
  // Kind 131 is tested first, so such a place never raises the planet event, even if its planet
  // word is set. Its own event is raised whether or not the world screens are running.
  if (database.place_kind().get() == kSceneKind) {
    set_event_active(required_event(kSceneArrivalEvent, GameFn::world_update_travel,
                                     kMissingSceneEventMessage),
                     1);
    kSpaceSceneToStart.set(kArrivalScene);
  } else if (database.place_word(2).get() != kUnsetPlaceWord && kWorldScreensRunning.get() == 0) {
    set_event_active(required_event(kPlanetArrivalEvent, GameFn::world_update_travel,
                                    kMissingPlanetEventMessage),
                     1);
  }
}

// Works from the origin each time, so rounding does not build up over updates. From 100 to 50 at
// progress 0.25, the difference of -50 gives 87.5, which is stored as 87.
void move_along(const WorldDatabase& database, float progress) {
  for (std::uint32_t axis = 0; axis < kProgressAxes; ++axis) {
    const std::int32_t origin = database.journey_origin(axis).get();
    const std::int32_t difference = wrapping_sub(database.journey_destination(axis).get(), origin);
    database.position(axis).set(
        chop_to_int32(origin + static_cast<long double>(difference) * progress));
  }
}

void place_ship_object(const WorldDatabase& database) {
  const std::uint32_t ship = game_call<GameFn::object_resolve>(kShipObject);
  if (ship == 0) return;
  for (std::uint32_t axis = 0; axis < kProgressAxes; ++axis)
    wr32(ship + kObjectPlaceX + 4 * axis, static_cast<std::uint32_t>(database.position(axis).get()));
  // Only the moved bit is added; other changes already marked on the object are kept.
  wr8(ship + kObjectChanges, rd8(ship + kObjectChanges) | kObjectMoved);
}

std::uint8_t gate_byte(std::int32_t id, std::uint32_t message) {
  const std::uint32_t object = game_call<GameFn::object_resolve>(id);
  if (object == 0) call_fatal_error(GameFn::world_roll_event_variant, kFatalExitCode, message);
  return rd8(object + kGateByte);
}

// The remainder picks the entry: a roll of 13 in a table of 5 gives index 3, read 6 bytes past the
// table's start.
std::uint32_t roll_in(const VariantTable& table) {
  const std::uint32_t roll = game_call<GameFn::rand>() % table.count;
  return rd16(table.address + 2 * roll);
}

// Cannot be mistaken for a rolled event, since those are 16-bit values.
constexpr std::uint32_t kNoVariant = 0xFFFFFFFF;

// For codes 0, 2 and 3 a closed gate means no variant. For code 1 the first gate only decides
// which table is used.
std::uint32_t chosen_variant(std::int32_t current, std::int32_t previous, std::uint8_t first_gate,
                             std::uint8_t second_gate) {
  switch (current) {
    case 0: return first_gate != 0 ? roll_in(kCode0Variants) : kNoVariant;
    case 1:
      // Coming from another code always rolls. Staying on code 1 rolls only when the low two bits
      // of a random number are both set, one case in four. That number is drawn only when staying,
      // so reordering the test would change the random sequence.
      if (previous != 1 || (game_call<GameFn::rand>() & 3) == 3)
        return roll_in(first_gate != 0 ? kCode1Variants : kCode1UngatedVariants);
      return kNoVariant;
    case 2: return first_gate != 0 ? roll_in(kCode2Variants) : kNoVariant;
    case 3: return second_gate != 0 ? roll_in(kCode3Variants) : kNoVariant;
    default: return kNoVariant;
  }
}

}  // namespace

std::uint8_t world_travel_speed_check() {
  // A call that comes back here during a check gets 1 at once, so the restart below cannot set off
  // another one.
  if (kSpeedCheckRunning.get() != 0) return 1;
  const SpeedCheckGuard guard;
  const WorldDatabase database = world_database();
  if (refreshed_highest_speed() >= database.journey_speed().get()) return 1;
  std::int32_t highest = refreshed_highest_speed();
  if (kWorldScreensRunning.get() == 0 && highest > kDrive0Allowance) {
    highest -= kDrive0AllowanceStep;
    // The reduced limit is stored back, so code that reads the setting before the next refresh
    // sees the same value.
    kWorldSettings.highest_drive0_speed().set(highest);
  }
  // The selection may have changed since departure, so the journey's own speed and drive are put
  // back before it is started again.
  kWorldSettings.drive_speed(0).set(database.journey_speed().get());
  kWorldSettings.drive().set(database.saved_drive().get());
  // With drive 1 the journey is started again without applying the drive 0 limit and without a
  // sound.
  if (kWorldSettings.drive().get() != 0) {
    game_call<GameFn::journey_start>(std::uint8_t{0});
    return 1;
  }
  kWorldSettings.drive_speed(0).set(highest);
  // No usable drive is left, so the journey ends. The 0 result makes world_update_travel leave
  // before it moves the ship.
  if (highest == kLowestDrive0Speed) {
    play_speed_sound(kNoDriveSoundName);
    game_call<GameFn::world_set_travelling>(0u);
    return 0;
  }
  play_speed_sound(kSpeedLoweredSoundName);
  // Called after the lowered speed is stored, so the new start can use it.
  game_call<GameFn::journey_start>(std::uint8_t{0});
  return 1;
}

void world_update_travel() {
  const WorldDatabase database = world_database();
  if (database.travelling().get() == 0) return;
  // The result is a single byte, so the upper bits of the returned word are masked off before the
  // test.
  if ((game_call<GameFn::world_travel_speed_check>() & 0xFF) == 0) return;
  // The start time is read after the speed check, because the check may have started the journey
  // again.
  const auto elapsed = static_cast<double>(
      static_cast<std::int32_t>(game_clock() - database.journey_start().get()));
  // Each product is rounded to a double before the next step. Merging the two factors could change
  // the last bits of the result.
  auto time = static_cast<double>(elapsed * static_cast<long double>(rdf64(kClockFactor1)));
  time = static_cast<double>(time * static_cast<long double>(rdf64(kClockFactor2)));
  // A time of 30 in a duration of 120 gives 0.25. The fraction is stored as a float and read back,
  // so a value that rounds up to 1.0 already counts as arrival.
  database.journey_progress().set(
      static_cast<float>(time / static_cast<long double>(database.journey_duration().get())));
  const float progress = database.journey_progress().get();
  const X87Order order = x87_compare(progress, 1.0L);
  // Only a fraction below 1 keeps moving. A positive time over a duration of 0 gives infinity and
  // therefore arrives.
  if (order == X87Order::less) {
    move_along(database, progress);
  } else {
    arrive(database);
  }
  place_ship_object(database);
}

void world_set_current_place(std::int32_t w0, std::int32_t w1, std::int32_t w2, std::int32_t w3,
                             std::int32_t w4, std::int32_t w5) {
  game_call<GameFn::place_ref_clear>(kCurrentPlace.address());
  const std::array<std::int32_t, kPlaceWordCount> words{w0, w1, w2, w3, w4, w5};
  // The words are narrowed to 16 bits, so 65535 is stored as -1.
  for (std::uint32_t index = 0; index < kPlaceWordCount; ++index)
    place_ref_word(kCurrentPlace, index).set(static_cast<std::int16_t>(words[index]));
}

void world_roll_event_variant(std::int32_t current, std::int32_t previous) {
  for (std::int32_t code = 0; code < kCellCodeCount; ++code) {
    // The loop does not stop at the first match, since several entries may hold the previous code.
    // A match at entry 5 switches off event 213.
    if (rds16(kCellCodes + 2 * static_cast<std::uint32_t>(code)) != previous) continue;
    set_event_active(required_event(kFirstCellEvent + static_cast<std::uint32_t>(code),
                                    GameFn::world_roll_event_variant, kMissingCellEventMessage),
                     0);
  }
  // Both gate objects are looked up whatever the current code is, so a missing one is fatal even
  // when its gate would not be used.
  const std::uint8_t first_gate = gate_byte(kFirstGateObject, kMissingFirstGateMessage);
  const std::uint8_t second_gate = gate_byte(kSecondGateObject, kMissingSecondGateMessage);
  const std::uint32_t id = chosen_variant(current, previous, first_gate, second_gate);
  if (id == kNoVariant) return;
  const std::uint32_t record = game_call<GameFn::event_find>(id);
  // Unlike the cell events above, a variant without a record is passed over quietly.
  if (record == 0) return;
  // A periodic variant starts a fresh period; a record of another kind has
  // no period, and its header ends before the period's word.
  const EventRecord event(record);
  event.active().set(1);
  event.restart_period();
  event.changed().set(1);
}
