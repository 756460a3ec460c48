// The landing site on the planet that the world screen's journey reaches:
// the arrival at the planet names the site (location 2) as the hub's
// destination, so that the party screen places the party the site
// prescribes, shows it walking in while the route's sliders find the site,
// and (the game's option of how much the player does being 0, as it
// starts) confirms it by itself; the confirmed party enters the site, a
// second location with its own view, walk area, arrival clip and track.
#include <cstdint>
#include <vector>

#include "game/partyscreen/party_screen_state.h"
#include "game/screen/frame_globals.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/area_resource_builder.h"
#include "tests/game/support/description_builder.h"
#include "tests/game/support/event_bytes.h"
#include "tests/game/support/location_data_builder.h"
#include "tests/game/support/script_payloads.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"
#include "tools/synthetic_install/pictures.h"
#include "tools/synthetic_install/script_words.h"

namespace {

constexpr std::int32_t kLandingSite = 2;
constexpr std::int16_t kSiteScene = 1;

// The site's party: the pilot alone, no items.
constexpr std::int32_t kPilotWalker = 0;

// Where the route's sliders stop for the site: a few steps from where they
// start (the horizontal slider at 51, the vertical one at 297), so that the
// party screen finds it within a second.
constexpr std::int16_t kSiteSlideX = 63, kSiteSlideY = 305;
// The sound that plays as the marker shows the site.
constexpr std::uint32_t kMarkerSoundName = 0x4F738A;

// The site's arrival clips (name format, first and last number), among
// those of locations 1 to 7, and the track of its first scenes.
constexpr std::uint32_t kArrivalClips = 0x5597E4;
constexpr std::uint32_t kArrivalClipBytes = 12;
constexpr std::uint32_t kSiteTrackName = 0x4F42EA;

// The world's timed event that an arrival at a planet switches on while
// the world screens are closed: always due once on, it has the beacon, an
// object of the hub, perform its use action at the hub's next check.
constexpr std::uint32_t kPlanetArrivalEvent = 10;
constexpr std::uint32_t kAlwaysDueKind = 0;
constexpr std::int32_t kBeacon = 0x5F0102;

// The beacon's use: the location request (opcode 7) naming the site and
// its scene, then the switch (opcode 8) that turns the arrival event off;
// in the world's story a switch that sends out the harbour's order besides.
constexpr std::uint16_t kLocationRequestToken = 0x1115;

Bytes beacon_description(bool harbour_order) {
  FieldBytes header = header_item(static_cast<std::uint32_t>(kBeacon));
  header.text(40, "Beacon");
  const ScriptPayload request =
      ScriptPayload(kLocationRequestToken).set(15, static_cast<std::int16_t>(kLandingSite)).set(33, kSiteScene);
  const ScriptPayload switch_off =
      ScriptPayload(kEventSwitchToken).set(15, static_cast<std::int32_t>(kPlanetArrivalEvent)).set(19, 0);
  std::vector<ScriptPayload> use = {request, switch_off};
  if (harbour_order)
    use.push_back(ScriptPayload(kEventSwitchToken)
                      .set(15, static_cast<std::int32_t>(kHarbourOrderOutEvent))
                      .set(19, 1));
  DescriptionBuilder sections;
  sections.word(kUseScriptsWord).count(1).group().instructions(use).end_group();
  return description_with(header, sections);
}

Bytes planet_arrival_event() {
  FieldBytes record = event_header(kAlwaysDueKind, kPlanetArrivalEvent, 0, 0);
  record.set(12, 4, kBeacon);
  return record.bytes();
}

void set_site_party() {
  const std::uint32_t row =
      PartyState::kPresetTable + PartyState::kPresetRowBytes * static_cast<std::uint32_t>(kLandingSite);
  wr32(row, static_cast<std::uint32_t>(kPilotWalker));
  for (std::uint32_t i = 1; i < PartyState::kPresetRowWalkers; ++i)
    wr32(row + 4 * i, static_cast<std::uint32_t>(kEndOfIds));
  const std::uint32_t target = PartyState::kSlideTargets + 4 * static_cast<std::uint32_t>(kLandingSite);
  wr16(target, static_cast<std::uint16_t>(kSiteSlideX));
  wr16(target + 2, static_cast<std::uint16_t>(kSiteSlideY));
}

// The site's view: an ochre sky over a rust-red plain with a few rocks.
Bytes site_palette_and_background() {
  Bytes bytes = lower_palette_half();
  for (std::uint32_t y = 0; y < kFrameHeight; ++y)
    for (std::uint32_t x = 0; x < kFrameWidth; ++x) {
      std::uint8_t colour = static_cast<std::uint8_t>(118 + y * 4 / 260);
      if (y >= 260) colour = static_cast<std::uint8_t>(104 + (y - 260) / 60);
      if (y >= 300 && y < 330 && (x / 90) % 3 == 1 && x % 90 < 30) colour = 8;
      bytes.push_back(colour);
    }
  return bytes;
}

LocationPlan landing_site() {
  LocationPlan plan;
  plan.views = {{.id = kSiteScene, .palette = "SITE.PAL", .areas = "SITE.WLK", .x = 300, .y = 370}};
  plan.texts = "The landing site";
  plan.info.resize(kSiteScene + 1);
  plan.index = {kSiteScene};
  plan.objects[kSiteScene] = {};
  return plan;
}

void lay_out_site_sounds(InstallFiles& files) {
  const std::uint32_t clips = kArrivalClips + kArrivalClipBytes * (kLandingSite - 1);
  wr32(clips, add_text("LAND%d.MUS"));
  wr32(clips + 4, 1);
  wr32(clips + 8, 1);
  files.add_resource("LAND1.MUS", tone(4000, 523));
  put_text(kSiteTrackName, "SITE.MUS");
  files.add_resource("SITE.MUS", tone(7000, 262));
  put_text(kMarkerSoundName, "MARKER.MFX");
  files.add_resource("MARKER.MFX", tone(6000, 880));
}

}  // namespace

void lay_out_landing_site(InstallFiles& files, bool harbour_order) {
  files.add_resource("5F0102.OBJ", beacon_description(harbour_order));
  files.add_initial_event(planet_arrival_event());
  set_site_party();
  lay_out_site_sounds(files);
  files.add_resource("SITE.PAL", site_palette_and_background());
  files.add_resource("SITE.WLK", area_resource({{1, rectangle(20, 340, 620, 395)}}));
  for (auto& [name, bytes] : location_resources(kLandingSite, landing_site()))
    files.add_resource(name, std::move(bytes));
}
