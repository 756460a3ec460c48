/*
 * Creates ships of various kinds and flags and checks the records, names and load calls that
 * result. The fixture writes the per-kind tables and name texts to guest memory, then fakes the
 * loaders so that a model's address stands for its name. Creation fills the record, builds the
 * detail list, attaches systems, the picture object and the hit effect, and loads sprites, sounds
 * and an AI program as flags and name ask. Models and name texts persist between creates in a
 * test, so looped cases must reset what they depend on. The last tests make single steps fail and
 * expect the game to end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/pictures/cache_records.h"
#include "game/pictures/model_records.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/ships/ship_test.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"
#include "tests/game/support/ship_creation_data.h"

namespace {

constexpr AssertionFailure kBadKind = {0x4FC999, 0x4FC988, 0x4FC9B2, 0x4FC99D, 366, 0x4FC9D6};
constexpr AssertionFailure kNoShip = {0x4FCA3A, 0x4FCA21, 0x4FCA53, 0x4FCA3E, 396, 0x4FCA77};
constexpr AssertionFailure kNoShipModel = {0x4FCAC7, 0x4FCAAD, 0x4FCAE0, 0x4FCACB, 415, 0x4FCB04};
constexpr AssertionFailure kNoSystems = {0x4FCB3C, 0x4FCB1E, 0x4FCB55, 0x4FCB40, 547, 0x4FCB79};
constexpr AssertionFailure kNoShipPicture = {0x4FCBB9, 0x4FCB9E, 0x4FCBD2, 0x4FCBBD, 554, 0x4FCBF6};
constexpr AssertionFailure kNoHitEffect = {0x4FCC32, 0x4FCC1A, 0x4FCC4B, 0x4FCC36, 574, 0x4FCC6F};

// The picture object fake recognises the hit effect by this address, not by its text, because
// creation rewrites the last character in place.
constexpr std::uint32_t kHitEffectName = 0x4FCC11;
constexpr std::uint32_t kShading = 0x11;
constexpr std::int32_t kLettered = 5;
constexpr std::int32_t kTableParts = 7;
constexpr std::uint32_t kModelData = 0x00777000;
// Parts of every model: the staged ships' seven groups of nine lie at 12 to 74.
constexpr std::int32_t kModelParts = 80;

class ShipCreation : public ShipTest {
 protected:
  void SetUp() override {
    ShipTest::SetUp();
    for (std::uint32_t kind = 0; kind < kShipKinds; ++kind) {
      const auto k = static_cast<std::int32_t>(kind);
      // The values carry the kind's number so that a mix-up between kinds is visible: kind 3 has
      // detail limits 1003 and 5003, kind 5 has performance 50.
      poke_ship_kind(kind, guest_text("hull" + std::to_string(kind)), {1000 + k, 5000 + k},
                     10 * k);
    }
    // Replaces the name written by the loop; the limits and performance of this kind stay as set
    // there.
    ship_kind_base_name(kLettered).set(guest_text("hunter"));
    // A table row is two words, the letter and a mask. 0x0B has bits 0, 1 and 3 set, which agrees
    // with the order of the shared names below: "hitfx", "beams" and "snd1" take the letter,
    // "shots" and "snd2" do not.
    poke_words(0x56801C + 8 * kLettered, {'z', 0x0B});
    poke_ship_shared_names({guest_text("hitfx"), guest_text("beams"), guest_text("shots"),
                            guest_text("snd1"), guest_text("snd2")});
    poke_ship_creation_texts({.kind_suffixes = {".T1", ".T2", ".M1", ".M2", ".PRT", ".AI"},
                              .picture_object = "shipobj",
                              .hit_effect = "effect_0"});
    kShipShadingFlags.set(kShading);

    fake_named(GameFn::model_load, 0, [this](const RecordedCall& call) {
      return model_named(peek_text(call.arguments[0]));
    });
    fake_named(GameFn::model_load_textured, 1);
    fake_named(GameFn::model_find_textured, 0, [](const RecordedCall&) {
      const TextureTable table(allocate(TextureTable::kBytes));
      // Differs from the model's own 80 parts, so a part count taken from the wrong place would be
      // noticed.
      table.count().set(kTableParts);
      return table.address();
    });
    fake_neighbour(GameFn::ship_systems_startup, [this](const RecordedCall& call) -> std::uint32_t {
      if (!systems_made_) return 0;
      const std::uint32_t set = allocate(ShipSystemSet::kBytes);
      // Longer than the 25 bytes that creation overwrites: the 'g' at index 25 must survive, and
      // the bytes after a shorter name must become zero.
      poke_text(set, "old name of this set, long");
      // The fake stores the set in the ship as well as returning it, because later checks reach
      // the systems through the record.
      ShipRecord(call.arguments[0]).systems().set(set);
      return set;
    });
    fake_neighbour(GameFn::ship_setup_systems);
    fake_named(GameFn::space_create_picture_object, 0, [this](const RecordedCall& call) {
      const bool hit_effect = call.arguments[0] == kHitEffectName;
      // The two flags let a test fail either object alone, although both come from the same
      // function.
      if (hit_effect ? !hit_effect_made_ : !picture_made_) return 0u;
      return make_picture_object().address();
    });
    fake_named(GameFn::ship_load_hit_sprites, 1);
    // The projectile graphics and the weapon layout are the real ones over
    // faked sprite files and instances; every kind takes a two-mount layout.
    poke_text(0x4FBA92, "bolt");
    poke_text(0x4FBDD6, "ray");
    for (std::uint32_t kind = 0; kind < 10; ++kind) poke_words(0x488414 + 4 * kind, {0x4882D7});
    fake_named(GameFn::space_load_sprite_file, 0,
               [](const RecordedCall&) { return allocate(SpaceSpriteFile::kBytes); });
    fake_neighbour(GameFn::space_decode_sprite_frames);
    fake_neighbour(GameFn::sprite_instance_create,
                   [](const RecordedCall&) { return allocate(SpriteInstance::kBytes); });
    fake_neighbour(GameFn::sprite_instance_set_sequence, 1);
    fake_named(GameFn::ship_load_model_data, 0, [](const RecordedCall&) { return kModelData; });
    fake_named(GameFn::ai_load_ship_program, 1);
    // Hands out rising handles, so the first sound loaded is 0x00500001 and the second 0x00500002,
    // which shows the slot each one went into.
    fake_named(GameFn::sound_load, 0, [this](const RecordedCall&) { return ++sounds_; });
  }

  // A model of these extents and kModelParts shown parts for each name; 0
  // for a name that does not load.
  std::uint32_t model_named(const std::string& name) {
    // Looked up before the cache, so a model that an earlier create loaded can still be made to
    // fail.
    if (missing_models_.contains(name)) return 0;
    // The same name gives the same address for as long as the map is kept, which lets tests
    // compare models by address. The extents are taken when the model is first made and do not
    // follow later changes.
    auto [found, made] = models_.try_emplace(name, 0);
    if (made) {
      const Model model(allocate(Model::kBytes));
      for (std::uint32_t axis = 0; axis < 3; ++axis) model.extent(axis).set(extents_[axis]);
      model.part_count().set(kModelParts);
      model.part_flags_or_script().set(allocate(kModelParts));
      found->second = model.address();
    }
    return found->second;
  }
  // The hidden flags of a model's parts, one character a part.
  static std::string hidden_parts(std::uint32_t model) {
    std::string flags;
    // Reads the flags through the model, so the string reflects what creation wrote after loading.
    for (std::int32_t part = 0; part < kModelParts; ++part)
      flags += static_cast<char>('0' + rd8(Model(model).part_flags_or_script().get() + part));
    return flags;
  }

  ShipRecord create(std::int32_t kind, std::uint32_t flags = 0, std::uint32_t ai_name = 0,
                    std::int32_t variant = 0) {
    return ShipRecord(game_call_address(guest_address_of(GameFn::ship_create), kind, flags,
                                        ai_name, variant));
  }
  static std::vector<ModelListEntry> levels_of(const ShipRecord& ship) {
    std::vector<ModelListEntry> levels;
    // Stops at the first entry with a limit of 0 and leaves it out; the walk relies on creation
    // having closed the list.
    for (std::uint32_t address = ship.object().lod_table().get();
         ModelListEntry(address).distance_limit().get() != 0; address += ModelListEntry::kBytes)
      levels.push_back(ModelListEntry(address));
    return levels;
  }
  // The models handed to `model_load_textured`, with their table names.
  std::vector<std::pair<std::uint32_t, std::string>> textured() const {
    std::vector<std::pair<std::uint32_t, std::string>> pairs;
    const std::vector<NeighbourCall> calls = calls_of(GameFn::model_load_textured);
    const std::vector<std::string> names = names_of(GameFn::model_load_textured);
    // Calls and names are recorded in the same order, so one index pairs them.
    for (std::size_t i = 0; i < calls.size(); ++i) pairs.emplace_back(calls[i].arguments[0], names[i]);
    return pairs;
  }

  std::map<std::string, std::uint32_t> models_;
  std::set<std::string> missing_models_;
  // The second extent is the largest, so a size taken from the first axis by mistake would not
  // pass.
  std::array<float, 3> extents_ = {4, 9, 2};
  bool systems_made_ = true, picture_made_ = true, hit_effect_made_ = true;
  std::uint32_t sounds_ = 0x00500000;
};

TEST_F(ShipCreation, AShipIsNamedAfterItsKindAndStartsFromItsKindsValues) {
  const ShipRecord ship = create(kLettered, kShipHasSpriteSet | kShipLoadsScreenPictures);

  EXPECT_EQ(peek_text(ship.base_name()), "hunter");
  EXPECT_EQ(ship.kind().get(), kLettered);
  EXPECT_EQ(ship.flags().get(), kShipHasSpriteSet | kShipLoadsScreenPictures);
  // The drawable object is embedded 72 bytes into the ship record, so its address is derived
  // rather than allocated.
  EXPECT_EQ(ship.object_pointer().get(), ship.address() + 72);
  EXPECT_EQ(names_of(GameFn::model_load),
            (std::vector<std::string>{"hunter.M1", "bolt", "ray", "ray"}))
      << "the ship's model, the projectile's and one beam model per mount";
  EXPECT_EQ(ship.extents().get(), (Vec3fValue{4, 9, 2}));
  EXPECT_EQ(ship.size().get(), 9.0F);
  EXPECT_EQ(ship.performance().get(), 50.0F);
  EXPECT_EQ(ship.base_performance().get(), 50.0F);
  EXPECT_EQ(ship.selection().get(), kShipNotSelected);
  EXPECT_EQ(ship.world_object().get(), 0u);
  // The flag for model parts was not passed, so the table is not looked up and both part fields
  // are 0.
  EXPECT_EQ(ship.model_part_count().get(), 0);
  EXPECT_EQ(ship.model_parts().get(), 0u);
  EXPECT_TRUE(calls_of(GameFn::model_find_textured).empty());

  const ShipSystemSet systems(ship.systems().get());
  EXPECT_EQ(peek_bytes(systems.address(), 26),
            (std::vector<std::uint8_t>{'h', 'u', 'n', 't', 'e', 'r', 0, 0, 0, 0, 0, 0, 0,
                                       0,   0,   0,   0,   0,   0,   0, 0, 0, 0, 0, 0, 'g'}))
      << "25 bytes of the base name, padded";
  EXPECT_EQ(calls_taking({{GameFn::ship_setup_systems, 1}}),
            (std::vector<NeighbourCall>{{GameFn::ship_setup_systems, {systems.address()}}}));

  // Mask 0x0B: the hit sprites, beam pictures and first sound take the
  // kind's letter; the projectile graphics and the second sound do not.
  EXPECT_EQ(names_of(GameFn::space_create_picture_object),
            (std::vector<std::string>{"shipobj", "effect_1"}));
  EXPECT_EQ(names_of(GameFn::ship_load_hit_sprites), (std::vector<std::string>{"zitfx"}));
  EXPECT_EQ(names_of(GameFn::space_load_sprite_file),
            (std::vector<std::string>{"shots", "zeams"}));
  EXPECT_NE(ship.projectile_object().get(), 0u);
  EXPECT_NE(ship.sprite_instance().get(), 0u);
  EXPECT_EQ(ship.beam_mount_count().get(), 2);
  EXPECT_NE(ship.beam_sprite_file().get(), 0u);
  EXPECT_EQ(names_of(GameFn::sound_load), (std::vector<std::string>{"znd1", "snd2"}));
  EXPECT_EQ(ship.sound(0).get(), 0x00500001u);
  EXPECT_EQ(ship.sound(1).get(), 0x00500002u);
  EXPECT_NE(ship.picture_object().get(), 0u);
  // The ship's picture and its hit effect must be separate objects, as each is moved and drawn by
  // itself.
  EXPECT_NE(ship.hit_effect().get(), ship.picture_object().get());
  EXPECT_TRUE(calls_of(GameFn::ai_load_ship_program).empty());
  EXPECT_EQ(hidden_parts(models_.at("hunter.M1")), std::string(kModelParts, '0'));
  EXPECT_TRUE(g_service_fakes.prints.empty());

  forget_calls();
  // Without the two flags of the first create, neither the projectile nor the beam sprite file is
  // loaded.
  create(kLettered);
  EXPECT_TRUE(names_of(GameFn::space_load_sprite_file).empty());
}

TEST_F(ShipCreation, TheSecondModelGivesThreeLevelsOfDetailElseThereAreTwo) {
  struct Case {
    const char* name;
    std::uint32_t flags;
    bool second_loads;
    std::vector<std::array<std::uint32_t, 2>> levels;  // limit, flags; models below
    std::vector<std::string> level_models, textured;
  };
  // All cases use kind 3, so the near limit is 1003 and the middle one 5003. The last level
  // reaches 256000 and is the one that adds 0x3B00 to the shading flags. When the second model
  // fails, the first takes its place, but its texture name stays that of the second.
  const Case cases[] = {
      {"no second model asked for", 0, true, {{1003, kShading}, {256000, kShading | 0x3B00}},
       {"hull3.M1", "hull3.M1"}, {"hull3.T1", "hull3.T1"}},
      {"a second model", kShipHasSecondModel, true,
       {{1003, kShading}, {5003, kShading}, {256000, kShading | 0x3B00}},
       {"hull3.M1", "hull3.M2", "hull3.M2"}, {"hull3.T1", "hull3.T2", "hull3.T2"}},
      {"a second model that does not load", kShipHasSecondModel, false,
       {{1003, kShading}, {256000, kShading | 0x3B00}}, {"hull3.M1", "hull3.M1"},
       {"hull3.T1", "hull3.T2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    missing_models_.clear();
    // The case before has already cached this model, so listing it as missing is what makes the
    // load fail now.
    if (!c.second_loads) missing_models_.insert("hull3.M2");
    forget_calls();

    const ShipRecord ship = create(3, c.flags);

    const std::vector<ModelListEntry> levels = levels_of(ship);
    ASSERT_EQ(levels.size(), c.levels.size());
    std::vector<std::pair<std::uint32_t, std::string>> expected_textured;
    for (std::size_t i = 0; i < levels.size(); ++i) {
      EXPECT_EQ(levels[i].distance_limit().get(), static_cast<std::int32_t>(c.levels[i][0])) << i;
      EXPECT_EQ(levels[i].draw_flags().get(), c.levels[i][1]) << i;
      EXPECT_EQ(levels[i].model().get(), models_.at(c.level_models[i])) << i;
      // Textures are requested once per level in list order, even when two levels share one model.
      expected_textured.emplace_back(levels[i].model().get(), c.textured[i]);
    }
    EXPECT_EQ(textured(), expected_textured);
  }
}

TEST_F(ShipCreation, KindsDecideTheLetterOfTheExtraShipSelectionAndPartVisibility) {
  struct Case {
    std::int32_t kind;
    std::uint8_t extra_letter;
    std::vector<std::string> models, textured;
    std::int32_t selection;
    bool part_visibility;
  };
  // Kind 10 is the one whose texture name takes the extra letter, and a letter of 0 leaves it as
  // it is; the model name never changes here. Kind 9 hides parts, and the player's kind starts
  // with its own selection value.
  const Case cases[] = {
      {10, 0, {"hull10.M1"}, {"hull10.T1", "hull10.T1"}, kShipNotSelected, false},
      {10, 'x', {"hull10.M1"}, {"xull10.T1", "xull10.T1"}, kShipNotSelected, false},
      {9, 'x', {"hull9.M1"}, {"hull9.T1", "hull9.T1"}, kShipNotSelected, true},
      {kPlayerShipKind, 'x', {"hull2.M1"}, {"hull2.T1", "hull2.T1"}, kShipIsPlayer, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " letter " << int{c.extra_letter});
    kExtraShipLetter.set(c.extra_letter);
    forget_calls();
    // The parts flag is passed so that the texture table lookup also happens and can be seen to
    // use the same lettered name.
    const ShipRecord ship = create(c.kind, kShipHasModelParts);
    EXPECT_EQ(names_of(GameFn::model_load), c.models);
    EXPECT_EQ(names_of(GameFn::model_load_textured), c.textured);
    EXPECT_EQ(names_of(GameFn::model_find_textured), (std::vector<std::string>{c.textured[0]}));
    EXPECT_EQ(ship.selection().get(), c.selection);
    // A staged ship shows its part groups of stage 0 and hides the six
    // later stages' groups of nine parts from part 21 on.
    std::string hidden(kModelParts, '0');
    // The first group covers parts 12 to 20 and stays visible. The six later groups cover 21 to
    // 74, which is 54 parts; 75 is the exclusive end.
    if (c.part_visibility) std::fill(hidden.begin() + 21, hidden.begin() + 75, '1');
    EXPECT_EQ(hidden_parts(models_.at(c.models[0])), hidden);
  }
}

TEST_F(ShipCreation, TheVariantDigitEndsTheHitEffectsNameAndStaysInTheText) {
  // Going from 8 down to 4 shows that the digit is worked out afresh: the text reads "effect_9" by
  // then and must become "effect_5".
  for (const std::int32_t variant : {0, 8, 4}) {
    SCOPED_TRACE(variant);
    forget_calls();
    create(1, 0, 0, variant);
    // The digit is the variant plus one, so variants 0 to 8 give 1 to 9 in a single character.
    const std::string expected = "effect_" + std::to_string(variant + 1);
    // Index 0 is the ship's own picture object, which is created before the hit effect.
    EXPECT_EQ(names_of(GameFn::space_create_picture_object)[1], expected);
    EXPECT_EQ(peek_text(kHitEffectName), expected);
  }
}

TEST_F(ShipCreation, AnAiProgramLoadsByNameOrFromTheKindsFileWhenAsked) {
  const std::uint32_t empty = guest_text("");
  const std::uint32_t named = guest_text("PATROL");
  struct Case {
    const char* name;
    std::uint32_t ai_name, flags;
    std::vector<std::string> loaded;
  };
  // A null name and an empty one differ: null falls back to the kind's file when the flag asks for
  // it, while an empty text loads nothing even then. A real name wins over the flag.
  const Case cases[] = {
      {"no name", 0, 0, {}},
      {"no name, the kind's file", 0, kShipAiFromFileName, {"hull4.AI"}},
      {"an empty name", empty, 0, {}},
      {"an empty name, the kind's file asked", empty, kShipAiFromFileName, {}},
      {"a name", named, kShipAiFromFileName, {"PATROL"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    forget_calls();
    const ShipRecord ship = create(4, c.flags, c.ai_name);
    EXPECT_EQ(names_of(GameFn::ai_load_ship_program), c.loaded);
    for (const NeighbourCall& call : calls_of(GameFn::ai_load_ship_program))
      EXPECT_EQ(call.arguments[0], ship.address());
  }
}

TEST_F(ShipCreation, ThePartFlagCountsTheTexturedPartsAndLoadsThePartPictures) {
  const ShipRecord ship = create(6, kShipHasModelParts);
  EXPECT_EQ(names_of(GameFn::model_find_textured), (std::vector<std::string>{"hull6.T1"}));
  // The count comes from the texture table, 7 here, not from the 80 parts of the model.
  EXPECT_EQ(ship.model_part_count().get(), kTableParts);
  EXPECT_EQ(names_of(GameFn::ship_load_model_data), (std::vector<std::string>{"hull6.PRT"}));
  EXPECT_EQ(ship.model_parts().get(), kModelData);
}

TEST_F(ShipCreation, TheSizeIsTheLargestExtentAsASignedValue) {
  // The extents are compared with their signs: {-5, 2, 1} gives 2 rather than 5, and {-1, -7, -3}
  // gives -1, so a size can be negative.
  const std::array<float, 3> cases[] = {{-5, 2, 1}, {-1, -7, -3}, {3, 2, 12.5F}};
  for (const auto& extents : cases) {
    // Kind 1 loads the same model name each round; without this the cached model would keep the
    // extents of the previous case.
    models_.clear();
    extents_ = extents;
    const ShipRecord ship = create(1);
    EXPECT_EQ(ship.size().get(), std::max({extents[0], extents[1], extents[2]}));
  }
}

TEST_F(ShipCreation, TheFlightFieldsStartAtZeroEvenInAReusedBlock) {
  const std::uint32_t reused = allocate(ShipRecord::kBytes);
  const std::uint32_t levels = allocate(4 * ModelListEntry::kBytes);
  // Fills the block with a nonzero byte, so a field that creation does not write keeps 0xCD
  // instead of looking like zero.
  poke_bytes(reused, std::vector<std::uint8_t>(ShipRecord::kBytes, 0xCD));
  poke_bytes(levels, std::vector<std::uint8_t>(4 * ModelListEntry::kBytes, 0xCD));
  fake_neighbour(GameFn::mem_alloc, [&](const RecordedCall& call) {
    // Any request of another size gets the level block, which is also prefilled.
    return call.arguments[0] == ShipRecord::kBytes ? reused : levels;
  });

  const ShipRecord ship = create(1);

  ASSERT_EQ(ship.address(), reused);
  // Each pair is an offset into the ship record and a length in bytes that must read as zero.
  const std::array<std::array<std::uint32_t, 2>, 14> zeroed = {{{36, 4},
                                                               {280, 4},
                                                               {312, 12},
                                                               {396, 4},
                                                               {400, 24},
                                                               {436, 16},
                                                               {452, 4},
                                                               {456, 720},
                                                               {1224, 96},
                                                               {1356, 4},
                                                               {1960, 60},
                                                               {2020, 8},
                                                               {204, 4},
                                                               {208, 64}}};
  for (const auto& [offset, bytes] : zeroed)
    EXPECT_EQ(peek_bytes(reused + offset, bytes), std::vector<std::uint8_t>(bytes, 0)) << offset;
  // Trail entries are 24 bytes from offset 456 on: the 720 zeroed bytes are entries 0 to 29, and
  // entry 30 starts at 456 + 720 = 1176.
  EXPECT_EQ(peek_bytes(reused + 1176, 24), std::vector<std::uint8_t>(24, 0xCD))
      << "trail entry 30 is left";
  // The unused entries hold 0xCD, so the walk can stop after two levels only if creation wrote the
  // closing entry itself.
  EXPECT_EQ(levels_of(ship).size(), 2u) << "the level list ends";
}

TEST_F(ShipCreation, ABystanderIsNamedInTheDebugOutput) {
  const ShipRecord ship = create(1, kShipBystander);
  // No format text has been placed at this address yet, so the format's own address is the one
  // word recorded.
  EXPECT_EQ(g_service_fakes.prints, (std::vector<std::vector<std::uint32_t>>{{0x4FCC87}}));
  // With a conversion in the format the print fake also records the argument, which turns out to
  // be the new ship's address.
  poke_text(0x4FCC87, "%x");
  g_service_fakes = {};
  const ShipRecord other = create(1, kShipBystander);
  EXPECT_EQ(g_service_fakes.prints,
            (std::vector<std::vector<std::uint32_t>>{{0x4FCC87, other.address()}}));
  EXPECT_NE(ship.address(), other.address());
}

TEST_F(ShipCreation, EveryFailureEndsTheGameWithItsMessage) {
  // Names the one thing that each case withholds, so a failure can be traced to a single step of
  // the creation.
  enum class Missing { nothing, record, model, systems, picture, hit_effect };
  struct Case {
    const char* name;
    std::int32_t kind;
    Missing missing;
    AssertionFailure failure;
  };
  const Case cases[] = {
      {"kind below 0", -1, Missing::nothing, kBadKind},
      {"kind above 10", 11, Missing::nothing, kBadKind},
      {"no record", 1, Missing::record, kNoShip},
      {"no model", 1, Missing::model, kNoShipModel},
      {"no systems", 1, Missing::systems, kNoSystems},
      {"no picture object", 1, Missing::picture, kNoShipPicture},
      {"no hit effect", 1, Missing::hit_effect, kNoHitEffect},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All the switches are set anew for each case, since a leftover one would end the creation at
    // an earlier step with another message.
    missing_models_.clear();
    if (c.missing == Missing::model) missing_models_.insert("hull1.M1");
    systems_made_ = c.missing != Missing::systems;
    picture_made_ = c.missing != Missing::picture;
    hit_effect_made_ = c.missing != Missing::hit_effect;
    if (c.missing == Missing::record)
      g_shell_fakes.alloc_fails_for = [](std::uint32_t bytes) { return bytes == 2028; };
    arm_assertion(c.failure);
    g_service_fakes = {};
    expect_game_end([&] { create(c.kind); });
    // Lifted at once, or the next case would end at the missing record instead of its own failure.
    g_shell_fakes.alloc_fails_for = nullptr;
    expect_assertion(c.failure);
  }
}

TEST_F(ShipCreation, ALevelListThatCannotBeHadEndsTheGameBeforeAnyWrite) {
  // Fails just the 208-byte request for the level list, while the record is still allocated.
  g_shell_fakes.alloc_fails_for = [](std::uint32_t bytes) { return bytes == 208; };
  expect_game_end([&] { create(1); });
  g_shell_fakes.alloc_fails_for = nullptr;
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  // This failure ends the game through a fatal error with code 0 and not through one of the
  // assertions above.
  EXPECT_EQ(g_service_fakes.fatals[0].code, 0u);
  // The list is requested before the first model is loaded, so a failure here leaves no model
  // behind.
  EXPECT_TRUE(calls_of(GameFn::model_load).empty());
  EXPECT_EQ(peek_bytes(0, 208), std::vector<std::uint8_t>(208, 0)) << "nothing written at 0";
}

}  // namespace
