/*
 * Turns a request to destroy a ship into an explosion, or puts it off. ship_destroy turns away
 * ships that are already gone; for the player's ship it then alerts the others, and for another
 * ship it runs the destruction script, which may set a timer and leave the ship whole. Otherwise
 * explode builds a debris record, fills it piece by piece, links it into kDebrisList and may hit
 * the target. ship_check_event_timer watches the countdown timer and calls ship_destroy again when
 * it runs out; the script's event is marked as fired by then, so the second request goes through.
 */
#include "game/space/destruction/ship_destruction.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/debug/general_routines.h"
#include "game/records/game_clock.h"
#include "game/scripts/dialogue_message_ops.h"
#include "game/shell/assertion_end.h"
#include "game/shell/memory.h"
#include "game/shell/out_of_memory.h"
#include "game/space/combat/ship_script_context.h"
#include "game/space/destruction/debris_records.h"
#include "game/space/hits/hit_flash.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/sprites/picture_slots.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/machine_arithmetic.h"
#include "runtime/machine/x87_convert.h"

namespace {

// The flag bytes of the ship record used here.
constexpr std::uint8_t kDestroyedBit = 0x80;
constexpr std::uint32_t kOwnDebrisByte = 1;
// This bit makes a ship take its debris names from the table by kind and leaves the pieces
// unscaled.
constexpr std::uint8_t kOwnDebrisModels = 0x10;

constexpr std::int32_t kDestructionShot = 12;
constexpr std::int32_t kExplosionShot = 2;
constexpr std::int32_t kExplosionShotPriority = 0x40000;

// The ship's destruction script, and the event its target fires when the
// player's ship goes.
constexpr std::int32_t kDestructionEvent = 11;
constexpr std::int32_t kPlayerLostEvent = 7;
constexpr std::uint8_t kShipWithStages = 9;
constexpr std::uint32_t kStepBack = 1;
constexpr std::uint32_t kPlayerObjectPresent = 0x20;
constexpr std::int8_t kModesScreenRequest = 7;
constexpr std::uint8_t kObjectGone = 2;

// Clock units: 291 a second.
constexpr std::int32_t kCountdownLength = 2910;
// At 291 units a second, 1455 is five seconds, 582 two and 2910 ten.
constexpr std::int32_t kPostponedExplosion = 1455;
constexpr std::int32_t kFadeDelay = 582;
constexpr std::int32_t kDebrisLife = 2910;
constexpr std::uint32_t kFlashDelayDraw = 582;

// Names and texts of the game's data.
constexpr std::uint32_t kDebrisKindNames = 0x565840;
constexpr std::uint32_t kDefaultDebrisName = 0x56586C;
constexpr std::uint32_t kGenericDebrisName = 0x4F9987;
constexpr std::uint32_t kDebrisSuffix = 0x4F998F;
constexpr std::uint32_t kFallbackSuffix = 0x4F99AB;
constexpr std::uint32_t kFlashPictureName = 0x4F9A8E;
constexpr std::uint32_t kFlashTag = 0x4F9A95;
constexpr std::uint32_t kFlashSequence = 0x4F9A9F;
constexpr std::uint32_t kDestructionMessage = 0x4F9AA8;
constexpr AssertionFailure kNoDebrisModel = {0x4F99C8, 0x4F99B0, 0x4F99DC,
                                             0x4F99CC, 705,      0x4F9A00};
constexpr AssertionFailure kNoShipFaces = {0x4F9A3D, 0x4F9A30, 0x4F9A51,
                                           0x4F9A41, 727,      0x4F9A75};
constexpr std::uint32_t kExitWithoutModel = 0;

// The pieces' speed: the ship's velocity times the factor, plus the offset
// and a random 0 to 500.
constexpr std::uint32_t kVelocityFactor = 0x4F9A82;
constexpr std::uint32_t kVelocityOffset = 0x4F9A86;
constexpr std::uint32_t kVelocityDraw = 500;
// Spins of -1380 to 1308 angle units.
constexpr std::uint32_t kSpinDraw = 2688;
constexpr std::int32_t kSpinOffset = 1380;

// The name buffers hold this many characters before their NUL.
constexpr std::size_t kNameCharacters = 15;
constexpr std::size_t kSuffixCharacters = 7;
constexpr std::size_t kSuffixDigit = 3;

// The explosion's sounds, and the delays of the four that follow.
constexpr std::int32_t kExplosionEffect = 112;
struct ScheduledEffect {
  std::int32_t id, delay;
  std::uint8_t take_over;
};
// The delays are 2, 3, 4 and 5 seconds of 291 units each.
constexpr std::array kExplosionEcho = {ScheduledEffect{108, 582, 0}, ScheduledEffect{109, 873, 0},
                                       ScheduledEffect{110, 1164, 1},
                                       ScheduledEffect{111, 1455, 0}};

// The blast hits the target this often, with 64 times the ship's systems
// percentage at no distance.
constexpr int kBlastHits = 3;
constexpr std::int32_t kBlastScale = 64;
// Sides of another target that the blast takes as their neighbours.
constexpr std::int32_t kUpperSide = 6;
constexpr std::int32_t kUpperSideOfOther = 5;
constexpr std::int32_t kLowerSide = 7;
constexpr std::int32_t kLowerSideOfOther = 1;

// The countdown: its table of case addresses and their texts, shown in the
// 37 clock units before each whole second.
constexpr std::uint32_t kCountdownTable = 0x47CB2C;
constexpr std::int32_t kCountdownSeconds = 7;
constexpr std::int32_t kSecond = 291;
constexpr std::int32_t kCountdownWindow = 36;

void set_byte_bits(const GuestField<std::uint8_t>& byte, std::uint8_t bits) {
  byte.set(static_cast<std::uint8_t>(byte.get() | bits));
}

bool destroyed(const ShipRecord& ship) {
  return (ship.flag_byte(0).get() & kDestroyedBit) != 0;
}

// A record at address 0 stands for no list or no player, so test the address where either may be
// missing.
ShipRecord listed_player_ship() {
  const std::uint32_t list = kShipListPointer.get();
  return ShipRecord(list == 0 ? 0 : ShipList(list).player().get());
}

void force_destruction_shot(const ShipRecord& ship) {
  game_call<GameFn::camera_force_shot>(ship.address(), kDestructionShot);
}

// A fading ship shows whole again as it explodes; its fade rate stays.
void end_fade(const ShipRecord& ship) {
  // The debris pieces are later given this same face array, so what is cleared here holds for them
  // too. That is why ship_destroy calls this before explode.
  if (ship.fade_level().get() == 0) return;
  const std::uint32_t faces = model_of_owner(ship.object_pointer().get()).texture_entries().get();
  if (faces != 0) {
    for (std::int32_t i = 0; i < ship.model_part_count().get(); ++i)
      wr32(faces + TextureEntry::kBytes * static_cast<std::uint32_t>(i) + 4, 0);
  }
  ship.fade_level().set(0);
}

// The player's ship: its target fires event 7 and every kind-9 ship takes
// a stage back.
void lose_player_ship(const ShipRecord& ship) {
  if (ship.target().get() != 0)
    game_call<GameFn::ship_fire_event_script>(ship.target().get(), kPlayerLostEvent);
  // The calls may change the list; it is read afresh at every step.
  for (std::uint32_t i = 0; kShipListPointer.get() != 0 &&
                            i < ShipList(kShipListPointer.get()).count().get();
       ++i) {
    const std::uint32_t other = ShipList(kShipListPointer.get()).ship(i).get();
    if (other != 0 && ShipRecord(other).kind().get() == kShipWithStages)
      game_call<GameFn::ship_update_part_visibility>(other, kStepBack);
    rt_poll_if_requested();
  }
}

bool player_object_present() {
  const ShipRecord player = listed_player_ship();
  if (player.address() == 0 || player.world_object().get() == 0) return false;
  return (rd8(player.world_object().get() + kObjectFlags) & kPlayerObjectPresent) != 0;
}

// Runs the ship's destruction script once; true when the explosion is
// postponed.
bool postponed_by_script(const ShipRecord& ship) {
  const std::uint32_t object = ship.world_object().get();
  const std::uint32_t entry = ship.event_script(kDestructionEvent).get();
  // The marking comes last in the condition, so a ship without an object or a script does not use
  // up its event. On a second request the marking fails and the explosion goes ahead.
  if (object == 0 || entry == 0 || !mark_ship_event_fired(ship, kDestructionEvent)) return false;
  {
    // The block ends the context's life before the subscreen request below is run.
    const ShipScriptContext context(kShipEventContext, object);
    run_ship_script_entry(context.address(), entry);
  }
  // Taken before the call that acts on the request, so that the later test does not depend on what
  // that call leaves in the code.
  const bool modes_screen = kScriptRequestCode.get() == kModesScreenRequest;
  game_call<GameFn::space_run_subscreen_request>();
  // Looked up only now, because the script and the subscreen may have changed the list or the
  // player's ship.
  const ShipRecord player = listed_player_ship();
  // The ten-second countdown starts when the player's object lacks its present bit, the player's
  // ship is not itself destroyed, and no countdown is set. A timer that is already set is never
  // restarted here.
  if (!player_object_present() && (player.address() == 0 || !destroyed(player)) &&
      ship.timed_conditions().get() == 0) {
    force_destruction_shot(ship);
    ship.timed_conditions().set(game_clock_after(kCountdownLength));
    return true;
  }
  // The second way to postpone: a modes screen was requested and no event time is set, which gives
  // five seconds in a separate field.
  if (modes_screen && ship.event_time().get() == 0) {
    force_destruction_shot(ship);
    ship.event_time().set(game_clock_after(kPostponedExplosion));
    return true;
  }
  return false;
}

// Callers use the block without a check, so a zero result has to end in the failure call.
std::uint32_t allocate_or_fail(std::uint32_t bytes) {
  const std::uint32_t block =
      game_call<GameFn::mem_alloc>(bytes, kNoAllocationKind, kNoSourceFile, kNoSourceLine);
  if (block == 0) fail_out_of_memory(GameFn::ship_destroy, bytes);
  return block;
}

// The model names of the pieces: a base name and a suffix whose fourth
// character is the piece's digit.
class DebrisNames {
 public:
  // The base name is chosen once for the ship, while the digit is put in afresh for each piece.
  explicit DebrisNames(const ShipRecord& ship)
      : base_(bounded_text(base_address(ship), kNameCharacters)),
        suffix_(bounded_text(kDebrisSuffix, kSuffixCharacters)) {}

  // The model of piece `piece`; after the first miss the default name
  // stands for the base of this and every later piece.
  std::uint32_t load(std::uint32_t piece) {
    // After a miss, this piece takes the default base with the fallback suffix, but later pieces
    // first try the default base with their own digit. If the fallback cannot be loaded either,
    // the assertion fails.
    std::uint32_t model = load_named(base_ + suffix_for(piece));
    if (model != 0) return model;
    base_ = bounded_text(kDefaultDebrisName, kNameCharacters);
    model = load_named(base_ + bounded_text(kFallbackSuffix, kSuffixCharacters));
    if (model == 0) fail_assertion(GameFn::ship_destroy, kExitWithoutModel, kNoDebrisModel);
    return model;
  }

 private:
  static std::string bounded_text(std::uint32_t address, std::size_t characters) {
    std::string text = read_guest_text(address, static_cast<std::uint32_t>(characters + 1));
    text.resize(std::min(text.size(), characters));
    return text;
  }

  static std::uint32_t base_address(const ShipRecord& ship) {
    if ((ship.flag_byte(kOwnDebrisByte).get() & kOwnDebrisModels) != 0)
      return rd32(kDebrisKindNames + 4 * ship.kind().get());
    return kGenericDebrisName;
  }

  // The digit goes into the suffix buffer at its fourth byte, which lies
  // past the text's end when the suffix is shorter.
  std::string suffix_for(std::uint32_t piece) const {
    // With a suffix such as "abcX", piece 2 gives "abc3". With "ab", the digit lands behind a NUL
    // at the third byte and the cut gives "ab", so all pieces share one name.
    std::string buffer = suffix_;
    buffer.resize(kSuffixCharacters + 1, '\0');
    buffer[kSuffixDigit] = static_cast<char>('1' + piece);
    return buffer.substr(0, buffer.find('\0'));
  }

  static std::uint32_t load_named(std::string name) {
    // The joined name is cut to what the buffer holds: a base of 12 characters and a suffix of 4
    // make 16, and the last one, the digit, is lost.
    name.resize(std::min(name.size(), kNameCharacters));
    const GuestFrame buffer(kNameCharacters + 1);
    write_guest_text(buffer.address(), name);
    return game_call<GameFn::model_load>(buffer.address());
  }

  std::string base_;
  std::string suffix_;
};

// 0 tells throw_debris to leave the vertices alone. Generic pieces are scaled by the ship's size
// over the player's, so a ship of size 200 against 100 gives 2.
float scale_ratio(const ShipRecord& ship) {
  if ((ship.flag_byte(kOwnDebrisByte).get() & kOwnDebrisModels) != 0) return 0.0f;
  return x87_float_quotient(ship.size().get(), listed_player_ship().size().get());
}

void attach_piece_model(const ShipRecord& ship, const ShipDebrisRecord& record, std::uint32_t i,
                        std::uint32_t model) {
  // The block becomes the piece's model list and is owned by the record; free_piece frees it. Its
  // draw flags are copied from the ship's own list.
  const PieceModel piece(allocate_or_fail(PieceModel::kBytes));
  const PieceModel own(Object3D(ship.object_pointer().get()).lod_table().get());
  piece.distance_limit().set(PieceModel::kDistanceLimit);
  piece.draw_flags().set(own.draw_flags().get());
  piece.model().set(model);
  piece.model_again().set(model);
  record.piece(i).lod_table().set(piece.address());
  // Only the pointer is handed over, so the pieces and the ship use one face array. Fading it
  // changes all of them at once, and it must be detached before a piece model is released.
  const std::uint32_t faces = model_of_owner(ship.object_pointer().get()).texture_entries().get();
  if (faces == 0) fail_assertion(GameFn::ship_destroy, kExitWithoutModel, kNoShipFaces);
  Model(model).texture_entries().set(faces);
}

void launch_piece(const ShipRecord& ship, const ShipDebrisRecord& record, std::uint32_t i) {
  for (std::uint32_t axis = 0; axis < 3; ++axis)
    record.spin(i, axis).set(random_draw(kSpinDraw) - kSpinOffset);
  // The pieces start with the ship's own attitude and position, so the hull seems to break up
  // where it was.
  for (std::uint32_t axis = 0; axis < 3; ++axis)
    record.angle(i, axis).set(static_cast<std::int32_t>(ship.angles().angle(axis).get()));
  record.position(i).set(ship.position().get());
  for (std::uint32_t axis = 0; axis < 3; ++axis) {
    // Each axis adds its own random draw to the carried velocity. The sum is kept in extended
    // precision and narrowed once, when it is stored.
    const long double carried =
        static_cast<long double>(ship.motion().component(axis).get()) * rdf32(kVelocityFactor);
    const long double spread = random_draw(kVelocityDraw);
    record.velocity(i).component(axis).set(
        static_cast<float>(spread + rdf64(kVelocityOffset) + carried));
  }
  const Object3D piece = record.piece(i);
  game_call<GameFn::vec3_to_view_axes>(piece.address(), record.position(i).address());
  game_call<GameFn::set_object_angles>(piece.address(), record.angle(i, 0).get(),
                                       record.angle(i, 1).get(), record.angle(i, 2).get());
}

void start_flash(const ShipDebrisRecord& record, std::uint32_t i) {
  const SpacePictureObject flash(game_call<GameFn::space_create_picture_object>(kFlashPictureName));
  record.flash(i).set(flash.address());
  // The draw includes its upper bound, hence the minus one: four files give an index of 0 to 3.
  const auto file = static_cast<std::uint32_t>(random_draw(kEffectSpriteFiles - 1));
  flash.sprite_instance().set(
      game_call<GameFn::sprite_instance_create>(effect_sprite_file(file).get(), kFlashTag, kFlashTag));
  // Byte 1 at 0 marks the flash as waiting, and the owner word holds its start time, up to two
  // seconds ahead. play_flash reads both.
  wr8(flash.address() + 1, 0);
  flash.owner_word().set(game_clock_after(random_draw(kFlashDelayDraw)));
  game_call<GameFn::sprite_instance_set_sequence>(flash.object_pointer().get(),
                                                  flash.sprite_instance().get(), kFlashSequence);
  flash.position().set(record.position(i).get());
}

void throw_debris(const ShipRecord& ship, DebrisNames& names, float ratio,
                  const ShipDebrisRecord& record) {
  for (std::uint32_t i = 0; i < kDebrisPieces; ++i) {
    // The steps build on each other: scaling and drawing need the model attached and the piece
    // placed, and the flash copies the position set by the launch.
    attach_piece_model(ship, record, i, names.load(i));
    launch_piece(ship, record, i);
    if (ratio != 0.0f)
      game_call<GameFn::space_scale_model_vertices>(record.piece(i).address(), ratio);
    if (kCurrentSpaceScreen.get() == kMode7SpaceScreen)
      game_call<GameFn::draw_object_3d>(record.piece(i).address());
    start_flash(record, i);
    rt_poll_if_requested();
  }
}

// Needs a target, which explode checks before the call. The side that is hit comes from where the
// target lies as seen by the game's reference-point routine, and the amount falls out of the
// distance and the ship's state.
void blast_target(const ShipRecord& ship) {
  const ShipRecord target(ship.target().get());
  std::int32_t side = static_cast<std::int32_t>(game_call<GameFn::ship_reference_points>(
      ship.address(), target.position().address()));
  // The player's ship keeps sides 6 and 7; for any other kind they become 5 and 1.
  if (target.kind().get() != kPlayerShipKind) {
    if (side == kUpperSide) side = kUpperSideOfOther;
    if (side == kLowerSide) side = kLowerSideOfOther;
  }
  const float distance = std::bit_cast<float>(game_call<GameFn::vec3_distance>(
      ship.position().address(), target.position().address()));
  // The distance is cut to a whole number before it is halved: 1001.7 gives 1001 and then 500.
  const std::int32_t halved = static_cast<std::int32_t>(distance) >> 1;
  const auto pct = static_cast<std::int32_t>(
      game_call<GameFn::ship_pct_all_systems>(ship.systems().get()));
  // Systems at 50 percent pass 64 * 50 = 3200 as the full amount. The result is worked out once
  // and dealt unchanged with each hit.
  const auto amount = static_cast<std::int32_t>(
      game_call<GameFn::space_volume_by_distance>(halved, wrapping_mul(kBlastScale, pct)));
  for (int i = 0; i < kBlastHits; ++i)
    game_call<GameFn::ship_take_hit>(target.systems().get(), side, amount);
}

void explode(const ShipRecord& ship) {
  DebrisNames names(ship);
  const float ratio = scale_ratio(ship);
  // Allocated before the ship is changed, so running out of memory here does not leave it half
  // destroyed.
  const ShipDebrisRecord record(allocate_or_fail(ShipDebrisRecord::kBytes));
  game_call<GameFn::camera_request_shot>(ship.address(), kExplosionShot,
                                         ship.selection().get() | kExplosionShotPriority);
  // Set early, while the destroyed bit follows only near the end. ship_destroy tests both, so a
  // request raised by one of the calls in between returns at once.
  ship.removed().set(1);
  if (const std::uint32_t object = ship.world_object().get(); object != 0) {
    // Clears the bit that player_object_present looks for and leaves the object's other flags as
    // they were.
    wr8(object + kObjectFlags,
        static_cast<std::uint8_t>(rd8(object + kObjectFlags) & ~kPlayerObjectPresent));
    wr32(object + kObjectChanges, kObjectGone);
  }
  game_call<GameFn::ship_spawn_effect_sprite>(ship.address());
  game_call<GameFn::sound_play_effect>(kExplosionEffect, std::uint8_t{1});
  throw_debris(ship, names, ratio, record);
  record.fade_time().set(game_clock_after(kFadeDelay));
  record.end_time().set(game_clock_after(kDebrisLife));
  // The count is copied because the fade later works from the record, not from the piece models.
  record.face_count().set(ship.model_part_count().get());
  record.ship().set(ship.address());
  // Linked only when its pieces, times, face count and ship are filled in, since the frame update
  // uses all of them without a check.
  kDebrisList.set(game_call<GameFn::list_push>(kDebrisList.get(), record.address()));
  for (const ScheduledEffect& effect : kExplosionEcho)
    game_call<GameFn::sound_schedule_effect>(effect.id, effect.delay, effect.take_over);
  // Set before the blast, so that whatever the hits set off finds this ship already destroyed.
  set_byte_bits(ship.flag_byte(0), kDestroyedBit);
  // The blast needs both a target and the mark that the end of a countdown puts on the ship; an
  // ordinary destruction without the mark does no damage here.
  if (blast_hits_target(ship) && ship.target().get() != 0)
    blast_target(ship);
  game_call_named_entry<GameFn::N_dbg_msg>(ship.scene_index().get(), kDestructionMessage);
  game_call<GameFn::message_panel_mute>(ship.scene_index().get());
}

void post_countdown_text(const ShipRecord& ship, std::uint32_t text) {
  game_call_named_entry<GameFn::N_dbg_msg>(ship.scene_index().get(), text);
}

}  // namespace

void ship_destroy(std::uint32_t ship_address) {
  const ShipRecord ship(ship_address);
  // The address is tested first, because the other two tests read the record.
  if (ship_address == 0 || destroyed(ship) || ship.removed().get() != 0) return;
  force_destruction_shot(ship);
  end_fade(ship);
  // The player's ship skips the script and so cannot be postponed. A postponed ship returns here
  // without debris and waits for a later request.
  if (ship.kind().get() == kPlayerShipKind)
    lose_player_ship(ship);
  else if (postponed_by_script(ship))
    return;
  explode(ship);
}

// Call this only for a ship whose countdown is set: a field of 0 is not singled out and would
// count as a time already past.
void ship_check_event_timer(std::uint32_t ship_address) {
  const ShipRecord ship(ship_address);
  const std::int32_t left = game_clock_until(ship.timed_conditions().get());
  if (left < 0) {
    // The mark has to come before the request, since explode reads it to decide on the blast.
    mark_blast_hits_target(ship);
    game_call<GameFn::ship_destroy>(ship_address);
    return;
  }
  // With 909 units left the remainder is 36 and the quotient 3, so the text for three seconds is
  // due; with 910 the remainder is 37 and nothing is posted.
  if (left % kSecond > kCountdownWindow) return;
  const std::int32_t seconds = left / kSecond;
  // Seconds 1 to 7 index the table from 0, so 3 reads its third entry, at an offset of 8 bytes.
  // The bounds also skip the last part-second and the first seconds of a ten-second countdown. One
  // of the case addresses posts nothing.
  if (seconds < 1 || seconds > kCountdownSeconds) return;
  guest_switch(
      rd32(kCountdownTable + 4 * static_cast<std::uint32_t>(seconds - 1)),
      guest_case(0x47CAD4, [&ship] { post_countdown_text(ship, 0x4F9B35); }),
      guest_case(0x47CAEB, [&ship] { post_countdown_text(ship, 0x4F9B50); }),
      guest_case(0x47CAFF, [&ship] { post_countdown_text(ship, 0x4F9B6B); }),
      guest_case(0x47CB13, [&ship] { post_countdown_text(ship, 0x4F9B86); }),
      guest_case(0x47CB27, [] {}));
}
