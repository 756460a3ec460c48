// The star map's planets: the class table that gives every planet's surface
// its kind and colours, and the constants that the surface passes read.
#include <array>
#include <cstdint>
#include <string_view>

#include "game/planets/planet_view.h"
#include "game/planets/surface_state.h"
#include "runtime/machine/guest_memory.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"

namespace {

// The class table's entries, by a planet's seed shifted down 8 bits: its
// body type times 16 plus the middle digit of its identity.
constexpr std::int32_t kPlanetClassCount = 256;
// The class of the journey's planet (type 9, middle digit 8) takes its
// colours from the palette table's first palette, which its palette code 0
// names, and has craters. A surface's colours are sent to the DAC from
// colour 1 on, over the world screen's own: without that palette the
// screen around the globe would go black.
constexpr std::int32_t kJourneyClass = 9 * 16 + 8;
constexpr std::int16_t kJourneyClassPalette = 0;

// The letters of the passes: craters, spotted bands, clouds, noisy bands,
// trailed bands, relief, and the letter that the generator draws as clouds.
constexpr std::uint8_t kCraters = 'm', kSpottedBands = 'b', kClouds = 'c', kNoisyBands = 'a',
                       kTrailedBands = 'y', kRelief = 'n', kAliasedClouds = 's';
constexpr std::array<std::uint8_t, 7> kClassLetters = {
    kCraters, kSpottedBands, kClouds, kNoisyBands, kTrailedBands, kRelief, kAliasedClouds};
// The bodies of the start's cell by their classes: the two suns' planets
// and moons show every kind of surface between them. Other classes take
// the letters in turn along the table.
struct BodyClass {
  std::int32_t index;
  std::uint8_t letter;
};
constexpr BodyClass kStartCellClasses[] = {
    {39, kCraters},     {0, kRelief},         {135, kClouds},      {54, kSpottedBands},
    {68, kNoisyBands}, {139, kTrailedBands}, {23, kAliasedClouds}, {24, kCraters}};
// Every class colours its surface with a ramp between two colours of its
// own.
constexpr std::int16_t kClassColours = 8000;
// Hues run round a circle of 240.
constexpr std::uint16_t kHueCircle = 240;
constexpr std::uint16_t kHueStep = 37;

std::uint8_t class_letter(std::int32_t index) {
  for (const BodyClass& body : kStartCellClasses)
    if (body.index == index) return body.letter;
  return kClassLetters[static_cast<std::size_t>(index) % kClassLetters.size()];
}

// The journey class's palette: 128 colours from a dark blue to a pale
// green-blue, in 8-bit components.
void lay_out_journey_class() {
  const std::uint32_t palette = reserve_made_up(3 * kPlanetColourCount);
  for (std::uint32_t i = 0; i < kPlanetColourCount; ++i) {
    const std::uint32_t rgb = palette + 3 * i;
    wr8(rgb, static_cast<std::uint8_t>(20 + i));
    wr8(rgb + 1, static_cast<std::uint8_t>(40 + i * 3 / 2));
    wr8(rgb + 2, static_cast<std::uint8_t>(100 + i));
  }
  wr32(kPlanetPaletteTable + 4 * static_cast<std::uint32_t>(kJourneyClassPalette), palette);
  const PlanetClass entry = PlanetClass::of_seed(kJourneyClass << 8);
  entry.palette_code().set(kJourneyClassPalette);
  entry.letter().set(kCraters);
  entry.scale().set(1.0);
}

void lay_out_planet_classes() {
  lay_out_journey_class();
  for (std::int32_t index = 0; index < kPlanetClassCount; ++index) {
    if (index == kJourneyClass) continue;
    const PlanetClass entry = PlanetClass::of_seed(index << 8);
    entry.palette_code().set(kClassColours);
    entry.letter().set(class_letter(index));
    entry.scale().set(1.0 + 0.25 * (index % 3));
    const auto hue = static_cast<std::uint16_t>(kHueStep * index % kHueCircle);
    entry.hue1().set(hue);
    entry.saturation1().set(200);
    entry.value1().set(60);
    entry.hue2().set(static_cast<std::uint16_t>((hue + kHueCircle / 3) % kHueCircle));
    entry.saturation2().set(120);
    entry.value2().set(250);
  }
}

// A planet's distance from its sun is its system's spacing base times the
// factor of its number, in tenths of a second of light time; the factors
// nearly double from one planet to the next, as orbits widen outwards. The
// distance and the sun's class choose the odds of a planet's kind: Arden's
// planets lie near their sun, in its middle reaches and far out, and come
// in kinds of all three; the innermost, the journey's planet, stays near.
// Bellis's few planets all lie near theirs. Number 10 is read for the
// outermost moons' room.
constexpr std::uint32_t kPlanetSpacingFactors = 0x56053A;
constexpr std::array<std::uint16_t, 11> kPlanetSpacing = {
    4, 7, 10, 16, 28, 52, 100, 196, 388, 772, 1540};

void lay_out_planet_spacing() {
  for (std::uint32_t n = 0; n < kPlanetSpacing.size(); ++n)
    wr16(kPlanetSpacingFactors + 2 * n, kPlanetSpacing[n]);
}

// The filter panel's nine toggles: a label each, and the sounds played as
// one is set and cleared.
constexpr std::uint32_t kFilterLabels = 0x559D8C;
constexpr std::uint32_t kFilterSounds = 0x559DD4;
constexpr std::array<std::string_view, 9> kFilterLabelTexts = {
    "List", "Box", "Red", "Amber", "Green", "Blue", "Grey", "Marks", "Names"};
// The world screen's own sound.
constexpr std::uint32_t kWorldSoundName = 0x4F4F62;

void lay_out_filter_panel() {
  for (std::uint32_t k = 0; k < kFilterLabelTexts.size(); ++k) {
    wr32(kFilterLabels + 4 * k, add_text(kFilterLabelTexts[k]));
    wr32(kFilterSounds + 8 * k, kWorldSoundName);
    wr32(kFilterSounds + 8 * k + 4, kWorldSoundName);
  }
}

}  // namespace

void lay_out_starmap(InstallFiles&) {
  lay_out_planet_classes();
  lay_out_planet_spacing();
  lay_out_filter_panel();
  kHeightScaleBase.set(2.0);
  kHeightAmplitudeBase.set(4.0f);
  kHeightLevels.set(256);
  kCloudScaleFactor.set(0.75);
}
