/*
 * Runs each debris record from its first frame to its removal. The frame update walks kDebrisList,
 * moves the pieces by the frame time, advances their flashes and fades the ship's faces; once a
 * record's end time has passed, it frees the pieces, removes the ship from the scene and unlinks
 * the record. The tear-down functions free the same records without that farewell. The face array
 * belongs to the ship and is only lent to the piece models, so it is detached before a model is
 * released.
 */
#include "game/space/destruction/ship_debris.h"

#include "game/binding/game_function.h"
#include "game/render3d/face_drawing.h"
#include "game/records/game_clock.h"
#include "game/shell/memory.h"
#include "game/shell/node_pool.h"
#include "game/space/combat/ship_script_context.h"
#include "game/space/destruction/debris_records.h"
#include "game/space/hits/hit_flash.h"
#include "game/space/scene/panel_records.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/sprites/picture_slots.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/x87_convert.h"

namespace {

constexpr std::int32_t kFlashEffect = 110;
constexpr std::int32_t kFlashEffectDelay = 72;
constexpr std::uint8_t kFlashEffectTakesOver = 1;

// The faces brighten by this step a frame until they are fully faded.
constexpr std::int32_t kFadeStep = 546;
constexpr std::int32_t kLastFadeBelow = 15838;

// The destruction sound by kind: a table of case addresses in the game's
// code.
constexpr std::uint32_t kDestructionSounds = 0x47C314;
// Kinds 0 to 9 have a table entry; the bound keeps a larger kind from reading past it.
constexpr std::uint32_t kSoundKinds = 10;
constexpr std::uint8_t kSoundTakesOver = 1;

constexpr std::int32_t kPlayerLostMode = 510;
constexpr std::int32_t kLostFadeTarget = 2;
constexpr std::uint32_t kLostFadeFlags = 3;

// Byte 1 of the flash object is 0 while it waits for its start time and 1 from then on.
bool flash_started(const SpacePictureObject& flash) { return rd8(flash.address() + 1) != 0; }

// A flash passes through three states: waiting, with its start time in the owner word; playing,
// with a sprite instance; and finished, with the instance field at 0. The frame that starts it
// only marks it and schedules the sound, so drawing begins with the next call.
void play_flash(const ShipDebrisRecord& record, std::uint32_t i) {
  const SpacePictureObject flash(record.flash(i).get());
  if (flash_started(flash)) {
    const std::uint32_t instance = flash.sprite_instance().get();
    if (instance == 0) return;
    if (game_call<GameFn::sprite_instance_draw>(instance) != 0) {
      flash.position().set(record.position(i).get());
      game_call<GameFn::effect_object_move>(flash.address());
      if (kCurrentSpaceScreen.get() == kMode7SpaceScreen)
        game_call<GameFn::draw_object_3d>(flash.object_pointer().get());
    } else {
      // A zero result from the draw call ends the flash. Clearing the field after the free makes
      // later frames return early instead of using the freed instance.
      game_call<GameFn::sprite_instance_free>(instance);
      flash.sprite_instance().set(0);
    }
  } else if (game_clock_passed(flash.owner_word().get())) {
    wr8(flash.address() + 1, 1);
    game_call<GameFn::sound_schedule_effect>(kFlashEffect, kFlashEffectDelay,
                                             kFlashEffectTakesOver);
  }
}

void move_piece(const ShipDebrisRecord& record, std::uint32_t i, float frame_time) {
  for (std::uint32_t axis = 0; axis < 3; ++axis) {
    // The turn is cut to whole angle units each frame: a spin of 100 over a frame time of 0.125
    // gives 12.5 and adds 12. The sum is taken unsigned so that a long spin wraps round instead of
    // overflowing a signed value.
    const long double turn = static_cast<long double>(record.spin(i, axis).get()) * frame_time;
    record.angle(i, axis).set(static_cast<std::int32_t>(
        static_cast<std::uint32_t>(record.angle(i, axis).get()) +
        static_cast<std::uint32_t>(x87_truncate<std::int32_t>(turn))));
  }
  for (std::uint32_t axis = 0; axis < 3; ++axis) {
    const GuestField<float> position = record.position(i).component(axis);
    const float velocity = record.velocity(i).component(axis).get();
    const float at = position.get();
    // The product stays in extended precision until the sum is stored.
    position.set(with_x87_nan(
        static_cast<float>(static_cast<long double>(frame_time) * velocity + at), frame_time,
        velocity, at));
  }
  const Object3D piece = record.piece(i);
  game_call<GameFn::vec3_to_view_axes>(piece.address(), record.position(i).address());
  game_call<GameFn::set_object_angles>(piece.address(), record.angle(i, 0).get(),
                                       record.angle(i, 1).get(), record.angle(i, 2).get());
  // On other screens the pieces still move and turn, but nothing is drawn.
  if (kCurrentSpaceScreen.get() == kMode7SpaceScreen)
    game_call<GameFn::draw_object_3d>(piece.address());
}

// The faces are the ship's own: its piece models may be shared with a ship
// of another kind, of another face count, destroyed since, which left its
// faces on them.
void fade_faces(const ShipDebrisRecord& record) {
  if (!game_clock_passed(record.fade_time().get())) return;
  const ShipRecord ship(record.ship().get());
  const std::uint32_t faces = model_of_owner(ship.object_pointer().get()).texture_entries().get();
  if (faces == 0) return;
  for (std::int32_t i = 0; i < record.face_count().get(); ++i) {
    const GuestField<std::int32_t> value =
        FaceMaterial(faces + TextureEntry::kBytes * static_cast<std::uint32_t>(i)).translucency();
    // From 0, 29 steps reach 15834, still below 15838, so the 30th gives 16380 and the next sets
    // the final value. Testing before adding keeps the steps from running on past it.
    value.set(value.get() < kLastFadeBelow ? value.get() + kFadeStep : kShipFullyFaded);
    rt_poll_if_requested();
  }
}

// Frees the piece's model list and flash; unless `keep`, the model is
// released with the ship's faces detached from it first.
void free_piece(const ShipDebrisRecord& record, std::uint32_t i, std::uint32_t keep) {
  // The flash goes first and its field is cleared. The block freed last is the one in which
  // attach_piece_model stored the model's address, so the model must be fetched and dealt with
  // before that.
  game_call<GameFn::space_free_picture_object>(record.flash(i).get(), keep);
  record.flash(i).set(0);
  const Model model = piece_model(record, i);
  if (keep == 0) {
    model.texture_entries().set(0);
    game_call<GameFn::model_release>(model.address());
  }
  game_call<GameFn::mem_free>(record.piece(i).lod_table().get(), kNoSourceFile, kNoSourceLine);
}

void play_destruction_sound(std::uint8_t kind) {
  if (kind >= kSoundKinds) return;
  const auto play = [](std::int32_t effect) {
    game_call<GameFn::sound_play_effect>(effect, kSoundTakesOver);
  };
  const auto play_with_cue = [&play](std::int32_t effect) {
    if (kSelectionCueSound.get() != 0) play(effect);
  };
  // The entry is a case address read from the game's data: kind 3 reads 0x47C314 + 12. Two of the
  // cases play only while kSelectionCueSound is set, and one is silent.
  guest_switch(rd32(kDestructionSounds + 4u * kind),
               guest_case(0x47C288, [&] { play_with_cue(80); }),
               guest_case(0x47C2D0, [&] { play_with_cue(79); }),
               guest_case(0x47C2A6, [&] { play(84); }), guest_case(0x47C2BB, [&] { play(83); }),
               guest_case(0x47C2EB, [&] { play(81); }), guest_case(0x47C2FD, [&] { play(82); }),
               guest_case(0x47C30F, [] {}));
}

void deselect(const ShipRecord& ship) {
  const std::uint32_t list_address = kShipListPointer.get();
  if (list_address == 0) return;
  if (ShipList(list_address).selected().get() == ship.address())
    game_call<GameFn::ship_select_next>(1u);
  // The list pointer is read afresh after the selection call. The ship itself is still listed
  // here, since clear_away removes it later, so a count of 1 means that no other ship is left to
  // select.
  const ShipList list(kShipListPointer.get());
  if (list.count().get() != 1) return;
  list.selected().set(0);
  const ShipInfoPanel panel(Mode7Screen(kMode7ScreenPointer.get()).info_items().get());
  panel.left_bitmap().set(0);
  panel.right_bitmap().set(0);
  SpaceFrameState::redraw_request.set(1);
}

void end_flight() {
  game_call<GameFn::fade_sound_and_palette>(kLostFadeTarget, kLostFadeFlags);
  // The player's ship has left the scene by now, so the list must not go on pointing at it.
  if (kShipListPointer.get() != 0) ShipList(kShipListPointer.get()).player().set(0);
  kSpaceNextMode.set(kPlayerLostMode);
  SpaceFrameState::leave.set(1);
}

// The ship goes with its debris: its destruction sound, its world object's
// script and its removal from the scene.
void clear_away(const ShipDebrisRecord& record) {
  // The order matters: the kind is copied because it is needed after the removal, and the count of
  // ships of this kind is asked for while this one is still present. The object's script also runs
  // before the ship goes.
  const ShipRecord ship(record.ship().get());
  const std::uint8_t kind = ship.kind().get();
  // Only the low byte of the result counts. When it is nonzero, the piece models stay loaded with
  // their faces attached.
  const std::uint32_t keep = game_call<GameFn::ship_kind_count_exceeds_one>(kind) & 0xFF;
  for (std::uint32_t i = 0; i < kDebrisPieces; ++i) {
    free_piece(record, i, keep);
    rt_poll_if_requested();
  }
  deselect(ship);
  play_destruction_sound(kind);
  const std::uint32_t object = ship.world_object().get();
  if (object != 0 && rd32(object + kObjectCompanion) != 0) {
    const ShipScriptContext context(kShipScriptContext, object);
    game_call<GameFn::ship_run_object_script_b>(context.address());
  }
  game_call<GameFn::ship_remove_from_scene>(ship.address());
  record.ship().set(0);
  if (kind == kPlayerShipKind) end_flight();
}

}  // namespace

void ship_update_effect_objects() {
  const float frame_time = SpaceFrameState::frame_time.get();
  std::uint32_t node = kDebrisList.get();
  while (node != 0) {
    const ShipDebrisRecord record(rd32(node + kListNodeData));
    for (std::uint32_t i = 0; i < kDebrisPieces; ++i) {
      move_piece(record, i, frame_time);
      play_flash(record, i);
      rt_poll_if_requested();
    }
    fade_faces(record);
    // The test comes after the motion and the fade, so a record is still moved and drawn in the
    // frame that ends it.
    if (!game_clock_passed(record.end_time().get())) {
      node = rd32(node + kListNodeNext);
    } else {
      clear_away(record);
      // The calls above may have changed the list: the next node is taken
      // now, before this one goes.
      node = rd32(node + kListNodeNext);
      // The removal returns the new head of the list, which has to be stored in case the first
      // node went. The record is freed only once it is unlinked.
      kDebrisList.set(game_call<GameFn::list_remove>(kDebrisList.get(), record.address()));
      game_call<GameFn::mem_free>(record.address(), kNoSourceFile, kNoSourceLine);
    }
    rt_poll_if_requested();
  }
}

// Here the models are released whatever other ships exist. The nodes outlive their records until
// the list is destroyed, which is why the loop can still follow the next pointer after the free.
void ship_free_effect_objects() {
  for (std::uint32_t node = kDebrisList.get(); node != 0; node = rd32(node + kListNodeNext)) {
    const ShipDebrisRecord record(rd32(node + kListNodeData));
    for (std::uint32_t i = 0; i < kDebrisPieces; ++i) {
      free_piece(record, i, 0);
      rt_poll_if_requested();
    }
    game_call<GameFn::mem_free>(record.address(), kNoSourceFile, kNoSourceLine);
    rt_poll_if_requested();
  }
  game_call<GameFn::list_destroy>(kDebrisList.get(), 0u);
  kDebrisList.set(0);
}

void space_free_effect_sprites() {
  // The flashes hold sprite instances made from these files, so the debris goes before the files
  // do.
  game_call<GameFn::ship_free_effect_objects>();
  for (std::uint32_t i = 0; i < kEffectSpriteFiles; ++i) {
    const GuestField<std::uint32_t> file = effect_sprite_file(i);
    if (file.get() != 0) game_call<GameFn::space_free_sprite_file>(file.get());
    // A cleared entry makes a repeated tear-down skip this file.
    file.set(0);
  }
}
