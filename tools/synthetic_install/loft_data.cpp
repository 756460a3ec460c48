// The shed's loft, a fourth scene of the yard's location that a look at the
// shed's door turns to: a bell that rings once only (its use is guarded by
// a trigger that counts one use), a rope that gives only at its second pull
// (its trigger counts one pull before it lets one through) and a hatch down
// to the shed. The ring switches on a proximity event that is due while the
// bell hangs near its point, which it always does: at the next check the
// hatch performs its use action, takes the player character down to the
// shed and switches the event off. The bell's spent use and the rope's
// counted pull are what the object world keeps of them when the loft is
// left: short saves of the two and saves of their triggers' counters. The
// rope, pulled through, hangs lower: a full save of it replaces its short
// one; a group places it there, which gives it a placement record, and the
// loft's placement is kept: both records of the object world go into a
// saved game.
#include <cstdint>
#include <vector>

#include "tests/game/support/area_resource_builder.h"
#include "tests/game/support/description_builder.h"
#include "tests/game/support/event_bytes.h"
#include "tests/game/support/location_data_builder.h"
#include "tests/game/support/script_payloads.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"
#include "tools/synthetic_install/pictures.h"
#include "tools/synthetic_install/script_words.h"
#include "tools/synthetic_install/yard_items.h"

namespace {

constexpr Thing kBellThing = {kBell, "Bell", kBellSprite, 320, 300, kLoftScene};
// The hatch is drawn with the shed door's planks.
constexpr Thing kHatchThing = {kHatch, "Hatch", kDoorSprite, 520, 330, kLoftScene};
constexpr Thing kRopeThing = {kRope, "Rope", kRopeSprite, 200, 260, kLoftScene};
// Where the rope hangs once pulled through.
constexpr std::int16_t kRopeLowY = 300;

// The event that the ring switches on: due while the bell is within its
// radius of the point (0, 0, 0), the place where the loft's things stand
// for the world.
constexpr std::uint32_t kHatchEvent = 602;
constexpr std::int16_t kHatchEventRadius = 100;

Bytes hatch_event() {
  return proximity_event({.id = kHatchEvent,
                          .context = kLocationScreenEvents,
                          .active = 0,
                          .object = kHatch,
                          .radius = kHatchEventRadius,
                          .mover = kBell})
      .bytes();
}

constexpr std::int32_t kBellWidth = 20, kBellHeight = 24;
constexpr std::int32_t kRopeWidth = 8, kRopeHeight = 80;
// The sprite files' transparent colour.
constexpr std::uint8_t kLoftClear = 13;

// The triggers of the bell's use and the rope's: every test off but the use
// counter. Mode 0 counts down to nothing and then refuses: with one use the
// bell rings once. Mode 1 counts down and refuses until it has counted from
// nothing: with one use the rope gives at its second pull.
constexpr std::int8_t kLimitedUses = 0, kDelayedUse = 1;

ScriptPayload counting_trigger(std::int8_t mode) {
  constexpr std::uint32_t kUses = 115, kCounterMode = 117;
  return open_trigger().set(kUses, 1).set(kCounterMode, mode);
}

// The description of `thing` whose use runs `instructions` when `trigger`
// lets it.
Bytes triggered_thing(const Thing& thing, const ScriptPayload& trigger,
                      const std::vector<ScriptPayload>& instructions) {
  DescriptionBuilder use;
  use.word(kUseScriptsWord).count(1).group().item(trigger).instructions(instructions).end_group();
  return description_with(thing_header(thing), use);
}

// A bell of brass with its clapper below.
Bytes bell_frame() {
  Bytes pixels;
  for (std::int32_t y = 0; y < kBellHeight; ++y)
    for (std::int32_t x = 0; x < kBellWidth; ++x) {
      const std::int32_t half_width = 3 + y / 3;
      const bool body =
          y < 18 && x >= kBellWidth / 2 - half_width && x < kBellWidth / 2 + half_width;
      const bool clapper = y >= 18 && x >= 8 && x < 12;
      pixels.push_back(body ? 120 : clapper ? 20 : kLoftClear);
    }
  return pixels;
}

// A rope hanging from the rafters, its knotted end below.
Bytes rope_frame() {
  Bytes pixels;
  for (std::int32_t y = 0; y < kRopeHeight; ++y)
    for (std::int32_t x = 0; x < kRopeWidth; ++x) {
      const bool strand = x >= 3 && x < 5;
      const bool knot = y >= kRopeHeight - 6 && x >= 1 && x < 7;
      pixels.push_back(strand || knot ? 110 : kLoftClear);
    }
  return pixels;
}

// The loft's view: dark rafters over a floor of boards; its palette
// resource is the lower half of the palette and the background.
Bytes loft_palette_and_background() {
  Bytes bytes = lower_palette_half();
  for (std::uint32_t y = 0; y < kFrameHeight; ++y)
    for (std::uint32_t x = 0; x < kFrameWidth; ++x) {
      std::uint8_t colour = static_cast<std::uint8_t>((x + y) % 80 < 6 ? 98 : 8 + (y / 50) % 2);
      if (y >= 330) colour = static_cast<std::uint8_t>(104 + (y / 12) % 2);
      bytes.push_back(colour);
    }
  return bytes;
}

Bytes loft_walk_areas() { return area_resource({{1, rectangle(20, 335, 620, 395)}}); }

}  // namespace

void add_loft_scene(LocationPlan& plan) {
  plan.views.push_back(
      {.id = kLoftScene, .palette = "LOFT.PAL", .areas = "LOFT.WLK", .x = 160, .y = 380});
  plan.info.resize(kLoftScene + 1);
  // Its placement names its scene, as the object world keeps it by.
  plan.info[kLoftScene].id = kLoftScene;
  plan.index.push_back(kLoftScene);
  plan.objects[kLoftScene] = {kBell, kRope, kHatch};
}

void lay_out_loft(InstallFiles& files) {
  files.add_resource(thing_resource_name(kBell),
                     triggered_thing(kBellThing, counting_trigger(kLimitedUses),
                                     {play_sound(kBellSound), switch_event(kHatchEvent, true)}));
  files.add_resource("BELL.SPR", standing_sprite_file(kBellWidth, kBellHeight, {bell_frame()}));
  // Pulled through, the rope hangs lower, is placed there by a group (a
  // placement record of the object world) and the loft's placement is kept.
  files.add_resource(
      thing_resource_name(kRope),
      triggered_thing(kRopeThing, counting_trigger(kDelayedUse),
                      {update_object(kRope).set(29, kRopeThing.x).set(31, kRopeLowY),
                       place_by_group(kRope, kLoftScene, kRopeThing.x, kRopeLowY),
                       keep_scene_placement(kLoftScene)}));
  files.add_resource("ROPE.SPR", standing_sprite_file(kRopeWidth, kRopeHeight, {rope_frame()}));
  add_thing(files, kHatchThing, {go_to_scene(kShedScene), switch_event(kHatchEvent, false)});
  files.add_initial_event(hatch_event());
  files.add_resource("LOFT.PAL", loft_palette_and_background());
  files.add_resource("LOFT.WLK", loft_walk_areas());
}
