// The voices variant. The voiced banner: the loading animation's sound
// stream, started by name from its sprite script (a second start finds the
// stream it holds by that name and replays it), and its voice, a sample
// block of four-bit data inside the script that the sprite-sound slots
// play. The hub's talk history: a hot spot whose click sounds its chime and
// shows the conversations' last lines, or, while nobody has spoken yet, a
// line that says so.
#include <cstdint>
#include <string>
#include <string_view>

#include "game/sound/sound_plays.h"
#include "tests/support/bytes.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"
#include "tools/synthetic_install/yard_items.h"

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

// The talk history's hot spot: below the star map's, a spare slot of the
// hub's table; its chime's name and the line shown while nobody has spoken,
// in the game's data.
constexpr std::uint32_t kHistoryHotSpot = 3;
constexpr std::int32_t kHistoryAction = 50;
// The line is spoken by the game's fourth character, the narrator, who stands
// nowhere: only the conversation box shows him, by his portrait (numbered
// text 4 names its sprite file).
constexpr Thing kNarrator = {4, "Narrator", kDoorSprite, 0, 0};
constexpr DataText kHistoryTexts[] = {
    {0x4F69EA, "TALK.MFX"},
    {0x4F6ACE, "Nobody has spoken yet."},
    // The history's menu: the newest line, then the lines before it by
    // their count back.
    {0x4F6A69, "The last words"},
    {0x4F6A7F, "%d before the last"},
};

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

void lay_out_talk_history(InstallFiles& files) {
  put_texts(kHistoryTexts);
  put_hub_hot_spot({.index = kHistoryHotSpot, .label = "Talk", .x = 240, .y = 240, .width = 160,
                    .height = 80, .action = kHistoryAction});
  files.add_resource("TALK.MFX", tone(2500, 660));
  add_thing(files, kNarrator, {});
}
