/*
 * Loads the damage pictures of a ship's faces and swaps them with the ordinary ones. A set holds
 * three arrays of equal length, indexed by face: the damage picture, the saved ordinary picture
 * and the address of the face's picture field. Loading fills the first, attaching fills the other
 * two, and only after that can apply and restore write through the stored addresses. The faces
 * belong to the model rather than the ship, so an applied state stays in place until the restore
 * puts the pictures back and sets the translucency to 0.
 */
#include "game/space/sprites/ship_part_pictures.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/pictures/cache_records.h"
#include "game/render3d/face_drawing.h"
#include "game/shell/assertion_end.h"
#include "game/shell/out_of_memory.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/sprites/picture_slots.h"
#include "runtime/machine/interrupts.h"

namespace {

// Texts of the game's data.
constexpr std::uint32_t kPartsReadMode = 0x4F967B;
constexpr std::uint32_t kPartsNoFileFormat = 0x4F96AE;
constexpr std::uint32_t kPartsNoFileText = 0x4F968E;
constexpr std::uint32_t kPartsNoFileSource = 0x4F967E;
constexpr std::uint32_t kPartsNoFileLine = 317;
constexpr AssertionFailure kPartsNoBlock = {0x4F971C, 0x4F96F6, 0x4F9730, 0x4F9720, 326, 0x4F9754};
constexpr std::uint32_t kLoadedFormat = 0x4F97C0;
constexpr AssertionFailure kNoFacesToFade = {0x4F97F1, 0x4F97E4, 0x4F9805, 0x4F97F5, 424, 0x4F9829};
constexpr std::uint32_t kFreeFormat = 0x4F9836;
constexpr std::uint32_t kNoSetFormat = 0x4F98C1;
constexpr std::uint32_t kNoSetText = 0x4F98A3;
constexpr std::uint32_t kNoSetSource = 0x4F9893;
constexpr std::uint32_t kNoSetLine = 479;
constexpr std::uint32_t kNoFaceFormat = 0x4F990C;
constexpr std::uint32_t kNoFaceText = 0x4F98EE;
constexpr std::uint32_t kNoFaceSource = 0x4F98DE;
constexpr std::uint32_t kNoFaceLine = 485;
constexpr AssertionFailure kNoFacesToAttach = {0x4F9936, 0x4F9929, 0x4F994A,
                                               0x4F993A, 491,      0x4F996E};
constexpr std::uint32_t kAttachedFormat = 0x4F997B;

constexpr std::uint32_t kDataBlockOffset = 30;
constexpr std::uint32_t kSkippedHeaderBytes = 2;
constexpr std::uint32_t kPartsFileEndExitCode = 0;

// The shared faces of the ship's model; 0 when it has none.
std::uint32_t faces_of(const ShipRecord& ship) {
  return model_of_owner(ship.object_pointer().get()).texture_entries().get();
}

FaceMaterial face(std::uint32_t faces, std::uint32_t index) {
  // Face and texture entry are two views of the same 36-byte record; face 2 lies 72 bytes after
  // the first.
  return FaceMaterial(faces + TextureEntry::kBytes * index);
}

// A negative count becomes 0, as a plain cast to unsigned would make the loops run far past the
// arrays.
std::uint32_t set_count(const ShipPartPictureSet& set) {
  return set.count().get() > 0 ? static_cast<std::uint32_t>(set.count().get()) : 0;
}

// A word read from the stream; 0 when the file ends first.
std::uint32_t read_file_word(std::uint32_t bytes) {
  GuestFrame frame(4);
  // Cleared first, so a read of 2 bytes also leaves the upper half 0; more than 4 bytes would
  // overrun the frame.
  wr32(frame.address(), 0);
  game_call<GameFn::picture_stream_read>(frame.address(), bytes);
  return rd32(frame.address());
}

std::uint32_t allocate_or_end(std::uint32_t bytes) {
  const std::uint32_t block = game_call<GameFn::mem_alloc>(bytes, 0u, 0u, 0u);
  // A set without records asks for 0 bytes, and an address of 0 is then no failure.
  if (block == 0 && bytes != 0)
    fail_out_of_memory(GameFn::ship_load_model_data, bytes, kPartsFileEndExitCode);
  return block;
}

// The damage picture of the face record at `record`, 0 for an empty name or
// a picture that does not load. The name is taken within its field.
std::uint32_t load_damage_picture(std::uint32_t record) {
  const TextureEntry entry(record);
  if (rd8(entry.picture_name()) == 0) return 0;
  // One byte longer than the name field and zeroed, so a name that fills the whole field still
  // ends in 0.
  std::array<std::uint8_t, kRecordNameBytes + 1> name{};
  guest_copy_out(name.data(), entry.picture_name(), kRecordNameBytes);
  GuestFrame frame(name.size());
  guest_copy_in(frame.address(), name.data(), name.size());
  const Picture picture(game_call<GameFn::picture_load_by_extension>(frame.address()));
  if (picture.address() != 0)
    game_call<GameFn::debug_printf>(kLoadedFormat, rd32(picture.address()));
  return picture.address();
}

ShipPartPictureSet make_set(std::uint32_t block, std::int32_t count) {
  const ShipPartPictureSet set(allocate_or_end(ShipPartPictureSet::kBytes));
  set.count().set(count);
  // One 4-byte address per face: 5 faces make 20 bytes for each array. The caller has already
  // refused a negative count.
  const std::uint32_t array_bytes = 4 * static_cast<std::uint32_t>(count);
  set.damage_pictures().set(allocate_or_end(array_bytes));
  set.saved_pictures().set(allocate_or_end(array_bytes));
  set.face_slots().set(allocate_or_end(array_bytes));
  for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(count); ++i) {
    rt_poll_if_requested();
    set.damage_picture(i).set(load_damage_picture(block + TextureEntry::kBytes * i));
    // A zero here and in the face slot marks the face as not attached, which the later functions
    // test for.
    set.saved_picture(i).set(0);
    set.face_slot(i).set(0);
  }
  return set;
}

}  // namespace

std::uint32_t ship_load_model_data(std::uint32_t name) {
  if (game_call<GameFn::picture_stream_open>(name, kPartsReadMode) == 0) {
    game_call<GameFn::debug_printf>(kPartsNoFileFormat, kPartsNoFileText, kPartsNoFileSource,
                                    kPartsNoFileLine);
    return 0;
  }
  const std::uint32_t size = read_file_word(4);
  const std::uint32_t block = game_call<GameFn::mem_alloc>(size, 0u, 0u, 0u);
  if (block == 0)
    fail_assertion(GameFn::ship_load_model_data, kPartsFileEndExitCode, kPartsNoBlock);
  // Signed so that the check below can refuse a negative count. That check multiplies in 64 bits,
  // because 119304648 records of 36 bytes would wrap to just 32 in 32 bits and seem to fit.
  const auto count = static_cast<std::int32_t>(read_file_word(4));
  read_file_word(kSkippedHeaderBytes);
  // The reads so far took 4 + 4 + 2 = 10 bytes, and the records begin at offset 30.
  game_call<GameFn::picture_stream_seek>(kDataBlockOffset, 0u);
  game_call<GameFn::picture_stream_read>(block, size);
  // The picture loader below opens the same single stream.
  game_call<GameFn::picture_stream_close>();
  // Records that do not fit the block make a file of no damage pictures.
  if (count < 0 || std::uint64_t{TextureEntry::kBytes} * static_cast<std::uint32_t>(count) > size) {
    game_call<GameFn::mem_free>(block, 0u, 0u);
    return 0;
  }
  const ShipPartPictureSet set = make_set(block, count);
  // The set keeps the loaded pictures and not the records, so the block is no longer needed.
  game_call<GameFn::mem_free>(block, 0u, 0u);
  return set.address();
}

void ship_free_model_data(std::uint32_t set_address, std::uint32_t trace) {
  if (set_address == 0) return;
  if ((trace & 0xFF) != 0) game_call<GameFn::debug_printf>(kFreeFormat);
  const ShipPartPictureSet set(set_address);
  for (std::uint32_t i = 0; i < set_count(set); ++i) {
    rt_poll_if_requested();
    // The face must show its own picture again before the damage picture is freed, or the model
    // would keep the address of freed memory. The saved picture itself is not freed, as the set
    // only borrowed it.
    if (set.saved_picture(i).get() != 0 && set.face_slot(i).get() != 0)
      wr32(set.face_slot(i).get(), set.saved_picture(i).get());
    if (set.damage_picture(i).get() != 0)
      game_call<GameFn::picture_free_loaded>(set.damage_picture(i).get());
  }
  game_call<GameFn::mem_free>(set.damage_pictures().get(), 0u, 0u);
  game_call<GameFn::mem_free>(set.saved_pictures().get(), 0u, 0u);
  game_call<GameFn::mem_free>(set.face_slots().get(), 0u, 0u);
  // The record goes last, because the array addresses are read from it.
  game_call<GameFn::mem_free>(set_address, 0u, 0u);
}

void ship_attach_damage_picture(std::uint32_t ship_address, std::int32_t n) {
  const ShipRecord ship(ship_address);
  if ((ship.flags().get() & kShipHasModelParts) == 0) return;
  const ShipPartPictureSet set(ship.model_parts().get());
  if (set.address() == 0) {
    game_call<GameFn::debug_printf>(kNoSetFormat, kNoSetText, kNoSetSource, kNoSetLine);
    return;
  }
  // A face the file or the model does not have takes nothing.
  if (n < 0 || n >= set.count().get() || n >= ship.model_part_count().get()) {
    game_call<GameFn::debug_printf>(kNoFaceFormat, kNoFaceText, kNoFaceSource, kNoFaceLine);
    return;
  }
  const std::uint32_t faces = faces_of(ship);
  if (faces == 0)
    fail_assertion(GameFn::ship_attach_damage_picture, kPartsFileEndExitCode, kNoFacesToAttach);
  const auto index = static_cast<std::uint32_t>(n);
  // A second attach must not save again: after ship_apply_face_state the face shows the damage
  // picture, which would then be kept as the ordinary one.
  if (set.damage_picture(index).get() == 0 || set.saved_picture(index).get() != 0) return;
  const FaceMaterial attached = face(faces, index);
  set.saved_picture(index).set(attached.picture().get());
  // This is the address of the picture field inside the face, not of a picture; the face itself
  // does not change until ship_apply_face_state writes through it.
  set.face_slot(index).set(attached.picture().address());
  game_call<GameFn::debug_printf>(kAttachedFormat, attached.picture_name());
}

void ship_attach_all_part_pictures(std::uint32_t ship_address) {
  const ShipPartPictureSet set(ShipRecord(ship_address).model_parts().get());
  if (set.address() == 0) return;
  for (std::uint32_t i = 0; i < set_count(set); ++i) {
    rt_poll_if_requested();
    game_call<GameFn::ship_attach_damage_picture>(ship_address, i);
  }
}

void ship_apply_face_state(std::uint32_t ship_address) {
  const ShipRecord ship(ship_address);
  const ShipPartPictureSet set(ship.model_parts().get());
  if (set.address() != 0) {
    for (std::uint32_t i = 0; i < set_count(set); ++i) {
      rt_poll_if_requested();
      if (set.damage_picture(i).get() != 0 && set.face_slot(i).get() != 0)
        wr32(set.face_slot(i).get(), set.damage_picture(i).get());
    }
  }
  const std::int32_t fade = ship.fade_level().get();
  // With no fade the translucency stays as it is; ship_restore_face_state is what returns it to 0.
  if (fade == 0) return;
  if (faces_of(ship) == 0)
    fail_assertion(GameFn::ship_apply_face_state, kPartsFileEndExitCode, kNoFacesToFade);
  set_ship_face_values(ship_address, fade);
}

void ship_restore_face_state(std::uint32_t ship_address) {
  const ShipRecord ship(ship_address);
  const ShipPartPictureSet set(ship.model_parts().get());
  if (set.address() != 0) {
    for (std::uint32_t i = 0; i < set_count(set); ++i) {
      rt_poll_if_requested();
      if (set.saved_picture(i).get() != 0 && set.face_slot(i).get() != 0)
        wr32(set.face_slot(i).get(), set.saved_picture(i).get());
    }
  }
  set_ship_face_values(ship_address, 0);
}

void set_ship_face_values(std::uint32_t ship_address, std::int32_t value) {
  const ShipRecord ship(ship_address);
  const std::uint32_t faces = faces_of(ship);
  if (faces == 0) return;
  // Runs over the model's parts and not over the set, since the fade also covers faces without a
  // damage picture and ships without a set.
  for (std::int32_t i = 0; i < ship.model_part_count().get(); ++i) {
    rt_poll_if_requested();
    face(faces, static_cast<std::uint32_t>(i)).translucency().set(value);
  }
}
