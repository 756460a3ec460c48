// What a load of a saved game reads besides the chunks: the profiles of the
// player's ship systems, since a load selects the saved profile anew on the
// fresh system set (every profile keeps every system whole, as the set's
// template has it).
#include <cstdint>
#include <string>

#include "game/space/scene/space_scene_records.h"
#include "tests/support/bytes.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"

namespace {

// The two names of a profile's resource, selected with or without its
// sound: a prefix, the profile's digit, a suffix.
constexpr DataText kProfileNameTexts[] = {
    {0x4F9534, "PR"},
    {0x4F953A, ".SYS"},
    {0x4F953F, "QS"},
    {0x4F9545, ".SYS"},
};
constexpr std::int32_t kWholeProfileValue = 100;

}  // namespace

void lay_out_saved_games(InstallFiles& files) {
  put_texts(kProfileNameTexts);
  Bytes values;
  for (std::int32_t system = 0; system < ShipSystemSet::kPlayerSystems; ++system)
    put_le(values, kWholeProfileValue, 4);
  for (std::uint32_t profile = 0; profile < kSystemProfiles; ++profile)
    for (const char* prefix : {"PR", "QS"})
      files.add_resource(prefix + std::to_string(profile) + ".SYS", values);
}
