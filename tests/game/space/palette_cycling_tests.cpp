// The palette animation of the mode-9 screen: rotated ranges, system lamps,
// a blinking lamp and the queue of palette packets that carries them to the
// DAC.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <vector>

#include "game/binding/game_function.h"
#include "game/shell/palette.h"
#include "game/space/scene/palette_cycling.h"
#include "game/space/scene/panel_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/io_ports.h"
#include "tests/game/support/space_test.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// One packet of the queue: its first entry and its colours.
struct Packet {
  // Entry number within the palette, not a byte offset; the bytes of its colour start at three
  // times this number.
  std::uint32_t first;
  Bytes colours;
  friend bool operator==(const Packet&, const Packet&) = default;
};

// googletest finds this by argument lookup when a comparison fails, so a failure shows entry
// counts instead of raw bytes.
void PrintTo(const Packet& packet, std::ostream* out) {
  *out << "{first " << packet.first << ", " << packet.colours.size() / 3 << " entries}";
}

// Decodes the queue from guest memory. Byte 0 holds the number of packets; then come the packets
// back to back, each a count byte, a first-entry byte and three bytes per entry. A count of 0
// gives an empty list, whatever bytes follow it.
std::vector<Packet> queued_packets() {
  std::vector<Packet> packets;
  std::uint32_t at = kPaletteQueue + 1;
  for (std::uint32_t i = 0; i < rd8(kPaletteQueue); ++i) {
    const std::uint32_t count = rd8(at);
    packets.push_back({rd8(at + 1), peek_bytes(at + 2, 3 * count)});
    // Two header bytes plus the colours: a packet of 1 entry takes 5 bytes, one of 12 entries
    // takes 38.
    at += 2 + 3 * count;
  }
  return packets;
}

class PaletteCyclingTest : public SpaceTest {
 protected:
  void SetUp() override {
    SpaceTest::SetUp();
    paint_palette();
  }

  // Entry n is colour_of(n).
  static void paint_palette() {
    for (std::uint32_t n = 0; n < kPaletteEntries; ++n) poke_bytes(kGamePalette + 3 * n, colour_of(n));
  }
  // Three 6-bit DAC values of which red and green always differ.
  static Bytes colour_of(std::uint32_t n) {
    // The mask keeps the values in DAC range, so entry 63 gives 0x3F, 0, 1. Colours repeat every
    // 64 entries, so a test can tell entries apart only within such a span.
    return {static_cast<std::uint8_t>(n & 0x3F), static_cast<std::uint8_t>((n + 1) & 0x3F),
            static_cast<std::uint8_t>((n + 2) & 0x3F)};
  }
  static Bytes entries(std::uint32_t first, std::uint32_t count) {
    return peek_bytes(kGamePalette + 3 * first, 3 * count);
  }
  // The colours that entries `from` on had at the start, in this order.
  static Bytes colours(const std::vector<std::uint32_t>& from) {
    Bytes bytes;
    for (const std::uint32_t n : from) {
      const Bytes one = colour_of(n);
      bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return bytes;
  }

  // The uploads: the packets that the queue held at each one.
  void record_uploads() {
    // The fake stands in for the DAC upload and copies the queue during the call, because the
    // flush empties it afterwards.
    fake_neighbour(GameFn::load_palette_packets, [this](const RecordedCall& call) {
      EXPECT_EQ(call.arguments[0], kPaletteQueue);
      uploads_.push_back(queued_packets());
      return 0u;
    });
  }

  std::vector<std::vector<Packet>> uploads_;
};

// The order of the two bounds picks the direction. From 119 to 127 each entry takes its upper
// neighbour's colour and 127 gets that of 119; from 114 to 104 each takes its lower neighbour's
// and 104 gets that of 114. A range of one entry changes nothing but is still queued.
TEST_F(PaletteCyclingTest, RotatedRangesMoveOneStepAndQueueTheRange) {
  const struct {
    std::int32_t from, to;
    std::uint32_t first;
    std::vector<std::uint32_t> now;  // what the range's entries showed before
  } cases[] = {
      {119, 127, 119, {120, 121, 122, 123, 124, 125, 126, 127, 119}},
      {114, 104, 104, {114, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113}},
      {40, 40, 40, {40}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "rotate " << c.from << " to " << c.to);
    paint_palette();
    game_call<GameFn::palette_queue_reset>();
    const Bytes before = entries(0, kPaletteEntries);

    game_call<GameFn::palette_rotate_range>(c.from, c.to);

    const auto count = static_cast<std::uint32_t>(c.now.size());
    EXPECT_EQ(entries(c.first, count), colours(c.now));
    Bytes expected = before;
    // The temporary vector lives until the end of the full expression, so its iterator stays valid
    // during the copy.
    std::copy_n(colours(c.now).begin(), 3 * count, expected.begin() + 3 * c.first);
    // Comparing the whole palette also shows that no entry outside the range moved.
    EXPECT_EQ(entries(0, kPaletteEntries), expected);
    EXPECT_EQ(queued_packets(), (std::vector<Packet>{{c.first, colours(c.now)}}));
  }
}

TEST_F(PaletteCyclingTest, TheQueueResetsItselfOnFirstUseAndGrowsByEachPacket) {
  // A write position of 0 marks a queue that was never set up. The stale count 0xEE must be
  // replaced by the first add, or the decoder would read 238 packets.
  ASSERT_EQ(kPaletteQueueWrite.get(), 0u);
  wr8(kPaletteQueue, 0xEE);
  game_call<GameFn::palette_queue_add>(7, 1, kGamePalette + 3 * 7);
  // Despite its name this variable holds the address of the count byte, not the count.
  EXPECT_EQ(kPaletteQueueCount.get(), kPaletteQueue);
  EXPECT_EQ(queued_packets(), (std::vector<Packet>{{7, colour_of(7)}}));

  game_call<GameFn::palette_queue_reset>();
  game_call<GameFn::palette_queue_add>(5, 1, kGamePalette + 3 * 5);
  game_call<GameFn::palette_queue_add>(1, 12, kGamePalette + 3);
  EXPECT_EQ(rd8(kPaletteQueue), 2u);
  // 1 count byte, 5 bytes for the single entry and 38 for the twelve make 44.
  EXPECT_EQ(kPaletteQueueWrite.get(), kPaletteQueue + 44);
  EXPECT_EQ(queued_packets(),
            (std::vector<Packet>{{5, colour_of(5)},
                                 {1, colours({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})}}));

  // A flush uploads even an empty queue and empties it.
  record_uploads();
  game_call<GameFn::palette_flush_cycle_queue>();
  game_call<GameFn::palette_flush_cycle_queue>();
  ASSERT_EQ(uploads_.size(), 2u);
  EXPECT_EQ(uploads_[0].size(), 2u);
  EXPECT_TRUE(uploads_[1].empty());
  // An emptied queue still has its count byte, so writing resumes one byte in.
  EXPECT_EQ(kPaletteQueueWrite.get(), kPaletteQueue + 1);
}

TEST_F(PaletteCyclingTest, PacketsThatWouldNotFitFlushTheQueueFirstAndNothingLandsBeyondIt) {
  record_uploads();
  // Packets of 1, 12, 9 and 200 entries, over and over; a rotation of 200
  // entries goes as two packets. The queue's own pointers lie right behind
  // it, so that a write past it would show in them.
  for (int round = 0; round < 340; ++round) {
    // One round queues packets of 5, 38 and 29 bytes, 72 in all, so the queue has to flush itself
    // many times over the run.
    game_call<GameFn::palette_blink_lamp>(5, round % 2);
    game_call<GameFn::palette_queue_add>(1, 12, kGamePalette + 3);
    game_call<GameFn::palette_rotate_range>(119, 127);
    if (round % 50 == 0) game_call<GameFn::palette_rotate_range>(0, 199);
    EXPECT_EQ(kPaletteQueueCount.get(), kPaletteQueue);
    EXPECT_LE(kPaletteQueueWrite.get(), kPaletteQueue + kPaletteQueueBytes);
  }
  for (const std::vector<Packet>& upload : uploads_) {
    // Starts at 1 for the count byte, which takes up room in the queue as well.
    std::uint32_t bytes = 1;
    for (const Packet& packet : upload)
      bytes += 2 + static_cast<std::uint32_t>(packet.colours.size());
    EXPECT_LE(bytes, kPaletteQueueBytes);
  }
  // Makes sure that flushes did happen; without them the size check above would have little to
  // look at.
  EXPECT_GT(uploads_.size(), 10u);
  // What is still queued at the end counts too. Three packets in each of 340 rounds and two more
  // in rounds 0, 50, 100, 150, 200, 250 and 300 make 1034, so none was lost or sent twice.
  std::uint32_t packets = static_cast<std::uint32_t>(queued_packets().size());
  for (const std::vector<Packet>& upload : uploads_)
    packets += static_cast<std::uint32_t>(upload.size());
  EXPECT_EQ(packets, 340u * 3 + 7 * 2);
}

TEST_F(PaletteCyclingTest, LampsOfGaugeSystemsShowWhetherTheSystemWorks) {
  const SpacePanel panel = mode9_screen().panel(0);
  panel.element_count().set(5);
  panel.elements().set(allocate(PanelElement::kBytes * 5));
  const struct {
    PanelKind kind;
    std::uint8_t flags;
    bool has_system;
    std::int32_t level, lamp;
  } elements[] = {
      {PanelKind::gauge, kGaugeSystemLamp, true, 0, 3},   // down: entry 35
      {PanelKind::gauge, 0xFF, true, 1, 4},               // working: entry 16
      {PanelKind::gauge, 0xEF, true, 0, 5},               // no lamp bit
      {PanelKind::gauge, kGaugeSystemLamp, false, 0, 6},  // no system
      {PanelKind::toggle, kGaugeSystemLamp, true, 0, 7},  // not a gauge
  };
  for (std::uint32_t i = 0; i < 5; ++i) {
    // The toggle gets a full gauge record as well, so that its kind alone is what keeps its lamp
    // unchanged.
    const GaugeItem gauge(allocate(GaugeItem::kBytes));
    gauge.flags().set(elements[i].flags);
    const ShipSystem system(allocate(ShipSystem::kBytes));
    system.level().set(elements[i].level);
    system.lamp().set(elements[i].lamp);
    if (elements[i].has_system) gauge.system().set(system.address());
    panel_element(panel, i).kind().set(static_cast<std::int32_t>(elements[i].kind));
    panel_element(panel, i).item().set(gauge.address());
  }
  game_call<GameFn::palette_queue_reset>();

  game_call<GameFn::panel_set_system_lamps>(panel.address());

  // Lamp 3 takes the colour of entry 35 and lamp 4 that of entry 16; the others keep theirs. All
  // twelve go out as one packet although two changed.
  const Bytes lamps = colours({1, 2, 35, 16, 5, 6, 7, 8, 9, 10, 11, 12});
  EXPECT_EQ(entries(1, 12), lamps);
  EXPECT_EQ(queued_packets(), (std::vector<Packet>{{1, lamps}}));
}

TEST_F(PaletteCyclingTest, ABlinkingLampTurnsGreyAndBackToItsOwnColour) {
  game_call<GameFn::palette_queue_reset>();
  const Bytes before = entries(0, kPaletteEntries);
  // These indexes lie outside entries 1 to 12 and are ignored: no colour changes and no packet is
  // queued.
  for (const std::int32_t index : {0, 13, -1}) {
    game_call<GameFn::palette_blink_lamp>(index, 0);
    game_call<GameFn::palette_blink_lamp>(index, 1);
  }
  EXPECT_EQ(entries(0, kPaletteEntries), before);
  EXPECT_TRUE(queued_packets().empty());

  const Bytes grey = {0x20, 0x20, 0x20};
  game_call<GameFn::palette_blink_lamp>(5, 0);
  EXPECT_EQ(entries(5, 1), grey);
  // Turning off a lamp that is already grey must not save the grey as its own colour, or the next
  // call could not bring the old one back.
  game_call<GameFn::palette_blink_lamp>(5, 0);
  game_call<GameFn::palette_blink_lamp>(5, 1);
  EXPECT_EQ(entries(5, 1), colour_of(5));
  // Each packet keeps the colours of the moment it was queued, so later changes to the same entry
  // don't alter it.
  EXPECT_EQ(queued_packets(), (std::vector<Packet>{
                                  {5, grey}, {5, grey}, {5, colour_of(5)}}));

  // A lamp found grey (red and green 0x20) keeps no colour: it stays grey
  // when turned on.
  poke_bytes(kGamePalette + 3 * 9, {0x20, 0x20, 0x07});
  game_call<GameFn::palette_blink_lamp>(9, 1);
  EXPECT_EQ(kBlinkSavedOffset.get(), -1);
  EXPECT_EQ(entries(9, 1), (Bytes{0x20, 0x20, 0x07}));
  // Red matches the grey but green doesn't, so this colour is saved and restored like any other.
  poke_bytes(kGamePalette + 3 * 10, {0x20, 0x07, 0x20});
  game_call<GameFn::palette_blink_lamp>(10, 0);
  game_call<GameFn::palette_blink_lamp>(10, 1);
  EXPECT_EQ(entries(10, 1), (Bytes{0x20, 0x07, 0x20}));
}

TEST_F(PaletteCyclingTest, SystemLampIndexesAndTheStepsThatDoNothing) {
  const ShipSystem system(allocate(ShipSystem::kBytes));
  system.lamp().set(9);
  const std::uint32_t out = allocate(4);
  // This variant writes the index through its first argument and returns that pointer; the other
  // returns the index itself.
  EXPECT_EQ(game_call<GameFn::system_lamp_index_into>(out, system.address()), out);
  EXPECT_EQ(rd32(out), 9u);
  EXPECT_EQ(game_call<GameFn::system_lamp_index>(system.address()), 9u);

  const Bytes before = entries(0, kPaletteEntries);
  // The function is a loop variable here and can't be a template argument, so the call goes
  // through its guest address.
  for (const GameFn noop :
       {GameFn::palette_cycle_noop, GameFn::palette_cycle_noop_1, GameFn::palette_cycle_noop_2})
    game_call_address(guest_address_of(noop));
  EXPECT_EQ(entries(0, kPaletteEntries), before);
  // Still 0: these steps don't even trigger the setup that a first add would do.
  EXPECT_EQ(kPaletteQueueWrite.get(), 0u);
}

// The upload isn't faked here, so the colours pass through the real loader and are read back from
// the DAC ports.
TEST_F(PaletteCyclingTest, AFlushLoadsTheQueuedColoursIntoTheDac) {
  game_call<GameFn::palette_rotate_range>(119, 127);
  game_call<GameFn::palette_blink_lamp>(5, 0);
  game_call<GameFn::palette_flush_cycle_queue>();

  constexpr std::uint16_t kDacReadIndex = 0x3C7;
  constexpr std::uint16_t kDacData = 0x3C9;
  for (std::uint32_t n = 0; n < kPaletteEntries; ++n) {
    // Just the queued entries were uploaded, so the rest of the DAC isn't compared.
    if (n != 5 && (n < 119 || n > 127)) continue;
    SCOPED_TRACE(testing::Message() << "entry " << n);
    // Writing the read index selects an entry; three reads of the data port then give its red,
    // green and blue in turn.
    rt_port_out_byte(kDacReadIndex, static_cast<std::uint8_t>(n), 0);
    Bytes dac;
    for (int i = 0; i < 3; ++i) dac.push_back(rt_port_in_byte(kDacData, 0));
    EXPECT_EQ(dac, entries(n, 1));
  }
  // The loop compares the DAC with the palette; these two lines make sure that the palette itself
  // had changed.
  EXPECT_EQ(entries(5, 1), (Bytes{0x20, 0x20, 0x20}));
  EXPECT_EQ(entries(127, 1), colour_of(119));
}

}  // namespace
