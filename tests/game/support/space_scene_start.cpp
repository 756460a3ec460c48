/*
 * Builds the guest records of a space scene and answers the game's calls for scenes, objects,
 * ships and models while its own startup code runs. A test first adds objects and scenes, which
 * are kept here as guest addresses; start_scene then runs the game's code, and the fakes installed
 * by SetUp look those addresses up. Ships, pictures and named models share one table of user
 * counts, so whoever takes a model adds a count and a release takes one off. armed_ships_ has to
 * be set before the start, because create_ship reads it for each ship it makes.
 */
#include "tests/game/support/space_scene_start.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "game/binding/game_function.h"
#include "game/pictures/model_records.h"
#include "game/shell/memory.h"
#include "game/space/scene/panel_records.h"
#include "game/location_objects/location_scene.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Where the game's data holds the class names, in the order of
// kSceneClassNames, and the AI name table.
constexpr std::array<std::uint32_t, 13> kClassNameTexts = {
    0x4FD146, 0x4FD14D, 0x4FD155, 0x4FD160, 0x4FD168, 0x4FD16F, 0x4FD175,
    0x4FD17D, 0x4FD186, 0x4FD18F, 0x4FD197, 0x4FD19C, 0x4FD1A1};
constexpr std::uint32_t kAiNames = 0x5680B8;

constexpr std::uint32_t kSpaceLocation = 16;
constexpr std::uint32_t kPaletteBytes = 768;
constexpr std::array<float, 3> kShipExtents = {4.0F, 2.0F, 6.0F};
constexpr std::array<float, 3> kPictureExtents = {1.0F, 1.0F, 1.0F};
// The selector of the mode-7 screen: elements 35 to 39 of view 3.
constexpr std::uint32_t kSelectorView = 3;
constexpr std::uint32_t kSelectorElements = 40;
constexpr std::uint32_t kFirstSelectorElement = 35;

}  // namespace

void SpaceSceneTest::SetUp() {
  SpaceTest::SetUp();
  for (std::size_t i = 0; i < kClassNameTexts.size(); ++i)
    poke_text(kClassNameTexts[i], kSceneClassNames[i]);
  poke_words(kAiNames, {0xFFFFFFFFu, 0});

  const SpacePanel selector = mode7_screen().panel(kSelectorView);
  selector.element_count().set(kSelectorElements);
  // Elements are reached by index, so the array must run up to element 39 although only the last
  // five get an item.
  selector.elements().set(allocate(PanelElement::kBytes * kSelectorElements));
  for (std::uint32_t k = 0; k < kSystemProfiles; ++k)
    panel_element(selector, kFirstSelectorElement + k).item().set(allocate(PanelIndicator::kBytes));

  // Each pair carries a pointer to a member, so the guest address of the text lands there for
  // arm() to pass on. The added byte leaves room for the closing zero: "SHOTS.SPR" has 9 letters
  // and takes 10 bytes.
  for (const auto& [name, address] :
       {std::pair{kShotSpritesName, &shot_sprites_name_},
        std::pair{kBeamSpritesName, &beam_sprites_name_}}) {
    *address = allocate(static_cast<std::uint32_t>(std::strlen(name)) + 1);
    poke_text(*address, name);
  }

  fake_neighbour(GameFn::location_load, [this](const RecordedCall& call) {
    EXPECT_EQ(call.arguments[0], kSpaceLocation);
    // 0 is the empty list. Each append gives back the list to extend next, so the scenes keep the
    // order in which they were added, and with no scenes the answer stays 0.
    std::uint32_t list = 0;
    for (const std::uint32_t scene : scenes_) list = game_call<GameFn::list_append>(list, scene);
    // The caller now has these blocks, so a second load must not hand them out again; it serves
    // only scenes added since.
    scenes_.clear();
    return list;
  });
  fake_neighbour(GameFn::object_resolve, [this](const RecordedCall& call) {
    const auto found = objects_.find(static_cast<std::int32_t>(call.arguments[0]));
    return found == objects_.end() ? 0u : found->second;
  });
  fake_neighbour(GameFn::ship_create, [this](const RecordedCall& call) {
    return create_ship(static_cast<std::int32_t>(call.arguments[0]), call.arguments[1],
                       call.arguments[2])
        .address();
  });
  fake_neighbour(GameFn::model_load, [this](const RecordedCall& call) {
    return load_model(peek_text(call.arguments[0]));
  });
  fake_neighbour(GameFn::model_release, [this](const RecordedCall& call) {
    release_model(call.arguments[0]);
    return 0u;
  });
  fake_neighbour(GameFn::ship_find_target);
  fake_neighbour(GameFn::ship_set_parts_value);
}

std::uint32_t SpaceSceneTest::add_scene_object(const SceneObjectPlan& plan) {
  const std::uint32_t object = allocate(kObjectRecordBytes);
  wr32(object + kObjectId, static_cast<std::uint32_t>(plan.id));
  wr32(object + kObjectFlags, plan.present ? kObjectPresent : 0);
  // A space scene's data sits in general fields of the object record: the state byte takes the
  // system profile, the layer the appearance delay and the sprite number the heading. The casts
  // keep the bit pattern, so a heading of -1 is stored as 0xFFFF.
  wr8(object + kObjectState, static_cast<std::uint8_t>(plan.system_profile));
  wr16(object + kObjectLayer, static_cast<std::uint16_t>(plan.appearance_delay));
  wr16(object + kObjectSpriteNumber, static_cast<std::uint16_t>(plan.heading));
  for (std::uint32_t axis = 0; axis < 3; ++axis)
    wr32(object + kObjectX + 4 * axis, static_cast<std::uint32_t>(plan.position[axis]));
  wr32(object + kObjectCompanion, plan.companion);
  poke_text(object + kObjectName, plan.name);
  poke_text(object + kObjectConversation, plan.text);
  // The item chain goes into the script word with index 2, the third of them.
  wr32(object + kObjectScripts + 4 * 2, plan.items);
  wr32(object + kObjectTag, kObjectTagValue);
  // Adding an id a second time makes object_resolve answer with the newer record; the older block
  // stays allocated.
  objects_[plan.id] = object;
  return object;
}

void SpaceSceneTest::add_scene(std::int32_t number, const std::vector<std::int32_t>& ids) {
  const auto count = static_cast<std::uint32_t>(ids.size());
  // The header is followed by one word per id, so two ids add 8 bytes. The block comes straight
  // from mem_alloc, not from allocate(), which would take it off the fake heap's record of
  // allocations.
  const std::uint32_t scene = game_call<GameFn::mem_alloc>(kSceneHeaderBytes + 4 * count, 0u,
                                                           kNoSourceFile, 0u);
  wr32(scene + kSceneNumber, static_cast<std::uint32_t>(number));
  wr32(scene + kSceneObjectCount, count);
  for (std::uint32_t i = 0; i < count; ++i)
    wr32(scene + kSceneObjects + 4 * i, static_cast<std::uint32_t>(ids[i]));
  scenes_.push_back(scene);
}

// Objects and scenes must be added before this, because the fakes answer from what is registered
// when the game calls them.
void SpaceSceneTest::start_scene(std::int32_t number) {
  game_call<GameFn::space_location_setup>();
  game_call<GameFn::space_mode_startup>(number);
}

void SpaceSceneTest::start_duel() {
  add_scene_object({.id = kPlayerObject, .name = kPlayerClassName, .position = {10, 20, 30}});
  add_scene_object({.id = kOpponentObject, .name = kOpponentClassName, .position = {-5, 0, 40}});
  add_scene(kDuelScene, {kPlayerObject, kOpponentObject});
  start_scene(kDuelScene);
}

std::uint32_t SpaceSceneTest::kind_model(std::uint8_t kind) const {
  const auto found = kind_models_.find(kind);
  return found == kind_models_.end() ? 0 : found->second;
}

int SpaceSceneTest::model_users(std::uint32_t model) const {
  const auto found = model_users_.find(model);
  return found == model_users_.end() ? 0 : found->second;
}

// Fills a ship record from the inside out: flags, the model shared by its kind, two pictures, then
// the systems, and last the weapons and the tactics program, which the game's own functions add to
// the finished record.
ShipRecord SpaceSceneTest::create_ship(std::int32_t kind, std::uint32_t flags,
                                       std::uint32_t ai_name) {
  const auto kind_byte = static_cast<std::uint8_t>(kind);
  const ShipRecord ship(game_call<GameFn::mem_alloc>(ShipRecord::kBytes, 0u, kNoSourceFile, 0u));
  ship.kind().set(kind_byte);
  // Unarmed, the ship has no weapon graphics to give back.
  constexpr std::uint32_t kWeaponBits = kShipHasSpriteSet | kShipLoadsScreenPictures;
  ship.flags().set(armed_ships_ ? flags : flags & ~kWeaponBits);
  ship.selection().set(kind_byte == kPlayerShipKind ? kShipIsPlayer : kShipNotSelected);
  // The 3D object lies inside the ship record, so this pointer leads back into the same block.
  ship.object_pointer().set(ship.object().address());

  // A reference into the map: a kind seen for the first time reads as 0, and the model made for it
  // is stored through the reference.
  std::uint32_t& model = kind_models_[kind_byte];
  if (model == 0) model = make_model(kShipExtents);
  // Counted once per ship, so two raiders leave their one shared model with 2 users and it takes
  // two releases to free it.
  ++model_users_[model];
  ship.object().lod_table().set(detail_levels(model));
  ship.size().set(kShipExtents[2]);
  ship.model_part_count().set(kModelFaces);
  ship.extents().set(kShipExtents);

  // Each picture gets a fresh model with a user of its own, so one ship accounts for three counts:
  // one on its kind's model and one on each of these two.
  ship.picture_object().set(make_picture(make_model(kPictureExtents)));
  ship.hit_effect().set(make_picture(make_model(kPictureExtents)));

  // The player's set already exists from SpaceTest::SetUp and is only linked to the ship here.
  // Other kinds get a new set, whose system array, count and kind must then be filled in.
  const ShipSystemSet systems =
      kind_byte == kPlayerShipKind
          ? player_systems()
          : ShipSystemSet(game_call<GameFn::mem_alloc>(ShipSystemSet::kBytes, 0u, 0u, 0u));
  if (kind_byte != kPlayerShipKind) {
    systems.systems().set(game_call<GameFn::mem_alloc>(
        ShipSystem::kBytes * ShipSystemSet::kOtherSystems, 0u, 0u, 0u));
    systems.count().set(ShipSystemSet::kOtherSystems);
    systems.kind().set(kind);
  }
  systems.owner().set(ship.address());
  ship.systems().set(systems.address());
  if (armed_ships_) arm(ship, flags);
  // A null address and an empty text both mean that the ship has no tactics program; the null test
  // comes first so that address 0 is not read.
  if (ai_name != 0 && rd8(ai_name) != 0)
    game_call<GameFn::ai_load_ship_program>(ship.address(), ai_name);
  return ship;
}

void SpaceSceneTest::arm(const ShipRecord& ship, std::uint32_t flags) const {
  if ((flags & kShipHasSpriteSet) != 0)
    game_call<GameFn::ship_create_projectile_graphics>(ship.address(), shot_sprites_name_);
  if ((flags & kShipLoadsScreenPictures) != 0)
    game_call<GameFn::ship_setup_beam_mounts>(ship.address(), beam_sprites_name_);
}

std::uint32_t SpaceSceneTest::make_model(const std::array<float, 3>& extents) {
  const Model model(game_call<GameFn::mem_alloc>(Model::kBytes, 0u, 0u, 0u));
  model.palette().set(game_call<GameFn::mem_alloc>(kPaletteBytes, 0u, 0u, 0u));
  for (std::uint32_t axis = 0; axis < 3; ++axis) model.extent(axis).set(extents[axis]);
  const std::uint32_t faces =
      game_call<GameFn::mem_alloc>(TextureEntry::kBytes * kModelFaces, 0u, 0u, 0u);
  model.texture_entries().set(faces);
  model_faces_[model.address()] = faces;
  // A new model starts without users. The caller adds its own count, and release_model reports a
  // failure for a model that has none.
  model_users_[model.address()] = 0;
  return model.address();
}

std::uint32_t SpaceSceneTest::load_model(const std::string& name) {
  loaded_names_.push_back(name);
  std::uint32_t& model = named_models_[name];
  // release_model leaves named_models_ as it is, so an address that has no entry in model_users_
  // counts as unloaded and the name gets a new model.
  if (model == 0 || !model_users_.contains(model)) model = make_model(kPictureExtents);
  ++model_users_[model];
  return model;
}

// Takes room for two entries and fills in the first with the model and its distance limit. It adds
// no user, so the caller has to count one.
std::uint32_t SpaceSceneTest::detail_levels(std::uint32_t model) {
  const std::uint32_t levels = game_call<GameFn::mem_alloc>(2 * ModelListEntry::kBytes, 0u, 0u, 0u);
  ModelListEntry(levels).distance_limit().set(256000);
  ModelListEntry(levels).model().set(model);
  return levels;
}

std::uint32_t SpaceSceneTest::make_picture(std::uint32_t model) {
  ++model_users_[model];
  const SpacePictureObject picture(
      game_call<GameFn::mem_alloc>(SpacePictureObject::kBytes, 0u, 0u, 0u));
  picture.object_pointer().set(picture.object().address());
  picture.object().lod_table().set(detail_levels(model));
  return picture.address();
}

// The ASSERT macros return from the function, which must be void for that; the fake in SetUp calls
// it and then answers 0 by itself. After a failed check nothing is freed and no count changes.
void SpaceSceneTest::release_model(std::uint32_t model) {
  const auto found = model_users_.find(model);
  ASSERT_NE(found, model_users_.end()) << "model_release of a model no ship was given";
  ASSERT_GT(found->second, 0) << "model_release of a model without users";
  // With two users the count goes from 2 to 1 and the model stays; the next release reaches 0 and
  // goes on to free the blocks.
  if (--found->second != 0) return;
  // The face array the model came with, whatever a user put in its place.
  game_call<GameFn::mem_free>(model_faces_[model], 0u, 0u);
  model_faces_.erase(model);
  game_call<GameFn::mem_free>(Model(model).palette().get(), 0u, 0u);
  game_call<GameFn::mem_free>(model, 0u, 0u);
  model_users_.erase(found);
  // create_ship takes 0 as no model yet, so the next ship of this kind gets a new one instead of
  // the freed address.
  for (auto& [kind, kind_model] : kind_models_)
    if (kind_model == model) kind_model = 0;
}
