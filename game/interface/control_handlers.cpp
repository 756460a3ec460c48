/*
 * Edits the handler entries, pictures and flags of controls kept in guest memory. A control's
 * entries lie in one packed array, and its count and kind mask are updated with it: adding builds
 * an array one entry longer, while removing closes the gap inside the old one. A button's cursor
 * pushes are undone before the button is passed on to be destroyed. A sprite is handled at the
 * same address as a control, and showing one just sets and clears flags for the redraw pass to act
 * on.
 */
#include "game/interface/control_handlers.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/interface/buttons.h"
#include "game/records/ui_control.h"
#include "game/shell/message_end.h"
#include "game/screen/guest_runs.h"
#include "game/shell/out_of_memory.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Sprite fields that the accessors reach.
constexpr std::uint32_t kSpriteShown = 56;
constexpr std::uint32_t kSpriteState = 60;
constexpr std::uint32_t kSpriteFileData = 64;
constexpr std::uint32_t kSpriteLinkedRecord = 164;
constexpr std::uint8_t kSpriteShownBit = 0x01;

// The kind is taken modulo 32 to keep the shift defined, so kinds 3 and 35 share bit 3.
std::uint32_t kind_bit(std::uint8_t kind) { return 1u << (kind & 31); }

}  // namespace

std::uint32_t control_add_handler(std::uint32_t address, std::uint32_t entry_template) {
  if (address == 0)
    fail_with_message(GameFn::control_add_handler, "Handler for no control", "%s: entry %08x\n",
                      entry_template);
  const UiControl control(address);
  const auto count = static_cast<std::uint32_t>(control.handler_count().get());
  // Worked out in 64 bits, so that a huge or negative count takes the out-of-memory path instead
  // of wrapping to a small block. With 2 entries present the size is 3 * 20 = 60 bytes.
  const std::uint64_t bytes = (std::uint64_t{count} + 1) * UiHandler::kBytes;
  const std::uint32_t array = bytes > UINT32_MAX ? 0
                                                 : game_call<GameFn::mem_alloc_3>(
                                                       static_cast<std::uint32_t>(bytes), 0u, 0u);
  if (array == 0) fail_out_of_memory(GameFn::control_add_handler, bytes);
  // The old entries must be copied before their block is released; the new entry then goes in
  // behind them.
  if (const std::uint32_t old = control.handlers().get(); old != 0) {
    if (count != 0) game_call<GameFn::memcpy>(array, old, count * UiHandler::kBytes);
    game_call<GameFn::mem_release>(old);
  }
  const std::uint32_t id = rd32(kHandlerIdCounter) + 1;
  wr32(kHandlerIdCounter, id);
  // The id is written into the caller's template first, so the copy made next carries it and the
  // template keeps it too.
  UiHandler(entry_template).id().set(id);
  copy_guest_run(array + count * UiHandler::kBytes, entry_template, UiHandler::kBytes);
  control.handlers().set(array);
  control.kind_mask().set(control.kind_mask().get() |
                          kind_bit(UiHandler(entry_template).kind().get()));
  control.handler_count().set(static_cast<std::int32_t>(count + 1));
  return id;
}

std::uint32_t control_remove_handler(std::uint32_t address, std::uint32_t id) {
  const UiControl control(address);
  const std::uint32_t array = control.handlers().get();
  auto count = static_cast<std::uint32_t>(std::max(control.handler_count().get(), 0));
  const auto entry = [array](std::uint32_t i) { return UiHandler(array + i * UiHandler::kBytes); };
  for (std::uint32_t i = 0; i < count; ++i) {
    if (entry(i).id().get() != id) continue;
    // Order is not kept: removing A from A, B, C leaves C, B. The last entry needs no copy, just
    // the lower count.
    if (i != count - 1)
      copy_guest_run(entry(i).address(), entry(count - 1).address(), UiHandler::kBytes);
    --count;
    control.handler_count().set(static_cast<std::int32_t>(count));
    break;
  }
  // Rebuilt from the entries that remain, because another one may have the removed entry's kind.
  // This also runs when no entry had the id.
  std::uint32_t mask = 0;
  for (std::uint32_t i = 0; i < count; ++i) mask |= kind_bit(entry(i).kind().get());
  control.kind_mask().set(mask);
  return mask;
}

void control_get_values(std::uint32_t control, std::uint32_t out1, std::uint32_t out2,
                        std::uint32_t out3) {
  const UiButton button(control);
  const GuestField<std::uint32_t> pictures[] = {button.normal_picture(), button.pressed_picture(),
                                                button.inactive_picture()};
  const std::uint32_t outs[] = {out1, out2, out3};
  for (std::uint32_t i = 0; i < 3; ++i) {
    if (outs[i] == 0) continue;
    // Read before it is overwritten, so this is an exchange: a second call with the same pointers
    // puts the first pictures back.
    const std::uint32_t theirs = rd32(outs[i]);
    wr32(outs[i], pictures[i].get());
    pictures[i].set(theirs);
  }
}

std::uint32_t destroy_control_group(std::uint32_t control) {
  const std::int32_t recorded = UiButton(control).cursor_depth().get();
  // The popping comes before the destruction, and a depth at or below the recorded one pops
  // nothing.
  auto depth = static_cast<std::int32_t>(game_call<GameFn::push_pop_cursor>(kCursorDepthQuery));
  while (depth > recorded) {
    // A pop that leaves the depth as it was (the bottom of the stack) ends it.
    const auto popped = static_cast<std::int32_t>(game_call<GameFn::push_pop_cursor>(kCursorPop));
    if (popped >= depth) break;
    depth = static_cast<std::int32_t>(game_call<GameFn::push_pop_cursor>(kCursorDepthQuery));
  }
  return game_call<GameFn::destroy_control>(control, 0u);
}

std::uint32_t sprite_get_state_flags(std::uint32_t sprite) { return rd32(sprite + kSpriteState); }
std::uint32_t sprite_get_file_data(std::uint32_t sprite) { return rd32(sprite + kSpriteFileData); }
std::uint32_t sprite_get_linked_record(std::uint32_t sprite) {
  return rd32(sprite + kSpriteLinkedRecord);
}

std::uint32_t sprite_show(std::uint32_t sprite) {
  wr8(sprite + kSpriteShown, rd8(sprite + kSpriteShown) | kSpriteShownBit);
  const UiControl control(sprite);
  // With the release flag cleared, erasing the sprite paints its saved background back but keeps
  // the buffer. The moved flag then has a fresh background taken, if the sprite keeps one.
  control.clear_flags(kControlReleaseBackground | kControlHidden);
  control.add_flags(kControlRedraw | kControlErase | kControlMoved);
  return sprite;
}
