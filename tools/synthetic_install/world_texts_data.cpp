// The pieces of the world's generated texts: the class letters, the kinds'
// names and the moons' labels of the world's text formatting, the planets'
// numerals and the moons' suffixes that name them, and the texts that
// describe a planet by its kind.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/machine/guest_memory.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"

namespace {

// One-character literals, two bytes apart.
constexpr std::uint32_t kLetterSpacing = 2;

// A class code's letter by its tens (0 to 5, then any other), as the
// system view letters its suns, and the signs of a value in tenths.
constexpr std::uint32_t kClassCodeLetters = 0x4F67CA;
constexpr std::string_view kClassLetterRun = "QRSTUVW";
constexpr DataText kTenthsTexts[] = {{0x4F67D9, "-"}, {0x4F67DB, "."}, {0x4F67DE, "-"}};

// The name of a place's or feature's kind, by its kind code.
constexpr DataText kKindNames[] = {
    {0x4F6700, "dust"}, {0x4F6705, "nebula"}, {0x4F670C, "rift"}, {0x4F6711, "unknown object"},
    {0x4F6722, "buoy"}, {0x4F672C, "wreck"}, {0x4F6736, "station"}, {0x4F6743, "cloud"},
    {0x4F674D, "gate"}, {0x4F675D, "drifting body"}, {0x4F676C, "outpost"},
    {0x4F677E, "trading post"}, {0x4F679C, "research station"}, {0x4F67B9, "harbour"},
    {0x4F67C2, "dock"},
};

// A moon's label by its kind (0 to 14, then any other).
constexpr std::uint32_t kMoonLabels = 0x4F67E0;
constexpr std::string_view kMoonLabelRun = "ABCDEFGHIJKLMNO?";

// A planet's name: its system's name, a space and the numeral of its
// place in the system; a moon's, its planet's name and the suffix of its
// place around the planet, spaced unless the planet's name ends in a
// numeral.
constexpr DataText kNameSeparators[] = {{0x4F661F, " "}, {0x4F6637, " "}};
constexpr std::uint32_t kPlanetNumerals = 0x5604FC;
constexpr std::uint32_t kNumeralBytes = 5;
constexpr std::array<std::string_view, 10> kNumerals = {"I",   "II",  "III",  "IV", "V",
                                                        "VI",  "VII", "VIII", "IX", "X"};
constexpr std::uint32_t kMoonSuffixes = 0x560530;
constexpr std::uint32_t kSuffixBytes = 2;
constexpr std::string_view kSuffixRun = "abcd";

// A planet's description by its kind.
constexpr std::uint32_t kPlanetKindTexts = 0x559E68;
constexpr std::array<std::string_view, 16> kPlanetKindDescriptions = {
    "A gas giant banded in pale ochre.",
    "A gas giant of deep blue storms.",
    "A rocky world under a thin, cold air.",
    "A desert world of red dunes.",
    "An ocean world wrapped in cloud.",
    "A frozen world of white plains.",
    "A scorched world of bare rock.",
    "A world of dead volcanic fields.",
    "A small airless body pitted with craters.",
    "A molten rock that skims its sun.",
    "A loose belt of tumbling rocks.",
    "A dwarf of ice at the system's edge.",
    "A green world where life has taken hold.",
    "A garden world of shallow seas.",
    "A vast world of crushing gas.",
    "A ringed giant, pale and cold.",
};

void put_letters(std::uint32_t first, std::string_view letters) {
  for (std::uint32_t i = 0; i < letters.size(); ++i)
    put_text(first + kLetterSpacing * i, std::string(1, letters[i]));
}

}  // namespace

void lay_out_world_texts() {
  put_letters(kClassCodeLetters, kClassLetterRun);
  put_texts(kTenthsTexts);
  put_texts(kKindNames);
  put_letters(kMoonLabels, kMoonLabelRun);
  put_texts(kNameSeparators);
  for (std::uint32_t i = 0; i < kNumerals.size(); ++i)
    put_text(kPlanetNumerals + kNumeralBytes * i, kNumerals[i]);
  for (std::uint32_t i = 0; i < kSuffixRun.size(); ++i)
    put_text(kMoonSuffixes + kSuffixBytes * i, kSuffixRun.substr(i, 1));
  for (std::uint32_t kind = 0; kind < kPlanetKindDescriptions.size(); ++kind)
    wr32(kPlanetKindTexts + 4 * kind, add_text(kPlanetKindDescriptions[kind]));
}
