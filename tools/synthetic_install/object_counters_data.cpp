// The objects' counters: the objects that have a script resource besides
// their description, whose header gives the counter and its threshold. The
// player character's counter stands above its threshold, so that it can
// act. In an install made for the yard scripts the bird has a counter too:
// the yard's object table then offers the party the slider tool, whose
// beam, from the player character, spends the bird's counter, and the
// lamp's script takes it down further and knocks the player character down
// to its threshold, where it poses, and up again. The beam's and the pose's
// sounds are the install's.
#include <cstdint>
#include <span>
#include <string>

#include "game/location_objects/object_animation.h"
#include "game/location_objects/object_state_steps.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/description_builder.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"
#include "tools/synthetic_install/yard_items.h"

namespace {

constexpr std::int32_t kPlayerCharacter = 0;
constexpr std::int8_t kPlayerCounter = 5, kPlayerThreshold = 1;
// The bird's counter stands two above its threshold.
constexpr std::int8_t kBirdCounter = 3, kBirdThreshold = 1;

Bytes counter_script_resource(std::int8_t counter, std::int8_t threshold) {
  FieldBytes header(kScriptHeaderSize);
  header.set(6, 1, counter).set(8, 1, threshold);
  DescriptionBuilder script;
  script.word(kScriptResourceWord).sized(header.bytes());
  return script.bytes();
}

std::string number_table(bool yard_scripts, std::span<const std::int32_t> more_scripted_objects) {
  std::string table = "# objects with a script resource\n";
  table += std::to_string(kPlayerCharacter) + "\n";
  if (yard_scripts) table += std::to_string(kYardBird) + "\n";
  for (const std::int32_t id : more_scripted_objects) table += std::to_string(id) + "\n";
  return table;
}

// The player character's pose at its threshold plays its sound number 1.
constexpr std::int16_t kPilotPoseSound = 1;

void lay_out_beam_and_pose(InstallFiles& files) {
  put_text(kCharacterEffectSound, "BEAMC.MFX");
  put_text(kObjectEffectSound, "BEAMO.MFX");
  files.add_resource("BEAMC.MFX", tone(2400, 660));
  files.add_resource("BEAMO.MFX", tone(2600, 520));
  put_text(kPoseSoundNameFormat, "P%d_%d.MFX");
  wr16(kPoseSoundNumbers, static_cast<std::uint16_t>(kPilotPoseSound));
  files.add_resource("P0_1.MFX", tone(1800, 250));
}

}  // namespace

void lay_out_object_counters(InstallFiles& files, bool yard_scripts,
                             std::span<const std::int32_t> more_scripted_objects) {
  const std::string table = number_table(yard_scripts, more_scripted_objects);
  files.add_resource("OBJECTS.TBL", Bytes(table.begin(), table.end()));
  files.add_resource(script_resource_name(kPlayerCharacter),
                     counter_script_resource(kPlayerCounter, kPlayerThreshold));
  if (!yard_scripts) return;
  files.add_resource(script_resource_name(kYardBird),
                     counter_script_resource(kBirdCounter, kBirdThreshold));
  lay_out_beam_and_pose(files);
}
