// The yard's lamp, used, runs a script of the opcodes that the common yard
// does not: the logo movie plays in place; the bird, named by an object
// group, has its counter lowered (then left alone by the emptying group,
// as it is 0) and is placed by the group at a point by the lawn's edge; the
// player character, the acting object, has its counter taken down to its
// threshold and filled up again by groups, and is placed by a group a step
// to the right; the crate is put
// down where it stands and hidden; the gate is withdrawn from the location.
// The lamp, looked at once no character stands at a spot of the lawn, is
// given a timer, acts by kind 1, runs the game's numbered commands and
// keeps the yard's scene placement; its timer's action takes the timer
// away. Two timed events of the install are checked on every pass of the
// yard and never come due.
#include <cstdint>
#include <vector>

#include "game/records/library_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/description_builder.h"
#include "tests/game/support/event_bytes.h"
#include "tests/game/support/script_payloads.h"
#include "tools/synthetic_install/install_data.h"
#include "tools/synthetic_install/script_words.h"
#include "tools/synthetic_install/yard_items.h"

namespace {

// An opcode-1 instruction: the object group.
constexpr std::uint16_t kObjectGroupToken = 0x1108;
// An opcode-10 instruction: a movie played in place.
constexpr std::uint16_t kPlayMovieToken = 0x1122;

// The group's selector of one named object, and its modes.
constexpr std::uint8_t kNamedObject = 1, kActingObject = 2;
constexpr std::uint8_t kLowerCounters = 0, kEmptyCounters = 1, kAtPoint = 2;
// A group's counter step: 0 none, 127 refill.
constexpr std::uint32_t kCounterStep = 27;
constexpr std::int8_t kRefill = 127;
// The step that takes the player character's counter down to its threshold.
constexpr std::int8_t kToThreshold = 4;
// Where the group places the bird.
constexpr std::int16_t kBirdPlaceX = 200, kBirdPlaceY = 330;
// Where it places the player character.
constexpr std::int16_t kPlayerPlaceX = 100, kPlayerPlaceY = 360;

// The steps of an object update that put the object down in the current
// scene, withdraw it from the location and hide it.
constexpr std::int32_t kPutDown = 0x0004, kWithdraw = 0x0080, kHide = 0x0010;

// The catalogue's number of the logo movie.
constexpr std::int16_t kLogoMovie = 2;
constexpr std::int16_t kMoviePlays = 0;

ScriptPayload group_of(std::int32_t target, std::int8_t scene, std::uint8_t mode, std::int16_t x,
                       std::int16_t y) {
  return ScriptPayload(kObjectGroupToken)
      .set(15, target)
      .set(19, -1)
      .set(21, scene)
      .set(23, -1)
      .set(25, kNamedObject)
      .set(26, mode)
      .set(29, x)
      .set(31, y);
}

ScriptPayload group_on_bird(std::uint8_t mode) {
  return group_of(kYardBird, kYardScene, mode, kBirdPlaceX, kBirdPlaceY);
}

// The group of the acting object, the player character who used the lamp,
// placed a step to the right: a placed character is made active.
ScriptPayload group_on_player_character() {
  return group_on_bird(kAtPoint).set(25, kActingObject).set(29, kPlayerPlaceX).set(31, kPlayerPlaceY);
}

// A group of the acting object, the player character, that steps its counter.
ScriptPayload step_player_character(std::int8_t step) {
  return group_on_bird(kLowerCounters).set(25, kActingObject).set(kCounterStep, step);
}

ScriptPayload play_movie(std::int16_t movie) {
  return ScriptPayload(kPlayMovieToken).set(15, kMoviePlays).set(17, movie);
}

}  // namespace

ScriptPayload place_by_group(std::int32_t target, std::int8_t scene, std::int16_t x,
                             std::int16_t y) {
  return group_of(target, scene, kAtPoint, x, y);
}

ScriptPayload keep_scene_placement(std::int8_t scene) {
  constexpr std::uint32_t kRework = 41;
  return ScriptPayload(kLocationStateToken).fill(0xFF).value(0).order(0).stop(0).set(kRework, scene);
}

std::vector<ScriptPayload> yard_scripts_lamp_use() {
  return {play_movie(kLogoMovie),
          group_on_bird(kLowerCounters),
          group_on_bird(kEmptyCounters),
          group_on_bird(kAtPoint),
          step_player_character(kToThreshold),
          step_player_character(kRefill),
          group_on_player_character(),
          update_object(kYardCrate).set(19, kPutDown | kHide),
          update_object(kYardGate).set(19, kWithdraw)};
}

namespace {

// The game's numbered commands that an opcode-5 instruction runs.
enum GameCommand : std::int16_t {
  kMarkPlace = 2,
  kWaitSeconds = 3,
  kRestartPeriodicEvents = 4,
  kResetPlayerSystems = 7,
  kLoadLibraryEntry = 8,
  kWithdrawLibraryEntry = 9,
  kOfferLibraryEntry = 10,
};

// An opcode-5 instruction that plays neither movie nor sound and runs
// `command` with `argument`.
ScriptPayload game_command(GameCommand command, std::int16_t argument) {
  return ScriptPayload(kShowAndCommandToken)
      .set(15, -1)
      .set(17, -1)
      .set(21, static_cast<std::int16_t>(command * 1000 + argument));
}

// The scripts' place numbers: the one the look marks stands for the world's
// place 5, a sun of the start's neighbour.
constexpr std::uint32_t kScriptPlaces = 0x55A178;
constexpr std::int16_t kMarkedScriptPlace = 1;
constexpr std::uint32_t kMarkedWorldPlace = 5;

// The scripts' library ids and the records they stand for: the page of
// Arden (which a link of the program names) and the hidden page.
constexpr std::int16_t kArdenEntry = 1, kHiddenEntry = 2;
constexpr std::uint16_t kArdenPage = 4, kHiddenPage = 3;

// Two records checked on every pass of the location screen that never come
// due: one that only arms itself, and the bird's nearness to the crate
// (both stand at the world's point of the yard's things), due only when
// the bird is out of the crate's reach.
constexpr std::uint32_t kArmingEvent = 603, kBirdByCrateEvent = 604;
constexpr std::uint32_t kArmingKind = 3;
constexpr std::int16_t kCrateReach = 30000;

Bytes arming_event() {
  return event_header(kArmingKind, kArmingEvent, kLocationScreenEvents).bytes();
}

Bytes bird_by_crate_event() {
  return proximity_event({.id = kBirdByCrateEvent,
                          .context = kLocationScreenEvents,
                          .object = kYardBird,
                          .radius = kCrateReach,
                          .mover = kYardBird,
                          .target = kYardCrate,
                          .due_inside = false})
      .bytes();
}

// The look's trigger tests nothing but that no character of the yard
// stands at a spot of the lawn's far corner.
constexpr std::int16_t kFreeSpotX = 10, kFreeSpotY = 10;

ScriptPayload free_spot_trigger() {
  constexpr std::uint32_t kFirstSlotX = 27, kFirstSlotY = 29;
  return open_trigger().set(kFirstSlotX, kFreeSpotX).set(kFirstSlotY, kFreeSpotY);
}

// An opcode-0 instruction that gives the lamp a timer of `seconds` (0: none).
ScriptPayload lamp_timer(std::int16_t seconds) {
  constexpr std::uint32_t kPeriod = 21;
  return update_object(kYardLamp).set(kPeriod, seconds);
}

// An opcode-2 instruction: the lamp's action of kind 1, by no actor, at no
// point (the kind of mode 3).
ScriptPayload lamp_action_of_kind_1() {
  constexpr std::uint32_t kObject = 15, kActor = 19, kTool = 23, kX = 27, kY = 29;
  constexpr std::uint8_t kKind1Mode = 3;
  return ScriptPayload(kObjectActionToken)
      .set(kObject, kYardLamp)
      .set(kActor, -1)
      .set(kTool, -1)
      .set(kX, -1)
      .set(kY, -1)
      .set(kOp2PayloadMode, kKind1Mode);
}

std::vector<ScriptPayload> lamp_look() {
  return {lamp_timer(1),
          lamp_action_of_kind_1(),
          game_command(kMarkPlace, kMarkedScriptPlace),
          game_command(kRestartPeriodicEvents, 0),
          game_command(kResetPlayerSystems, 0),
          game_command(kWaitSeconds, 1),
          keep_scene_placement(kYardScene),
          keep_scene_placement(kYardScene),
          group_on_bird(kAtPoint),
          game_command(kLoadLibraryEntry, kArdenEntry),
          game_command(kOfferLibraryEntry, kHiddenEntry),
          game_command(kWithdrawLibraryEntry, kHiddenEntry)};
}

}  // namespace

void add_yard_scripts_lamp(InstallFiles& files, const Thing& lamp) {
  DescriptionBuilder sections;
  sections.word(kUseScriptsWord).count(1).group().instructions(yard_scripts_lamp_use()).end_group();
  sections.word(kLookScriptsWord)
      .count(1)
      .group()
      .item(free_spot_trigger())
      .instructions(lamp_look())
      .end_group();
  // The timer's action, due a second after the look, takes the timer away.
  sections.word(kTimedScriptsWord).count(1).group().instructions({lamp_timer(0)}).end_group();
  files.add_resource(thing_resource_name(lamp.id), description_with(thing_header(lamp), sections));

  wr32(kScriptPlaces + 4 * kMarkedScriptPlace, kMarkedWorldPlace);
  wr16(kLibraryIdTable + 2 * kArdenEntry, kArdenPage);
  wr16(kLibraryIdTable + 2 * kHiddenEntry, kHiddenPage);
  files.add_initial_event(arming_event());
  files.add_initial_event(bird_by_crate_event());
}
