// The space visit: the hub's way into it (a hot spot that leaves for the
// space screens), the space location and its scene, the ships, their models
// and programs, the space screens' pictures, palettes and sounds.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "game/screen/frame_globals.h"

#include "game/screens/mode0/mode0_state.h"
#include "game/space/scene/panel_records.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/ships/automatic_targets.h"
#include "tests/game/support/description_builder.h"
#include "tests/game/support/location_data_builder.h"
#include "runtime/machine/guest_memory.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"
#include "tools/synthetic_install/pictures.h"

namespace {

// The hub's hot spot that leaves for the space screens: the top right
// corner of the sky.
constexpr std::uint32_t kSpaceHotSpot = 7;
constexpr std::int32_t kLeaveForSpace = 7;
constexpr std::int32_t kSpaceHotSpotX = 520, kSpaceHotSpotY = 20;
constexpr std::int32_t kSpaceHotSpotWidth = 100, kSpaceHotSpotHeight = 60;
constexpr std::int32_t kSpaceHotSpotLayer = 20;
constexpr std::uint32_t kHotSpotLabelWord = 0, kHotSpotObjectWord = 4, kHotSpotActionWord = 24;

void lay_out_space_hot_spot() {
  const HotSpotRecord spot = mode0_hot_spot(kSpaceHotSpot);
  wr32(spot.address() + kHotSpotLabelWord, add_text("Launch"));
  wr32(spot.address() + kHotSpotObjectWord, 0xFFFFFFFFu);
  spot.x().set(kSpaceHotSpotX);
  spot.y().set(kSpaceHotSpotY);
  spot.width().set(kSpaceHotSpotWidth);
  spot.height().set(kSpaceHotSpotHeight);
  wr32(spot.address() + kHotSpotActionWord, static_cast<std::uint32_t>(kLeaveForSpace));
  spot.layer().set(kSpaceHotSpotLayer);
}

constexpr DataText kSpaceTexts[] = {
    {0x4FB877, "PANEL.BND"},
    {0x4F794A, "PANEL9.BND"},
    {0x4FB90E, "SPACE.PAL"},
    // The palette the mode-7 screen takes back after a subscreen.
    {0x4F8F15, "SPACE.PAL"},
    // The ship view's background.
    {0x4FD4B3, "SHIPVIEW.SPR"},
    // The mode-9 screen's palette, and those of the ways between the two
    // space screens.
    {0x4F78DB, "SPACE9.PAL"},
    {0x4F8F0A, "SPACE9.PAL"},
    {0x4FB7AE, "SPACE9.PAL"},
    {0x4F7929, "SPACE.PAL"},
    {0x4F7934, "SPACE9.PAL"},
    {0x4FB7B9, "SPACE.PAL"},
};

// The space palette (a black sky, greys, blues, greens, ambers and reds)
// and the mode-7 screen behind it: a black sky over the panels' grey strip.
constexpr std::uint32_t kPanelStripTop = 380;
// The status lights' palette entries (245 to 255), which the panels set
// from the described ship's systems, hold a violet that no shade of the
// ships' textures comes near, so that the 3D view, which takes its colours
// from this palette, never draws in them.
constexpr std::uint32_t kFirstLightEntry = 245;
constexpr std::uint8_t kLightEntryColour[] = {40, 0, 63};

}  // namespace

Bytes space_palette() {
  Bytes bytes;
  for (std::uint32_t i = 0; i < 256; ++i) {
    const auto step = static_cast<std::uint8_t>((i % 32) * 2);
    switch (i / 32) {
      case 0: bytes.insert(bytes.end(), {step, step, step}); break;
      case 1: bytes.insert(bytes.end(), {0, static_cast<std::uint8_t>(step / 2), step}); break;
      case 2: bytes.insert(bytes.end(), {0, step, static_cast<std::uint8_t>(step / 3)}); break;
      case 3: bytes.insert(bytes.end(), {step, static_cast<std::uint8_t>(step * 3 / 4), 0}); break;
      default: bytes.insert(bytes.end(), {63, static_cast<std::uint8_t>(i / 4), 8});
    }
  }
  put_panel_text_colours(bytes, 0);
  for (std::uint32_t entry = kFirstLightEntry; entry < 256; ++entry)
    std::copy(std::begin(kLightEntryColour), std::end(kLightEntryColour), bytes.begin() + 3 * entry);
  return bytes;
}

namespace {

Bytes space_palette_and_background() {
  Bytes bytes = space_palette();
  for (std::uint32_t y = 0; y < kFrameHeight; ++y)
    for (std::uint32_t x = 0; x < kFrameWidth; ++x)
      bytes.push_back(y >= kPanelStripTop ? static_cast<std::uint8_t>(6 + (x / 80) % 2) : 0);
  return bytes;
}

// The ship view's background, which the view puts in place: a dark blue
// field strewn with stars.
constexpr std::int32_t kShipViewWidth = 640, kShipViewHeight = 380;

Bytes ship_view_pixels() {
  Bytes pixels;
  for (std::int32_t y = 0; y < kShipViewHeight; ++y)
    for (std::int32_t x = 0; x < kShipViewWidth; ++x)
      pixels.push_back((x * 7 + y * 13) % 89 == 0 ? 126 : 36);
  return pixels;
}

// The panels' pictures: 126 small framed squares, each its own colour.
constexpr std::uint32_t kPanelPictures = 126;
constexpr std::uint16_t kPanelPictureSide = 12;

std::vector<Bytes> small_panel_pictures(std::uint32_t count) {
  std::vector<Bytes> pictures;
  for (std::uint32_t i = 0; i < count; ++i)
    pictures.push_back(framed_picture(kPanelPictureSide, kPanelPictureSide,
                                      static_cast<std::uint8_t>(32 + i)));
  return pictures;
}

// The status lights' board, the picture that views 2 and 5 show below the
// view buttons (picture item 4, the bundle's entry 67): eleven lamps on a
// black board, each drawn in its light's palette entry (245 to 255), whose
// colour the info panel sets from the state of the described ship's systems.
constexpr std::uint32_t kLightBoardItem = 4, kLightBoardEntry = 67;
constexpr std::int32_t kLightBoardX = 390, kLightBoardY = 416;
constexpr std::uint16_t kLightBoardWidth = 90, kLightBoardHeight = 12;
constexpr std::uint8_t kFirstLight = 245;
constexpr std::uint32_t kLights = 11;
constexpr std::uint32_t kLampPitch = 8, kLampWidth = 6, kLampMargin = 2;

Bytes light_board() {
  Bytes bytes;
  put_le(bytes, kLightBoardWidth, 2);
  put_le(bytes, kLightBoardHeight, 2);
  for (std::uint32_t y = 0; y < kLightBoardHeight; ++y)
    for (std::uint32_t x = 0; x < kLightBoardWidth; ++x) {
      const std::uint32_t lamp = x < kLampMargin ? kLights : (x - kLampMargin) / kLampPitch;
      const bool lit = lamp < kLights && (x - kLampMargin) % kLampPitch < kLampWidth &&
                       y >= kLampMargin && y + kLampMargin < kLightBoardHeight;
      bytes.push_back(lit ? static_cast<std::uint8_t>(kFirstLight + lamp) : 0);
    }
  return bytes;
}

// The scale of the lights' colour components: a component of a group's
// state 1 gives 32 + 31, the brightest six-bit level.
constexpr std::uint32_t kLightScale = 0x4FC760;
constexpr float kLightScaleValue = 32.0F;

void lay_out_light_board() {
  wrf32(kLightScale, kLightScaleValue);
  place_panel_rect(
      PanelPicture(PanelItemTables::mode7_picture_items + PanelPicture::kBytes * kLightBoardItem).rect(),
      kLightBoardX, kLightBoardY, kLightBoardWidth, kLightBoardHeight);
}

Bytes panel_bundle() {
  std::vector<Bytes> pictures = small_panel_pictures(kPanelPictures);
  pictures[kLightBoardEntry] = light_board();
  return picture_bundle(pictures);
}

// The mode-9 screen's panels: each panel's body and the strip under it, two
// more pictures of panel 0 either side of its body and the badge that ends
// every panel, each its own colour; the screen's buttons and gauges keep the
// small squares of the mode-7 screen's bundle. The entries are those that
// the mode-9 screen takes its pictures from, in the order of its picture
// items.
struct Mode9Picture {
  std::uint32_t entry;
  std::int32_t x, y;
  std::uint16_t width, height;
  std::uint8_t colour;
};
constexpr std::uint32_t kMode9PanelEntries = 41;
constexpr Mode9Picture kMode9Pictures[] = {
    {27, 160, 100, 320, 200, 36},  {28, 20, 340, 600, 30, 46},   // panel 0
    {33, 160, 100, 320, 200, 76},  {34, 20, 340, 600, 30, 86},   // panel 1
    {31, 160, 100, 320, 200, 116}, {32, 20, 340, 600, 30, 126},  // panel 2
    {29, 160, 100, 320, 200, 156}, {30, 20, 340, 600, 30, 166},  // panel 3
    {25, 160, 100, 320, 200, 196}, {26, 20, 340, 600, 30, 206},  // panel 4
    {35, 40, 100, 60, 40, 100},    {36, 540, 100, 60, 40, 60},   // panel 0's two more
    {40, 580, 40, 40, 20, 20},                                   // every panel's badge
};

Bytes mode9_panel_bundle() {
  std::vector<Bytes> pictures = small_panel_pictures(kMode9PanelEntries);
  for (const Mode9Picture& picture : kMode9Pictures)
    pictures[picture.entry] = framed_picture(picture.width, picture.height, picture.colour);
  return picture_bundle(pictures);
}

void lay_out_mode9_pictures() {
  std::uint32_t item = PanelItemTables::mode9_picture_items;
  for (const Mode9Picture& picture : kMode9Pictures) {
    place_panel_rect(PanelPicture(item).rect(), picture.x, picture.y, picture.width, picture.height);
    item += PanelPicture::kBytes;
  }
}

// The space location, its duel scene and the scene's world objects: the
// player's ship and two opponents ahead of it (in the ship's view, along the
// scene's -y), 500 and 750 units off, each named by its class.
constexpr std::int32_t kSpaceLocation = 16;
constexpr std::int32_t kDuelScene = 8;

constexpr SpaceSceneObject kSceneShips[] = {
    {0x100101, "playership", 0, 0, 0},
    {0x100102, "raider", -8, -50, 2},
    {0x100103, "heavy", 15, -75, -4},
};

// The class names in the order the scene's start-up compares them: ship
// kinds 0, 1, 2, 3, 9, 4, 5, 6, 7, 8, then the special classes.
constexpr DataText kClassNames[] = {
    {0x4FD146, "scout"}, {0x4FD14D, "raider"}, {0x4FD155, "playership"}, {0x4FD160, "hauler"},
    {0x4FD168, "wreck"}, {0x4FD16F, "base"},   {0x4FD175, "heavy"},      {0x4FD17D, "buoy"},
    {0x4FD186, "escort"}, {0x4FD18F, "gate"},  {0x4FD197, "arrv"},       {0x4FD19C, "warp"},
    {0x4FD1A1, "strt"},
};
// A ship's coordinates over its world object's, by which the scene's end
// writes a ship's place back to its object: the start-up places a ship at
// ten times its object's.
constexpr std::uint32_t kObjectCoordinateUnit = 0x4FD0D3;
constexpr float kShipUnitsPerObjectUnit = 10.0F;

void lay_out_space_scene(InstallFiles& files, std::span<const std::int32_t> more_objects) {
  put_texts(kClassNames);
  kSpaceSceneToStart.set(-1);
  wrf32(kObjectCoordinateUnit, kShipUnitsPerObjectUnit);
  LocationPlan plan;
  plan.texts = "Space";
  plan.info.resize(kDuelScene + 1);
  plan.index = {kDuelScene};
  for (const SpaceSceneObject& ship : kSceneShips) {
    plan.objects[kDuelScene].push_back(ship.id);
    files.add_resource(space_object_name(ship.id), space_object_description(ship));
  }
  plan.objects[kDuelScene].insert(plan.objects[kDuelScene].end(), more_objects.begin(),
                                  more_objects.end());
  for (auto& [name, bytes] : location_resources(kSpaceLocation, plan))
    files.add_resource(name, std::move(bytes));
}

// Case tables of the game's code that the space screens choose through.
struct CaseTable {
  std::uint32_t address;
  std::vector<std::uint32_t> cases;
};
const CaseTable kSpaceCaseTables[] = {
    // The class pictures and sound of the info panel, by ship kind.
    {0x491704, {0x491462, 0x4914BA, 0x4914FA, 0x49153A, 0x49157A, 0x4915D2, 0x491612, 0x491652,
                0x491692, 0x491462}},
    // The beam mount layouts of the scene's kinds (1, 2 and 5): two mounts.
    {0x488418, {0x4882D7, 0x4882D7}},
    {0x488428, {0x4882D7}},
    // The marks of the direction readout, by direction code.
    {0x493298, {0x49311F, 0x493160, 0x4931A1, 0x4931BB, 0x4931FC, 0x493216, 0x493257, 0x49311F}},
    // The self-destruct countdown's texts (seconds 1 to 7 left).
    {0x47CB2C, {0x47CB13, 0x47CB27, 0x47CAD4, 0x47CAEB, 0x47CAFF, 0x47CB27, 0x47CB27}},
    // The sounds of a hit on a system, by its category (1 to 13): category 12
    // silent.
    {0x46F87C, {0x46F7B7, 0x46F7C9, 0x46F7DB, 0x46F7ED, 0x46F7FF, 0x46F811, 0x46F823, 0x46F835,
                0x46F847, 0x46F859, 0x46F868, 0x46F877, 0x46F868}},
    // The destruction sounds of kinds 0 to 9.
    {0x47C314, {0x47C288, 0x47C2A6, 0x47C30F, 0x47C2BB, 0x47C2EB, 0x47C2FD, 0x47C30F, 0x47C30F,
                0x47C30F, 0x47C2D0}},
};

void lay_out_space_case_tables() {
  for (const CaseTable& table : kSpaceCaseTables)
    for (std::uint32_t i = 0; i < table.cases.size(); ++i)
      wr32(table.address + 4 * i, table.cases[i]);
  // The handlers that set the power systems' automatic targets.
  for (std::uint32_t k = 0; k < kAutoTargetHandlers; ++k)
    wr32(kAutoTargetHandlerTable + 4 * k, guest_address_of(kAutoTargetHandlerFunctions[k]));
}

// The buttons that leave the space screens and that switch to the other
// space screen (the first two button items of each screen, which its panels
// show first): momentary, bottom left of the panels.
constexpr std::uint32_t kButtonItemTables[] = {PanelItemTables::mode7_button_items,
                                               PanelItemTables::mode9_button_items};
struct PanelButtonPlace {
  std::int32_t left, top, right, bottom;
};
constexpr PanelButtonPlace kLeaveAndSwitchButtons[] = {{20, 400, 59, 429}, {20, 440, 59, 469}};

// A button item's hit rectangle follows its drawn one.
constexpr std::uint32_t kButtonHitRect = 32;

void lay_out_leave_and_switch_buttons() {
  for (const std::uint32_t items : kButtonItemTables)
    for (std::uint32_t i = 0; i < std::size(kLeaveAndSwitchButtons); ++i) {
      const PanelButtonPlace& place = kLeaveAndSwitchButtons[i];
      const PanelToggleItem button(items + PanelToggleItem::kBytes * i);
      for (const PanelItemRect rect :
           {button.rect(), PanelItemRect(button.address() + kButtonHitRect)}) {
        rect.left().set(place.left);
        rect.top().set(place.top);
        rect.right().set(place.right);
        rect.bottom().set(place.bottom);
      }
      button.picture_width().set(place.right - place.left + 1);
      button.picture_height().set(place.bottom - place.top + 1);
    }
}

}  // namespace

void place_panel_rect(const PanelItemRect& rect, std::int32_t x, std::int32_t y, std::int32_t width,
                      std::int32_t height) {
  rect.left().set(x);
  rect.top().set(y);
  rect.right().set(x + width - 1);
  rect.bottom().set(y + height - 1);
}

std::string space_object_name(std::int32_t id) {
  char name[16];
  std::snprintf(name, sizeof name, "%X.OBJ", static_cast<unsigned>(id));
  return name;
}

Bytes space_object_description(const SpaceSceneObject& object, const DescriptionBuilder& sections) {
  constexpr std::uint32_t kHeaderPosition = 10, kHeaderFlags = 32, kHeaderSpriteNumber = 26,
                          kHeaderAppearanceDelay = 22, kHeaderName = 40;
  constexpr std::uint8_t kPresent = 0x20;
  FieldBytes header = header_item(static_cast<std::uint32_t>(object.id));
  header.set(kHeaderPosition, 2, object.x).set(kHeaderPosition + 2, 2, object.y);
  header.set(kHeaderPosition + 4, 2, object.z).set(kHeaderFlags, 1, kPresent);
  header.set(kHeaderSpriteNumber, 2, -1).text(kHeaderName, object.class_name);
  header.set(kHeaderAppearanceDelay, 2, object.appearance_delay);
  return description_with(header, sections);
}

// The clock units of the space frames' time unit, a second: the ships and
// their shots move by their speeds times each frame's time, which a unit of
// 0 would make infinite (every shot meeting its target in its first frame).
constexpr float kTicksPerFrameTimeUnit = 291.0F;

void lay_out_space(InstallFiles& files, std::span<const std::int32_t> more_scene_objects) {
  kTicksPerFrameTime.set(kTicksPerFrameTimeUnit);
  lay_out_leave_and_switch_buttons();
  lay_out_space_case_tables();
  lay_out_space_readouts();
  lay_out_space_scene(files, more_scene_objects);
  lay_out_space_ships(files);
  lay_out_space_keys(files);
  lay_out_space_hot_spot();
  put_texts(kSpaceTexts);
  files.add_resource("SPACE.PAL", space_palette_and_background());
  files.add_resource("SPACE9.PAL", space_palette_and_background());
  lay_out_light_board();
  files.add_resource("PANEL.BND", panel_bundle());
  lay_out_mode9_pictures();
  files.add_resource("PANEL9.BND", mode9_panel_bundle());
  files.add_resource("SHIPVIEW.SPR", standing_sprite_file(kShipViewWidth, kShipViewHeight,
                                                          {ship_view_pixels()}));
}
