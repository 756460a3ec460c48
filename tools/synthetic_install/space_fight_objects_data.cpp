// The fight's space scene besides its three ships (the generator's
// --space-fight): the scene's start object, whose use action the scene's
// start performs; a buoy (a ship of kind 6, which turns on the spot and
// carries off a ship that comes within its reach, none in this install) that
// appears a second after the start, and a wreck (kind 9, whose hull shows its
// parts by stages), both off to the side; and the script resource of the
// player's ship, whose first list runs when a hit finds the ship's condition
// below its threshold.
//
// Each script leaves a request of a code that the space screens only clear
// (code 5: a message request that asks nothing).
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/description_builder.h"
#include "tests/game/support/tactics_builder.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"
#include "tools/synthetic_install/script_words.h"
#include "tools/synthetic_install/yard_items.h"

namespace {

constexpr std::int32_t kPlayerShipObject = 0x100101;
constexpr SpaceSceneObject kStartObject = {0x100104, "strt", 0, 0, 0};
constexpr std::int16_t kBuoyAppearanceDelay = 1;
constexpr SpaceSceneObject kBuoy = {0x100105, "buoy", 40, -100, 0, kBuoyAppearanceDelay};
constexpr SpaceSceneObject kWreck = {0x100106, "wreck", -40, -120, -5};
constexpr std::array kSceneObjects = {kStartObject.id, kBuoy.id, kWreck.id};
constexpr std::array kScriptedObjects = {kPlayerShipObject};

// The wreck's kind and its files' base name. The wreck's kind loads its
// program from its base name's file when no entry of the program names
// gives it one.
constexpr std::uint32_t kWreckKind = 9;
constexpr const char* kWreckBase = "WRECK";
constexpr const char* kWreckProgram = "WRECK.AI";

// The message request that asks nothing: opcode 9 with code 5 and no
// object.
constexpr std::uint16_t kMessageRequestToken = 0x1117;
constexpr std::int64_t kRequestAskingNothing = 5;

ScriptPayload request_asking_nothing() {
  return ScriptPayload(kMessageRequestToken).set(15, -1).set(19, 0).set(21, 0).set(
      23, kRequestAskingNothing);
}

DescriptionBuilder request_list() {
  DescriptionBuilder list;
  list.count(1).group().item(request_asking_nothing()).end_group();
  return list;
}

Bytes start_object_description() {
  DescriptionBuilder sections;
  sections.word(kUseScriptsWord).raw(request_list().bytes());
  return space_object_description(kStartObject, sections);
}

// The player's ship's script resource: its threshold 100 (the value 100 times
// itself over the divisor 100), so that the first hit after a check that
// found the ship below full runs the first list.
constexpr std::uint32_t kCompanionValueDivisor = 0x4FD037;
constexpr double kValueDivisor = 100.0;
constexpr std::int64_t kFullStrength = 100, kThresholdValue = 100;
constexpr std::uint16_t kThresholdScriptsWord = 0x1136;

Bytes player_ship_script_resource() {
  FieldBytes header(kScriptHeaderSize);
  header.set(6, 1, kFullStrength).set(8, 1, kThresholdValue);
  DescriptionBuilder script;
  script.word(kScriptResourceWord).sized(header.bytes());
  script.word(kThresholdScriptsWord).raw(request_list().bytes());
  return script.bytes();
}

// A program that does nothing.
Bytes idle_program() {
  TacticsBuilder tactics;
  tactics.label("START", 0);
  return tactics.bytes();
}

}  // namespace

std::span<const std::int32_t> space_fight_scene_objects() { return kSceneObjects; }

std::span<const std::int32_t> space_fight_scripted_objects() { return kScriptedObjects; }

void lay_out_space_fight_objects(InstallFiles& files) {
  files.add_resource(space_object_name(kStartObject.id), start_object_description());
  for (const SpaceSceneObject& ship : {kBuoy, kWreck})
    files.add_resource(space_object_name(ship.id), space_object_description(ship));
  lay_out_buoy_kind(files);
  lay_out_standing_ship_kind(files, kWreckKind, kWreckBase);
  files.add_resource(kWreckProgram, idle_program());
  wrf64(kCompanionValueDivisor, kValueDivisor);
  files.add_resource(script_resource_name(kPlayerShipObject), player_ship_script_resource());
}
