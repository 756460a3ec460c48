/*
 * Tests the palette routines by calling them in the game and comparing the game's palette in guest
 * memory, a model of the DAC and the recorded calls. The fixture replaces the functions that load
 * the DAC, clear the screen and load or release resources, and serves resources from a map. A
 * range update either goes through the game palette or straight from its source to the DAC, which
 * marks the palette stale. A picture resource brings an optional palette followed by pixels for
 * the frame.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/screen/frame_globals.h"
#include "game/shell/palette.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/support/bytes.h"
#include "tests/support/guest_machine_test.h"

namespace {

constexpr std::uint32_t kUpperHalfName = 0x4F0C08;
constexpr std::uint32_t kScreenFrameBytes = 640 * 480;
constexpr std::uint32_t kPaletteTestFrame = 0x00300000;
constexpr std::uint32_t kSource = 0x9000;
constexpr std::uint32_t kName = 0x9C00;
// The frame and the two blocks lie 0x100000 bytes apart, and the largest resource here is 640 *
// 480 + 640 = 307840 bytes, so none reaches the next.
constexpr std::uint32_t kBlock = 0x00400000;
constexpr std::uint32_t kSharedBlock = 0x00500000;
constexpr std::uint8_t kUntouchedByte = 0xEE;

// Bytes that tell their position apart.
Bytes pattern(std::size_t length, std::uint8_t seed) {
  Bytes bytes(length);
  // As 7 is odd, 256 bytes in a row all differ before the pattern repeats; seed 1 starts with 1,
  // 8, 15.
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + seed);
  return bytes;
}

// The palette routines with `set_palette` modelled as the DAC it loads and
// the resource layer and the screen clear recorded.
class Palette : public GuestMachineTest {
 protected:
  void SetUp() override {
    GuestMachineTest::SetUp();
    dac_.fill(0);
    recorder_.fake(GameFn::set_palette, 3, [this](const RecordedCall& call) {
      const std::uint32_t buffer = call.arguments[0];
      const std::uint32_t count = call.arguments[1];
      const std::uint32_t first = call.arguments[2];
      // The buffer is read from entry `first`, not from its start: 3 entries at 20 read and write
      // bytes 60 to 68. `dac_` holds 256 entries, so first + count must not exceed that.
      for (std::uint32_t i = 3 * first; i < 3 * (first + count); ++i) dac_[i] = rd8(buffer + i);
      return 0u;
    });
    recorder_.fake(GameFn::clear_screen, 1);
    recorder_.fake(GameFn::release_resource, 1);
    recorder_.fake(GameFn::load_resource, 2, [this](const RecordedCall& call) {
      return load(call.arguments[0], call.arguments[1]);
    });
    recorder_.fake(GameFn::fatal_error, 3, [](const RecordedCall& call) -> std::uint32_t {
      throw GuestProgramExit{static_cast<std::uint8_t>(call.arguments[0])};
    });
    wr32(0x505340, 640);
    wr32(kScreenFrame, kPaletteTestFrame);
    poke_text(kUpperHalfName, "PAL.PAL");
    resources_["PAL.PAL"] = pattern(384, 100);
  }

  // `load_resource` of the resources the test made; 0 for any other.
  std::uint32_t load(std::uint32_t name, std::uint32_t size_address) {
    const auto found = resources_.find(peek_text(name));
    if (found == resources_.end()) return 0;
    // The shared half gets its own block, so that a release tells by its address which resource it
    // was for.
    const std::uint32_t block = found->first == "PAL.PAL" ? kSharedBlock : kBlock;
    poke_bytes(block, found->second);
    if (size_address != 0) wr32(size_address, static_cast<std::uint32_t>(found->second.size()));
    return block;
  }

  std::array<std::uint8_t, 768> dac_;
  std::map<std::string, Bytes> resources_;
  GameCallRecorder recorder_;
};

}  // namespace

// The direct update changes DAC entries 10 to 13 without the game palette, and the full send puts
// them right. Once that has cleared the flag, the third update sends only its own 3 entries. The
// indirect sources land at bytes 5 * 3 = 15 and 20 * 3 = 60.
TEST_F(Palette, ADirectRangeMakesTheNextRangeUpdateSendTheWholePalette) {
  poke_bytes(kSource, pattern(768, 1));
  poke_bytes(kGamePalette, pattern(768, 50));
  game_call<GameFn::set_palette_range>(kSource, 4u, 10u, 1u);
  EXPECT_EQ(rd8(kPaletteStale), 1u);
  EXPECT_EQ(peek_bytes(kGamePalette, 768), pattern(768, 50));  // the game palette stays

  game_call<GameFn::set_palette_range>(kSource, 2u, 5u, 0u);
  EXPECT_EQ(rd8(kPaletteStale), 0u);
  game_call<GameFn::set_palette_range>(kSource, 3u, 20u, 0u);
  EXPECT_EQ(recorder_.calls_of(GameFn::set_palette),
            (std::vector<RecordedCall>{{GameFn::set_palette, {kSource, 4, 10}},
                                       {GameFn::set_palette, {kGamePalette, 256, 0}},
                                       {GameFn::set_palette, {kGamePalette, 3, 20}}}));
  Bytes expected = pattern(768, 50);
  const Bytes source = pattern(768, 1);
  std::copy(source.begin(), source.begin() + 6, expected.begin() + 15);
  std::copy(source.begin(), source.begin() + 9, expected.begin() + 60);
  EXPECT_EQ(peek_bytes(kGamePalette, 768), expected);
  EXPECT_TRUE(std::equal(dac_.begin(), dac_.end(), expected.begin()));
}

// Both calls start at entry 1. Indirectly it gets the source's first bytes, 1, 8, 15; directly the
// DAC takes source bytes 3 to 5, which are 22, 29, 36. The 127 entries end at byte 383, so byte
// 384 stays 0.
TEST_F(Palette, TheSourceIsReadFromItsStartIndirectlyAndFromEntryFirstDirectly) {
  poke_bytes(kSource, pattern(768, 1));
  game_call<GameFn::set_palette_range>(kSource, 127u, 1u, 0u);
  EXPECT_EQ(peek_bytes(kGamePalette + 3, 3), pattern(3, 1));
  EXPECT_EQ(Bytes(dac_.begin() + 3, dac_.begin() + 6), pattern(3, 1));
  EXPECT_EQ(rd8(kGamePalette + 3 * 128), 0u);  // only 127 entries

  game_call<GameFn::set_palette_range>(kSource, 127u, 1u, 1u);
  EXPECT_EQ(Bytes(dac_.begin() + 3, dac_.begin() + 6), peek_bytes(kSource + 3, 3));
}

// With the flag still set, the next indirect range update sends all 256 entries again.
TEST_F(Palette, ApplyPaletteSendsAllEntriesAndLeavesTheStaleFlag) {
  wr8(kPaletteStale, 1);
  game_call<GameFn::apply_palette>();
  EXPECT_EQ(recorder_.calls(),
            (std::vector<RecordedCall>{{GameFn::set_palette, {kGamePalette, 256, 0}}}));
  EXPECT_EQ(rd8(kPaletteStale), 1u);
}

TEST_F(Palette, TheSharedUpperHalfIsLoadedOnceUntilAskedAgain) {
  poke_text(kName, "PIC.RAW");
  resources_["PIC.RAW"] = pattern(10, 3);
  // The first call loads the shared half because it is not there yet, the third because 0x20 asks
  // for it, and the other two reuse it: 2 shared loads, and 4 + 2 releases.
  for (const std::uint32_t flags : {0x00u, 0x00u, 0x20u, 0x40u}) {
    game_call<GameFn::apply_palette_resource>(kName, flags);
    EXPECT_EQ(rd32(kUpperHalfLoaded), 1u);
  }
  const std::vector<RecordedCall> loads = recorder_.calls_of(GameFn::load_resource);
  std::size_t shared_loads = 0;
  for (const RecordedCall& load : loads) shared_loads += load.arguments[0] == kUpperHalfName;
  EXPECT_EQ(shared_loads, 2u);
  EXPECT_EQ(peek_bytes(kGamePalette + 384, 384), pattern(384, 100));
  EXPECT_TRUE(recorder_.calls_of(GameFn::set_palette).empty());  // nothing sent by it
  EXPECT_EQ(recorder_.calls_of(GameFn::release_resource).size(), 4u + 2u);
}

// The palette takes 768 bytes with 0x01 and 384 with 0x03. 0x80 skips it but the pixels still
// start behind it, 0x20 reloads the shared half and has 256 entries sent instead of 128, and 0x40
// keeps the old screen. With 0x23 and 1384 bytes, the pixels are bytes 384 to 1383.
TEST_F(Palette, APaletteResourceTakesItsPaletteAndPixelsByItsFlags) {
  struct Case {
    std::uint32_t flags;
    std::uint32_t size;
    bool cleared;
    std::uint32_t pixels_from;  // in the resource
    std::uint32_t pixels;       // copied to the frame
    std::vector<RecordedCall> sent;
  };
  const std::vector<RecordedCall> all = {{GameFn::set_palette, {kGamePalette, 256, 0}}};
  const std::vector<RecordedCall> lower = {{GameFn::set_palette, {kGamePalette, 128, 0}}};
  const Case cases[] = {
      {0x23, 384 + 1000, true, 384, 1000, all},        // as the closing screen uses it
      {0x01, 768 + 1000, true, 768, 1000, lower},      // 256 entries, only 128 taken
      {0x40, 1000, false, 0, 1000, {}},                // no palette, the screen kept
      {0x81, 768 + 1000, true, 768, 1000, {}},         // the palette skipped
      {0x83, 384 + 1000, true, 384, 1000, {}},
      {0x00, 1000, true, 0, 1000, {}},
      {0x03, 300, true, 0, 0, lower},                  // shorter than its palette
      {0x03, 384, true, 0, 0, lower},                  // a palette and no pixels
      {0x00, kScreenFrameBytes + 640, true, 0, kScreenFrameBytes, {}},  // larger than a frame
  };
  poke_text(kName, "TITLE.PIC");
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "flags " << std::hex << c.flags << " size " << c.size);
    // All cases share one guest memory, so each starts from known flags, a zero palette and a
    // marked frame. The 16 bytes behind the frame catch a copy that runs too far.
    wr32(kUpperHalfLoaded, 1);
    wr8(kPaletteStale, 0);
    poke_bytes(kGamePalette, Bytes(768, 0));
    poke_bytes(kPaletteTestFrame, Bytes(kScreenFrameBytes + 16, kUntouchedByte));
    const Bytes resource = pattern(c.size, 9);
    resources_["TITLE.PIC"] = resource;
    recorder_.clear();

    game_call<GameFn::apply_palette_resource>(kName, c.flags);

    EXPECT_EQ(recorder_.calls_of(GameFn::clear_screen).size(), c.cleared ? 1u : 0u);
    if (c.cleared) {
      EXPECT_EQ(recorder_.calls_of(GameFn::clear_screen)[0].arguments[0], 128u);
    }
    EXPECT_EQ(recorder_.calls_of(GameFn::set_palette), c.sent);
    if (!c.sent.empty()) {  // also what follows a short resource in its block
      // A resource of 300 bytes leaves bytes 300 to 383 of the block as the case before wrote
      // them, and they are copied along, so the block is compared and not the resource.
      EXPECT_EQ(peek_bytes(kGamePalette, 384), peek_bytes(kBlock, 384));
    }
    EXPECT_EQ(peek_bytes(kGamePalette + 384, 384),
              (c.flags & 0x20) != 0 ? pattern(384, 100) : Bytes(384, 0));
    EXPECT_EQ(rd8(kPaletteStale), 0u);

    Bytes frame(kScreenFrameBytes + 16, kUntouchedByte);
    std::copy(resource.begin() + c.pixels_from, resource.begin() + c.pixels_from + c.pixels,
              frame.begin());
    EXPECT_EQ(peek_bytes(kPaletteTestFrame, frame.size()), frame);
    EXPECT_EQ(recorder_.calls_of(GameFn::release_resource).back(),
              (RecordedCall{GameFn::release_resource, {kBlock}}));
  }
}

// The shared half is loaded and released before the picture is loaded, and the screen is cleared
// before the new colours are sent. The pixel copy is no recorded call, so this order does not
// cover it.
TEST_F(Palette, APaletteResourceLoadsClearsSendsAndReleasesInThatOrder) {
  poke_text(kName, "END.PIC");
  resources_["END.PIC"] = pattern(384 + 10, 5);
  wr32(kUpperHalfLoaded, 1);
  game_call<GameFn::apply_palette_resource>(kName, 0x23u);
  std::vector<GameFn> order;
  for (const RecordedCall& call : recorder_.calls()) order.push_back(call.function);
  EXPECT_EQ(order, (std::vector<GameFn>{GameFn::load_resource, GameFn::release_resource,
                                        GameFn::load_resource, GameFn::clear_screen,
                                        GameFn::set_palette, GameFn::release_resource}));
  EXPECT_EQ(recorder_.calls()[0].arguments[0], kUpperHalfName);
  EXPECT_EQ(recorder_.calls()[2].arguments[0], kName);
}

TEST_F(Palette, APaletteResourceThatDoesNotLoadEndsTheGameNamingIt) {
  poke_text(kName, "GONE.PIC");
  poke_bytes(kPaletteTestFrame, Bytes(64, kUntouchedByte));
  EXPECT_THROW(game_call<GameFn::apply_palette_resource>(kName, 0x01u), GuestProgramExit);
  const std::vector<RecordedCall> fatals = recorder_.calls_of(GameFn::fatal_error);
  ASSERT_EQ(fatals.size(), 1u);
  EXPECT_EQ(fatals[0].arguments[0], 1u);
  EXPECT_EQ(peek_text(fatals[0].arguments[1]), "Cannot load resource GONE.PIC");
  EXPECT_EQ(fatals[0].arguments[2], 0xFFFFFFFFu);
  // Its debug lines go to the log too, whether or not the game's debug output
  // is on: the name's address and the function that needed it.
  EXPECT_EQ(log_count("Cannot load resource GONE.PIC: name at 00009c00\n"
                      "in apply_palette_resource (0041499c)\n"),
            1u);
  EXPECT_EQ(peek_bytes(kPaletteTestFrame, 64), Bytes(64, kUntouchedByte));
  EXPECT_TRUE(recorder_.calls_of(GameFn::set_palette).empty());
  EXPECT_EQ(recorder_.calls_of(GameFn::release_resource).size(), 1u);  // the shared half

  resources_.erase("PAL.PAL");
  // The first part of the test left the flag at 1. It must still be 0 after the failed load, or
  // later calls would take the shared half as present.
  wr32(kUpperHalfLoaded, 0);
  recorder_.clear();
  EXPECT_THROW(game_call<GameFn::load_palette_resource>(), GuestProgramExit);
  EXPECT_EQ(peek_text(recorder_.calls_of(GameFn::fatal_error)[0].arguments[1]),
            "Cannot load resource PAL.PAL");
  EXPECT_EQ(rd32(kUpperHalfLoaded), 0u);
}
