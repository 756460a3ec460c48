// The world's story in an install made for following it: the harbour's
// reach rolls its sightings as the ship enters it, and once the ship has
// arrived at a planet the harbour sends it an order that names a
// destination.
//
// The hub, as it first finds the ship in a cell (the start's cell, the
// reach), plays the reach's sound and rolls its sightings: the first gate
// of the world's rolls is open, so the roll switches on one of the gated
// sightings, an always-due event that no screen of the story checks. The
// beacon's use at the planet (the arrival's) also sends out the harbour's
// order, the world screen's second story event: the next visit of the
// world screen then switches on the order's event, which waits (checked by
// the world screen and the hub) for the ship to come within reach of the
// harbour's dispatch, an object of the world in the cell west of the
// reach. There, the dispatch performs its use: it names the ship's
// destination (an entry of the game's destinations), the planet where the
// ship stands, sets out on a glide of its own and switches its event off.
// The world screen takes the destination, opens the journey panel for it
// with its leave buttons locked and presses Engage by itself, which the
// journey check refuses: the ship is there already. The grid map shows the
// dispatch under way, and the place panel tells where from and where to.
//
// Beside the journey's course drift four buoys whose object types name the
// world's cue routines (kCueBuoyTypes): as the ship passes them, their
// encounters play the cues in turn, and the two rolling ones roll the
// ship's systems (an encounter's body holds 0 and 1 in the bytes they test), whose rows hit the shields' category for sure and no other:
// the shields are knocked out (the hub's steps bring them back) and the
// shields' sound follows each of those cues.
#include <cstdint>
#include <iterator>

#include "game/binding/game_function.h"
#include "game/records/event_records.h"
#include "game/space/hits/hit_steps.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/description_builder.h"
#include "tests/game/support/event_bytes.h"
#include "tests/game/support/script_payloads.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"
#include "tools/synthetic_install/script_words.h"
#include "tools/synthetic_install/yard_items.h"

namespace {

// The entry word of each cell of the world (x + 8y + 64z), which the hub
// rolls as the ship enters the cell; entry 1 rolls on every change of cell.
// The start's cell holds entry 1, every other cell entry 0.
constexpr std::uint32_t kCellEntryWords = 0x56068C;
constexpr std::uint32_t kReachCell = 4 + 8 * 4 + 64 * 4;
constexpr std::uint16_t kReachEntry = 1;
// The sound names of the entries, played to their end as the ship enters a
// cell of a new entry.
constexpr std::uint32_t kEntrySoundNames = 0x559E2C;
// The codes whose events a roll switches off when the ship leaves a cell of
// that code's entry: none that the world's entries (0 and 1) have.
constexpr std::uint32_t kEntryCodes = 0x55A12C;
constexpr std::uint32_t kEntryCodeCount = 16;
constexpr std::int16_t kFirstUnusedCode = 2;
// The gates of the rolls, objects whose state byte opens them: the first
// open, the second shut.
constexpr std::uint32_t kFirstGate = 0x5F0605;
constexpr std::uint32_t kSecondGate = 0x5F0606;
constexpr std::size_t kHeaderState = 33;
// The sightings that entry 1 arms behind the open first gate, by the roll:
// the one sighting, checked by no screen of the story (context 3).
constexpr std::uint32_t kGatedReachSightings = 0x55A15E;
constexpr std::uint32_t kReachSightingCount = 4;
constexpr std::uint32_t kReachSighting = 240;
constexpr std::uint8_t kUncheckedContext = 3;

// The harbour's order: the world screen's second story event (69, which
// only marks that the order is out, and is checked by no screen) and the
// event that it has the world screen switch on (71), which waits for the
// ship to come within reach of the dispatch.
constexpr std::uint32_t kOrderEvent = 71;
constexpr std::uint32_t kAlwaysDue = 0;
constexpr std::uint8_t kWorldContext = 0;
constexpr std::int16_t kDispatchReach = 200;
constexpr std::int32_t kShip = 0x5F0100;
constexpr std::int32_t kDispatch = 0x5F0103;
// The ship's destination by the order: destination 1, 0, 7 of the game's
// destinations, the first entry of their table, which names the planet of
// the journey (cell 292, its first sun, that sun's first planet).
constexpr std::uint32_t kDestinations = 0x559F38;
constexpr std::int16_t kOrderDestination[3] = {1, 0, 7};
constexpr std::int16_t kJourneyPlanetWords[5] = {static_cast<std::int16_t>(kReachCell), 0, 0, -1,
                                                 -1};

// The dispatch's place in the world (20 units to a cell), in the cell west
// of the reach, which holds nothing else; its glide, which takes the game's
// glide time (a few minutes of the clock), a few units further east.
constexpr std::size_t kHeaderPlace = 16;
constexpr std::int16_t kDispatchFrom[3] = {70, 90, 90};
constexpr std::int16_t kDispatchTo[3] = {75, 90, 90};

// The routine of each cue buoy's type, in the order of kCueBuoyTypes, and
// the slot of its cue's sound name. Each cue and the shields' sound is a
// short tone (a tenth of a second and less).
struct CueRoutine {
  GameFn routine;
  std::uint32_t sound_slot;
  const char* sound;
};
constexpr CueRoutine kCueRoutines[] = {
    {GameFn::play_cue_and_wait_a, 0x559E58, "CUEA.MFX"},
    {GameFn::play_cue_and_wait_b, 0x559E50, "CUEB.MFX"},
    {GameFn::play_cue_roll_systems_d, 0x559E5C, "CUED.MFX"},
    {GameFn::play_cue_roll_systems_e, 0x559E54, "CUEE.MFX"},
};
constexpr std::uint32_t kCueSamples = 2205, kShieldsSamples = 1764;
static_assert(std::size(kCueRoutines) == std::size(kCueBuoyTypes));
// The rolls' percentages by category, a row of 14 words for 'D' and one for
// 'E', and the categories' sounds: the shields' category hit by both rolls.
constexpr std::uint32_t kRollPercentages = 0x560638;
constexpr std::uint32_t kRollRowBytes = 28;
constexpr std::uint32_t kCategorySounds = 0x560600;
constexpr std::int16_t kSureHit = 100;

Bytes gate_description(std::uint32_t id, std::uint8_t open) {
  FieldBytes header = header_item(id);
  header.set(kHeaderState, 1, open).text(40, "Gate");
  return description_with(header);
}

// The dispatch's use: the ship's destination changed, the dispatch's own
// glide begun, the order's event switched off.
Bytes dispatch_description() {
  FieldBytes header = header_item(static_cast<std::uint32_t>(kDispatch));
  header.text(40, "Dispatch");
  for (std::uint32_t axis = 0; axis < 3; ++axis)
    header.set(kHeaderPlace + 2 * axis, 2, kDispatchFrom[axis]);
  const ScriptPayload destination = update_object(kShip)
                                        .set(35, kOrderDestination[0])
                                        .set(37, kOrderDestination[1])
                                        .set(39, kOrderDestination[2]);
  const ScriptPayload glide = update_object(kDispatch)
                                  .set(35, kDispatchTo[0])
                                  .set(37, kDispatchTo[1])
                                  .set(39, kDispatchTo[2]);
  const ScriptPayload switch_off =
      ScriptPayload(kEventSwitchToken).set(15, static_cast<std::int32_t>(kOrderEvent)).set(19, 0);
  DescriptionBuilder sections;
  sections.word(kUseScriptsWord)
      .count(1)
      .group()
      .instructions({destination, glide, switch_off})
      .end_group();
  return description_with(header, sections);
}

Bytes order_event() {
  return proximity_event({.id = kOrderEvent,
                          .context = kWorldContext,
                          .active = 0,
                          .object = kDispatch,
                          .radius = kDispatchReach,
                          .mover = kShip,
                          .target = kDispatch})
      .bytes();
}

void lay_out_reach_rolls(InstallFiles& files) {
  wr16(kCellEntryWords + 2 * kReachCell, kReachEntry);
  wr32(kEntrySoundNames + 4 * kReachEntry, add_text("REACH.MFX"));
  files.add_resource("REACH.MFX", tone(4410, 660));
  for (std::uint32_t k = 0; k < kEntryCodeCount; ++k)
    wr16(kEntryCodes + 2 * k, static_cast<std::uint16_t>(kFirstUnusedCode + k));
  files.add_resource("5F0605.OBJ", gate_description(kFirstGate, 1));
  files.add_resource("5F0606.OBJ", gate_description(kSecondGate, 0));
  for (std::uint32_t k = 0; k < kReachSightingCount; ++k)
    wr16(kGatedReachSightings + 2 * k, kReachSighting);
  files.add_initial_event(
      event_header(kAlwaysDue, kReachSighting, kUncheckedContext, 0).bytes());
}

void lay_out_harbour_order(InstallFiles& files) {
  files.add_resource("5F0103.OBJ", dispatch_description());
  files.add_initial_event(
      event_header(kAlwaysDue, kHarbourOrderOutEvent, kUncheckedContext, 0).bytes());
  files.add_initial_event(order_event());
  wr32(kDestinations, static_cast<std::uint32_t>(kOrderDestination[0] * 1000000 +
                                                 kOrderDestination[1] * 1000 +
                                                 kOrderDestination[2]));
  for (std::uint32_t word = 0; word < 5; ++word)
    wr16(kDestinations + 4 + 2 * word, static_cast<std::uint16_t>(kJourneyPlanetWords[word]));
}

void lay_out_cue_buoys(InstallFiles& files) {
  for (std::size_t k = 0; k < std::size(kCueRoutines); ++k) {
    const CueRoutine& cue = kCueRoutines[k];
    wr32(kObjectTypeTable + 4 * std::uint32_t{kCueBuoyTypes[k]}, guest_address_of(cue.routine));
    wr32(cue.sound_slot, add_text(cue.sound));
    files.add_resource(cue.sound, tone(kCueSamples, 880));
  }
  for (const std::uint32_t row : {0u, 1u})
    wr16(kRollPercentages + kRollRowBytes * row + 2 * std::uint32_t{kShieldCategory}, kSureHit);
  wr32(kCategorySounds + 4 * std::uint32_t{kShieldCategory}, add_text("SHIELDS.MFX"));
  files.add_resource("SHIELDS.MFX", tone(kShieldsSamples, 440));
}

}  // namespace

void lay_out_world_story(InstallFiles& files) {
  lay_out_reach_rolls(files);
  lay_out_harbour_order(files);
  lay_out_cue_buoys(files);
}
