// The world as the start-up loads it: the world database and the table of
// numbered texts.
#include <algorithm>
#include <cstdint>
#include <string>

#include "game/starmap/database/world_database.h"
#include "tests/game/support/world_database_builder.h"
#include "tests/game/support/world_line_builder.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"

namespace {

constexpr DataText kWorldTexts[] = {
    {0x4F10CF, "IFACE.BND"},
    {0x4F10DA, "TEXT.TXT"},
    {0x4F10E3, "%d %[^\n]"},
    {0x4F1106, "No text room"},
    {0x4F1116, "%d %[^\n]"},
    {0x4F1189, "???"},
    {0x4F4AE4, "WORLD.DB"},
    {0x4F4FBF, "WLINES"},
};

constexpr std::int32_t kStartTopEntry = 292;

// The start's top entry owns one place; the settings and the position are
// zero.
Bytes made_up_world_database() {
  WorldDatabasePlan plan;
  plan.places[kStartTopEntry] = 1;
  Bytes image = plan.image();
  std::fill(image.begin(), image.begin() + WorldDatabase::kFirstPlacesOffset, 0);
  return image;
}

std::string numbered_texts() {
  return "# the numbered texts of the synthetic install\n"
         "1 Resume\n"
         "2 Quit\n"
         "3 Load\n"
         "4 Save\n"
         "5 Volume\n"
         "0 PILOTP.SPR\n"
         "65538 GUIDEP.SPR\n";
}

}  // namespace

void lay_out_world(InstallFiles& files) {
  put_texts(kWorldTexts);
  files.add_resource("WORLD.DB", made_up_world_database());
  const std::string texts = numbered_texts();
  files.add_resource("TEXT.TXT", Bytes(texts.begin(), texts.end()));
  const std::string lines =
      world_line_resource({"Hub of the synthetic world", "A quiet harbour", "The far shore"});
  files.add_resource("WLINES", Bytes(lines.begin(), lines.end()));
}
