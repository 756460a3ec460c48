/*
 * Creates and frees the records of scene objects that are drawn from a single model. Creation
 * builds the texture and model file names from one base name, then allocates the record, loads the
 * model, allocates its detail levels and attaches the textures. The record and the levels are
 * separate blocks, and the model is found again only through the levels, which fixes the order in
 * which freeing must go.
 */
#include "game/space/ships/picture_objects.h"

#include "game/binding/game_function.h"
#include "game/pictures/model_records.h"
#include "game/shell/assertion_end.h"
#include "game/shell/memory.h"
#include "game/shell/out_of_memory.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/ships/ship_file_names.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Texts of the game's data.
constexpr std::uint32_t kLetteredName = 0x4FCCDA;
constexpr std::uint32_t kLetteredFormat = 0x4FCCE1;
constexpr std::uint32_t kTextureSuffix = 0x4FCCEC;
constexpr std::uint32_t kModelSuffix = 0x4FCCF1;
constexpr AssertionFailure kNoPictureRecord = {0x4FCD2A, 0x4FCD11, 0x4FCD43, 0x4FCD2E, 1164, 0x4FCD67};
constexpr AssertionFailure kNoPictureModel = {0x4FCDAF, 0x4FCD95, 0x4FCDC8, 0x4FCDB3, 1174, 0x4FCDEC};

constexpr std::uint32_t kPictureRecordLine = 1162;
constexpr std::uint32_t kRecordFreedLine = 1172;
constexpr std::uint32_t kPictureLevelsLine = 1179;
constexpr std::uint32_t kFreeDetailListLine = 1237;
constexpr std::uint32_t kFreeRecordLine = 1238;
constexpr std::uint32_t kPictureEndExitCode = 0;

// The model is drawn up to this distance with these drawing flags.
constexpr std::int32_t kDrawnUpTo = 256000;
constexpr std::uint32_t kPictureDrawFlags = 0x300;

// The model named first by the object's detail levels.
ModelListEntry first_level(const SpacePictureObject& object) {
  return ModelListEntry(object.object().lod_table().get());
}

void give_new_letter(std::uint32_t name) {
  game_call<GameFn::debug_printf>(kLetteredFormat);
  // A counter of 2 gives 'c' and becomes 3. The letter goes into the caller's own text, which must
  // be writable and keeps the change.
  const std::int32_t counter = kPictureObjectCounter.get();
  wr8(name, static_cast<std::uint8_t>('a' + (counter & 0xFF)));
  kPictureObjectCounter.set(counter + 1);
}

}  // namespace

void set_single_model_levels(std::uint32_t levels, std::uint32_t model) {
  const ModelListEntry near(levels);
  near.distance_limit().set(kDrawnUpTo);
  near.draw_flags().set(kPictureDrawFlags);
  near.model().set(model);
  const ModelListEntry end(levels + ModelListEntry::kBytes);
  end.distance_limit().set(0);
  end.draw_flags().set(0);
  // Both entries name the same model, but it was loaded once, so it is released once, through the
  // first entry.
  end.model().set(model);
}

std::uint32_t space_create_picture_object(std::uint32_t name) {
  // Must come before the names are joined, because both files are looked for under the changed
  // letter.
  if (game_call<GameFn::strcmp>(name, kLetteredName) == 0) give_new_letter(name);
  GuestFrame names(2 * kFileNameBytes);
  const std::uint32_t texture_name = names.address();
  const std::uint32_t model_name = names.address() + kFileNameBytes;
  join_file_name(texture_name, kFileNameBytes, name, kTextureSuffix);
  join_file_name(model_name, kFileNameBytes, name, kModelSuffix);

  const SpacePictureObject object(game_call<GameFn::mem_alloc>(
      SpacePictureObject::kBytes, kNoAllocationKind, kNoSourceFile, kPictureRecordLine));
  if (object.address() == 0)
    fail_assertion(GameFn::space_create_picture_object, kPictureEndExitCode, kNoPictureRecord);
  // The record points at the object inside itself, so a copy of its bytes elsewhere would still
  // point at the old one.
  object.object_pointer().set(object.object().address());

  const std::uint32_t model = game_call<GameFn::model_load>(model_name);
  // The record is freed and the renderer shut down before the failure is reported, since the code
  // below relies on `fail_assertion` not returning.
  if (model == 0) {
    game_call<GameFn::mem_free>(object.address(), kNoSourceFile, kRecordFreedLine);
    game_call<GameFn::render_shutdown>();
    fail_assertion(GameFn::space_create_picture_object, kPictureEndExitCode, kNoPictureModel);
  }

  const std::uint32_t levels = game_call<GameFn::mem_alloc>(
      SpacePictureObject::kDetailLevelBytes, kNoAllocationKind, kNoSourceFile, kPictureLevelsLine);
  if (levels == 0)
    fail_out_of_memory(GameFn::space_create_picture_object,
                       SpacePictureObject::kDetailLevelBytes, kPictureEndExitCode);
  set_single_model_levels(levels, model);
  object.object().lod_table().set(levels);

  // Freeing takes a non-zero instance for a live one, so the field must not keep what the
  // allocated block held before.
  object.sprite_file().set(0);
  object.sprite_instance().set(0);
  game_call<GameFn::model_load_textured>(model, texture_name);
  object.position().set({0.0F, 0.0F, 0.0F});
  object.velocity().set({0.0F, 0.0F, 0.0F});
  object.hit_point().set(0);
  object.owner_word().set(0);
  return object.address();
}

void space_free_picture_object(std::uint32_t object_address, std::uint32_t keep_model) {
  if (object_address == 0) return;
  const SpacePictureObject object(object_address);
  if (const std::uint32_t instance = object.sprite_instance().get(); instance != 0) {
    game_call<GameFn::sprite_instance_free>(instance);
    object.sprite_instance().set(0);
  }
  const std::uint32_t levels = object.object().lod_table().get();
  // Has to precede the freeing of the levels, because the model's address is read out of them. A
  // non-zero `keep_model` leaves the model loaded for other users.
  if (keep_model == 0) game_call<GameFn::model_release>(first_level(object).model().get());
  kPictureObjectCounter.set(kPictureObjectCounter.get() - 1);
  game_call<GameFn::mem_free>(levels, kNoSourceFile, kFreeDetailListLine);
  // The record goes last; the instance and the levels are both reached through it.
  game_call<GameFn::mem_free>(object_address, kNoSourceFile, kFreeRecordLine);
}
