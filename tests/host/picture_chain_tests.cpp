// The picture chain from end to end, as the game drives it: a mode set and
// palette writes through int 10h and the DAC ports, pixels written into the
// VGA window (bank by bank in the VESA modes), a present, and the window's
// picture read back from the real GPU device of a hidden window.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/host/host_options.h"
#include "runtime/host/presenter.h"
#include "runtime/host/presenter_gpu.h"
#include "runtime/host/render_frame.h"
#include "runtime/host/video_state.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/dac_palette.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/io_ports.h"
#include "runtime/machine/software_interrupt.h"
#include "runtime/machine/video_bios.h"
#include "tests/host/presenter_test.h"

namespace {

constexpr std::uint32_t kSite = 0x00401000;  // where the game's "int" or "out" would stand
constexpr std::uint32_t kEsBase = 0x00300000;
constexpr std::uint32_t kTableOffset = 0x100;
constexpr unsigned kEntriesThroughPorts = 128;  // the rest of the 256 go through int 10h

// A colour of its own for every DAC entry, red, green and blue all different.
DacColour dac_entry(unsigned i) {
  return {static_cast<std::uint8_t>((i * 5) & 0x3F), static_cast<std::uint8_t>((i * 11 + 7) & 0x3F),
          static_cast<std::uint8_t>((i * 3 + 40) & 0x3F)};
}

std::uint32_t widen6(std::uint32_t v) { return (v << 2) | (v >> 4); }
std::uint32_t widen5(std::uint32_t v) { return (v << 3) | (v >> 2); }
std::uint32_t rgb(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  return red << 16 | green << 8 | blue;
}

// A value for every frame pixel that no shift, flip or swap of rows, columns
// or banks leaves in place.
std::uint16_t pattern(int x, int y) {
  const std::uint32_t mixed =
      static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u;
  return static_cast<std::uint16_t>(mixed >> 9);
}

struct ChainCase {
  const char* name;
  std::uint16_t ax;  // the mode set
  std::uint16_t bx;
  int width;
  int height;
  int bits;   // 8, 15 or 16
  int scale;  // game area = frame size times this
};

std::uint32_t expected_colour(const ChainCase& c, std::uint16_t pixel) {
  if (c.bits == 8) {
    const DacColour dac = dac_entry(pixel & 0xFF);
    return rgb(widen6(dac.red), widen6(dac.green), widen6(dac.blue));
  }
  if (c.bits == 15)
    return rgb(widen5((pixel >> 10) & 0x1F), widen5((pixel >> 5) & 0x1F), widen5(pixel & 0x1F));
  return rgb(widen5(pixel >> 11), widen6((pixel >> 5) & 0x3F), widen5(pixel & 0x1F));
}

// The hidden window made as start-up makes it, with the real GPU device, for
// the whole test program; every present goes through that device.
class PictureChain : public PresenterTest {
 protected:
  static void SetUpTestSuite() {
    ASSERT_NO_FATAL_FAILURE(open_display_for_hidden_window());
    rt_create_window_and_device();
  }

  void SetUp() override {
    PresenterTest::SetUp();
    present_unfiltered_on_the_gpu();
    g_video_bios = {};
    g_cpu.es_base = kEsBase;
  }

  static void int10(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0,
                    std::uint16_t dx = 0) {
    g_cpu.eax = ax;
    g_cpu.ebx = bx;
    g_cpu.ecx = cx;
    g_cpu.edx = dx;
    rt_software_interrupt(0x10, kSite);
  }

  // The first entries one component at a time through the ports, the rest as
  // one table through int 10h AX=1012h.
  static void load_palette() {
    rt_port_out_byte(0x3C8, 0, kSite);
    for (unsigned i = 0; i < kEntriesThroughPorts; ++i) {
      const DacColour colour = dac_entry(i);
      for (std::uint8_t component : {colour.red, colour.green, colour.blue})
        rt_port_out_byte(0x3C9, component, kSite);
    }
    std::vector<std::uint8_t> table;
    for (unsigned i = kEntriesThroughPorts; i < 256; ++i) {
      const DacColour colour = dac_entry(i);
      table.insert(table.end(), {colour.red, colour.green, colour.blue});
    }
    poke_bytes(kEsBase + kTableOffset, table);
    int10(0x1012, kEntriesThroughPorts, 256 - kEntriesThroughPorts, kTableOffset);
  }

  // Writes the pattern through the VGA window, switching banks with AX=4F05h
  // whenever the next byte lies in another one.
  static void draw_through_window(const ChainCase& c) {
    const int bytes = c.bits == 8 ? 1 : 2;
    std::uint32_t bank = 0;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const std::uint16_t pixel = pattern(x, y);
        for (int b = 0; b < bytes; ++b) {
          const auto offset = static_cast<std::uint32_t>((y * c.width + x) * bytes + b);
          if (offset / kVgaWindowSize != bank) {
            bank = offset / kVgaWindowSize;
            int10(0x4F05, 0, 0, static_cast<std::uint16_t>(bank));
          }
          wr8(kVgaWindow + offset % kVgaWindowSize, static_cast<std::uint8_t>(pixel >> (8 * b)));
        }
      }
    }
  }

  // The first window pixel that differs from the frame scaled up, or "".
  static std::string first_difference(const ChainCase& c) {
    std::vector<std::uint32_t> shown;
    int width = 0;
    int height = 0;
    if (!rt_read_back_window(shown, width, height)) return "nothing to read back";
    if (width != c.width * c.scale || height != c.height * c.scale)
      return "read back " + std::to_string(width) + "x" + std::to_string(height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const std::uint32_t expected = expected_colour(c, pattern(x / c.scale, y / c.scale));
        const std::uint32_t actual = shown[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF;
        if (actual != expected) {
          char text[96];
          std::snprintf(text, sizeof text, "window (%d, %d): %06x, expected %06x", x, y, actual,
                        expected);
          return text;
        }
      }
    }
    return "";
  }
};

TEST_F(PictureChain, WhatTheGameDrawsThroughTheBiosPortsAndWindowIsWhatTheWindowShows) {
  const ChainCase cases[] = {
      {"BIOS mode 13h", 0x0013, 0, 320, 200, 8, 2},
      {"VESA 101h", 0x4F02, 0x0101, 640, 480, 8, 1},
      {"VESA 110h", 0x4F02, 0x0110, 640, 480, 15, 1},
      {"VESA 111h", 0x4F02, 0x0111, 640, 480, 16, 1},
  };
  for (const ChainCase& c : cases) {
    SCOPED_TRACE(c.name);
    rt_set_window_size(c.width * c.scale, c.height * c.scale);
    int10(c.ax, c.bx);
    ASSERT_EQ(g_video.width, c.width);
    ASSERT_EQ(g_video.bits, c.bits);
    if (c.bits == 8) load_palette();
    draw_through_window(c);
    present_after(15);
    EXPECT_EQ(first_difference(c), "");
    // Bank 0 back in the window changes nothing of the picture.
    int10(0x4F05, 0, 0, 0);
    present_after(15);
    EXPECT_EQ(first_difference(c), "") << "after going back to bank 0";
  }
}

}  // namespace
