/*
 * Builds a complete ship record for one kind of ship. `ship_create` checks the kind, derives the
 * file names from the kind's base name, allocates the record and fills it in stages: models and
 * textures, part pictures, zeroed flight state, systems, the two picture objects, then optional
 * graphics and the AI program, and last flags and sounds. The helpers share the `KindNames`
 * buffers and the record, and later stages read what earlier ones stored. A ship, first model or
 * system set that cannot be had ends the game, so callers get no zero result for these.
 */
#include "game/space/ships/ship_creation.h"

#include <algorithm>
#include <array>

#include "game/binding/game_function.h"
#include "game/pictures/cache_records.h"
#include "game/pictures/model_records.h"
#include "game/shell/assertion_end.h"
#include "game/shell/memory.h"
#include "game/shell/out_of_memory.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/ships/ship_file_names.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The per-kind tables of the game's data.
GuestField<std::int32_t> distance_limit(std::int32_t kind, std::uint32_t level) {
  // A kind has two limits of four bytes: kind 3, level 1 lies at 0x567F98 + 24 + 4 = 0x567FB4.
  // Level 2 would already read the next kind's first limit. The kind is not checked in these
  // accessors; `ship_create` does that once at its start.
  return GuestField<std::int32_t>(0x567F98 + 8 * static_cast<std::uint32_t>(kind) + 4 * level);
}
GuestField<std::uint8_t> kind_letter(std::int32_t kind) {
  return GuestField<std::uint8_t>(0x56801C + 8 * static_cast<std::uint32_t>(kind));
}
// Bit n: the first character of shared name n becomes the kind's letter.
GuestField<std::uint8_t> kind_letter_mask(std::int32_t kind) {
  // Letter and mask share one eight-byte row per kind, the mask four bytes after the letter.
  return GuestField<std::uint8_t>(0x568020 + 8 * static_cast<std::uint32_t>(kind));
}
GuestField<std::int32_t> kind_performance(std::int32_t kind) {
  return GuestField<std::int32_t>(0x56808C + 4 * static_cast<std::uint32_t>(kind));
}

// The names that every kind shares, in the order of their mask bits.
enum class SharedName : std::uint32_t {
  hit_sprites = 0,
  beam_pictures = 1,
  projectile_graphics = 2,
  first_sound = 3,
  second_sound = 4
};
GuestField<std::uint32_t> shared_name(SharedName name) {
  return GuestField<std::uint32_t>(0x568074 + 4 * static_cast<std::uint32_t>(name));
}

// The kind's files: its base name and the suffix of each.
enum class KindFile : std::uint32_t {
  textures = 0,
  second_textures = 1,
  model = 2,
  second_model = 3,
  part_pictures = 4,
  ai_program = 5
};
// In the order of `KindFile`, whose value picks both the suffix here and the buffer slot in
// `KindNames`; reordering one without the other would load the wrong files.
constexpr std::array<std::uint32_t, 6> kKindFileSuffixes = {0x4FC9E7, 0x4FC9EC, 0x4FC9F1,
                                                            0x4FC9F6, 0x4FC9FB, 0x4FCA00};

// Texts of the game's data.
constexpr std::uint32_t kShipKind = 0x4FCA1A;
constexpr std::uint32_t kShipSource = 0x4FCA05;
constexpr std::uint32_t kShipLine = 395;
constexpr std::uint32_t kShipLevelsLine = 404;
constexpr std::uint32_t kPictureObjectName = 0x4FCB97;
// Its eighth character is the hit effect's variant digit.
constexpr std::uint32_t kHitEffectName = 0x4FCC11;
constexpr std::uint32_t kVariantDigit = kHitEffectName + 7;
constexpr std::uint32_t kBystanderFormat = 0x4FCC87;
constexpr AssertionFailure kBadKind = {0x4FC999, 0x4FC988, 0x4FC9B2, 0x4FC99D, 366, 0x4FC9D6};
constexpr AssertionFailure kNoShip = {0x4FCA3A, 0x4FCA21, 0x4FCA53, 0x4FCA3E, 396, 0x4FCA77};
constexpr AssertionFailure kNoShipModel = {0x4FCAC7, 0x4FCAAD, 0x4FCAE0, 0x4FCACB, 415, 0x4FCB04};
constexpr AssertionFailure kNoSystems = {0x4FCB3C, 0x4FCB1E, 0x4FCB55, 0x4FCB40, 547, 0x4FCB79};
constexpr AssertionFailure kNoShipPicture = {0x4FCBB9, 0x4FCB9E, 0x4FCBD2, 0x4FCBBD, 554, 0x4FCBF6};
constexpr AssertionFailure kNoHitEffect = {0x4FCC32, 0x4FCC1A, 0x4FCC4B, 0x4FCC36, 574, 0x4FCC6F};
constexpr std::uint32_t kShipEndExitCode = 0;

constexpr std::int32_t kLastKind = 10;
constexpr std::int32_t kExtraShipKind = 10;
constexpr std::int32_t kPartVisibilityKind = 9;
// The farthest level of detail reaches this far, drawn with these flags
// added to the default shading.
constexpr std::int32_t kFarthestLimit = 256000;
constexpr std::uint32_t kFarthestDrawFlags = 0x3B00;
// Room for the three levels of a ship with a second model and the zeroed entry that closes the
// list.
constexpr std::uint32_t kDetailLevels = 4;
// The system set's name takes this much of the base name.
constexpr std::uint32_t kSystemSetNameBytes = 25;

// What the flight code expects to start at zero: {offset, bytes}. The
// record's other fields are set below or by the ship's creator.
constexpr std::array<std::array<std::uint32_t, 2>, 11> kZeroedAtStart = {{
    {36, 4},     // removed
    {312, 12},   // motion
    {396, 4},
    {400, 24},   // nearest distance, readout value and the words up to +420
    {436, 16},   // up to the camera point
    {452, 4},    // has a camera point
    {456, 720},  // trail entries 0 to 29
    {1224, 96},
    {1356, 4},   // performance steps
    {1960, 60},  // timed conditions and the words after them
    {2020, 8},
}};

// The six file names of a kind, and a buffer for the shared names.
class KindNames {
 public:
  // One frame holds the six file names and, behind them, a single buffer for shared names. The
  // names live as long as this object, so pointers from `file` and `shared` must not outlast it.
  KindNames() : frame_(kFileNameBytes * kKindFileSuffixes.size() + kSharedNameBytes) {}

  std::uint32_t file(KindFile file) const {
    return frame_.address() + kFileNameBytes * static_cast<std::uint32_t>(file);
  }
  void build(KindFile which, std::uint32_t base) const {
    join_file_name(file(which), kFileNameBytes, base,
              kKindFileSuffixes[static_cast<std::uint32_t>(which)]);
  }
  // Shared name `name`, its first character the kind's letter where the
  // kind's mask says so.
  std::uint32_t shared(SharedName name, std::int32_t kind) const {
    const std::uint32_t buffer = frame_.address() + kFileNameBytes * kKindFileSuffixes.size();
    // Copied first, so the letter changes the copy and the text that all kinds share stays as it
    // is.
    copy_file_name(buffer, kSharedNameBytes, shared_name(name).get());
    // A mask of 5, binary 101, puts the letter on the hit sprites and the projectile graphics and
    // leaves the other three names alone.
    if ((kind_letter_mask(kind).get() >> static_cast<std::uint32_t>(name) & 1) != 0)
      wr8(buffer, kind_letter(kind).get());
    // The next call overwrites this buffer, so a result has to be used up before another shared
    // name is asked for.
    return buffer;
  }

 private:
  GuestFrame frame_;
};

void set_level(const ModelListEntry& level, std::int32_t limit, std::uint32_t flags,
               std::uint32_t model) {
  level.distance_limit().set(limit);
  level.draw_flags().set(flags);
  level.model().set(model);
}

ModelListEntry level_of(std::uint32_t levels, std::uint32_t index) {
  return ModelListEntry(levels + ModelListEntry::kBytes * index);
}

// The models by distance, their texture tables attached.
void load_models(const ShipRecord& ship, std::int32_t kind, std::uint32_t flags,
                 const KindNames& names) {
  const std::uint32_t levels =
      game_call<GameFn::mem_alloc>(ModelListEntry::kBytes * kDetailLevels, kNoAllocationKind,
                                   kNoSourceFile, kShipLevelsLine);
  if (levels == 0)
    fail_out_of_memory(GameFn::ship_create, ModelListEntry::kBytes * kDetailLevels,
                       kShipEndExitCode);
  const std::uint32_t model = game_call<GameFn::model_load>(names.file(KindFile::model));
  if (model == 0) fail_assertion(GameFn::ship_create, kShipEndExitCode, kNoShipModel);

  const std::uint32_t shading = kShipShadingFlags.get();
  set_level(level_of(levels, 0), distance_limit(kind, 0).get(), shading, model);
  const bool second_textures = (flags & kShipHasSecondModel) != 0;
  // The second model is optional even when the flag asks for it: a failed load gives 0 and the
  // first model serves at all distances.
  const std::uint32_t second =
      second_textures ? game_call<GameFn::model_load>(names.file(KindFile::second_model)) : 0;
  const std::uint32_t count = second != 0 ? 3 : 2;
  // With a second model, the first is drawn up to limit 0, the second up to limit 1, and the
  // second again up to 256000 with the far flags. Otherwise the first model fills both levels and
  // limit 1 of the kind is not used.
  if (second != 0) {
    set_level(level_of(levels, 1), distance_limit(kind, 1).get(), shading, second);
    set_level(level_of(levels, 2), kFarthestLimit, shading | kFarthestDrawFlags, second);
  } else {
    set_level(level_of(levels, 1), kFarthestLimit, shading | kFarthestDrawFlags, model);
  }
  // Clears the entry behind the last level in use, index 3 or 2, to close the list.
  game_call<GameFn::memset>(level_of(levels, count).address(), 0, ModelListEntry::kBytes);
  ship.object().lod_table().set(levels);

  const std::uint32_t textures = names.file(KindFile::textures);
  const std::uint32_t far_textures =
      second_textures ? names.file(KindFile::second_textures) : textures;
  game_call<GameFn::model_load_textured>(model, textures);
  // Textures are attached once per level in use, even where two levels name the same model.
  game_call<GameFn::model_load_textured>(level_of(levels, 1).model().get(), far_textures);
  if (count == 3)
    game_call<GameFn::model_load_textured>(level_of(levels, 2).model().get(), far_textures);

  const Model near(model);
  // The ship's size is its largest extent: extents of 40, 25 and 60 give 60.
  float size = near.extent(0).get();
  for (std::uint32_t axis = 0; axis < 3; ++axis) {
    ship.extents().component(axis).set(near.extent(axis).get());
    size = std::max(size, near.extent(axis).get());
  }
  ship.size().set(size);
}

void load_part_pictures(const ShipRecord& ship, std::uint32_t flags, const KindNames& names) {
  // Set before the early return, so a ship without parts has a count of 0. Its `model_parts` is
  // not written on that path, so the count must be looked at first.
  ship.model_part_count().set(0);
  if ((flags & kShipHasModelParts) == 0) return;
  // Looks for the table under the file name that `load_models` attached, so it has to run after
  // that. If no table is found the count stays 0, though the part pictures are still loaded.
  const TextureTable table(
      game_call<GameFn::model_find_textured>(names.file(KindFile::textures)));
  ship.model_part_count().set(table.address() != 0 ? table.count().get() : 0);
  ship.model_parts().set(
      game_call<GameFn::ship_load_model_data>(names.file(KindFile::part_pictures)));
}

void clear_start_state(const ShipRecord& ship, std::int32_t kind) {
  // Runs after the models and part pictures are stored, so a range added to the table must not
  // cover those fields.
  for (const auto& [offset, bytes] : kZeroedAtStart)
    game_call<GameFn::memset>(ship.address() + offset, 0, bytes);
  const auto performance = static_cast<float>(kind_performance(kind).get());
  ship.performance().set(performance);
  ship.base_performance().set(performance);
}

std::uint32_t make_picture_object(std::uint32_t name, const AssertionFailure& failure) {
  const std::uint32_t object = game_call<GameFn::space_create_picture_object>(name);
  if (object == 0) fail_assertion(GameFn::ship_create, kShipEndExitCode, failure);
  return object;
}

}  // namespace

std::uint32_t ship_create(std::int32_t kind, std::uint32_t flags, std::uint32_t ai_name,
                          std::int32_t variant) {
  // Comes first because the kind indexes the game's tables directly; 0 to 10 are accepted.
  if (kind < 0 || kind > kLastKind) fail_assertion(GameFn::ship_create, kShipEndExitCode, kBadKind);
  const std::uint32_t base = ship_kind_base_name(static_cast<std::uint32_t>(kind)).get();
  const KindNames names;
  // The AI program's name is left out here and built below only when the ship is to use it.
  for (const KindFile file : {KindFile::textures, KindFile::second_textures, KindFile::model,
                              KindFile::second_model, KindFile::part_pictures})
    names.build(file, base);
  // Changes the first letter of the first texture file only; the model and the other files keep
  // the kind's own names. It must happen before `load_models` reads the name.
  if (kind == kExtraShipKind && kExtraShipLetter.get() != 0)
    wr8(names.file(KindFile::textures), kExtraShipLetter.get());
  // A name given by the caller wins over the flag. The derived name lies in `names`, which lasts
  // until the function returns.
  if (ai_name == 0 && (flags & kShipAiFromFileName) != 0) {
    names.build(KindFile::ai_program, base);
    ai_name = names.file(KindFile::ai_program);
  }

  const ShipRecord ship(
      game_call<GameFn::mem_alloc>(ShipRecord::kBytes, kShipKind, kShipSource, kShipLine));
  if (ship.address() == 0) fail_assertion(GameFn::ship_create, kShipEndExitCode, kNoShip);
  copy_file_name(ship.base_name(), ShipRecord::kBaseNameBytes, base);
  ship.object_pointer().set(ship.object().address());
  load_models(ship, kind, flags, names);
  load_part_pictures(ship, flags, names);
  ship.kind().set(static_cast<std::uint8_t>(kind));
  clear_start_state(ship, kind);

  // Start-up takes the ship and leaves the set's address in the record, which is why `systems` is
  // read only afterwards.
  game_call<GameFn::ship_systems_startup>(ship.address());
  const std::uint32_t systems = ship.systems().get();
  if (systems == 0) fail_assertion(GameFn::ship_create, kShipEndExitCode, kNoSystems);
  game_call<GameFn::ship_setup_systems>(systems);

  ship.picture_object().set(make_picture_object(kPictureObjectName, kNoShipPicture));
  const std::uint32_t hit_sprites = names.shared(SharedName::hit_sprites, kind);
  // Variant 0 gives '1' and 8 gives '9'; a larger one would no longer give a digit. The digit is
  // written into the game's own text, so it must be set before the object is made and stays there
  // until the next ship.
  wr8(kVariantDigit, static_cast<std::uint8_t>('1' + variant));
  ship.hit_effect().set(make_picture_object(kHitEffectName, kNoHitEffect));
  game_call<GameFn::ship_load_hit_sprites>(ship.address(), hit_sprites);

  const std::uint32_t graphics = names.shared(SharedName::projectile_graphics, kind);
  if ((flags & kShipHasSpriteSet) != 0)
    game_call<GameFn::ship_create_projectile_graphics>(ship.address(), graphics);
  const std::uint32_t beams = names.shared(SharedName::beam_pictures, kind);
  if ((flags & kShipLoadsScreenPictures) != 0)
    game_call<GameFn::ship_setup_beam_mounts>(ship.address(), beams);
  // An empty name counts as no name, so the ship then gets no program here.
  if (ai_name != 0 && rd8(ai_name) != 0)
    game_call<GameFn::ai_load_ship_program>(ship.address(), ai_name);
  // The set begins with its name. `strncpy` fills the rest of the 25 bytes with zeros, but a base
  // name of 25 or more characters would get no ending zero.
  game_call<GameFn::strncpy>(systems, base, kSystemSetNameBytes);

  // The record's flags become valid only here; the steps above work from the argument, and a
  // function called earlier must not rely on the field.
  ship.flags().set(flags);
  if ((flags & kShipBystander) != 0)
    game_call<GameFn::debug_printf>(kBystanderFormat, ship.address());
  ship.selection().set(kind == kPlayerShipKind ? kShipIsPlayer : kShipNotSelected);
  ship.world_object().set(0);
  // Clears all script slots in one go, four bytes each, which relies on their lying one after
  // another from slot 0.
  game_call<GameFn::memset>(ship.event_script(0).address(), 0, 4 * ShipRecord::kEventScripts);

  ship.sound(0).set(
      game_call<GameFn::sound_load>(names.shared(SharedName::first_sound, kind), 0u, 0u));
  ship.sound(1).set(
      game_call<GameFn::sound_load>(names.shared(SharedName::second_sound, kind), 0u, 0u));
  // Left to the end, when the model, its parts and the flags are in the record.
  if (kind == kPartVisibilityKind)
    game_call<GameFn::ship_init_part_visibility>(ship.address());
  return ship.address();
}
