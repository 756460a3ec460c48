// The voiced banner: the loading animation's sound stream, started by name
// from its sprite script (a second start finds the stream it holds by that
// name and replays it), and its voice, a sample block of four-bit data
// inside the script that the sprite-sound slots play.
#include <cstdint>
#include <string>
#include <string_view>

#include "game/sound/sound_plays.h"
#include "tests/support/bytes.h"
#include "tools/synthetic_install/install_data.h"

namespace {

constexpr std::string_view kBannerStreamFile = "BANNER.MFX";
// Long enough to sound on while the bar fills; of a length no other sound of
// the install has, so that the log of the sounds started tells it apart.
constexpr std::uint32_t kBannerStreamSamples = 7000;
constexpr double kBannerStreamHertz = 520;

// The sample block's header words: the channels, the volume in percent and
// the loop flag; its data of made-up four-bit steps follows the header.
constexpr std::uint32_t kChannelsOffset = 4, kVolumeOffset = 8, kLoopOffset = 12;
constexpr std::uint32_t kOneChannel = 1, kVoiceVolume = 80, kPlayedOnce = 0;
constexpr std::uint32_t kVoiceDataBytes = 1500;

}  // namespace

Bytes banner_stream_name() {
  Bytes name(kBannerStreamFile.begin(), kBannerStreamFile.end());
  name.resize(16, 0);  // the name's field, NUL-padded
  return name;
}

void lay_out_banner_stream(InstallFiles& files) {
  files.add_resource(std::string(kBannerStreamFile), tone(kBannerStreamSamples, kBannerStreamHertz));
}

Bytes banner_voice() {
  Bytes block(kSpriteSampleHeaderBytes + kVoiceDataBytes, 0);
  put_le_at(block, kChannelsOffset, kOneChannel, 4);
  put_le_at(block, kVolumeOffset, kVoiceVolume, 4);
  put_le_at(block, kLoopOffset, kPlayedOnce, 4);
  for (std::uint32_t i = 0; i < kVoiceDataBytes; ++i)
    block[kSpriteSampleHeaderBytes + i] = static_cast<std::uint8_t>(i % 5 < 2 ? 0x31 : 0x9B);
  return block;
}
