// The world screen, game mode 4: the hub's way to it, its palette with the
// background, its bundle of pictures, the marker sprite, the view buttons'
// places and the loading texts.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/screens/mode0/mode0_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/map_viewer_data.h"
#include "tests/game/support/world_entry_builder.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"
#include "tools/synthetic_install/pictures.h"

namespace {

constexpr DataText kWorldScreenTexts[] = {
    {0x4F4EDD, "WORLD.BND"},
    {0x4F4EFA, "MARKER.SPR"},
    {0x4F4F3B, "WORLD.PAL"},
    {0x4F4F62, "WORLD.WAV"},
    {0x4F65A0, "WORLD.DAT"},
    // The map's title (the top entry's line and the cursor's cell) and its
    // two view angles.
    {0x4F50CF, "%s at %d %d %d"},
    {0x4F50DB, "%d"},
    {0x4F50E4, "%d"},
    {0x4F5029, "%.1f"},
    // The journey panel's readouts of the two drives' speeds.
    {0x4F4BE1, "%.1f"},
    {0x4F4BEE, "%d"},
    // The system view's sign and separator of a sun's tenths, and its note
    // on a place not yet known.
    {0x4F505B, "-"},
    {0x4F505D, "."},
    {0x4F505F, "Uncharted"},
};

// The hub's hot spot that leads to the world screen: its action code is
// the next game mode.
constexpr std::uint32_t kWorldHotSpot = 0;
constexpr std::int32_t kWorldScreenMode = 4;

constexpr std::uint32_t kFirstLoadingText = 0x559DB0;
constexpr std::uint32_t kSecondLoadingText = 0x559DB8;
// The text of the system view when the place has nothing to show.
constexpr std::uint32_t kNothingToShowText = 0x559DB4;

// The map-kind buttons' pictures: selected, then not selected, by kind.
constexpr std::uint32_t kSelectedKindPictures = 0x559D68;
constexpr std::uint32_t kUnselectedKindPictures = 0x559D74;

// The five view buttons, each {x, y, width, height}, left of the map-kind
// buttons.
constexpr std::uint32_t kViewButtonTable = 0x55A0A8;
constexpr std::int32_t kViewButtonSide = 32;

// The map views' clip rectangle (the map area above its angle numbers) and
// the centres they turn about: the middle of the world's cube.
constexpr std::uint32_t kMapClipRecord = 0x559EC0;
constexpr std::int32_t kMapClip[] = {10, 19, 387, 341};
constexpr std::uint32_t kViewCentres[] = {0x55A0FC, 0x55A108, 0x55A114, 0x55A120};
constexpr std::int32_t kWorldMiddle = 80;
// The unit of the system view's distances, and what the first drive's
// speed code is divided by on the journey panel.
constexpr std::uint32_t kDistanceUnit = 0x4F5032;
constexpr std::uint32_t kDrive0ReadoutDivisor = 0x4F4BE6;

// The colours of the regions on the maps, and the bodies' half sizes in
// pixels by body type.
constexpr std::uint32_t kRegionColours = 0x559ED0;
constexpr std::uint32_t kRegionCount = 5;
constexpr std::uint32_t kBodyTypes = 0x559EF4;
constexpr std::uint32_t kBodyTypeCount = 9;

// The suns' classes by the tens of their class codes: a letter, a picture
// (the companion's is the next) and the sun's half height.
constexpr std::uint32_t kSunClasses = 0x559EDA;
constexpr std::uint32_t kSunClassLetters = 0x4F504D;
constexpr std::uint32_t kSunClassCount = 7;
constexpr std::int16_t kSunHalfHeight = 14;
// A companion sun's value in tenths by its class code (0 to 69): the
// higher the code, the smaller the value.
constexpr std::uint32_t kCompanionValues = 0x560574;
constexpr std::uint32_t kCompanionClassCodes = 70;
// The bodies' letters by body type.
constexpr std::uint32_t kBodyLetters = 0x4F5069;
constexpr std::uint32_t kBodyTypeLetters = 16;

void lay_out_sun_classes() {
  for (std::uint32_t tens = 0; tens < kSunClassCount; ++tens) {
    wr16(kSunClasses + 4 * tens, static_cast<std::uint16_t>(30 + 2 * tens));
    wr16(kSunClasses + 4 * tens + 2, kSunHalfHeight);
    put_text(kSunClassLetters + 2 * tens, std::string(1, "QRSTUVW"[tens]));
  }
  for (std::uint32_t code = 0; code < kCompanionClassCodes; ++code)
    wr16(kCompanionValues + 2 * code, static_cast<std::uint16_t>(5 + 3 * (kCompanionClassCodes - 1 - code)));
  for (std::uint32_t type = 0; type < kBodyTypeLetters; ++type)
    put_text(kBodyLetters + 2 * type, std::string(1, static_cast<char>('a' + type)));
}

void lay_out_map_view_data() {
  lay_out_sun_classes();
  for (std::uint32_t region = 0; region < kRegionCount; ++region)
    wr16(kRegionColours + 2 * region, static_cast<std::uint16_t>(72 + 6 * region));
  for (std::uint32_t type = 0; type < kBodyTypeCount; ++type)
    wr16(kBodyTypes + 4 * type + 2, static_cast<std::uint16_t>(3 + type));
  poke_map_viewer_data(100.0f, 0.5f, 0.25f);
  poke_globe_disc_constants();
  for (std::uint32_t i = 0; i < 4; ++i)
    wr32(kMapClipRecord + 4 * i, static_cast<std::uint32_t>(kMapClip[i]));
  for (const std::uint32_t centre : kViewCentres)
    for (std::uint32_t axis = 0; axis < 3; ++axis) wr32(centre + 4 * axis, kWorldMiddle);
  wrf64(kDistanceUnit, 10.0);
  wrf64(kDrive0ReadoutDivisor, 100.0);
}

void lay_out_screen_tables() {
  wr32(kFirstLoadingText, add_text("Charting the stars"));
  wr32(kSecondLoadingText, add_text("Reading the world"));
  wr32(kNothingToShowText, add_text("Nothing here to show"));
  for (std::uint32_t kind = 0; kind < 3; ++kind) {
    wr32(kSelectedKindPictures + 4 * kind, 2 * kind);
    wr32(kUnselectedKindPictures + 4 * kind, 2 * kind + 1);
  }
  for (std::uint32_t u = 0; u < 5; ++u) {
    const std::uint32_t entry = kViewButtonTable + 16 * u;
    wr32(entry, 10 + 36 * (u % 3));
    wr32(entry + 4, 376 + 36 * (u / 3));
    wr32(entry + 8, kViewButtonSide);
    wr32(entry + 12, kViewButtonSide);
  }
}

// The screen's pictures by number: buttons at their controls' sizes, the
// place panel's frame, small marks for everything else.
constexpr std::uint32_t kWorldPictureCount = 100;
struct PictureSize {
  std::uint32_t first, last;
  std::uint16_t width, height;
};
constexpr PictureSize kPictureSizes[] = {
    {0, 5, 48, 32},      // map-kind buttons
    {6, 9, 29, 30},      // cursor arrows
    {10, 19, 32, 32},    // view buttons
    {20, 25, 119, 32},   // leave buttons
    {30, 43, 28, 28},    // suns by class: the first, then its companion
    {69, 69, 256, 337},  // the place panel's frame
    {70, 70, 245, 28},   // the journey panel's engage button, pressed
    {71, 76, 64, 28},    // its speed buttons
    {84, 86, 245, 28},   // its engage and stop buttons
    {79, 82, 64, 40},    // the pictures of places of the cells
    {77, 77, 248, 136},  // the filter panel's upper half
    {78, 78, 248, 196},  // and its lower half
};

Bytes world_bundle() {
  std::vector<Bytes> pictures;
  for (std::uint32_t n = 0; n < kWorldPictureCount; ++n) {
    std::uint16_t width = 8, height = 8;
    for (const PictureSize& size : kPictureSizes)
      if (n >= size.first && n <= size.last) width = size.width, height = size.height;
    pictures.push_back(framed_picture(width, height, static_cast<std::uint8_t>(64 + n % 60)));
  }
  return picture_bundle(pictures);
}

// The palette's lower half, then the background: a dark blue field with a
// lighter band under the map.
Bytes world_palette_and_background() {
  Bytes bytes = lower_palette_half();
  for (std::uint32_t y = 0; y < kFrameHeight; ++y)
    for (std::uint32_t x = 0; x < kFrameWidth; ++x)
      bytes.push_back(static_cast<std::uint8_t>(y >= 368 ? 40 : 33 + (x + y) / 160));
  return bytes;
}

// The world's cells by index (x + 8y + 64z): the start's cell in the
// middle, with two suns, a base and a cloud, and a few neighbours with a
// sun each; every sun and base at its position in world units (20 to a
// cell). The places are numbered as the world database numbers them.
constexpr std::int32_t kHomeCell = 4 + 8 * 4 + 64 * 4;
constexpr std::int32_t kFarCornerCell = 7 + 8 * 7 + 64 * 7;

WorldEntryPlan world_entries(bool cue_buoys) {
  WorldEntryPlan world;
  world.cells[kHomeCell] = {
      "Harbour Reach",
      {{.place = 1, .type = 0x21, .seed = 1234, .key = {84, 86, 88}, .name = "Arden",
        .class_code = 42, .tenths = 5, .spacing_base = 400},
       {.place = 2, .type = 0x22, .seed = 777, .key = {93, 92, 95}, .name = "Bellis",
        .flags = 0x02, .class_code = 12, .tenths = 200, .spacing_base = 300}},
      {{.kind = 'A', .seed = 5, .quantity = 3, .name = "Quay Base", .place = 3,
        .position = {88, 95, 84}}}};
  world.cells[kHomeCell + 1] = {
      "Eastern Drift", {{.place = 5, .seed = 99, .key = {106, 85, 90}, .name = "Corva", .class_code = 23}}, {}};
  world.cells[kHomeCell - 8] = {
      "Low Shoals", {{.place = 0, .seed = 4242, .key = {90, 72, 86}, .name = "Dunmere", .class_code = 31}}, {}};
  world.cells[kHomeCell + 64] = {
      "High Vault", {{.place = 6, .seed = 31, .key = {85, 88, 104}, .name = "Eskar", .class_code = 54}}, {}};
  // A buoy drifting beside the course from the start to the planet of
  // Arden, listed in the far corner's cell for its place, which is never
  // sighted: a journey on that course senses it and schedules its
  // encounter, which comes due as the ship sets out, a unit away from it.
  // The buoy lies a unit below the course's start, the middle of the
  // start's cell: once the ship has moved, it is behind every course to
  // Arden from where the ship stands, which therefore does not sense it
  // again.
  const CellObjectPlan drifting_buoy = {.kind = 'A', .seed = 7, .quantity = 3,
                                        .name = "Drifting Buoy", .place = 7,
                                        .position = {90, 90, 89}};
  world.cells[kFarCornerCell] = {std::nullopt, {}, {drifting_buoy}};
  // The cue buoys beside it, of the same place, met as the ship passes it.
  if (cue_buoys)
    for (const std::uint8_t type : kCueBuoyTypes) {
      CellObjectPlan buoy = drifting_buoy;
      buoy.kind = type;
      buoy.name = std::string("Cue Buoy ") + static_cast<char>(type);
      world.cells[kFarCornerCell].objects.push_back(buoy);
    }
  world.cell_features = {
      {.cell = kHomeCell, .type = 128, .name = "Grey Cloud", .place = 4, .position = {97, 84, 92}}};
  return world;
}

// The journey panel's marker of the chosen drive: an amber arrow pointing
// up at the drive's readout. The panel starts sequence 0 for the first
// drive and 2 for the second; sequence 1, which it does not start, marks
// the first.
constexpr std::int32_t kDriveMarkerSide = 12;
const std::vector<std::pair<std::int32_t, std::int32_t>> kDriveMarkerPlaces = {
    {436, 152}, {436, 152}, {594, 152}};

Bytes drive_marker_pixels() {
  Bytes pixels;
  for (std::int32_t y = 0; y < kDriveMarkerSide; ++y)
    for (std::int32_t x = 0; x < kDriveMarkerSide; ++x) {
      const std::int32_t half_width = y / 2;
      const bool arrow = 2 * x + 1 >= kDriveMarkerSide - 1 - 2 * half_width &&
                         2 * x + 1 <= kDriveMarkerSide + 1 + 2 * half_width;
      pixels.push_back(arrow ? 124 : 13);
    }
  return pixels;
}

}  // namespace

void lay_out_world_screen(InstallFiles& files, bool cue_buoys) {
  put_texts(kWorldScreenTexts);
  put_hub_hot_spot({.index = 0, .label = "Star map", .x = 240, .y = 120, .width = 160, .height = 100, .action = 4});
  lay_out_screen_tables();
  lay_out_map_view_data();
  files.add_resource("WORLD.BND", world_bundle());
  files.add_resource("MARKER.SPR", sequence_placed_sprite_file(kDriveMarkerSide, kDriveMarkerSide,
                                                                drive_marker_pixels(), kDriveMarkerPlaces));
  files.add_resource("WORLD.PAL", world_palette_and_background());
  files.add_resource("WORLD.DAT", world_entries(cue_buoys).resource());
}
