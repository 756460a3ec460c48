// The scenes of the yard (location 6) and the things that stand in them
// besides the player character.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/game/support/field_bytes.h"
#include "tests/game/support/script_payloads.h"

struct InstallFiles;
struct LocationPlan;

// The played location, the yard: location 6, where the player character
// goes without the party being chosen on the mode-1 screen.
inline constexpr std::int16_t kPlayedLocation = 6;

// The yard's arrival scene, and the shed, beyond the yard's gate.
inline constexpr std::int8_t kYardScene = 1;
inline constexpr std::int8_t kShedScene = 2;

// Object ids: location 6, the scene, a number.
inline constexpr std::int32_t kYardLamp = 0x60101;
inline constexpr std::int32_t kYardCrate = 0x60102;
inline constexpr std::int32_t kYardBird = 0x60103;
inline constexpr std::int32_t kYardGate = 0x60104;
// Two stones on the lawn, one without a numbered text and one whose
// numbered text is empty: neither names a picture for its drag.
inline constexpr std::int32_t kYardPebble = 0x6010D;
inline constexpr std::int32_t kYardStone = 0x6010E;
inline constexpr std::int32_t kShedDoorId = 0x60205;
inline constexpr std::int32_t kSign = 0x60307;
inline constexpr std::int32_t kLever = 0x60308;
inline constexpr std::int32_t kBoard = 0x60309;
inline constexpr std::int32_t kBell = 0x6040A;
inline constexpr std::int32_t kHatch = 0x6040B;
inline constexpr std::int32_t kRope = 0x6040C;
// The numbers of the sounds that the crate's lid makes as it opens and that
// the loft's bell makes as it rings.
inline constexpr std::int16_t kCrateCreakSound = 7;
inline constexpr std::int16_t kBellSound = 8;

// Their numbers in the list of sprite names.
inline constexpr std::int16_t kLampSprite = 6;
inline constexpr std::int16_t kCrateSprite = 7;
inline constexpr std::int16_t kBirdSprite = 8;
inline constexpr std::int16_t kGateSprite = 9;
inline constexpr std::int16_t kDoorSprite = 10;
inline constexpr std::int16_t kPebbleSprite = 12;
inline constexpr std::int16_t kStoneSprite = 13;
// Far down the list, clear of the names that follow the door's.
inline constexpr std::int16_t kBellSprite = 700;
inline constexpr std::int16_t kRopeSprite = 701;

// The location screen's text for an object that shows no picture while it
// is dragged; a thing's numbered text may be it.
inline constexpr std::string_view kNoDraggedPicture = "NONE";
// The numbered texts of the yard's things, a line "<id> <text>" each: the
// sprite file whose picture the pointer shows while the thing is dragged,
// or the text for none (the gate, the doors, the sign and the board, which
// stay where they are). The lever's names its portrait, which its remark
// shows as well. The pebble has no line.
std::string yard_thing_texts();
// The stone's line: its number without a text. The scan of such a line runs
// on into the next line's text, so it gives an empty text only as the last
// line of the texts.
std::string yard_textless_line();

// A thing placed in a scene of the yard's location with its sprite.
struct Thing {
  std::int32_t id;
  std::string_view name;
  std::int16_t sprite;
  std::int16_t x, y;
  std::int8_t scene = kYardScene;
};

// An opcode-0 instruction on `target` that changes nothing but what is set
// after it.
ScriptPayload update_object(std::int32_t target);
// An opcode-3 instruction that turns the location to `scene`.
ScriptPayload go_to_scene(std::int8_t scene);
// An opcode-5 instruction that plays the numbered sound `sound` to its end.
ScriptPayload play_sound(std::int16_t sound);
// A trigger item that tests nothing (every test off, no skill test, no
// counter), keyed 1 in its object's list.
ScriptPayload open_trigger();
// An opcode-1 instruction whose group, of the object `target` alone, places
// it at the point (`x`, `y`) of `scene`: an object other than a character
// gets a placement record of the object world.
ScriptPayload place_by_group(std::int32_t target, std::int8_t scene, std::int16_t x, std::int16_t y);
// An opcode-3 instruction that reworks the kept placement of `scene` with no
// override: the first keeps a copy of the scene's placement in the object
// world, the next takes that copy back and keeps it again.
ScriptPayload keep_scene_placement(std::int8_t scene);
// An opcode-8 instruction that switches the timed event `event` on or off.
ScriptPayload switch_event(std::uint32_t event, bool on);
// The event context of the timed events that the location screen checks.
inline constexpr std::uint8_t kLocationScreenEvents = 1;
// The thing's header item: placed in its scene with its sprite, its
// sequence the sprite's first, drawn by its depth, untimed.
FieldBytes thing_header(const Thing& thing);
// The name of the description of the object `id`: its id in hexadecimal, as
// the game looks descriptions up.
std::string thing_resource_name(std::int32_t id);
// The name of the script resource of the object `id`, named alike.
std::string script_resource_name(std::int32_t id);
// The thing's description with the use action's script list of the
// instructions `use`, in their order, and the look action's of `look`.
void add_thing(InstallFiles& files, const Thing& thing, const std::vector<ScriptPayload>& use,
               const std::vector<ScriptPayload>& look = {});

// The instructions of the lamp's use action in an install made for the yard
// scripts: a movie played in place, an object group, object steps.
std::vector<ScriptPayload> yard_scripts_lamp_use();
// The lamp of that install: its use runs those instructions; its look, let
// through by a trigger that no character stands at a spot, gives it a timer,
// has it act by kind 1, runs the game's numbered commands (a world place
// marked, the periodic events restarted, the player's ship systems put back,
// a timed wait, library entries read, offered and withdrawn), keeps the
// yard's scene placement twice and places the bird again; its timer's
// action takes the timer away. With it the install's data that the commands
// name, and timed events that the yard checks without their coming due.
void add_yard_scripts_lamp(InstallFiles& files, const Thing& lamp);

// The garden, the yard's third scene, which a look through the yard's gate
// turns to: its view, its objects and its remarks added to the location.
inline constexpr std::int8_t kGardenScene = 3;
void add_garden_scene(LocationPlan& plan);

// The shed's loft, the yard's fourth scene, which a look at the shed's door
// turns to: its view and its objects added to the location.
inline constexpr std::int8_t kLoftScene = 4;
void add_loft_scene(LocationPlan& plan);
