/*
 * Turns byte-wide DAC port traffic into whole palette entries. A select call sets the read or the
 * write index and restarts the shared component counter; the data calls step that counter, and
 * after the third component the index in use moves on by one. Written components wait in `written`
 * until blue arrives, while reads come straight from g_dac_palette.
 */
#include "runtime/machine/vga_dac_ports.h"

#include <array>

#include "runtime/machine/dac_palette.h"

namespace {

struct DacPorts {
  std::uint8_t read_index = 0;
  std::uint8_t write_index = 0;
  unsigned component = 0;  // 0 red, 1 green, 2 blue
  std::array<std::uint8_t, 3> written{};
};

DacPorts g_dac;

}  // namespace

void dac_select_read_entry(std::uint8_t index) {
  g_dac.read_index = index;
  g_dac.component = 0;
}

void dac_select_write_entry(std::uint8_t index) {
  g_dac.write_index = index;
  g_dac.component = 0;
}

void dac_write_component(std::uint8_t value) {
  g_dac.written[g_dac.component] = value;
  // Red and green only wait here: a select call before blue restarts the triple and leaves the
  // palette entry as it was.
  if (++g_dac.component < g_dac.written.size()) return;
  rt_set_palette_entry(g_dac.write_index, g_dac.written[0], g_dac.written[1], g_dac.written[2]);
  g_dac.component = 0;
  // The 8-bit index wraps, so a run of writes that passes entry 255 goes on at entry 0.
  ++g_dac.write_index;
}

std::uint8_t dac_read_component() {
  const DacColour& colour = g_dac_palette.entries[g_dac.read_index];
  const std::uint8_t value = g_dac.component == 0   ? colour.red
                             : g_dac.component == 1 ? colour.green
                                                    : colour.blue;
  if (++g_dac.component == g_dac.written.size()) {
    g_dac.component = 0;
    ++g_dac.read_index;
  }
  return value;
}
