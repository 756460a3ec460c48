/*
 * Plays a sprite file into a picture owned by one instance, so several instances can show one file
 * at different frames. Creation makes the record, its picture and, for a compressed file, a buffer
 * for one decoded frame; `sprite_instance_set_sequence` puts the picture into a model's slot, and
 * each `sprite_instance_draw` renews the pixels and steps the frame. The file is borrowed: its
 * size, slots and period are read at each draw, so it must outlive the instance. Whether frames
 * need decoding is settled at creation, so the file must not change form while an instance plays
 * it.
 */
#include "game/space/sprites/sprite_instances.h"

#include "game/binding/game_function.h"
#include "game/pictures/cache_records.h"
#include "game/pictures/sprite_file.h"
#include "game/records/game_clock.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/sprites/picture_slots.h"
#include "game/space/sprites/space_sprite_files.h"

namespace {

// Texts of the game's data: traces, and the source-file texts and lines that
// label allocations and releases.
constexpr std::uint32_t kInstanceNoFileFormat = 0x4FC053;
constexpr std::uint32_t kInstanceNoFileText = 0x4FC039;
constexpr std::uint32_t kInstanceNoFileSource = 0x4FC024;
constexpr std::uint32_t kInstanceNoFileLine = 357;
constexpr std::uint32_t kInstanceRecordSource = 0x4FC070;
constexpr std::uint32_t kInstanceRecordLine = 362;
constexpr std::uint32_t kNoRecordText = 0x4FC0A1;
constexpr std::uint32_t kInstanceBufferKind = 0x4FC09A;
constexpr std::uint32_t kInstanceBufferSource = 0x4FC085;
constexpr std::uint32_t kInstanceBufferLine = 366;
constexpr std::uint32_t kInstancePictureSource = 0x4FC0C8;
constexpr std::uint32_t kInstancePictureLine = 381;
constexpr std::uint32_t kNoPictureText = 0x4FC0DD;
constexpr std::uint32_t kUnmadeRecordSource = 0x4FC104;
constexpr std::uint32_t kUnmadeRecordLine = 386;
constexpr std::uint32_t kNoInstanceFormat = 0x4FC149;
constexpr std::uint32_t kNoInstanceText = 0x4FC12E;
constexpr std::uint32_t kNoInstanceSource = 0x4FC119;
constexpr std::uint32_t kNoInstanceLine = 450;
constexpr std::uint32_t kNoInstanceToFreeText = 0x4FC166;
constexpr std::uint32_t kBufferFreeSource = 0x4FC185;
constexpr std::uint32_t kBufferFreeLine = 491;
constexpr std::uint32_t kPictureFreeSource = 0x4FC19A;
constexpr std::uint32_t kInstancePictureFreeLine = 494;
constexpr std::uint32_t kInstanceRecordFreeSource = 0x4FC1AF;
constexpr std::uint32_t kInstanceRecordFreeLine = 498;

// Shared by a failed creation and by the final release; a buffer address of 0 means there is
// nothing to free.
void free_decode_buffer(const SpriteInstance& instance) {
  if (instance.decode_buffer().get() == 0) return;
  game_call<GameFn::mem_free>(instance.decode_buffer().get(), kBufferFreeSource, kBufferFreeLine);
  instance.decode_buffer().set(0);
}

}  // namespace

std::uint32_t sprite_instance_create(std::uint32_t file_address, std::uint32_t tag,
                                     std::uint32_t second_tag) {
  const SpaceSpriteFile file(file_address);
  // A file without frames has nothing to show or play either.
  if (file.tag().get() != kSpriteFileTag || file.frame_count().get() < 1) {
    game_call<GameFn::debug_printf>(kInstanceNoFileFormat, kInstanceNoFileText,
                                    kInstanceNoFileSource, kInstanceNoFileLine);
    return 0;
  }
  const SpriteInstance instance(game_call<GameFn::mem_alloc>(
      SpriteInstance::kBytes, tag, kInstanceRecordSource, kInstanceRecordLine));
  if (instance.address() == 0) {
    game_call<GameFn::debug_printf>(kNoRecordText);
    return 0;
  }
  if (file.compressed().get() != 0) {
    // A loaded file's frame fits 32 bits.
    const auto bytes = static_cast<std::uint32_t>(space_sprite_frame_bytes(file));
    // Room for one frame, decoded anew at each draw: a 64 x 32 file asks for 2048 + 20 = 2068
    // bytes.
    instance.decode_buffer().set(game_call<GameFn::mem_alloc>(
        bytes, kInstanceBufferKind, kInstanceBufferSource, kInstanceBufferLine));
    // The flag follows the buffer, so a failed allocation here does not lead
    // `sprite_instance_draw` to decode into address 0.
    instance.decodes().set(instance.decode_buffer().get() != 0 ? 1 : 0);
  }
  const Picture picture(game_call<GameFn::mem_alloc>(Picture::kBytes, second_tag,
                                                     kInstancePictureSource, kInstancePictureLine));
  if (picture.address() == 0) {
    game_call<GameFn::debug_printf>(kNoPictureText);
    // The buffer goes before the record, which holds the buffer's address.
    free_decode_buffer(instance);
    game_call<GameFn::mem_free>(instance.address(), kUnmadeRecordSource, kUnmadeRecordLine);
    return 0;
  }
  instance.picture().set(picture.address());
  instance.file().set(file_address);
  instance.previous_picture().set(0);
  instance.last_change().set(0);
  instance.frame().set(0);
  picture.width().set(file.width().get());
  picture.height().set(file.height().get());
  // In a compressed file this slot names packed data; the first draw that decodes points the
  // picture at the buffer instead.
  picture.pixels().set(file.frame(0).get());
  picture.second_buffer().set(0);
  return instance.address();
}

std::uint8_t sprite_instance_set_sequence(std::uint32_t owner, std::uint32_t instance_address,
                                          std::uint32_t name) {
  const TextureEntry slot(
      game_call<GameFn::picture_slot_find>(model_of_owner(owner).address(), name));
  if (slot.address() == 0) return 0;
  const SpriteInstance instance(instance_address);
  // Read before the slot is overwritten below, so that the caller can put the former picture back
  // later.
  instance.previous_picture().set(slot.picture().get());
  // This is the address of the slot's picture field, not of a picture: drawing writes through it
  // without searching for the name again.
  instance.slot().set(slot.picture().address());
  slot.picture().set(instance.picture().get());
  return 1;
}

std::int32_t sprite_instance_draw(std::uint32_t instance_address) {
  if (instance_address == 0) {
    game_call<GameFn::debug_printf>(kNoInstanceFormat, kNoInstanceText, kNoInstanceSource,
                                    kNoInstanceLine);
    return 0;
  }
  const SpriteInstance instance(instance_address);
  const SpaceSpriteFile file(instance.file().get());
  const Picture picture(instance.picture().get());
  // The pixels are those of the frame before the step, while the return value is the frame after
  // it. The range check at the end of the previous draw keeps this index within the file.
  const std::uint32_t frame = file.frame(static_cast<std::uint32_t>(instance.frame().get())).get();
  if (instance.decodes().get() != 0) {
    game_call<GameFn::decode_packed_picture>(file.width().get(), file.height().get(), frame,
                                             instance.decode_buffer().get());
    picture.pixels().set(instance.decode_buffer().get());
  } else {
    picture.pixels().set(frame);
  }
  // `last_change` starts at 0, so once the clock is past one period the first draw shows frame 0
  // and already steps to the next.
  const auto due =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(file.period().get()) +
                                static_cast<std::uint32_t>(instance.last_change().get()));
  if (game_clock_passed(due)) {
    instance.frame().set(instance.frame().get() + 1);
    instance.last_change().set(static_cast<std::int32_t>(game_clock()));
  }
  // With 4 frames, 3 steps to 4 and wraps to 0; a file of one frame returns to 0 at each step.
  if (instance.frame().get() < 0 || instance.frame().get() >= file.frame_count().get())
    instance.frame().set(0);
  // Written at each draw, so the instance's picture comes back if something else was put into the
  // slot. An address of 0 means the instance is in no slot.
  if (instance.slot().get() != 0) wr32(instance.slot().get(), picture.address());
  return instance.frame().get();
}

void sprite_instance_free(std::uint32_t instance_address) {
  if (instance_address == 0) {
    game_call<GameFn::debug_printf>(kNoInstanceToFreeText);
    return;
  }
  const SpriteInstance instance(instance_address);
  // Buffer and picture are freed before the record that holds their addresses. The model's slot
  // still names the picture afterwards, so the caller must give the slot another picture, such as
  // `previous_picture`, before the model is drawn again.
  free_decode_buffer(instance);
  if (instance.picture().get() != 0) {
    game_call<GameFn::mem_free>(instance.picture().get(), kPictureFreeSource,
                                kInstancePictureFreeLine);
    instance.picture().set(0);
  }
  game_call<GameFn::mem_free>(instance_address, kInstanceRecordFreeSource, kInstanceRecordFreeLine);
}
