// The yard's sounds: the track of each of its scenes, the creak of the
// crate's lid and the ring of the loft's bell, raw 16-bit mono samples of
// made-up tones, short enough to be loaded whole.
#include <cmath>
#include <cstdint>
#include <numbers>

#include "game/sound/sound_plays.h"
#include "runtime/machine/guest_memory.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"
#include "tools/synthetic_install/yard_items.h"

namespace {

// The names of the yard location's tracks, by scene (1 and 2), in the
// game's data.
constexpr std::uint32_t kYardTrackName = 0x4F4437;
constexpr std::uint32_t kShedTrackName = 0x4F4443;

constexpr double kTrackSampleRate = 22050;

}  // namespace

Bytes tone(std::uint32_t samples, double hertz) {
  Bytes bytes;
  for (std::uint32_t i = 0; i < samples; ++i) {
    const double phase = 2 * std::numbers::pi * hertz * i / kTrackSampleRate;
    put_le(bytes, static_cast<std::uint16_t>(static_cast<std::int16_t>(2000 * std::sin(phase))), 2);
  }
  return bytes;
}

void lay_out_yard_sounds(InstallFiles& files) {
  put_text(kYardTrackName, "YARD.MUS");
  put_text(kShedTrackName, "SHED.MUS");
  // Of different lengths, so that the log of the sounds started tells them
  // apart.
  files.add_resource("YARD.MUS", tone(5000, 440));
  files.add_resource("SHED.MUS", tone(6000, 330));
  // The first row of the numbered sounds.
  wr32(kSoundTable, static_cast<std::uint32_t>(kCrateCreakSound));
  wr32(kSoundTable + 4, add_text("CREAK.MFX"));
  files.add_resource("CREAK.MFX", tone(3000, 150));
  // The second: the loft's bell.
  wr32(kSoundTable + 8, static_cast<std::uint32_t>(kBellSound));
  wr32(kSoundTable + 12, add_text("BELL.MFX"));
  files.add_resource("BELL.MFX", tone(2000, 880));
}
