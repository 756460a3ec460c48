// What the space screens' readouts name: the class of each kind of ship on
// the info panels, and for each direction code the name of the direction
// and the shield of the player's ship that faces it.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/machine/guest_memory.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"

namespace {

// The class names by ship kind (0 to 9): kind 2 is the player's ship.
constexpr std::uint32_t kShipClassNames = 0x567EF0;
constexpr std::array<std::string_view, 10> kShipClassTexts = {
    "Scout", "Raider", "Frigate", "Hauler", "Base", "Heavy", "Buoy", "Escort", "Gate", "Wreck"};

// By direction code (0 to 7): its name and the system it reads, the
// player's shield of that side, as the player's first eight systems are
// the shields of the eight sides.
constexpr std::uint32_t kDirectionSystems = 0x567F1C;
constexpr std::uint32_t kDirectionNames = 0x567F3C;
constexpr std::uint32_t kDirectionCodes = 8;

}  // namespace

void lay_out_space_readouts() {
  for (std::uint32_t kind = 0; kind < kShipClassTexts.size(); ++kind)
    wr32(kShipClassNames + 4 * kind, add_text(kShipClassTexts[kind]));
  for (std::uint32_t code = 0; code < kDirectionCodes; ++code) {
    wr32(kDirectionSystems + 4 * code, code);
    wr32(kDirectionNames + 4 * code, add_text("Shield " + std::to_string(code + 1)));
  }
}
