/*
 * Changes colours in the game's palette in memory and queues the changed entries as packets for
 * loading. The queue is a count byte followed by packets of entry count, first entry and colour
 * bytes; a packet that does not fit causes the queued ones to be loaded first. Rotating a range,
 * setting the system lamps and blinking one lamp each edit the palette first and then queue the
 * entries concerned, since queueing copies the colours at that moment. Blinking also keeps one
 * saved colour between calls.
 */
#include "game/space/scene/palette_cycling.h"

#include <algorithm>
#include <array>
#include <vector>

#include "game/binding/game_function.h"
#include "game/shell/palette.h"
#include "game/space/scene/panel_records.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/interrupts.h"

namespace {

constexpr std::uint32_t kPaletteEntryBytes = 3;
// A packet's head: its entry count and its first entry.
constexpr std::uint32_t kPacketHeadBytes = 2;
// One past the queue's last byte; a write position equal to it means the queue is full.
constexpr std::uint32_t kPaletteQueueEnd = kPaletteQueue + kPaletteQueueBytes;
// The most entries that one packet of an empty queue holds.
constexpr std::int32_t kMostPacketEntries =
    (kPaletteQueueBytes - 1 - kPacketHeadBytes) / kPaletteEntryBytes;

constexpr std::int32_t kFirstLamp = 1;
// Because the first lamp is entry 1, this count is also the index of the last lamp.
constexpr std::int32_t kLamps = 12;
// The colours of a lamp whose system works, and of one whose does not.
constexpr std::uint32_t kLampWorking = 16;
constexpr std::uint32_t kLampDown = 35;
constexpr std::uint8_t kGreyLamp = 0x20;
// Cannot match a lamp's offset, as those run from 3 to 36.
constexpr std::int32_t kNoSavedLamp = -1;

std::uint32_t entry(std::int32_t index) {
  return kGamePalette + kPaletteEntryBytes * static_cast<std::uint32_t>(index);
}

std::vector<std::uint8_t> read_palette_bytes(std::uint32_t address, std::uint32_t count) {
  std::vector<std::uint8_t> bytes(count);
  guest_copy_out(bytes.data(), address, count);
  return bytes;
}

void copy_entry(std::uint32_t from, std::uint32_t to) {
  guest_copy_in(to, read_palette_bytes(from, kPaletteEntryBytes).data(), kPaletteEntryBytes);
}

// Whether a packet of `count` entries fits behind the queued ones.
bool fits(std::uint32_t write, std::int32_t count) {
  // The first byte is the count, so no packet may start there. Rejecting positions past the end
  // also keeps the unsigned subtraction below from wrapping. A packet of 12 entries needs 2 + 36 =
  // 38 bytes.
  if (write <= kPaletteQueue || write > kPaletteQueueEnd) return false;
  return kPacketHeadBytes + kPaletteEntryBytes * static_cast<std::uint32_t>(count) <=
         kPaletteQueueEnd - write;
}

// Appends one packet that fits.
void append_packet(std::uint32_t first, std::int32_t count, std::uint32_t rgb) {
  // The variable holds the address of the count byte, not the count.
  const std::uint32_t count_byte = kPaletteQueueCount.get();
  wr8(count_byte, static_cast<std::uint8_t>(rd8(count_byte) + 1));
  std::uint32_t write = kPaletteQueueWrite.get();
  wr8(write++, static_cast<std::uint8_t>(count));
  // Only the low byte of the first entry is kept.
  wr8(write++, static_cast<std::uint8_t>(first));
  for (std::uint32_t i = 0; i < kPaletteEntryBytes * static_cast<std::uint32_t>(count); ++i) {
    wr8(write++, rd8(rgb + i));
    rt_poll_if_requested();
  }
  kPaletteQueueWrite.set(write);
}

}  // namespace

void palette_queue_reset() {
  kPaletteQueueCount.set(kPaletteQueue);
  kPaletteQueueWrite.set(kPaletteQueue + 1);
  wr8(kPaletteQueue, 0);
}

void palette_queue_add(std::int32_t first, std::int32_t count, std::uint32_t rgb) {
  // A write position of 0 means the queue has not been set up yet.
  if (kPaletteQueueWrite.get() == 0) game_call<GameFn::palette_queue_reset>();
  // A count of 0 or less queues nothing; a count above the packet limit is split into several
  // packets.
  for (std::int32_t done = 0; done < count;) {
    const std::int32_t piece = std::min(count - done, kMostPacketEntries);
    // A piece is never larger than an empty queue can hold, so it fits after the flush.
    if (!fits(kPaletteQueueWrite.get(), piece)) game_call<GameFn::palette_flush_cycle_queue>();
    const std::uint32_t piece_first =
        static_cast<std::uint32_t>(first) + static_cast<std::uint32_t>(done);
    append_packet(piece_first, piece, rgb + kPaletteEntryBytes * static_cast<std::uint32_t>(done));
    done += piece;
  }
}

void palette_flush_cycle_queue() {
  game_call<GameFn::load_palette_packets>(kPaletteQueue);
  // Must follow the load, because the reset clears the packet count.
  game_call<GameFn::palette_queue_reset>();
}

void palette_rotate_range(std::int32_t from, std::int32_t to) {
  const std::vector<std::uint8_t> kept = read_palette_bytes(entry(from), kPaletteEntryBytes);
  const std::int32_t low = std::min(from, to);
  const std::int32_t high = std::max(from, to);
  const std::uint32_t span = static_cast<std::uint32_t>(high) - static_cast<std::uint32_t>(low);
  const std::uint32_t moved = kPaletteEntryBytes * span;
  // Towards `from`: up by one entry when `to` lies below it, else down.
  const std::uint32_t source = to <= from ? entry(to) : entry(from) + kPaletteEntryBytes;
  // From 5 to 2, entries 2 to 4 move to 3 to 5 and the old 5 lands in 2; from 2 to 5, entries 3 to
  // 5 move down and the old 2 lands in 5. The ranges overlap, so the bytes pass through a separate
  // buffer.
  const std::uint32_t destination = to <= from ? entry(to) + kPaletteEntryBytes : entry(from);
  guest_copy_in(destination, read_palette_bytes(source, moved).data(), moved);
  guest_copy_in(entry(to), kept.data(), kPaletteEntryBytes);
  // Both ends are included: 2 to 5 queues four entries. With equal ends one unchanged entry is
  // queued.
  game_call<GameFn::palette_queue_add>(low, static_cast<std::int32_t>(span + 1), entry(low));
}

void panel_set_system_lamps(std::uint32_t panel_address) {
  const SpacePanel panel(panel_address);
  for (std::uint32_t i = 0; i < panel.element_count().get(); ++i) {
    const PanelElement element = panel_element(panel, i);
    if (element.kind().get() == static_cast<std::int32_t>(PanelKind::gauge)) {
      const GaugeItem gauge(element.item().get());
      const std::uint32_t system_address = gauge.system().get();
      // Gauges without a system or without the lamp flag leave the palette alone.
      if (system_address != 0 && (gauge.flags().get() & kGaugeSystemLamp) != 0) {
        const ShipSystem system(system_address);
        const std::uint32_t colour = system.level().get() >= 1 ? kLampWorking : kLampDown;
        copy_entry(entry(static_cast<std::int32_t>(colour)), entry(system.lamp().get()));
      }
    }
    rt_poll_if_requested();
  }
  // Queues all twelve lamps once, whether or not any changed.
  game_call<GameFn::palette_queue_add>(kFirstLamp, kLamps, entry(kFirstLamp));
}

void palette_blink_lamp(std::int32_t index, std::int32_t on) {
  if (index < kFirstLamp || index > kLamps) return;
  const std::uint32_t lamp = entry(index);
  const auto offset = static_cast<std::int32_t>(kPaletteEntryBytes) * index;
  // The same lamp blinking on does not save again, which would replace its colour with the grey
  // just written. Lamp 4 has offset 12.
  if (offset != kBlinkSavedOffset.get()) {
    if (rd8(lamp) == kGreyLamp && rd8(lamp + 1) == kGreyLamp) {
      // There is no colour to bring back, so `on` leaves the lamp as it is. The next call tests
      // again, since no offset equals this mark.
      kBlinkSavedOffset.set(kNoSavedLamp);
    } else {
      copy_entry(lamp, kBlinkSavedColour);
      kBlinkSavedOffset.set(offset);
    }
  }
  // Zero shows the grey phase; any other value restores the saved colour, if there is one.
  if (on == 0) {
    const std::array<std::uint8_t, kPaletteEntryBytes> grey = {kGreyLamp, kGreyLamp, kGreyLamp};
    guest_copy_in(lamp, grey.data(), kPaletteEntryBytes);
  } else if (kBlinkSavedOffset.get() != kNoSavedLamp) {
    copy_entry(kBlinkSavedColour, lamp);
  }
  game_call<GameFn::palette_queue_add>(index, 1, lamp);
}

// Hands the index back through memory at `out` and returns that address.
std::uint32_t system_lamp_index_into(std::uint32_t out, std::uint32_t system) {
  wr32(out, static_cast<std::uint32_t>(ShipSystem(system).lamp().get()));
  return out;
}

std::int32_t system_lamp_index(std::uint32_t system) { return ShipSystem(system).lamp().get(); }

void palette_cycle_noop() {}
