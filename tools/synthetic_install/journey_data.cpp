// Journeys of the world screen: the drives' speeds, the factors of the
// travel estimate and of a journey's duration, and the pace at which the
// game clock carries a journey. The player's ship is an object of the
// object world, which a journey moves along with the ship's position.
//
// The world is small: the first journey of the world session is estimated
// from the start (the middle of the start's cell) to the map's cursor, 6.2
// units of distance away. A unit counts 4,400,000 in the estimate, so that
// the first drive at its first speed takes 2,411 days for it, nearly ten
// minutes of the game clock: longer than any session runs, so that the
// journey is still under way whenever a slow machine comes to stop it. A
// journey that the drive would make in less than 2,360 days takes the
// drive's least time instead, 25 days or six seconds of the game clock:
// among them the rest of the course to Arden from wherever the ship stood
// still on it (once the ship has moved, at most 5.9 units and 2,315 days).
#include <algorithm>
#include <cstdint>

#include "runtime/machine/guest_memory.h"
#include "game/records/object_records.h"
#include "tests/game/support/description_builder.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"
#include "tools/synthetic_install/movie_writer.h"
#include "tools/synthetic_install/pictures.h"

namespace {

// Distance covered per calendar unit by speed code: the codes 1 to 10 of
// the second drive, and the codes 100 to 990 of the first by hundreds and
// tenths.
constexpr std::uint32_t kLowSpeeds = 0x560EA4;
constexpr std::uint32_t kLowSpeedCount = 10;
constexpr std::uint32_t kHighSpeeds = 0x560D3C;
constexpr std::uint32_t kHighSpeedCount = 90;

// The estimate: the straight distance times its scale, plus the places'
// hour-minute-second terms turned into the same units.
constexpr std::uint32_t kEstimateScale = 0x4F5011;
constexpr double kEstimatePerDistance = 4'400'000.0;
constexpr std::uint32_t kTermFactor = 0x4F5019;
constexpr std::uint32_t kTermDivisor = 0x4F5021;
// The highest estimate the second drive may start on: a course of 1,000
// units of distance.
constexpr std::uint32_t kDrive1Limit = 0x4F4BF3;
constexpr double kDrive1Reach = 1000.0 * kEstimatePerDistance;
// The travel time of a journey shorter than its speed covers in a calendar
// unit, and of the rest below a day, in the clock's units per unit of
// distance and speed.
constexpr std::uint32_t kShortJourneyScale = 0x4F6EE0;
constexpr std::uint32_t kBelowADayScale = 0x4F6ED8;
constexpr double kClockUnitsPerDistance = 1000.0;
// A restarted journey's estimate per unit of distance.
constexpr std::uint32_t kRestartEstimateScale = 0x4F4BFB;
// Beyond this distance from the ship no space scene waits at the
// destination: none ever does.
constexpr std::uint32_t kNoSceneDistance = 0x4F4C3B;

// The two sets of duration factors (a new course's, a restarted
// journey's): the calendar fields in days, then for each drive the travel
// time in days below which a journey takes the drive's least time (25 days
// on the first, 8.5 on the second, which takes it for every journey within
// its reach).
constexpr std::uint32_t kDurationFactorSets[] = {0x4F4BA9, 0x4F4C03};
constexpr double kDurationFactors[] = {365.0, 30.0, 24.0, 1440.0, 86400.0, 2360.0, 1.0e9};

// Game-clock units to journey days: the clock runs about 290 units a
// second, and 70 of them make a day of the journey.
constexpr std::uint32_t kClockFactor1 = 0x4F5286;
constexpr std::uint32_t kClockFactor2 = 0x4F528E;
constexpr double kClockUnitsPerDay = 70.0;

// The player's ship: present, with no sprite, named.
constexpr std::uint32_t kPlayerShip = 0x5F0100;
constexpr std::uint32_t kShipFlagsField = 32, kShipSpriteField = 26, kShipNameField = 40;

Bytes player_ship_description() {
  FieldBytes header = header_item(kPlayerShip);
  header.set(kShipFlagsField, 1, kObjectPresent).set(kShipSpriteField, 2, -1).text(kShipNameField, "Wayfarer");
  return description_with(header);
}

// The hub's view while a journey is under way: stars passing a dark window;
// while the ship stands: a dim harbour wall. The palette the hub takes back
// when the view closes is its own.
constexpr DataText kJourneyViewTexts[] = {{0x4F68FB, "HUB.PAL"}};
constexpr std::int32_t kViewX = 320, kViewY = 320, kViewWidth = 400, kViewHeight = 240;

Bytes view_sprite_file(bool stars) {
  Bytes pixels;
  for (std::int32_t y = 0; y < kViewHeight; ++y)
    for (std::int32_t x = 0; x < kViewWidth; ++x) {
      const bool star = stars && (x * 7 + y * 13) % 97 == 0;
      const bool wall = !stars && y > kViewHeight / 2 && (x / 40 + y / 20) % 2 == 0;
      pixels.push_back(star ? 126 : wall ? 10 : 2);
    }
  return placed_sprite_file(kViewX, kViewY, kViewWidth, kViewHeight, {pixels}, {0});
}

// The view of the ship standing at a place: one of two pictures, drawn in
// the fifteen colours from 24 on that the hub tints with two of the place's
// own colours before it shows the picture (its file's bytes 92 to 136): a
// sky of bands over the place's ground, with the ship's hull on the ground
// in the second.
constexpr std::uint8_t kFirstTintedColour = 24;
constexpr std::uint8_t kTintedColours = 15;

Bytes place_view_sprite_file(bool ship) {
  Bytes palette = lower_palette_half();
  append(palette, upper_palette_half());
  Bytes pixels;
  for (std::int32_t y = 0; y < kViewHeight; ++y)
    for (std::int32_t x = 0; x < kViewWidth; ++x) {
      const bool hull = ship && y > 150 && y < 180 && x > 150 && x < 250;
      const std::int32_t band = y < 160 ? y / 16 : kTintedColours - 1 - (x / 50) % 2;
      pixels.push_back(hull ? 10 : static_cast<std::uint8_t>(kFirstTintedColour + band));
    }
  return palette_sprite_file(palette, kViewX, kViewY, kViewWidth, kViewHeight, pixels);
}

// The first drive's departure: the first of the departure movies plays
// (the ship's nose against the stars, then the stars drawn out), with a
// low tone; the catalogue lists it, so that once seen it can be replayed.
constexpr std::uint32_t kDepartureMovies = 0x559EA8;
constexpr MovieColour kSpace{1, 1, 6}, kStar{60, 60, 60}, kHull{40, 40, 44}, kFlame{60, 40, 8};

CellPicture departure_picture(int stretch) {
  CellPicture picture(kSpace);
  for (int k = 0; k < 12; ++k) {
    const int x = (k * 17) % CellPicture::kColumns, y = (k * 7) % CellPicture::kRows;
    picture.box(x, y, std::min(x + 1 + stretch, CellPicture::kColumns), y + 1, kStar);
  }
  return picture.box(14, 10, 26, 15, kHull).box(10, 11, 14, 14, kFlame);
}

Bytes departure_movie() {
  return synthetic_movie_file({.range = {kSpace, kHull},
                               .scenes = {{departure_picture(0), 8}, {departure_picture(4), 8}},
                               .tone_hertz = 220,
                               .tone_frames = 12});
}

void lay_out_speeds() {
  for (std::uint32_t code = 1; code <= kLowSpeedCount; ++code)
    wr32(kLowSpeeds + 4 * (code - 1), code);
  for (std::uint32_t index = 0; index < kHighSpeedCount; ++index)
    wr32(kHighSpeeds + 4 * index, 10 * (index + 1));
}

// What a journey senses on its way: by an object's type letter ('@' to 'E')
// and the speed column (the speed code's hundreds less one), the strength
// an object needs to be sensed, which grows with the speed, faster for the
// odd letters; below the range of every object the install places at full
// systems. The distance from the course is rounded to the nearest unit;
// a course shorter than the least length has no direction.
constexpr std::uint32_t kSensingTable = 0x55A43C;
constexpr std::uint32_t kSensedTypes = 6;
constexpr std::uint32_t kSpeedColumns = 10;
constexpr std::uint32_t kRouteDistanceRounding = 0x4F64A8;
constexpr std::uint32_t kLeastRouteLength = 0x4F64D0;

void lay_out_sensing() {
  for (std::uint32_t type = 0; type < kSensedTypes; ++type)
    for (std::uint32_t column = 0; column < kSpeedColumns; ++column)
      wr16(kSensingTable + 2 * (kSpeedColumns * type + column),
           static_cast<std::uint16_t>(column * (1 + type % 2) / (kSpeedColumns - 1)));
  wrf64(kRouteDistanceRounding, 0.5);
  wrf64(kLeastRouteLength, 0.001);
}

}  // namespace

void lay_out_journeys(InstallFiles& files) {
  files.add_resource("5F0100.OBJ", player_ship_description());
  put_texts(kJourneyViewTexts);
  wr32(kDepartureMovies, add_text("DEPART.FVF"));
  files.add("cd/DEPART.FVF", departure_movie());
  files.add_resource("VOYAGE.SPR", view_sprite_file(true));
  files.add_resource("MOORED.SPR", view_sprite_file(false));
  files.add_resource("SHORE.SPR", place_view_sprite_file(false));
  files.add_resource("LANDED.SPR", place_view_sprite_file(true));
  lay_out_speeds();
  lay_out_sensing();
  wrf64(kEstimateScale, kEstimatePerDistance);
  wrf64(kTermFactor, 1.0);
  wrf64(kTermDivisor, 3600.0);
  wrf64(kDrive1Limit, kDrive1Reach);
  wrf64(kRestartEstimateScale, kEstimatePerDistance);
  wrf64(kShortJourneyScale, kClockUnitsPerDistance);
  wrf64(kBelowADayScale, kClockUnitsPerDistance);
  wrf64(kNoSceneDistance, 0.0);
  for (const std::uint32_t set : kDurationFactorSets)
    for (std::uint32_t i = 0; i < std::size(kDurationFactors); ++i)
      wrf64(set + 8 * i, kDurationFactors[i]);
  wrf64(kClockFactor1, 1.0 / kClockUnitsPerDay);
  wrf64(kClockFactor2, 1.0);
}
