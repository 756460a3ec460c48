/*
 * Gives the party screen's other code shared access to the location kind, the preset table,
 * checked allocation and handler entries. Redraw and positioning requests do nothing while their
 * control or sprite pointer is 0, so callers need not test it first.
 */
#include "game/partyscreen/party_screen_state.h"

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/shell/memory.h"
#include "game/shell/out_of_memory.h"
#include "runtime/machine/guest_memory.h"

std::int32_t party_location_kind() { return rds32(current_location() + kLocationKind); }

namespace {

// The kind is not range-checked, so callers must sort out kinds without a row first, as
// rating_of_choice does.
std::uint32_t preset_row(std::int32_t kind) {
  return PartyState::kPresetTable +
         PartyState::kPresetRowBytes * static_cast<std::uint32_t>(kind);
}

}  // namespace

void for_each_preset_walker(std::int32_t kind,
                            const std::function<bool(std::uint32_t, std::int32_t)>& visit) {
  const std::uint32_t row = preset_row(kind);
  for (std::uint32_t i = 0; i < PartyState::kPresetRowWalkers; ++i) {
    const std::int32_t id = rds32(row + 4 * i);
    // The end mark is tested before the visitor runs, so it is never passed on. A full row needs
    // no end mark, because the count bounds the loop.
    if (id == kEndOfIds || !visit(i, id)) return;
  }
}

std::uint32_t preset_items(std::int32_t kind) { return rd32(preset_row(kind) + PartyState::kPresetItems); }

namespace {

// The exit code of a screen that cannot have its records.
constexpr std::uint32_t kScreenOutOfMemoryCode = 6;

}  // namespace

std::uint32_t party_screen_block(GameFn caller, std::uint32_t bytes) {
  const std::uint32_t block = game_call<GameFn::mem_alloc_2>(bytes, kNoSourceFile, kNoSourceLine);
  if (block == 0) fail_out_of_memory(caller, bytes, kScreenOutOfMemoryCode);
  return block;
}

void ask_party_panel_redraw() {
  if (const std::uint32_t panel = Mode1ScreenState::panel_control.get(); panel != 0)
    UiControl(panel).add_flags(kControlRedrawOnly);
}

void place_party_sprite(GuestField<std::uint32_t> sprite, std::int32_t x, std::int32_t y) {
  if (sprite.get() != 0) game_call<GameFn::sprite_set_position>(sprite.get(), x, y, 0u);
}

PartyHandlerEntry::PartyHandlerEntry(std::uint32_t caller_value) : frame_(UiHandler::kBytes) {
  // Zeroed word by word, so that fields other than the caller value hold no leftovers.
  for (std::uint32_t offset = 0; offset < UiHandler::kBytes; offset += 4) wr32(address() + offset, 0);
  UiHandler(address()).caller_value().set(caller_value);
}
