/*
 * Turns an object of a starting space scene into a ship, or notes it in the ShipList as a special
 * object. `start_scene_object` resolves and classifies the object and makes the ship;
 * `finish_ship` then fills it in from the object's fields. `SceneStartup` carries state between
 * calls: the count of ships made, the last heading word, the slot of the newest ship and the
 * camera's start. Order matters: other ships take the slot numbered by that count, so one made
 * before the player's takes slot 0, and the player's ship is then refused.
 */
#include "game/space/startup/scene_objects.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "game/binding/game_function.h"
#include "game/pictures/model_records.h"
#include "game/records/game_clock.h"
#include "game/shell/node_pool.h"
#include "game/space/motion/ship_motion_fields.h"
#include "game/space/scene/space_scene_records.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/x87_convert.h"

namespace {

// The classes of ship and special object names, tried in this order. Ship
// classes add their flags to the creator's flags; a special class's flags
// say which object field of the ShipList takes it.
struct SceneObjectClass {
  // The address of the class name in the game's data, not a host string.
  std::uint32_t name;
  std::int32_t kind;
  std::uint32_t flags;
};
// Both codes are negative and so fall outside the ship kinds, but a special class must be handled
// before the test that drops negative kinds.
constexpr std::int32_t kSpecialClass = -2;
constexpr std::int32_t kUnclassified = -1;
// The kinds are not in row order (9 stands before 4), so a row's position must not be used as its
// kind.
constexpr std::array<SceneObjectClass, 13> kSceneObjectClasses = {{
    {0x4FD146, 0, 0x0000FE00},
    {0x4FD14D, 1, 0x0000FE00},
    {0x4FD155, 2, 0x0000DE00},
    {0x4FD160, 3, 0x0800FE00},
    {0x4FD168, 9, 0x08007E00},
    {0x4FD16F, 4, 0x00008600},
    {0x4FD175, 5, 0x0800DE00},
    {0x4FD17D, 6, 0x08008000},
    {0x4FD186, 7, 0x0000FE00},
    {0x4FD18F, 8, 0x08008000},
    {0x4FD197, kSpecialClass, 0x10000},
    {0x4FD19C, kSpecialClass, 0x20000},
    {0x4FD1A1, kSpecialClass, 0x40000},
}};
// These three values repeat the flags of the table's last three rows and must change together with
// them.
constexpr std::uint32_t kArrivalObjectClass = 0x10000;
constexpr std::uint32_t kWarpObjectClass = 0x20000;
constexpr std::uint32_t kStartObjectClass = 0x40000;
// Names are compared with no more than this many characters.
constexpr std::uint32_t kClassNameChars = 10;

// Of the game's data: {object id, AI program name} entries, ended by id -1.
constexpr std::uint32_t kAiNameTable = 0x5680B8;
constexpr std::uint32_t kAiNameEntryBytes = 8;
constexpr std::int32_t kAiNameTableEnd = -1;

// Of the game's data: per ship kind 0 to 9 the code address that picks the
// sound a new ship makes. The first two sound only while the scene flag is
// set; the last makes none.
constexpr std::uint32_t kStartSoundTable = 0x495C50;
constexpr std::uint32_t kStartSoundKinds = 10;
// `entry` is compared with the code address found in the game's table and is not called; `effect`
// is the sound's number.
struct StartSound {
  std::uint32_t entry;
  std::int32_t effect;
  bool needs_scene_flag;
};
constexpr std::array<StartSound, 7> kStartSounds = {{
    {0x495BC8, 56, true},
    {0x495BE3, 57, true},
    {0x495BFE, 58, false},
    {0x495C10, 59, false},
    {0x495C1F, 60, false},
    {0x495C2E, 60, false},
    {0x495C3D, 61, false},
}};

// Objects whose presence in a scene clears the scene flag.
constexpr std::array<std::int32_t, 3> kFlagClearingObjects = {0x103401, 0x103405, 0x103406};

// A space object's fields, where a location's objects keep others.
constexpr std::uint32_t kObjectSystemProfile = kObjectState;     // signed byte, 1 to 5
constexpr std::uint32_t kObjectAppearanceDelay = kObjectLayer;   // i16, seconds
constexpr std::uint32_t kObjectHeading = kObjectSpriteNumber;    // i16
constexpr std::uint32_t kObjectDisplayText = kObjectConversation;
// The third word from `kObjectScripts`, at index 2 with 4 bytes each.
constexpr std::uint32_t kObjectItems = kObjectScripts + 4 * 2;
constexpr std::int16_t kNoHeading = -1;
constexpr std::uint32_t kCompanionStrength = kCompanionCounterStart;  // unsigned byte
constexpr std::uint32_t kCompanionValue = kCompanionByte8;            // unsigned byte

// Of the game's data: the heading word is heading / divisor * factor, with
// constants of its own for the player's ship and for every ship.
constexpr GuestField<double> kPlayerHeadingDivisor{0x4FCFF3};
constexpr GuestField<double> kPlayerHeadingFactor{0x4FCFFB};
constexpr GuestField<double> kHeadingDivisor{0x4FD01F};
constexpr GuestField<double> kHeadingFactor{0x4FD027};
// The model scale of a new ship: its extents' sum over both divisors.
constexpr GuestField<double> kModelScaleDivisor{0x4FD00F};
constexpr GuestField<double> kModelScaleSecondDivisor{0x4FD017};
// The camera's start: the player's position times the factor, and the
// factor times the largest extent of the player's model.
constexpr GuestField<float> kCameraBaseFactor{0x4FD02F};
constexpr GuestField<float> kCameraDistanceFactor{0x4FD033};
constexpr GuestField<double> kCompanionValueDivisor{0x4FD037};
constexpr long double kObjectUnitsPerPosition = 10.0L;

// Debug formats: a ship object that makes no ship (with the scene number),
// the player's size, a scaled strength.
constexpr std::uint32_t kShipNotMadeFormat = 0x4FCFC2;
constexpr std::uint32_t kPlayerSizeFormat = 0x4FD003;
constexpr std::uint32_t kStrengthFormat = 0x4FD03F;

constexpr std::int32_t kAppearanceNone = -1;
// In clock units: a delay of 4 seconds sets the fade-in 1164 units ahead and the next fire 580
// ahead, so the fire time comes first.
constexpr std::int32_t kFadeInUnitsPerSecond = 291;
constexpr std::int32_t kFireDelayPerSecond = 145;
// A ship that appears within a second is announced a second later.
constexpr std::int32_t kAppearanceSound = 63;
constexpr std::int32_t kAppearanceSoundDelay = 291;

constexpr std::int32_t kDefaultScriptThreshold = 50;
constexpr std::int32_t kFullCondition = 100;
constexpr std::int32_t kFullStrength = 100;
// The level setting halves other ships' strength at 0 and doubles it at 2.
constexpr std::int32_t kEasyLevel = 0;
constexpr std::int32_t kHardLevel = 2;

constexpr std::uint32_t kPlayerSlot = 0;

std::int32_t object_id(std::uint32_t object) { return rds32(object + kObjectId); }

bool clears_scene_flag(std::int32_t id) {
  return std::find(kFlagClearingObjects.begin(), kFlagClearingObjects.end(), id) !=
         kFlagClearingObjects.end();
}

// No ship is made for such an object; its address is kept and a later object of the same class
// replaces it.
void record_special_object(std::uint32_t object, std::uint32_t flags) {
  const ShipList list(kShipListPointer.get());
  if (flags == kStartObjectClass) {
    list.start_object().set(object);
  } else if (flags == kWarpObjectClass) {
    list.warp_object().set(object);
  } else if (flags == kArrivalObjectClass) {
    list.arrival_object().set(object);
    // The arrival object is also stored in the current location's record, unlike the other two.
    wr32(current_location() + kLocationSecondActorRecord, object);
  }
}

// The division comes first and the work is done in long double; the result is cut toward zero, and
// a negative one keeps its bits in the unsigned word.
std::uint32_t heading_word(std::int16_t heading, GuestField<double> divisor,
                           GuestField<double> factor) {
  return static_cast<std::uint32_t>(x87_truncate<std::int32_t>(
      static_cast<long double>(heading) / divisor.get() * factor.get()));
}

// Turns the ship when its object has a heading; otherwise the heading word of
// an earlier object stands.
void turn_ship(SceneStartup& startup, std::uint32_t ship, std::uint32_t object,
               GuestField<double> divisor, GuestField<double> factor) {
  const std::int16_t heading = rds16(object + kObjectHeading);
  // The word is kept in `startup`, so an object without a heading turns its ship like the last
  // object that had one.
  if (heading != kNoHeading) startup.heading = heading_word(heading, divisor, factor);
  game_call<GameFn::ship_set_angles>(ship, startup.heading, 0u, 0u);
}

// Level 0 is the first entry of the object's level table, which is why the table's address is read
// as an entry without an index.
Model level0_model(const ShipRecord& ship) {
  const Object3D object(ship.object_pointer().get());
  return Model(ModelListEntry(object.lod_table().get()).model().get());
}

// A player's ship needs slot 0 free, any other ship a slot at all.
bool slot_free_for(const SceneStartup& startup, bool player) {
  // The two tests differ: the player's looks at slot 0 itself, the other only at the count of
  // ships made.
  if (player) return ShipList(kShipListPointer.get()).ship(kPlayerSlot).get() == 0;
  return startup.ships_made < ShipList::kShipSlots;
}

void make_player_ship(SceneStartup& startup, std::uint32_t object, std::uint32_t ai_name) {
  const ShipList list(kShipListPointer.get());
  const std::uint32_t player =
      game_call<GameFn::ship_create>(std::int32_t{kPlayerShipKind}, kPlayerShipFlags, ai_name, 0);
  list.player().set(player);
  // The ship's index, its place in the list and `startup.slot` must agree, because `finish_ship`
  // finds the ship again through the slot.
  ShipRecord(player).scene_index().set(kPlayerSlot);
  list.ship(kPlayerSlot).set(player);
  // This first turn uses the player's constants; `place_ship` turns the ship again with the
  // general ones, and that later turn is the one that stands.
  turn_ship(startup, player, object, kPlayerHeadingDivisor, kPlayerHeadingFactor);
  game_call<GameFn::debug_printf>(kPlayerSizeFormat,
                                  static_cast<double>(ShipRecord(player).size().get()));
  startup.slot = kPlayerSlot;
}

// Works in two steps: the kind picks a code address from the game's table, and that address picks
// the row with the sound. Kinds that share an address share a sound, and an address without a row
// is silent. The range check keeps the read inside the ten table entries.
void play_start_sound(std::int32_t kind) {
  if (kind < 0 || static_cast<std::uint32_t>(kind) >= kStartSoundKinds) return;
  const std::uint32_t entry = rd32(kStartSoundTable + 4 * static_cast<std::uint32_t>(kind));
  for (const StartSound& sound : kStartSounds) {
    if (sound.entry != entry) continue;
    if (!sound.needs_scene_flag || kSelectionCueSound.get() != 0)
      game_call<GameFn::sound_play_effect>(sound.effect, 0);
    return;
  }
}

void make_other_ship(SceneStartup& startup, std::int32_t kind, std::uint32_t flags,
                     std::uint32_t ai_name) {
  const ShipList list(kShipListPointer.get());
  // The count is raised only at the end of `finish_ship`, so here it is still the number of the
  // next slot: with one ship made, this one takes slot 1.
  const std::uint32_t slot = startup.ships_made;
  const ShipRecord ship(game_call<GameFn::ship_create>(kind, flags, ai_name, slot));
  // Each new ship replaces the selection, so the last one made here stays selected.
  list.selected().set(ship.address());
  ship.scene_index().set(static_cast<std::int32_t>(slot));
  list.ship(slot).set(ship.address());

  const Vec3fValue extents = ship.extents().get();
  const auto sum = static_cast<long double>(extents[0]) + extents[1] + extents[2];
  // The first quotient is rounded to float before the second division. Merging both divisors into
  // one could change the last bits of the scale.
  const auto first = static_cast<float>(sum / kModelScaleDivisor.get());
  const float scale = x87_float_quotient(first, kModelScaleSecondDivisor.get());
  for (const std::uint32_t picture : {ship.picture_object().get(), ship.hit_effect().get()})
    game_call<GameFn::space_scale_model_vertices>(
        SpacePictureObject(picture).object_pointer().get(), scale);

  startup.slot = slot;
  game_call<GameFn::ship_restore_all_systems>(ship.address());
  play_start_sound(kind);
}

void place_ship(SceneStartup& startup, const ShipRecord& ship, std::uint32_t object,
                bool player) {
  // Done for the player's ship too, after its own turn in `make_player_ship`.
  turn_ship(startup, ship.address(), object, kHeadingDivisor, kHeadingFactor);
  Vec3fValue position{};
  // Object coordinates are whole numbers in units ten times as large: 250 becomes 2500.0.
  for (std::uint32_t axis = 0; axis < 3; ++axis)
    position[axis] = static_cast<float>(
        static_cast<long double>(rds32(object + kObjectX + 4 * axis)) * kObjectUnitsPerPosition);
  if (player) {
    const long double base_factor = kCameraBaseFactor.get();
    for (std::uint32_t axis = 0; axis < 3; ++axis)
      startup.camera_base[axis] = static_cast<float>(position[axis] * base_factor);
    // The camera's distance follows the largest of the model's three extents, so a longer ship is
    // viewed from further away when the factor is positive.
    const Model model = level0_model(ship);
    const float largest = std::max({model.extent(0).get(), model.extent(1).get(),
                                    model.extent(2).get()});
    startup.camera_distance = x87_float_product(kCameraDistanceFactor.get(), largest);
  }
  // `position` is a host value, while the game function takes an address in guest memory, so the
  // vector is copied into a guest frame that lasts until the call returns.
  const GuestFrame frame(Vec3f::kBytes);
  Vec3f(frame.address()).set(position);
  game_call<GameFn::ship_set_position>(ship.address(), frame.address());
}

void take_display_text(const ShipRecord& ship, std::uint32_t object) {
  const std::uint32_t text = object + kObjectDisplayText;
  // The text lies inside the object, so its first byte tells whether it is empty; the ship then
  // gets 0 instead of a duplicate.
  ship.text().set(rd8(text) != 0 ? game_call<GameFn::string_duplicate>(text) : 0u);
}

void take_system_profile(const SceneStartup& startup, const ShipRecord& ship,
                         std::uint32_t object) {
  // Objects count profiles from 1 and ships from 0: a 3 in the object is stored as 2. Without a
  // profile in range, another ship takes 0, while for the player's slot the global current profile
  // is set to 0 and the ship's own field is left alone.
  const std::int32_t profile = rds8(object + kObjectSystemProfile);
  if (profile >= 1 && profile <= static_cast<std::int32_t>(kSystemProfiles)) {
    ship.system_profile().set(profile - 1);
    if (startup.slot == kPlayerSlot)
      game_call<GameFn::ship_select_system_profile_click>(profile - 1);
  } else if (startup.slot != kPlayerSlot) {
    ship.system_profile().set(0);
  } else {
    kCurrentSystemProfile.set(0);
  }
}

// A ship with an appearance delay starts fully faded and fades in after it.
void take_appearance_delay(const ShipRecord& ship, std::uint32_t object) {
  const std::int32_t delay = rds16(object + kObjectAppearanceDelay);
  // Both 0 and -1 mean no delay; the ship is visible at once and its fire time is not touched
  // here.
  if (delay == 0 || delay == kAppearanceNone) {
    ship.fade_level().set(0);
    return;
  }
  game_call<GameFn::ship_set_parts_value>(ship.address(), kShipFullyFaded);
  const auto clock = static_cast<std::int32_t>(game_clock());
  ship.fade_in_time().set(clock + delay * kFadeInUnitsPerSecond);
  ShipMotion(ship.address()).next_fire().set(clock + delay * kFireDelayPerSecond);
  if (delay < 2) game_call<GameFn::sound_schedule_effect>(kAppearanceSound, kAppearanceSoundDelay, 0);
}

// The ship's strength in percent, from its object's companion record.
std::int32_t take_companion(const ShipRecord& ship, std::uint32_t object) {
  ship.overall_condition().set(kFullCondition);
  const std::uint32_t companion = rd32(object + kObjectCompanion);
  if (companion == 0) {
    ship.script_threshold().set(kDefaultScriptThreshold);
    return kFullStrength;
  }
  const long double value = rd8(companion + kCompanionValue);
  // The ratio is rounded to float and multiplied by the value again, so the threshold grows with
  // the square of the value: twice the value gives about four times the threshold.
  const auto ratio = static_cast<float>(value / kCompanionValueDivisor.get());
  ship.script_threshold().set(x87_truncate<std::int32_t>(value * ratio));
  // An unsigned byte, so a companion record can give a strength from 0 to 255 percent.
  return rd8(companion + kCompanionStrength);
}

void scale_strength(const ShipRecord& ship, std::int32_t strength) {
  const std::int32_t level = kComputerControlOption.get();
  // The shift drops the odd half: 75 becomes 37 at level 0, and 150 at level 2.
  if (level == kEasyLevel) strength >>= 1;
  if (level == kHardLevel) strength *= 2;
  // Tested after the level is applied, so 200 at level 0 and 50 at level 2 both come to 100 and
  // leave the systems as they are.
  if (strength == kFullStrength) return;
  game_call<GameFn::ship_scale_systems>(ship.systems().get(), kAllSystemCategories, strength);
  game_call<GameFn::debug_printf>(kStrengthFormat, strength);
}

void finish_ship(SceneStartup& startup, std::uint32_t object, bool player) {
  const ShipRecord ship(ShipList(kShipListPointer.get()).ship(startup.slot).get());
  place_ship(startup, ship, object, player);
  take_display_text(ship, object);
  take_system_profile(startup, ship, object);
  take_appearance_delay(ship, object);
  // Called for the player's ship too, because it also sets the condition and the script threshold;
  // only the returned strength goes unused there.
  const std::int32_t strength = take_companion(ship, object);
  if (!player) scale_strength(ship, strength);
  if (const std::uint32_t items = rd32(object + kObjectItems); items != 0)
    game_call<GameFn::ship_copy_object_items>(ship.address(), items);
  const ShipSystemSet systems(ship.systems().get());
  for (std::uint32_t i = 0; i < 2; ++i)
    systems.scene_object_value(i).set(rds8(object + kObjectByte49 + i));
  ship.world_object().set(object);
  // Raised once the ship is filled in, for the player's ship as well, so that the next ship gets a
  // slot of its own.
  ++startup.ships_made;
  game_call<GameFn::sound_service>();
}

}  // namespace

void start_scene_object(SceneStartup& startup, std::int32_t id) {
  const std::uint32_t object = game_call<GameFn::object_resolve>(id);
  if (object == 0) return;
  const GuestFrame flag_word(4);
  // Must be 0 before the call: classifying a ship adds the class's flags to whatever the word
  // holds.
  wr32(flag_word.address(), 0);
  const std::int32_t kind =
      game_call<GameFn::ship_classify_by_name>(object + kObjectName, flag_word.address());
  // Comes before the tests of class and presence, so a listed object clears the flag even when it
  // makes no ship, and before the start sound, which may depend on the flag.
  if (clears_scene_flag(object_id(object))) kSelectionCueSound.set(0);
  const std::uint32_t flags = rd32(flag_word.address());
  // Special objects are recorded whether or not they are present; the presence test below applies
  // to ships alone.
  if (kind == kSpecialClass) {
    record_special_object(object, flags);
    return;
  }
  if (kind < 0 || kind >= static_cast<std::int32_t>(kShipKinds)) return;
  if (!object_is_present(object)) return;

  const std::uint32_t ai_name = game_call<GameFn::ship_ai_name_for_object>(object);
  const bool player = kind == kPlayerShipKind;
  if (!slot_free_for(startup, player)) {
    game_call<GameFn::debug_printf>(kShipNotMadeFormat, startup.scene);
    return;
  }
  // Counted only after the slot test, so a refused ship does not add to its kind.
  const GuestField<std::int32_t> count = ship_kind_count(static_cast<std::uint32_t>(kind));
  count.set(count.get() + 1);
  if (player) {
    make_player_ship(startup, object, ai_name);
  } else {
    make_other_ship(startup, kind, flags, ai_name);
  }
  finish_ship(startup, object, player);
}

// Compares the name with each class in turn and returns the first match, ignoring case. A ship
// class is combined with the flags already in the word, a special class replaces them, and without
// a match the word stays unchanged.
std::int32_t ship_classify_by_name(std::uint32_t name, std::uint32_t flag_word) {
  bool longer = true;
  for (std::uint32_t i = 0; i <= kClassNameChars && longer; ++i) longer = rd8(name + i) != 0;
  // The cut is written into the caller's text and lasts: a name of 11 characters or more keeps its
  // first 10, while one of exactly 10 is left alone.
  if (longer) wr8(name + kClassNameChars, 0);
  for (const SceneObjectClass& candidate : kSceneObjectClasses) {
    rt_poll_if_requested();
    if (static_cast<std::int32_t>(game_call<GameFn::strcmpi>(name, candidate.name)) != 0)
      continue;
    const std::uint32_t flags = candidate.kind == kSpecialClass
                                    ? candidate.flags
                                    : rd32(flag_word) | candidate.flags;
    wr32(flag_word, flags);
    return candidate.kind;
  }
  return kUnclassified;
}

std::uint32_t ship_ai_name_for_object(std::uint32_t object) {
  const std::int32_t id = object_id(object);
  for (std::uint32_t entry = kAiNameTable;; entry += kAiNameEntryBytes) {
    const std::int32_t entry_id = rds32(entry);
    // The end mark is tested before the id, so an object whose id is -1 gets 0 and not the word
    // after the mark.
    if (entry_id == kAiNameTableEnd) return 0;
    if (entry_id == id) return rd32(entry + 4);
    rt_poll_if_requested();
  }
}

void ship_copy_object_items(std::uint32_t ship_address, std::uint32_t items) {
  const ShipRecord ship(ship_address);
  // All slots are cleared first, so those beyond the last item do not keep old values.
  for (std::uint32_t slot = 0; slot < ShipRecord::kEventScripts; ++slot)
    ship.event_script(slot).set(0);
  std::uint32_t slot = 0;
  // Nodes without data take no slot: data A, 0, B fills slots 0 and 1. The walk stops when the
  // list ends or the slots are full, and further items are dropped. The slots receive the nodes'
  // data words themselves, so whatever those refer to is shared with the object's list.
  for (std::uint32_t node = items; node != 0 && slot < ShipRecord::kEventScripts;
       node = rd32(node + kListNodeNext)) {
    if (const std::uint32_t data = rd32(node + kListNodeData); data != 0)
      ship.event_script(slot++).set(data);
    rt_poll_if_requested();
  }
}
