// A space scene for the space sprites and pictures: the shell's heap fake
// guarded from here on (so that a write past a block, a block left allocated
// and a release of no block show; every test ends with no write past a
// block and no stray release), picture files served from host memory to the
// real picture stream and decoders, the picture library's data and the
// texts of the sprite and picture code poked, and the drawing routines faked
// with recorded calls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/pictures/model_records.h"
#include "game/records/render_object_records.h"
#include "game/space/scene/space_scene_records.h"
#include "tests/game/crt/guest_scratch.h"
#include "tests/game/support/game_function_fakes.h"
#include "tests/game/support/space_test.h"
#include "tests/support/bytes.h"

// One picture slot (face) of a test model: its name and its own picture.
struct SlotPlan {
  std::string name;
  std::uint32_t picture = 0;
};

class SpaceSpriteTest : public SpaceTest, protected GuestScratch {
 protected:
  SpaceSpriteTest() : GuestScratch(0x30000) {}
  void SetUp() override;
  void TearDown() override;

  // Loads `file`, served as the resource `name`, with the game's loader.
  SpaceSpriteFile load(const Bytes& file, std::string_view name = "EFFECT.SPR");
  // A loaded record made by hand: `count` frames of `width` x `height` at
  // made-up addresses, frame period 30, compressed or not.
  SpaceSpriteFile made_file(std::int32_t count, std::int32_t width, std::int32_t height,
                            bool compressed);

  // A model whose texture table holds the slots (then an entry without a
  // picture), named first by the model list of `object`.
  Model give_model(const Object3D& object, const std::vector<SlotPlan>& slots);
  static TextureEntry slot(const Model& model, std::uint32_t index);
  // A `Picture` record of its own, for a slot to show.
  static std::uint32_t some_picture();

  static void add_file(const std::string& name, const Bytes& bytes);
  // The picture stream's slot shows a closed stream.
  static bool stream_closed();

 private:
  GameFunctionFakes fakes_;
};
