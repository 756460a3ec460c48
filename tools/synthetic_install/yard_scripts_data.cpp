// The yard's lamp, used, runs a script of the opcodes that the common yard
// does not: the logo movie plays in place; the bird, named by an object
// group, has its counter lowered (then left alone by the emptying group,
// as it is 0) and is placed by the group at a point by the lawn's edge; the
// player character, the acting object, has its counter taken down to its
// threshold and filled up again by groups, and is placed by a group a step
// to the right; the crate is put
// down where it stands and hidden; the gate is withdrawn from the location.
#include <cstdint>
#include <vector>

#include "tests/game/support/script_payloads.h"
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

ScriptPayload group_on_bird(std::uint8_t mode) {
  return ScriptPayload(kObjectGroupToken)
      .set(15, kYardBird)
      .set(19, -1)
      .set(21, kYardScene)
      .set(23, -1)
      .set(25, kNamedObject)
      .set(26, mode)
      .set(29, kBirdPlaceX)
      .set(31, kBirdPlaceY);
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
