/*
 * Sends colour triples to the VGA DAC by two routes. The port route waits for a retrace, raises
 * kVideoBusy, writes the triples and lowers the flag again; the BIOS route puts its request in
 * registers and masks interrupts around the video interrupt instead. set_palette,
 * load_palette_block_128 and set_palette_bios only fill the registers and go through the register
 * routine of their route.
 */
#include "game/screen/vga_palette.h"

#include "game/binding/game_function.h"
#include "game/binding/kept_registers.h"
#include "game/screen/frame_globals.h"
#include "game/screen/pc_interrupts.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"

namespace {

constexpr std::uint8_t kVerticalRetrace = 0x08;
constexpr std::uint8_t kAllMasked = 0xFF;
constexpr std::uint8_t kNoneMasked = 0x00;
constexpr std::uint16_t kVideoBiosSetDacBlock = 0x1012;
constexpr std::uint32_t kEntryBytes = 3;
constexpr std::uint32_t kEntriesOfEmptyCount = 256;
constexpr std::uint32_t kBlock128First = 128;
constexpr std::uint32_t kBlock128Count = 16;

bool in_retrace() { return (port_in(kInputStatus) & kVerticalRetrace) != 0; }

// Writes `entries` triples from `source` to the DAC from index `first` on;
// the poll may run between two entries. Answers the address past them.
std::uint32_t write_dac(std::uint8_t first, std::uint32_t source, std::uint32_t entries) {
  // The index is written once because the DAC moves on to the next entry by itself after three
  // data bytes. Polling only between whole triples keeps the components of an entry together.
  port_out(kDacWriteIndex, first);
  for (std::uint32_t entry = 0; entry < entries; ++entry) {
    for (std::uint32_t component = 0; component < kEntryBytes; ++component)
      port_out(kDacData, rd8(source++));
    rt_poll_if_requested();
  }
  return source;
}

// A load through the ports: after a retrace, with the video-busy flag held.
void load_after_retrace(std::uint8_t first, std::uint32_t source, std::uint32_t entries) {
  if (entries == 0) return;
  game_call<GameFn::wait_vertical_retrace>();
  wr32(kVideoBusy, 1);
  write_dac(first, source, entries);
  wr32(kVideoBusy, 0);
}

void load_range(std::uint32_t palette, std::uint16_t first, std::uint32_t count) {
  g_cpu.esi = palette;
  set_low_word(g_cpu.ebx, first);
  g_cpu.ecx = count;
  game_call<GameFn::dac_load_range>();
}

// A negative count becomes 0; converted directly, it would turn into a huge unsigned count.
std::uint32_t positive_count(std::int32_t count) {
  return count > 0 ? static_cast<std::uint32_t>(count) : 0;
}

}  // namespace

void wait_vertical_retrace() {
  // The first loop lets a retrace already under way run out, so that the caller gets a whole one
  // from its start and not the tail of one.
  const KeptRegisters kept;
  while (in_retrace()) rt_poll_if_requested();
  while (!in_retrace()) rt_poll_if_requested();
}

void dac_load_range() {
  const KeptRegisters kept;
  const std::uint16_t first = low_word(g_cpu.ebx);
  load_after_retrace(static_cast<std::uint8_t>(first), g_cpu.esi + kEntryBytes * first,
                     positive_count(static_cast<std::int32_t>(g_cpu.ecx)));
}

void set_palette(std::uint32_t palette, std::uint32_t count, std::uint32_t first) {
  const KeptRegisters kept;
  load_range(palette, static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(count));
}

void load_palette_packets(std::uint32_t list) {
  const KeptRegisters kept;
  const std::uint32_t packets = rd8(list);
  if (packets == 0) return;
  game_call<GameFn::wait_vertical_retrace>();
  wr32(kVideoBusy, 1);
  std::uint32_t packet = list + 1;
  for (std::uint32_t i = 0; i < packets; ++i) {
    const std::uint32_t entries = rd8(packet) != 0 ? rd8(packet) : kEntriesOfEmptyCount;
    // write_dac answers the address past the triples, which is where the next packet starts. The
    // bytes 2, 10 and six colour bytes load entries 10 and 11 and move on by 8.
    packet = write_dac(rd8(packet + 1), packet + 2, entries);
  }
  wr32(kVideoBusy, 0);
}

void load_dac_entries(std::uint32_t buffer, std::int32_t count, std::uint32_t first) {
  const KeptRegisters kept;
  load_after_retrace(static_cast<std::uint8_t>(first), buffer, positive_count(count));
}

void dac_load_range_bios() {
  const KeptRegisters kept;
  const std::uint16_t first = low_word(g_cpu.ebx);
  port_out(kPicMasterMask, kAllMasked);
  set_low_word(g_cpu.eax, kVideoBiosSetDacBlock);
  // edx takes the address of the first triple to load, because the BIOS reads its table from the
  // start whatever index bx holds. The count is already in cx.
  g_cpu.edx = g_cpu.esi + kEntryBytes * first;
  raise_video_interrupt();
  port_out(kPicMasterMask, kNoneMasked);
}

void set_palette_bios(std::uint32_t palette, std::uint32_t count, std::uint32_t first) {
  const KeptRegisters kept;
  g_cpu.esi = palette;
  set_low_word(g_cpu.ebx, static_cast<std::uint16_t>(first));
  set_low_word(g_cpu.ecx, static_cast<std::uint16_t>(count));
  game_call<GameFn::dac_load_range_bios>();
}

void load_palette_block_128() {
  // The range loader skips 3 x 128 = 384 bytes of the palette and sends the 48 bytes after them.
  const KeptRegisters kept;
  load_range(kImagePalette, kBlock128First, kBlock128Count);
}
