// The texts that the world screen's place panel shows: the pieces around a
// cell's title, note and a subtitle, a cell's description by its region,
// the marker that ends a list of lines, the travel of an object under way,
// and the pieces from which the texts of a system, its places, moons and
// features are built.
#include <cstdint>
#include <iterator>
#include <string_view>

#include "runtime/machine/guest_memory.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"

namespace {

// A cell's title after its lead, its note after its lead; a subtitle in
// brackets after the title; the line that ends a list of lines.
constexpr DataText kPanelPieces[] = {
    {0x4F4FEA, "Sector "}, {0x4F4FF2, " Note: "}, {0x4F5008, " ("},
    {0x4F500C, ")"},       {0x4F500F, "#"},
};

// A cell's description by its region, as the filter panel names them.
constexpr std::uint32_t kRegionDescriptions = 0x559DC0;
constexpr std::string_view kRegionTexts[] = {
    "Red space, held by the old houses.",
    "Amber space, where the traders run.",
    "Green space, open to every ship.",
    "Blue space, watched by the harbours.",
    "Grey space, charted by nobody.",
};

// Where an object under way travels from and to.
constexpr DataText kTravelTexts[] = {
    {0x4F5192, "Under way: "},
    {0x4F51A4, " "},
    {0x4F51A8, "from %d %d %d of %s "},
    {0x4F51D9, "to %s"},
    {0x4F5208, "to %s"},
    {0x4F5227, "to %s"},
    {0x4F5246, "to %d %d %d of %s"},
};

// Short pieces of the descriptions, in the game's data: a station's call
// (rare and common), the ends of a sun's and its companion's figures, the
// space after a count of charted planets and the end of a feature's kind.
constexpr DataText kDescriptionPieces[] = {
    {0x4F65FB, "no"}, {0x4F65FE, "a"}, {0x4F6601, ". "}, {0x4F6605, ". "},
    {0x4F6608, " "},  {0x4F661A, ". "},
};

// The descriptions' slots: each holds a text of the game's data.
struct SlotText {
  std::uint32_t slot;
  std::string_view text;
};
constexpr SlotText kDescriptionSlots[] = {
    // A place of a cell by its kind, and its count.
    {0x503188, " - a buoy"},
    {0x50318C, " on a fixed"},
    {0x503190, " course."},
    {0x5031A8, " - a wreck"},
    {0x5031AC, " long cold."},
    {0x503168, " - a station that sends "},
    {0x50316C, " call"},
    {0x503170, " on the old band."},
    {0x503180, " - a cloud"},
    {0x503184, " of dust."},
    {0x503194, " - a gate"},
    {0x503198, " to"},
    {0x50319C, " the far reaches."},
    {0x5031B4, " Count: "},
    {0x5031B8, " unit."},
    {0x5031BC, " units."},
    // A system: its sun, its companion, its planets, how many of them are
    // charted, its feature and a marked planet.
    {0x5031C0, "A sun of class "},
    {0x5031C4, " with few bodies"},
    {0x5031C8, " with many bodies"},
    {0x5031CC, ", of magnitude "},
    {0x5031D0, "Its companion is of class "},
    {0x5031D4, ","},
    {0x5031D8, " magnitude "},
    {0x5031DC, "It has not been scanned."},
    {0x5031E0, "There are no planets. "},
    {0x5031E4, "There is one planet"},
    {0x503298, "There are "},
    {0x5031E8, " planets; "},
    {0x5031EC, ", uncharted. "},
    {0x5031F0, ", charted. "},
    {0x50329C, "neither"},
    {0x5031F4, "none"},
    {0x5031F8, "both"},
    {0x5031FC, "all"},
    {0x503200, " is charted. "},
    {0x503204, " are charted. "},
    {0x503208, " is found here. "},
    {0x50320C, "A planet here is marked."},
    // A moon by its label.
    {0x50326C, "A moon of kind "},
    {0x503270, "."},
    // A feature by its kind, and how well it is known.
    {0x503274, "A "},
    {0x503278, "It is known to every pilot."},
    {0x50327C, "Little is known of it"},
    {0x503280, "."},
    {0x503284, ", but it is old."},
    {0x503288, ", and it is watched."},
    {0x50328C, ", though ships call."},
    {0x503290, "; it"},
    {0x503294, " keeps its silence."},
    {0x5032A0, "Its keepers trade here."},
    {0x5032A4, "Its harbour is open."},
    {0x5032A8, "Its harbour is the oldest of all."},
};

}  // namespace

void lay_out_place_texts() {
  put_texts(kPanelPieces);
  for (std::uint32_t region = 0; region < std::size(kRegionTexts); ++region)
    wr32(kRegionDescriptions + 4 * region, add_text(kRegionTexts[region]));
  put_texts(kTravelTexts);
  put_texts(kDescriptionPieces);
  for (const auto& [slot, text] : kDescriptionSlots) wr32(slot, add_text(text));
}
