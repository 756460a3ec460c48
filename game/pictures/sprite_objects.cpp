/*
 * Creates sprites in memory supplied by the caller, gives them animation files, hides and deletes
 * them, and keeps them on a singly linked list whose head is a guest global. A sprite's address is
 * also its control's address, so the control functions take it directly. sprite_create builds the
 * control, links the sprite, tries out its script and registers the draw handler; sprite_delete
 * unlinks it and gives up its resources before destroying the control. The kFileNotOwned flag set
 * at creation decides whether deletion releases the file.
 */
#include "game/pictures/sprite_objects.h"

#include <optional>

#include "game/binding/game_function.h"
#include "game/pictures/sprite_file.h"
#include "game/pictures/sprite_globals.h"
#include "game/records/game_clock.h"
#include "game/records/sprite_record.h"
#include "game/shell/assertion_end.h"
#include "game/shell/fatal_end.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Messages of the game's data when a sprite file is bad, given by name or
// attached loaded.
constexpr std::uint32_t kBadCreatedFileMessage = 0x4F1CBE;
constexpr std::uint32_t kBadAttachedFileMessage = 0x4F1CCE;
constexpr std::uint32_t kBadSpriteFileExitCode = 1;

// Deleting a sprite that is not in the list.
constexpr AssertionFailure kSpriteNotListed = {
    0x4F1CFE, 0x4F1CDE, 0x4F1D14, kSpriteModuleSourceText, 236, 0x4F1D38};
constexpr std::uint32_t kSpriteNotListedExitCode = 0;

constexpr std::uint32_t kDecodeBufferFreeLine = 246;
constexpr std::uint32_t kDestroyWithChildren = 1;
constexpr std::uint32_t kCreatedLayer = 0;
constexpr std::uint32_t kInvalidateRedraw = kControlRedraw;
constexpr std::uint32_t kInvalidateWithBackgrounds = 1;
// The linked record's anchor, and the words by which it tracks the sprite's
// shown size (-1: not tracked).
constexpr std::uint32_t kRecordX = 16;
constexpr std::uint32_t kRecordY = 20;
constexpr std::uint32_t kRecordSizeMode = 28;
constexpr std::uint32_t kRecordWidth = 62;
constexpr std::uint32_t kRecordHeight = 64;
constexpr std::int32_t kRecordUntracked = -1;

// Reads the file's sequence table and script start into the sprite; a bad
// file ends the game with `message`.
void read_file_or_end(GameFn reader, Sprite sprite, std::uint32_t file,
                      std::optional<std::uint32_t> size, std::uint32_t message) {
  const std::optional<SpriteFileLayout> layout = read_sprite_file_layout(file, size);
  // The layout is dereferenced right below, which relies on call_fatal_error not returning.
  if (!layout) call_fatal_error(reader, kBadSpriteFileExitCode, message);
  sprite.sequence_table().set(layout->sequence_table);
  sprite.sequence_count().set(layout->sequence_count);
  sprite.script_position().set(layout->script_start);
}

// Registers the draw handler: kind 8, the sprite as its caller value.
void add_draw_handler(Sprite sprite) {
  // The entry is assembled in a guest stack frame and zeroed first, so the fields not set here
  // hold 0 rather than leftover stack contents.
  GuestFrame entry_memory(UiHandler::kBytes);
  guest_zero_range(entry_memory.address(), UiHandler::kBytes);
  const UiHandler entry(entry_memory.address());
  entry.kind().set(kDrawHandler);
  entry.caller_value().set(sprite.address());
  // The handler is called through a guest address, so the routine's address comes from the
  // function table instead of a C++ pointer.
  entry.routine().set(game_function_info(GameFn::sprite_draw_handler).guest_address);
  game_call<GameFn::control_add_handler>(sprite.address(), entry.address());
}

}  // namespace

std::uint32_t sprite_create(std::uint32_t memory, std::uint32_t name, std::uint32_t control_flag) {
  const Sprite sprite(memory);
  game_call<GameFn::create_control>(memory, kScreenRoot, 0u, 0u, 0u, 0u, control_flag);
  // The old head is saved in the new sprite before the head is overwritten; the other order would
  // lose the rest of the list.
  sprite.next_sprite().set(rd32(kSpriteListHead));
  wr32(kSpriteListHead, memory);

  sprite.flags().set(Sprite::kShown);
  sprite.x().set(Sprite::kHomeX);
  sprite.y().set(Sprite::kHomeY);
  sprite.hotspot_x().set(0);
  sprite.hotspot_y().set(0);
  sprite.script_x().set(0);
  sprite.script_y().set(0);
  sprite.script_bits().set(0);
  game_call<GameFn::control_set_layer>(memory, kCreatedLayer);
  // Zero means absent in these fields. sprite_hide and sprite_delete act on any nonzero sound, and
  // deletion frees any nonzero decode buffer, so leftover memory contents would be taken for
  // resources.
  for (const GuestField<std::uint32_t> cleared :
       {sprite.linked_record(), sprite.sound(), sprite.path(), sprite.frame(),
        sprite.marked_frame(), sprite.decode_buffer(), sprite.decoded_frame()})
    cleared.set(0);
  sprite.scale().set(0);

  if (name != 0) {
    GuestFrame locals(4);
    wr32(locals.address(), 0);
    const std::uint32_t file = game_call<GameFn::load_resource>(name, locals.address());
    const std::uint32_t size = rd32(locals.address());
    sprite.file().set(file);
    // The name field is set to the first address past the loaded bytes: a file at 0x1000 of size
    // 0x200 gives 0x1200.
    sprite.file_name().set(file + size);
    read_file_or_end(GameFn::sprite_create, sprite, file, size, kBadCreatedFileMessage);
    // The script runs once during creation and may move its position, so the start is saved here
    // and put back afterwards.
    const std::uint32_t script_start = sprite.script_position().get();
    game_call<GameFn::sprite_run_script>(memory);
    sprite.script_position().set(script_start);
    // Sets the whole word again, discarding whatever flags the script run left behind.
    sprite.flags().set(Sprite::kShown);
  } else {
    // Makes sprite_delete skip release_resource, so a file attached or shared later stays with
    // whoever loaded it.
    sprite.set_flags(Sprite::kFileNotOwned);
  }

  // These resets follow the script run on purpose, so that it leaves no frame, size or sequence
  // behind. Sequence -1 stands for none, as in sprite_hide.
  sprite.frame().set(0);
  sprite.sequence().set(-1);
  // The next step is due at the present clock value, so no delay is carried into the first one.
  sprite.next_step_time().set(static_cast<std::int32_t>(rd32(kGameClock)));
  sprite.frame_counter().set(0);
  sprite.shown_width().set(0);
  sprite.shown_height().set(0);
  add_draw_handler(sprite);
  return memory;
}

// Ownership stays as sprite_create set it, so for a sprite made without a name the caller must
// keep the buffer alive and release it.
void sprite_attach_file(std::uint32_t sprite, std::uint32_t file) {
  const Sprite target(sprite);
  target.file().set(file);
  // The caller's buffer carries no size: only the tag is checked.
  read_file_or_end(GameFn::sprite_attach_file, target, file, std::nullopt, kBadAttachedFileMessage);
}

// Only addresses and counters are copied: both sprites read the same file, which must outlive them
// both. The script position is a copy, so each sprite then advances on its own; flags, frame and
// size are left alone.
void sprite_share_animation(std::uint32_t sprite, std::uint32_t source) {
  const Sprite target(sprite);
  const Sprite from(source);
  target.file().set(from.file().get());
  target.file_name().set(from.file_name().get());
  target.sequence_table().set(from.sequence_table().get());
  target.sequence_count().set(from.sequence_count().get());
  target.sequence().set(from.sequence().get());
  target.script_position().set(from.script_position().get());
}

// The sound is stopped but its handle is kept, unlike in sprite_delete, and the sprite stays on
// the list.
void sprite_hide(std::uint32_t sprite) {
  const Sprite hidden(sprite);
  hidden.clear_flags(Sprite::kShown);
  game_call<GameFn::invalidate_control>(
      sprite, kInvalidateRedraw, hidden.control().absolute_rectangle(), kInvalidateWithBackgrounds);
  hidden.control().add_flags(Sprite::kHiddenControlFlags);
  if (hidden.sound().get() != 0) game_call<GameFn::sound_stop>(hidden.sound().get());
  hidden.sequence().set(-1);
}

std::uint32_t sprite_delete(std::uint32_t sprite, std::uint32_t /*flag*/) {
  const Sprite deleted(sprite);
  game_call<GameFn::sprite_free_path>(sprite);
  // Raised before the unlinking, so that a walk in progress knows its saved position may no longer
  // be valid.
  wr32(kSpriteListChanged, 1);

  // `link` is the address of the word that points to the sprite, either the head global or the
  // previous sprite's next field. One write therefore covers both cases: deleting B from A, B, C
  // stores C in A's next field.
  std::uint32_t link = kSpriteListHead;
  while (rd32(link) != 0 && rd32(link) != sprite) link = Sprite(rd32(link)).next_sprite().address();
  if (rd32(link) != sprite)
    fail_assertion(GameFn::sprite_delete, kSpriteNotListedExitCode, kSpriteNotListed);
  wr32(link, deleted.next_sprite().get());

  if (deleted.sound().get() != 0) game_call<GameFn::sound_release>(deleted.sound().get());
  if (!deleted.has_flag(Sprite::kFileNotOwned))
    game_call<GameFn::release_resource>(deleted.file().get());
  if (deleted.decode_buffer().get() != 0) {
    game_call<GameFn::mem_free>(deleted.decode_buffer().get(), kSpriteModuleSourceText,
                                kDecodeBufferFreeLine);
  }
  // Comes last because the steps above still read the sprite's fields, which share their memory
  // with the control.
  game_call<GameFn::destroy_control>(sprite, kDestroyWithChildren);
  return sprite;
}

void sprites_release_sounds() {
  for (std::uint32_t address = rd32(kSpriteListHead); address != 0;) {
    const Sprite sprite(address);
    if (sprite.sound().get() != 0) {
      game_call<GameFn::sound_release>(sprite.sound().get());
      // Clearing the handle keeps a later sprite_delete or sprite_hide from using a sound that is
      // already released.
      sprite.sound().set(0);
    }
    address = sprite.next_sprite().get();
  }
}

// Answers 0 without a linked record, -1 when the record's height is reached but untracked, and
// otherwise the record's address. The anchor is updated whenever a record exists, even if no size
// is written.
std::int32_t sprite_sync_record(std::uint32_t sprite) {
  const Sprite placed(sprite);
  const std::uint32_t record = placed.linked_record().get();
  if (record == 0) return 0;
  // The anchor is the sprite's point less its scaled hotspot: with x 200 and a scaled hotspot of
  // 10, the record gets 190.
  wr32(record + kRecordX,
       static_cast<std::uint32_t>(placed.x().get() - placed.scaled(placed.hotspot_x().get())));
  wr32(record + kRecordY,
       static_cast<std::uint32_t>(placed.y().get() - placed.scaled(placed.hotspot_y().get())));
  // The size words are considered only while the mode word is -1; any other value ends the sync
  // after the position.
  if (rds32(record + kRecordSizeMode) != kRecordUntracked) return static_cast<std::int32_t>(record);
  // An untracked width is merely skipped and the height is still examined, whereas an untracked
  // height ends the function with -1.
  if (rds16(record + kRecordWidth) != kRecordUntracked)
    wr16(record + kRecordWidth, static_cast<std::uint16_t>(placed.shown_width().get()));
  if (rds16(record + kRecordHeight) == kRecordUntracked) return kRecordUntracked;
  wr16(record + kRecordHeight, static_cast<std::uint16_t>(placed.shown_height().get()));
  return static_cast<std::int32_t>(record);
}

// Answers -1 while no sequence is set, as after sprite_create or sprite_hide.
std::int32_t sprite_get_sequence(std::uint32_t sprite) { return Sprite(sprite).sequence().get(); }
std::int32_t sprite_get_scale(std::uint32_t sprite) { return Sprite(sprite).scale().get(); }
// Height and width here are the shown size, not the stored frame size by which frames are decoded;
// both are 0 right after sprite_create.
std::int32_t sprite_get_height(std::uint32_t sprite) { return Sprite(sprite).shown_height().get(); }
std::int32_t sprite_get_width(std::uint32_t sprite) { return Sprite(sprite).shown_width().get(); }

void sprite_module_noop_1() {}
void sprite_module_noop_2() {}
void sprite_module_noop_3() {}
void sprite_module_noop_4() {}
