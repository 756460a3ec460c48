/*
 * Keeps rings of text lines in one block of guest memory, allocated by the first post. Posting
 * copies a text to the write index and advances it. Drawing shows the lines ending at the shown
 * index, then moves that index towards the write index by at most one line, paced by the game
 * clock. Ship texts reach the same rings: each is copied, cut at the separators and posted piece
 * by piece through the named entry point.
 */
#include "game/space/scene/message_panels.h"

#include <optional>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/shell/memory.h"
#include "game/space/scene/panel_primitives.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kMessageBlockLine = 982;
constexpr std::uint32_t kMessageBlockFreeLine = 997;

// The message area of the information panel, and where its three lines go,
// the newest at the bottom.
constexpr std::int32_t kMessageLeft = 130;
constexpr std::int32_t kMessageTop = 440;
constexpr std::int32_t kMessageRight = 383;
constexpr std::int32_t kMessageBottom = 474;
constexpr std::uint8_t kMessageBackground = 0;
constexpr std::int32_t kMessageRowStep = 12;

// A scroll time this far from the clock is taken as stale and set anew;
// between two scroll steps at least this many clock units pass.
constexpr std::int32_t kStaleScrollTime = 34920;
constexpr std::int32_t kScrollStep = 72;

// The two characters that end a piece of a ship's text.
constexpr std::uint32_t kShipTextSeparator = 0x4FC7BC;
constexpr std::uint32_t kSeparatorChars = 2;
constexpr std::uint32_t kShipTextBufferBytes = 256;
constexpr std::uint8_t kShipTextSpace = 0x20;

// Gives no panel while the block pointer is 0 or the number is out of range, so callers must test
// the result before touching a ring.
std::optional<MessagePanel> allocated_message_panel(std::int32_t number) {
  const std::uint32_t block = kMessagePanelBlock.get();
  if (block == 0 || number < 0 || number >= kMessagePanels) return std::nullopt;
  return MessagePanel(block + MessagePanel::kBytes * static_cast<std::uint32_t>(number));
}

// Masking with 31 keeps the shift defined for any number, negative ones included: panel 33 shares
// bit 1 with panel 1.
std::uint32_t panel_mute_bit(std::int32_t panel) {
  return 1u << (static_cast<std::uint32_t>(panel) & 31u);
}

// Steps forward around the ring.
std::int32_t next_ring_line(std::int32_t index) {
  return index + 1 >= MessagePanel::kLines ? index + 1 - MessagePanel::kLines : index + 1;
}

std::int32_t ring_line_before(std::int32_t index, std::int32_t lines) {
  const std::int32_t before = index - lines;
  return before < 0 ? before + MessagePanel::kLines : before;
}

// An empty line leaves its row blank; the other rows do not close up.
void draw_message_line(const MessagePanel& panel, std::int32_t index, std::int32_t y) {
  const std::uint32_t line = panel.line(index);
  if (rd8(line) != 0) game_call<GameFn::draw_text_alt_entry>(kMessageLeft, y, line);
}

// Lets the next line come to the bottom once its time has come, never onto
// the line the next post fills.
void message_scroll_step(const MessagePanel& panel) {
  const auto now = static_cast<std::int32_t>(rd32(kGameClock));
  // The subtraction is unsigned so that a distant stored time wraps instead of overflowing.
  const auto apart = static_cast<std::int32_t>(static_cast<std::uint32_t>(panel.scroll_time().get()) -
                                               static_cast<std::uint32_t>(now));
  // After a reset the time equals `now`, so the next test returns and the scroll waits for a later
  // draw.
  if (apart > kStaleScrollTime || apart < -kStaleScrollTime) panel.scroll_time().set(now);
  if (now <= panel.scroll_time().get()) return;
  const std::int32_t write = panel.write_index().get();
  std::int32_t shown = panel.shown_index().get() + 1;
  // The second test catches the wrap: from the last line, `shown` becomes kLines while the write
  // index is already 0.
  if (shown == write || (shown == MessagePanel::kLines && write == 0)) --shown;
  // The wait is renewed even when no line was left to scroll in.
  panel.scroll_time().set(
      static_cast<std::int32_t>(static_cast<std::uint32_t>(now) + kScrollStep));
  if (shown >= MessagePanel::kLines) shown -= MessagePanel::kLines;
  panel.shown_index().set(shown);
}

void post_ship_text_piece(const ShipRecord& ship, std::uint32_t piece) {
  if (rd8(piece) != 0) game_call_named_entry<GameFn::N_dbg_msg>(ship.scene_index().get(), piece);
}

void post_ship_text(const ShipRecord& ship) {
  const GuestFrame buffer(kShipTextBufferBytes);
  game_call<GameFn::strncpy>(buffer.address(), ship.text().get(), kShipTextBufferBytes - 1);
  // strncpy writes no terminator when the text fills all 255 bytes, so the last byte is set here.
  wr8(buffer.address() + kShipTextBufferBytes - 1, 0);
  std::uint32_t piece = buffer.address();
  for (;;) {
    std::uint32_t after = game_call<GameFn::strstr>(piece, kShipTextSeparator);
    if (after == 0) break;
    // Zeroing the separator ends the current piece in place and leaves `after` on the first
    // character behind it.
    for (std::uint32_t i = 0; i < kSeparatorChars; ++i) wr8(after++, 0);
    post_ship_text_piece(ship, piece);
    while (rd8(after) == kShipTextSpace) wr8(after++, 0);
    piece = after;
  }
  // What follows the last separator, or the whole text when there is none.
  post_ship_text_piece(ship, piece);
}

}  // namespace

void message_panel_post(std::int32_t number, std::uint32_t text) {
  if (kMessagePanelBlock.get() == 0) game_call<GameFn::message_panels_alloc>();
  // The mute test comes after the allocation, so even a dropped post can create the block.
  if ((kMessagePanelMuteMask.get() & panel_mute_bit(number)) != 0) return;
  const std::optional<MessagePanel> panel = allocated_message_panel(number);
  if (!panel) return;
  game_call<GameFn::strncpy>(panel->line(panel->write_index().get()), text,
                             MessagePanel::kLineChars);
  const std::int32_t write = next_ring_line(panel->write_index().get());
  panel->write_index().set(write);
  // The shown index must not rest on the line that the next post overwrites, so a write index that
  // catches up with it pushes it one line on.
  if (write == panel->shown_index().get()) panel->shown_index().set(next_ring_line(write));
}

void message_panels_alloc() {
  // Overwrites the pointer without releasing an earlier block; the post calls this only while the
  // pointer is 0.
  kMessagePanelBlock.set(game_call<GameFn::mem_alloc>(kMessagePanelBlockBytes, kNoAllocationKind,
                                                      kNoSourceFile, kMessageBlockLine));
}

void message_panels_free() {
  game_call<GameFn::mem_free>(kMessagePanelBlock.get(), kNoSourceFile, kMessageBlockFreeLine);
  // With the pointer at 0 draws do nothing and the next post allocates again.
  kMessagePanelBlock.set(0);
}

void message_panel_mute(std::int32_t panel) {
  kMessagePanelMuteMask.set(kMessagePanelMuteMask.get() | panel_mute_bit(panel));
}

void message_panel_unmute(std::int32_t panel) {
  kMessagePanelMuteMask.set(kMessagePanelMuteMask.get() & ~panel_mute_bit(panel));
}

void message_panel_draw(std::int32_t number) {
  const std::optional<MessagePanel> panel = allocated_message_panel(number);
  if (!panel) return;
  const std::int32_t shown = panel->shown_index().get();
  mark_dirty(kMessageLeft, kMessageTop, kMessageRight, kMessageBottom);
  fill_rect(kMessageLeft, kMessageTop, kMessageRight, kMessageBottom, kMessageBackground);
  // From the newest line upwards: `back` 0 goes to y 464, 1 to 452 and 2 to 440.
  for (std::int32_t back = 0; back < 3; ++back)
    draw_message_line(*panel, ring_line_before(shown, back),
                     kMessageTop + kMessageRowStep * (2 - back));
  // Scrolling after drawing means a new line first appears with the next draw.
  message_scroll_step(*panel);
}

void space_post_ship_texts() {
  const ShipList list(kShipListPointer.get());
  for (std::uint32_t i = 0; i < list.ships_to_walk(); ++i) {
    const ShipRecord ship(list.ship(i).get());
    if (ship.text().get() != 0) post_ship_text(ship);
  }
}
