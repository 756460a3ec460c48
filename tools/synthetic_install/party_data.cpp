// The party screen, game mode 1, as the hub's menu opens it: its bundle of
// button pictures, its palette with the background, the standing figure,
// the door and its menu, the sliders, the four slots where walkers stand
// and the walks in and out through the door. Until a journey's arrival
// names the landing site (landing_data.cpp), the hub names no next
// location, so that no preset party is placed: the player calls walkers in.
#include <cstdint>
#include <vector>

#include "game/partyscreen/party_screen_state.h"
#include "game/pictures/sprite_path.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/pictures/sprite_files.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"
#include "tools/synthetic_install/pictures.h"

namespace {

constexpr DataText kPartyTexts[] = {
    {0x4F7614, "PARTY.BND"},
    {0x4F761F, "PARTY.PAL"},
    {0x4F7629, "PARTY.WAV"},
    {0x4F75B8, "STAND.SPR"},
    {0x4F75D9, "DOOR.SPR"},
    // The sliders: the gate whose visibility lets them run, the horizontal
    // and the vertical slider, the destination marker.
    {0x4F73AE, "GATE.SPR"},
    {0x4F73CF, "HSLIDE.SPR"},
    {0x4F73F3, "VSLIDE.SPR"},
    {0x4F7417, "MARK.SPR"},
};

// The sliders stay where they start: kind 0's vertical target, the
// hub's, stands for no destination.
constexpr std::int16_t kNoDestinationY = 297;
// The destination marker: a small square, shown by its second sequence
// where the sliders meet.
constexpr std::int32_t kMarkerSide = 10;
// The walkers' figures by object id: the pilot's.
constexpr std::int32_t kPilot = 0;

// The buttons' pictures (normal, pressed, disabled), the strip's empty
// cell and closing picture, the view switch's pictures.
struct PartyPictureSize {
  std::uint32_t first, last;
  std::uint16_t width, height;
};
constexpr PartyPictureSize kPartyPictureSizes[] = {
    {0, 5, 48, 24},    // up and down
    {6, 11, 24, 53},   // strip left and right
    {12, 13, 44, 44},  // closing strip, empty strip cell
    {14, 17, 46, 64},  // view switch
};
constexpr std::uint32_t kPartyPictureCount = 18;

Bytes party_bundle() {
  std::vector<Bytes> pictures;
  for (std::uint32_t n = 0; n < kPartyPictureCount; ++n) {
    std::uint16_t width = 8, height = 8;
    for (const PartyPictureSize& size : kPartyPictureSizes)
      if (n >= size.first && n <= size.last) width = size.width, height = size.height;
    pictures.push_back(framed_picture(width, height, static_cast<std::uint8_t>(96 + 2 * n)));
  }
  return picture_bundle(pictures);
}

// The palette's lower half, then the background: a hall with a door on
// the left above the panel, the panel dark below row 288.
Bytes party_palette_and_background() {
  Bytes bytes = lower_palette_half();
  for (std::uint32_t y = 0; y < kFrameHeight; ++y)
    for (std::uint32_t x = 0; x < kFrameWidth; ++x) {
      std::uint8_t colour = static_cast<std::uint8_t>(20 + y / 40);
      if (x >= 40 && x < 110 && y >= 100 && y < 270) colour = 6;
      if (y >= 288) colour = static_cast<std::uint8_t>(x % 100 < 2 ? 10 : 3);
      bytes.push_back(colour);
    }
  return bytes;
}

// The four slots in a row right of the door: the press area, where the
// walker stands, at full scale.
constexpr std::int32_t kFirstSlotX = 180, kSlotStep = 110, kSlotTop = 100, kStandY = 260;
constexpr std::int32_t kFullScale = 256;

void lay_out_slots() {
  for (std::uint32_t s = 0; s < Mode1Slot::kCount; ++s) {
    const Mode1Slot slot = PartyState::slot(s);
    const std::int32_t x = kFirstSlotX + kSlotStep * static_cast<std::int32_t>(s);
    slot.area_x().set(x);
    slot.area_y().set(kSlotTop);
    slot.stand_x().set(x + 25);
    slot.stand_y().set(kStandY);
    slot.scale().set(kFullScale);
  }
}

// The walk in: from the door along the floor to the slot (the last three
// points are set per slot); the walk out: back to the door.
constexpr std::uint32_t kEntryPath = 0x560FEC;
constexpr std::uint32_t kEntryPoints = 6;
constexpr std::uint32_t kExitPath = 0x56104C;
constexpr std::uint32_t kExitPoints = 4;
constexpr std::int32_t kDoorX = 75;

// The code's case table of the walk in's last legs by slot: from the left
// into slots 0 and 2, straight into 1 and 3.
constexpr std::uint32_t kApproachTable = 0x466A60;
constexpr std::uint32_t kApproachCases[Mode1Slot::kCount] = {0x4669E7, 0x466A07, 0x466A24, 0x466A41};

void lay_out_walks() {
  for (std::uint32_t s = 0; s < Mode1Slot::kCount; ++s) wr32(kApproachTable + 4 * s, kApproachCases[s]);
  for (std::uint32_t k = 0; k < kEntryPoints; ++k) {
    const SpritePathPoint point(kEntryPath + SpritePathPoint::kBytes * k);
    point.x().set(kDoorX + 20 * static_cast<std::int32_t>(k));
    point.y().set(kStandY);
    point.walking_sequence().set(3);
    point.key().set(-1);
    point.scale().set(kFullScale);
  }
  for (std::uint32_t k = 0; k < kExitPoints; ++k) {
    const SpritePathPoint point(kExitPath + SpritePathPoint::kBytes * k);
    point.x().set(kDoorX + 40 * static_cast<std::int32_t>(kExitPoints - 1 - k));
    point.y().set(kStandY);
    point.walking_sequence().set(9);
    point.key().set(-1);
    point.scale().set(kFullScale);
  }
}

void lay_out_walkers_and_sliders() {
  wr16(PartyState::kSlideTargets + 2, static_cast<std::uint16_t>(kNoDestinationY));
  wr32(PartyState::kWalkerSpriteNames + 4 * kPilot, add_text("PILOT.SPR"));
}

// A sprite of one frame of one colour standing on (x, y), with `sequences`
// sequences that each show it.
Bytes figure_sprite_file(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                         std::uint8_t colour, std::uint32_t sequences) {
  const Bytes pixels(static_cast<std::size_t>(width * height), colour);
  return placed_sprite_file(x, y, width, height, {pixels}, std::vector<std::uint32_t>(sequences, 0));
}

// The door's menu, {text, value}: a value of 0 or more ends the screen
// with it (11 confirms the party, 0 goes back to the hub).
constexpr std::uint32_t kDoorMenuEntries = 0x561348;
struct DoorMenuEntry {
  const char* text;
  std::int32_t value;
};
constexpr DoorMenuEntry kDoorMenu[] = {{"Set off", 11}, {"Back", 0}, {"Stay", -2}};

void lay_out_door_menu() {
  for (std::uint32_t i = 0; i < std::size(kDoorMenu); ++i) {
    wr32(kDoorMenuEntries + 8 * i, add_text(kDoorMenu[i].text));
    wr32(kDoorMenuEntries + 8 * i + 4, static_cast<std::uint32_t>(kDoorMenu[i].value));
  }
}

}  // namespace

void lay_out_party_screen(InstallFiles& files) {
  put_texts(kPartyTexts);
  lay_out_slots();
  lay_out_walks();
  lay_out_walkers_and_sliders();
  lay_out_door_menu();
  files.add_resource("PARTY.BND", party_bundle());
  files.add_resource("PARTY.PAL", party_palette_and_background());
  files.add_resource("STAND.SPR", figure_sprite_file(560, 270, 30, 60, 50, 1));
  files.add_resource("DOOR.SPR", figure_sprite_file(75, 270, 70, 170, 8, 4));
  files.add_resource("GATE.SPR", figure_sprite_file(600, 470, 16, 16, 60, 9));
  files.add_resource("HSLIDE.SPR", figure_sprite_file(51, 414, 12, 20, 120, 1));
  files.add_resource("VSLIDE.SPR", figure_sprite_file(235, 297, 20, 12, 120, 1));
  files.add_resource("MARK.SPR", standing_sprite_file(kMarkerSide, kMarkerSide,
                                                     {Bytes(kMarkerSide * kMarkerSide, 126)}, {0, 0}));
}
