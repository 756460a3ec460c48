// The things on the yard's lawn: a lamp that a use takes into the panel's
// item row, a crate that opens when the lamp is used on it, a bird that a
// timed event, switched on as the crate opens, moves across the lawn a
// second later, a gate to the yard's second scene, the shed, whose door
// leads back (and, looked at, up to the shed's loft), and two stones that a
// use leaves as they are.
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "game/records/event_records.h"
#include "game/records/object_records.h"
#include "game/screen/frame_globals.h"
#include "tests/game/support/area_resource_builder.h"
#include "tests/game/support/description_builder.h"
#include "tests/game/support/event_bytes.h"
#include "tests/game/support/script_payloads.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"
#include "tools/synthetic_install/pictures.h"
#include "tools/synthetic_install/script_words.h"
#include "tools/synthetic_install/yard_items.h"

namespace {

// An opcode-0 instruction: change an object.
constexpr std::uint16_t kUpdateObjectToken = 0x1107;
// Its step flag that takes the object into the panel's item row.
constexpr std::int32_t kTakeIntoPanel = 0x0008;

// The bird's timed event: periodic, checked by the location screen,
// switched off until the crate opens; when it is due the bird performs its
// use action.
constexpr std::uint32_t kBirdEvent = 601;
constexpr std::int32_t kBirdEventSeconds = 1;
// Where the bird lands.
constexpr std::int16_t kBirdLandingX = 540, kBirdLandingY = 296;

// The crate's sequences: closed, and open with the lamp's light inside.
constexpr std::int16_t kCrateOpen = 1;
constexpr std::int8_t kCrateOpenedState = 1;

constexpr std::int32_t kLampWidth = 12, kLampHeight = 20;
constexpr std::int32_t kCrateWidth = 40, kCrateHeight = 28;
constexpr std::int32_t kBirdWidth = 14, kBirdHeight = 10;
// Effects aim at the bird's body, above its feet.
constexpr std::int32_t kBirdAimY = -3;
constexpr std::int32_t kDoorWidth = 30, kDoorHeight = 60;
constexpr std::int32_t kPebbleWidth = 10, kPebbleHeight = 6;
constexpr std::int32_t kStoneWidth = 16, kStoneHeight = 8;
constexpr std::uint8_t kClear = 13;

constexpr Thing kLamp = {kYardLamp, "Lamp", kLampSprite, 300, 322};
constexpr Thing kCrate = {kYardCrate, "Crate", kCrateSprite, 420, 324};
constexpr Thing kBird = {kYardBird, "Bird", kBirdSprite, 120, 300};
constexpr Thing kGate = {kYardGate, "Gate", kGateSprite, 612, 330};
constexpr Thing kShedDoor = {kShedDoorId, "Door", kDoorSprite, 80, 330, kShedScene};
constexpr Thing kPebble = {kYardPebble, "Pebble", kPebbleSprite, 250, 300};
constexpr Thing kStone = {kYardStone, "Stone", kStoneSprite, 360, 300};

}  // namespace

// An opcode-0 instruction on `target` that changes nothing but what is set
// after it.
ScriptPayload update_object(std::int32_t target) {
  return ScriptPayload(kUpdateObjectToken)
      .fill(0xFF)
      .value(0)
      .order(0)
      .stop(0)
      .set(15, target)
      .set(19, 0)
      .set(28, 0)
      .text(41, "")
      .text(61, "");
}

// An opcode-3 instruction that turns the location to `scene`; its location
// flags 0 (not none) have the walk areas of the scene's view loaded.
ScriptPayload go_to_scene(std::int8_t scene) {
  return ScriptPayload(kLocationStateToken)
      .fill(0xFF)
      .value(0)
      .order(0)
      .stop(0)
      .set(15, scene)
      .set(16, 0);
}

ScriptPayload open_trigger() {
  constexpr std::uint16_t kTriggerToken = 0x1106;
  constexpr std::int8_t kTriggerKey = 1;
  constexpr std::uint32_t kSkill = 113;
  return ScriptPayload(kTriggerToken)
      .fill(0xFF)
      .set(kPayloadKey, kTriggerKey)
      .order(0)
      .stop(0)
      .set(kSkill, 0);
}

ScriptPayload play_sound(std::int16_t sound) {
  return ScriptPayload(kShowAndCommandToken).set(15, -1).set(17, sound).set(21, -1);
}

ScriptPayload switch_event(std::uint32_t event, bool on) {
  return ScriptPayload(kEventSwitchToken).set(15, event).set(19, on ? 1 : 0);
}

// The thing's header item: placed in its scene with its sprite, its
// sequence the sprite's first, drawn by its depth, untimed.
FieldBytes thing_header(const Thing& thing) {
  FieldBytes header = header_item(static_cast<std::uint32_t>(thing.id));
  header.set(4, 1, thing.scene)
      .set(10, 2, thing.x)
      .set(12, 2, thing.y)
      .set(16, 2, -1)
      .set(18, 2, -1)
      .set(22, 2, -1)
      .set(24, 2, -1)
      .set(26, 2, thing.sprite)
      .set(32, 1, kObjectPresent)
      .text(40, thing.name)
      .set(86, 2, -1)
      .set(204, 2, -1);
  return header;
}

std::string yard_thing_texts() {
  struct DraggedPicture {
    std::int32_t id;
    std::string_view text;
  };
  constexpr DraggedPicture kPictures[] = {
      {kYardLamp, "LAMP.SPR"},          {kYardCrate, "CRATE.SPR"},
      {kYardBird, "BIRD.SPR"},          {kYardGate, kNoDraggedPicture},
      {kShedDoorId, kNoDraggedPicture}, {kSign, kNoDraggedPicture},
      {kLever, "LEVERP.SPR"},           {kBoard, kNoDraggedPicture},
      {kBell, "BELL.SPR"},              {kHatch, kNoDraggedPicture},
      {kRope, "ROPE.SPR"}};
  std::string lines;
  for (const auto& [id, text] : kPictures)
    lines += std::to_string(id) + " " + std::string(text) + "\n";
  return lines;
}

std::string yard_textless_line() { return std::to_string(kYardStone) + "\n";
}

std::string thing_resource_name(std::int32_t id) {
  std::ostringstream name;
  name << std::hex << std::uppercase << id << ".OBJ";
  return name.str();
}

std::string script_resource_name(std::int32_t id) {
  std::ostringstream name;
  name << std::hex << std::uppercase << id << ".SCR";
  return name.str();
}

void add_thing(InstallFiles& files, const Thing& thing, const std::vector<ScriptPayload>& use,
               const std::vector<ScriptPayload>& look) {
  DescriptionBuilder sections;
  sections.word(kUseScriptsWord).count(1).group().instructions(use).end_group();
  if (!look.empty()) sections.word(kLookScriptsWord).count(1).group().instructions(look).end_group();
  files.add_resource(thing_resource_name(thing.id), description_with(thing_header(thing), sections));
}

namespace {

// A lamp: an amber glass on a grey foot.
Bytes lamp_frame() {
  Bytes pixels;
  for (std::int32_t y = 0; y < kLampHeight; ++y)
    for (std::int32_t x = 0; x < kLampWidth; ++x) {
      const bool glass = y >= 2 && y < 14 && x >= 2 && x < 10;
      const bool foot = y >= 14 && x >= 4 && x < 8;
      const bool base = y >= 18;
      pixels.push_back(glass ? 120 : foot || base ? 20 : y < 2 && x >= 4 && x < 8 ? 8 : kClear);
    }
  return pixels;
}

// A wooden crate, its lid shut or open with a light inside.
Bytes crate_frame(bool open) {
  Bytes pixels;
  for (std::int32_t y = 0; y < kCrateHeight; ++y)
    for (std::int32_t x = 0; x < kCrateWidth; ++x) {
      const bool edge = x == 0 || y == 0 || x + 1 == kCrateWidth || y + 1 == kCrateHeight;
      const bool plank = y % 9 == 0;
      const bool light = open && y >= 2 && y < 8 && x >= 4 && x < kCrateWidth - 4;
      pixels.push_back(light ? 126 : edge || plank ? 104 : 110);
    }
  return pixels;
}

// A small bird, its wings spread.
Bytes bird_frame() {
  Bytes pixels;
  for (std::int32_t y = 0; y < kBirdHeight; ++y)
    for (std::int32_t x = 0; x < kBirdWidth; ++x) {
      const bool body = y >= 4 && x >= 4 && x < 10;
      const bool wing = y < 4 && (x == y + 1 || x == kBirdWidth - 2 - y);
      pixels.push_back(body || wing ? 30 : kClear);
    }
  return pixels;
}

// A door of planks in a frame, `colour` the planks'.
Bytes door_frame(std::uint8_t colour) {
  Bytes pixels;
  for (std::int32_t y = 0; y < kDoorHeight; ++y)
    for (std::int32_t x = 0; x < kDoorWidth; ++x) {
      const bool frame = x < 3 || y < 3 || x >= kDoorWidth - 3;
      const bool gap = x % 8 == 0;
      pixels.push_back(frame ? 8 : gap ? 100 : colour);
    }
  return pixels;
}

// A grey stone, rounded at its corners, `width` by `height`.
Bytes stone_frame(std::int32_t width, std::int32_t height) {
  Bytes pixels;
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t x = 0; x < width; ++x) {
      const bool corner = (x == 0 || x + 1 == width) && (y == 0 || y + 1 == height);
      pixels.push_back(corner ? kClear : y == 0 ? 24 : 20);
    }
  return pixels;
}

// The shed's view: plank walls over a grey floor; its palette resource is
// the lower half of the palette and the background.
Bytes shed_palette_and_background() {
  Bytes bytes = lower_palette_half();
  for (std::uint32_t y = 0; y < kFrameHeight; ++y)
    for (std::uint32_t x = 0; x < kFrameWidth; ++x) {
      std::uint8_t colour = static_cast<std::uint8_t>(x % 40 == 0 ? 98 : 106 + (y / 60) % 2);
      if (y >= 330) colour = static_cast<std::uint8_t>(12 + ((x / 40 + y / 20) % 2) * 2);
      bytes.push_back(colour);
    }
  return bytes;
}

// The shed's floor: one walk area.
Bytes shed_walk_areas() { return area_resource({{1, rectangle(20, 335, 620, 395)}}); }

Bytes bird_event() {
  FieldBytes record = event_header(kPeriodicEventKind, kBirdEvent, kLocationScreenEvents, 0);
  record.set(12, 4, kYardBird).set(20, 4, kBirdEventSeconds);
  return record.bytes();
}

}  // namespace

void lay_out_yard_items(InstallFiles& files, bool lamp_scripts) {
  const ScriptPayload take = update_object(kYardLamp).set(19, kTakeIntoPanel);
  if (lamp_scripts)
    add_yard_scripts_lamp(files, kLamp);
  else
    add_thing(files, kLamp, {take});
  files.add_resource("LAMP.SPR", standing_sprite_file(kLampWidth, kLampHeight, {lamp_frame()}));

  const ScriptPayload open =
      update_object(kYardCrate).set(25, kCrateOpen).set(27, kCrateOpenedState);
  add_thing(files, kCrate, {open, play_sound(kCrateCreakSound), switch_event(kBirdEvent, true)});
  files.add_resource("CRATE.SPR",
                     standing_sprite_file(kCrateWidth, kCrateHeight,
                                          {crate_frame(false), crate_frame(true)}, {0, 1}));

  const ScriptPayload land = update_object(kYardBird).set(29, kBirdLandingX).set(31, kBirdLandingY);
  add_thing(files, kBird, {land, switch_event(kBirdEvent, false)});
  files.add_resource("BIRD.SPR", aimed_sprite_file(kBirdWidth, kBirdHeight, bird_frame(), 0,
                                                    kBirdAimY));
  files.add_initial_event(bird_event());

  for (const auto& [stone, width, height, file] :
       {std::tuple{kPebble, kPebbleWidth, kPebbleHeight, "PEBBLE.SPR"},
        std::tuple{kStone, kStoneWidth, kStoneHeight, "STONE.SPR"}}) {
    add_thing(files, stone, {update_object(stone.id)});
    files.add_resource(file, standing_sprite_file(width, height, {stone_frame(width, height)}));
  }

  add_thing(files, kGate, {go_to_scene(kShedScene)}, {go_to_scene(kGardenScene)});
  add_thing(files, kShedDoor, {go_to_scene(kYardScene)}, {go_to_scene(kLoftScene)});
  files.add_resource("YARDGATE.SPR", standing_sprite_file(kDoorWidth, kDoorHeight, {door_frame(20)}));
  files.add_resource("SHEDDOOR.SPR", standing_sprite_file(kDoorWidth, kDoorHeight, {door_frame(110)}));
  files.add_resource("SHED.PAL", shed_palette_and_background());
  files.add_resource("SHED.WLK", shed_walk_areas());
}
