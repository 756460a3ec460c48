/*
 * Exercises loading a picture by the ending of its name and freeing it again, with the game
 * functions called on files held in memory. The fixture stores one GIF and one PCX under several
 * names, so a test can set the name against the contents. A load returns the guest address of a
 * picture record, or 0, and its size and pixels are compared with those the files were built from.
 * The recorded allocations and frees show which blocks outlive the load and what the release gives
 * back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/pictures/cache_records.h"
#include "game/pictures/decoded_image.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/pictures/picture_files.h"
#include "tests/game/space/sprites/space_sprite_test.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/support/memory_resources.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

class PictureLoader : public SpaceSpriteTest {
 protected:
  void SetUp() override {
    SpaceSpriteTest::SetUp();
    for (const char* name : {"SHIP.GIF", "SHIP.Gif", "SHIPGIF", "SHIP.AGIF"}) add_file(name, gif_);
    // HULL.BMP and AB hold a valid PCX, so when they are refused the name is the cause and not the
    // contents.
    for (const char* name : {"hull.pcx", "HULL.BMP", "AB"}) add_file(name, pcx_);
  }

  Picture load(const std::string& name) {
    return Picture(game_call<GameFn::picture_load_by_extension>(guest_text(name)));
  }

  // Members are initialised in the order of declaration, so the pixels have to stand before the
  // file built from them.
  const Bytes gif_pixels_ = noisy_pixels(6 * 4, 16, 7);
  const Bytes gif_ = build_gif(single_image_gif(6, 4, 4, gif_pixels_));
  const Bytes pcx_pixels_ = noisy_pixels(5 * 3, 256, 9);
  const Bytes pcx_ =
      build_pcx({.width = 5, .height = 3, .pixels = pcx_pixels_, .palette = test_palette(256)});
};

TEST_F(PictureLoader, TheLastThreeLettersChooseTheDecoderCaseBlind) {
  struct Case {
    const char* name;
    std::int32_t width;  // 0: no picture
  };
  // SHIPGIF has no dot and SHIP.AGIF a longer ending, yet both end in GIF. HULL.BMP exists under
  // an ending without a decoder, and NOFILE.GIF has a good ending without a file.
  const Case cases[] = {{"SHIP.GIF", 6}, {"SHIP.Gif", 6}, {"SHIPGIF", 6},   {"SHIP.AGIF", 6},
                        {"hull.pcx", 5}, {"HULL.BMP", 0}, {"NOFILE.GIF", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Picture picture = load(c.name);
    EXPECT_TRUE(stream_closed());
    if (c.width == 0) {
      EXPECT_EQ(picture.address(), 0u);
      continue;
    }
    ASSERT_NE(picture.address(), 0u);
    EXPECT_EQ(picture.width().get(), c.width);
    // The width tells the two sources apart: 24 pixels at width 6 make a height of 4, 15 at width
    // 5 make 3.
    const Bytes& pixels = c.width == 6 ? gif_pixels_ : pcx_pixels_;
    EXPECT_EQ(picture.height().get(), static_cast<std::int32_t>(pixels.size()) / c.width);
    EXPECT_EQ(peek_bytes(picture.pixels().get(), pixels.size()), pixels);
    EXPECT_EQ(picture.second_buffer().get(), 0u);
    EXPECT_EQ(peek_bytes(picture.address(), 12), Bytes(12, 0));
  }
}

TEST_F(PictureLoader, OnlyTheLoadedPictureAndItsPixelsStayAllocated) {
  std::vector<std::uint32_t> before = live_heap_addresses();
  const Picture picture = load("hull.pcx");
  std::vector<std::uint32_t> expected = before;
  expected.push_back(picture.pixels().get());
  expected.push_back(picture.address());
  std::sort(expected.begin(), expected.end());
  std::vector<std::uint32_t> live = live_heap_addresses();
  std::sort(live.begin(), live.end());
  EXPECT_EQ(live, expected);
  EXPECT_EQ(
      std::count_if(g_shell_fakes.frees.begin(), g_shell_fakes.frees.end(),
                    [](const FreeCall& free) { return free.file == 0x4FBFE5 && free.line == 156; }),
      1)
      << "the palette";

  game_call<GameFn::picture_free_loaded>(picture.address());
  live = live_heap_addresses();
  std::sort(live.begin(), live.end());
  std::sort(before.begin(), before.end());
  EXPECT_EQ(live, before);
}

TEST_F(PictureLoader, AFailingReaderGivesNothingAndItsBlocksAreFreed) {
  // A reader that fails after it allocated its palette and pixels.
  fake_neighbour(GameFn::picture_decode_pcx, [](const RecordedCall& call) {
    // The fake leaves two live blocks in the caller's image record and returns 3; the loader must
    // take that as a failure and free both blocks.
    const std::uint32_t image = call.arguments[0];
    wr32(image + kImagePalette, game_call<GameFn::mem_alloc>(768u, 0u, 0u, 0u));
    wr32(image + kImagePixels, game_call<GameFn::mem_alloc>(15u, 0u, 0u, 0u));
    return 3u;
  });
  const std::vector<std::uint32_t> before = live_heap_addresses();

  EXPECT_EQ(load("hull.pcx").address(), 0u);
  EXPECT_TRUE(stream_closed());
  EXPECT_EQ(live_heap_addresses(), before);
}

TEST_F(PictureLoader, NoRecordForThePictureFreesWhatTheReaderMade) {
  // Only requests of the record's exact size fail, which lets the reader finish its work before
  // the record is refused.
  g_shell_fakes.alloc_fails_for = [](std::uint32_t size) { return size == Picture::kBytes; };
  const std::vector<std::uint32_t> before = live_heap_addresses();
  EXPECT_EQ(load("SHIP.GIF").address(), 0u);
  EXPECT_TRUE(stream_closed());
  EXPECT_EQ(live_heap_addresses(), before);
}

TEST_F(PictureLoader, ANameShorterThanAnExtensionOpensNothing) {
  // AB is a stored file, so the empty list of opens shows that its two letters were turned down
  // before the file was looked for.
  EXPECT_EQ(load("AB").address(), 0u);
  EXPECT_TRUE(g_memory_resources.opens.empty());
}

TEST_F(PictureLoader, FreeingAPictureWithoutPixelsFreesOnlyTheRecord) {
  const Picture picture(allocate(Picture::kBytes));
  game_call<GameFn::picture_free_loaded>(picture.address());
  EXPECT_EQ(g_shell_fakes.frees, (std::vector<FreeCall>{{picture.address(), 0x4FC00F, 178}}));

  const Picture with_pixels(allocate(Picture::kBytes));
  const std::uint32_t pixels = allocate(4);
  with_pixels.pixels().set(pixels);
  // The frees of the first picture are dropped, so the list below holds the second one's alone:
  // pixels first, then the record that points to them.
  g_shell_fakes.frees.clear();
  game_call<GameFn::picture_free_loaded>(with_pixels.address());
  EXPECT_EQ(g_shell_fakes.frees, (std::vector<FreeCall>{{pixels, 0x4FBFFA, 174},
                                                        {with_pixels.address(), 0x4FC00F, 178}}));
}

TEST_F(PictureLoader, BothFunctionsAreBound) {
  EXPECT_TRUE(unbound_game_functions(std::vector<GameFn>{GameFn::picture_load_by_extension,
                                                         GameFn::picture_free_loaded})
                  .empty());
}

}  // namespace
